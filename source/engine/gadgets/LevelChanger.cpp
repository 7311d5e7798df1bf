/*
 * Turns script calls and messages into requests to the game application or the gadget host.
 * Natives and classHandler() end up in the same few methods, and sendInt() and send() build a
 * message, sign it with this gadget as sender and pass it on. Questions are answered by
 * currentLevel() or by the static hooks, which may be unset. Level numbers sent with "loadLevel"
 * count from 1 where the caller supplies an index from 0.
 */
#include "engine/gadgets/LevelChanger.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eLevelChanger, eLevelChanger, &eLevelChanger::classHandler)

namespace {
eLevelChanger* self(eObject* object) { return static_cast<eLevelChanger*>(object); }

// Scripts send a float as a reference to an eFloat; native senders as a float or int message.
bool floatArgument(eMsg* msg, float* value) {
  if (auto* ref = dynamic_cast<eRefMsg*>(msg); ref && ref->value && ref->value->isKindOf<eFloat>()) {
    *value = static_cast<eFloat*>(ref->value.get())->value;
    return true;
  }
  if (auto* f = dynamic_cast<eFloatMsg*>(msg)) {
    *value = f->value;
    return true;
  }
  if (auto* i = dynamic_cast<eIntMsg*>(msg)) {
    *value = float(i->value);
    return true;
  }
  return false;
}

ScriptCell nativeSetFreeze(eObject*, ScriptCell on) {
  theGadgetHost().setGameFreeze(cellToInt(on) != 0);
  return 0;
}
ScriptCell nativeGetCurrentLevel(eObject* object, ScriptCell) { return cellFromInt(self(object)->currentLevel()); }
// Scripts pass an index from 0, so 0 asks the application for level 1. getCurrentLevel hands back
// the application's number without such a shift.
ScriptCell nativeLoadLevel(eObject* object, ScriptCell level) {
  self(object)->loadLevel(cellToInt(level) + 1);
  return 0;
}
ScriptCell nativeSetMenuRestartVisible(eObject* object, ScriptCell on) {
  self(object)->sendInt("setMenuRestartVisible", cellToInt(on) != 0 ? 1 : 0);
  return 0;
}
ScriptCell nativeSetMenuBlend(eObject*, ScriptCell blend) {
  theGadgetHost().setMenuBlend(cellToFloat(blend));
  return 0;
}
// The level index lies below the mode flag on the stack; both cells are dropped and nothing is
// pushed.
ScriptCell* nativeLoadLevelWithMode(eObject* object, ScriptCell* top) {
  self(object)->loadLevelWithMode(cellToInt(top[-2]), cellToInt(top[-1]) != 0);
  return top - 2;
}
}  // namespace

void eLevelChanger::sendInt(const char* name, int value) {
  // The counted pointer keeps the message alive through the send and releases it afterwards.
  eRefPtr<eIntMsg> msg(new eIntMsg(name, value));
  msg->setSender(this);
  theGadgetHost().sendToGameApplication(msg.get());
}

void eLevelChanger::send(const char* name) {
  eRefPtr<eMsg> msg(new eMsg(name));
  msg->setSender(this);
  theGadgetHost().sendToGameApplication(msg.get());
}

int eLevelChanger::currentLevel() {
  // The message doubles as the reply slot: the receiver writes its answer into value before the
  // send returns. If nobody writes it, the result is 0.
  eRefPtr<eIntMsg> msg(new eIntMsg("getCurrentLevel", 0));
  msg->setSender(this);
  theGadgetHost().sendToGameApplication(msg.get());
  return msg->value;
}

void eLevelChanger::loadLevel(int level) { sendInt("loadLevel", level); }

void eLevelChanger::loadLevelWithMode(int levelIndex, bool multiplayer) {
  printf("loadLevelWithMode( levelIdx=%i, useMPMode=%i)\n", levelIndex, multiplayer ? 1 : 0);
  // The mode and the level list are set before the load request goes out, so that the load finds
  // them in place. For index 4 in multiplayer, sessionMode becomes 2 and "loadLevel" carries 5.
  sessionMode = 1 + (multiplayer ? 1 : 0);
  if (setMultiplayerList) setMultiplayerList(multiplayer);
  loadLevel(levelIndex + 1);
}

