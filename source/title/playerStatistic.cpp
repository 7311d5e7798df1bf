/*
 * Gives scripts access to per-player tables of tagged float values. The native functions unpack
 * script cells and call the gadget, which picks a player's table through theMetaGame() anew for
 * each call and hands the operation on to it. A tag has to be added before it is read or written,
 * and begin() empties the tables, so tags are registered after it has run. Resetting sets the
 * values back to zero but leaves the tags registered.
 */
#include "title/playerStatistic.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "engine/script/runtime/Actor.h"
#include "title/MetaGame.h"

E_IMPLEMENT_TABLE_CLASS(ePlayerProfile, ePlayerProfile, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(ePlayerStatisticGadget, ePlayerStatisticGadget, &ePlayerStatisticGadget::handleClassMsg)

namespace {
constexpr const char* SOURCE = "playerStatistic";
constexpr const char* NOT_REGISTERED =
    "You cannot acces not registered tag ! Please addTag to register item ! Not registerd item: %s";

ePlayerStatisticGadget* self(eObject* object) { return static_cast<ePlayerStatisticGadget*>(object); }

// The arguments lie below the stack top, the last one nearest: top[-2] is the tag and top[-1] the
// type. Returning top - 2 pops both and leaves no result. The next two functions use the same
// layout.
ScriptCell* nativeAddTag(eObject* object, ScriptCell* top) {
  self(object)->addTag(cellToString(top[-2]), cellToInt(top[-1]));
  return top - 2;
}
ScriptCell* nativeIncrementValue(eObject* object, ScriptCell* top) {
  self(object)->incrementValue(cellToString(top[-2]), cellToFloat(top[-1]));
  return top - 2;
}
ScriptCell* nativeSetValue(eObject* object, ScriptCell* top) {
  self(object)->setValue(cellToString(top[-2]), cellToFloat(top[-1]));
  return top - 2;
}
// With a single argument the cell comes by value and the result goes back as a cell, so the float
// has to be packed with cellFromFloat.
ScriptCell nativeGetValue(eObject* object, ScriptCell tag) {
  return cellFromFloat(self(object)->getValue(cellToString(tag)));
}
ScriptCell nativeResetStatistic(eObject* object, ScriptCell) {
  self(object)->resetStatistic();
  return 0;
}
}  // namespace

// A linear search; addTag() keeps tags unique, so the first match is the only one.
int ePlayerStatistic::find(const eString& tag) const {
  for (int i = 0; i < m_items.count(); ++i)
    if (m_items[i]->tag == tag) return i;
  return -1;
}

void ePlayerStatistic::addTag(const eString& tag, int32_t type) {
  if (find(tag) < 0) m_items.append(eRefPtr<eOneStatItem>(new eOneStatItem(tag, type)));
}

float ePlayerStatistic::getValue(const eString& tag) const {
  const int i = find(tag);
  if (i < 0) eLogf_SetLocation(SOURCE, 164)(NOT_REGISTERED, tag.c_str());
  return m_items[i]->value;
}

void ePlayerStatistic::setValue(const eString& tag, float value) {
  const int i = find(tag);
  if (i < 0) eLogf_SetLocation(SOURCE, 174)(NOT_REGISTERED, tag.c_str());
  m_items[i]->value = value;
}

// Items and their types stay, so scripts can go on using their tags; clear() drops the items
// themselves.
void ePlayerStatistic::reset() {
  for (const eRefPtr<eOneStatItem>& item : m_items) item->value = 0;
}

// Adds the script members only when the message is an enumeration request; either way the message
// goes on to the default handler. Each signature has to match how its native function reads its
// cells: two arguments go through enumStackProc, one or none through enumSimpleProc.
int ePlayerStatisticGadget::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumStackProc("addTag", &nativeAddTag, type, nativeSignature(TYPE_VOID, TYPE_STR, TYPE_INT));
    e->enumStackProc("incrementValue", &nativeIncrementValue, type, nativeSignature(TYPE_VOID, TYPE_STR, TYPE_FLOAT));
    e->enumStackProc("setValue", &nativeSetValue, type, nativeSignature(TYPE_VOID, TYPE_STR, TYPE_FLOAT));
    e->enumSimpleProc("getValue", &nativeGetValue, type, nativeSignature(TYPE_FLOAT, TYPE_STR));
    e->enumSimpleProc("resetStatistic", &nativeResetStatistic, type, nativeSignature(TYPE_VOID));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("force2ndPlayer", offsetof(ePlayerStatisticGadget, force2ndPlayer), false);
#pragma GCC diagnostic pop
    e->enumIntConst("TAG_TYPE_INT", eOneStatItem::TAG_TYPE_INT);
    e->enumIntConst("TAG_TYPE_PERCENT", eOneStatItem::TAG_TYPE_PERCENT);
    e->enumIntConst("TAG_TYPE_TIME", eOneStatItem::TAG_TYPE_TIME);
  }
  return defaultClassHandler(object, msg);
}

// Each player of the running game loses all tags, not just the owner of this actor.
void ePlayerStatisticGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eMetaGame& meta = theMetaGame();
  for (int i = 0; i < meta.playerCount(); ++i) meta.statistic(i)->clear();
}

// Finds the owner's statistic, but force2ndPlayer replaces it with slot 1, whoever owns the actor.
// The null test comes after that choice, so a failed owner lookup does not matter when the second
// player is forced. The line and text serve only the log message.
ePlayerStatistic* ePlayerStatisticGadget::chooseStatistic(int line, const char* what) {
  eMetaGame& meta = theMetaGame();
  ePlayerStatistic* statistic = meta.getPlayerStatistic(owner());
  if (force2ndPlayer) statistic = meta.statistic(1);
  if (!statistic)
    eLogf_SetLocation(SOURCE, line)("Cannot get player statistic for player %s%s", owner() ? owner()->name().c_str() : "",
                                    what);
  return statistic;
}

void ePlayerStatisticGadget::addTag(const eString& tag, int32_t type) {
  theLang.convertText(tag.c_str());
  // The range test relies on TAG_TYPE_TIME being the lowest type (0) and TAG_TYPE_PERCENT the
  // highest (2); a type added outside that range needs new bounds here.
  if (type < eOneStatItem::TAG_TYPE_TIME || type > eOneStatItem::TAG_TYPE_PERCENT)
    eLogf_SetLocation(SOURCE, 128)("Add tag tag type error !! %s %i", tag.c_str(), type);
  chooseStatistic(135, " (addTag(float))")->addTag(tag, type);
}

// Reads and writes back on the same statistic: a value of 5 with a delta of 2 becomes 7, and a
// negative delta lowers it.
void ePlayerStatisticGadget::incrementValue(const eString& tag, float delta) {
  ePlayerStatistic* statistic = chooseStatistic(92, ". (incrementValueT(float))");
  statistic->setValue(tag, statistic->getValue(tag) + delta);
}

void ePlayerStatisticGadget::setValue(const eString& tag, float value) {
  chooseStatistic(113, ". (setValue(float))")->setValue(tag, value);
}

float ePlayerStatisticGadget::getValue(const eString& tag) {
  return chooseStatistic(75, ". (getValue (eString))")->getValue(tag);
}

// Works on all players of the game and so ignores both the owner and force2ndPlayer.
void ePlayerStatisticGadget::resetStatistic() {
  eMetaGame& meta = theMetaGame();
  for (int i = 0; i < meta.playerCount(); ++i) meta.statistic(i)->reset();
}