bool eLevelChanger::status(const eString& name, eRefCounter* argument) {
  // With no hook installed the answer is false, and the application is not asked for its level.
  if (name.equals("isNextLevelAccessible")) return nextLevelAccessible && nextLevelAccessible(currentLevel());
  // No crystal or medal counts exist for these to compare with: they answer false.
  if (name.equals("isNumCristalsGE") || name.equals("isNumMedalGE")) return false;
  // Also false while no network layer has installed its hook.
  if (name.equals("isChickenMode")) return currentGameType && currentGameType() == CHICKEN_GAME_TYPE;
  return Gadget::status(name, argument);
}

int eLevelChanger::classHandler(eObject* object, eMsg* msg) {
  // An enumeration request only declares names, argument types and natives, and returns before the
  // object is looked at.
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumMessage("nextLevel", nullptr);
    e->enumMessage("activateNextWorldAndBackToHub", nullptr);
    e->enumMessage("restartScene", nullptr);
    e->enumMessage("commitCheckpoint", Actor::staticTypeInfo());
    e->enumMessage("activateLevelByIdx", eFloat::staticTypeInfo());
    e->enumMessage("setHero", Actor::staticTypeInfo());
    e->enumMessage("setBackToHubItem", eFloat::staticTypeInfo());
    e->enumMessage("showSaveGamePanel", eTransform::staticTypeInfo());
    e->enumStatus("isNextLevelAccessible", nullptr);
    e->enumStatus("isNumCristalsGE", eFloat::staticTypeInfo());
    e->enumStatus("isNumMedalGE", eFloat::staticTypeInfo());
    e->enumStatus("isChickenMode", nullptr);
    e->enumSimpleProc("setFreeze", &nativeSetFreeze, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("getCurrentLevel", &nativeGetCurrentLevel, type, nativeSignature(TYPE_INT));
    e->enumSimpleProc("loadLevel", &nativeLoadLevel, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("setMenuRestartVisible", &nativeSetMenuRestartVisible, type,
                      nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("setMenuBlend", &nativeSetMenuBlend, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumStackProc("loadLevelWithMode", &nativeLoadLevelWithMode, type,
                     nativeSignature(TYPE_VOID, TYPE_INT, TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eLevelChanger>() || !msg) return defaultClassHandler(object, msg);
  eLevelChanger* changer = self(object);
  float value = 0;
  // Here the number comes from the application itself, so one is added to reach the next level: at
  // level 3 the request is for 4.
  if (msg->is("nextLevel")) {
    const int level = changer->currentLevel();
    printf("Curent level%i\n", level);
    changer->loadLevel(level + 1);
    return 1;
  }
  if (msg->is("activateNextWorldAndBackToHub")) {
    // The activation goes out before the load request, so the application has handled it by the
    // time the level change is asked for.
    changer->send("activateNextLevel");
    changer->loadLevel(2);
    return 1;
  }
  if (msg->is("restartScene")) {
    theGadgetHost().scheduleRestart();
    return 1;
  }
  // Without a usable number the test fails and the message goes on to the default handler. The
  // conversion to int cuts off the fraction, so 3.9 becomes 3.
  if (msg->is("activateLevelByIdx") && floatArgument(msg, &value)) {
    changer->sendInt("activateLevelByIdx", int(value));
    return 1;
  }
  if (msg->is("setBackToHubItem") && floatArgument(msg, &value)) {
    changer->sendInt("setBackToHubItem", int(value));
    return 1;
  }
  if (msg->is("commitCheckpoint")) {
    auto* ref = dynamic_cast<eRefMsg*>(msg);
    // A message without an Actor commits nothing but still counts as handled.
    if (ref && ref->value && ref->value->isKindOf<Actor>())
      theGadgetHost().commitCheckpoint(static_cast<Actor*>(ref->value.get()));
    return 1;
  }
  if (msg->is("setHero")) {
    auto* ref = dynamic_cast<eRefMsg*>(msg);
    // Unlike the checkpoint case, anything but an Actor is passed on as null, which replaces the
    // hero with none.
    theGadgetHost().setHero(ref && ref->value && ref->value->isKindOf<Actor>() ? static_cast<Actor*>(ref->value.get())
                                                                            : nullptr);
    return 1;
  }
  return defaultClassHandler(object, msg);
}
