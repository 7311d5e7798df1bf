/*
 * Holds one typed value with its target slot, kind and name packed into a single word, and
 * delivers it to a gadget of an actor. The raw value is a literal, an index of a string, gadget or
 * node, or, when FIELD_BOUND is set, the index of a cell read from the actor at each call. The
 * getters resolve that value for a given actor, and apply uses them to write the gadget's member
 * or sends a message that points back to the property.
 */
#include "engine/script/runtime/Property.h"

#include <cmath>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_CLASS(Property, Property, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(ePropChangedMsg, ePropChangedMsg, &defaultClassHandler)

namespace {
// Copies the bits unchanged instead of converting the number: 1.0f becomes 0x3F800000, not 1.
uint32_t floatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits;
}
float bitsFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
ScriptCell fieldCell(const Actor* actor, uint32_t cell) {
  // A cell outside the actor's array reads as 0. A negative index turns into a huge unsigned
  // number and fails the same test.
  return cell < uint32_t(actor->cells.count()) ? actor->cells[int(cell)] : 0;
}
}  // namespace

Property::Property(const Property* source, Cloner& cloner)
    : eRefCounter(source, cloner),
      m_value(source->m_value),
      m_word(source->m_word),
      m_applyOffset(source->m_applyOffset) {
  // Goes through the cloner, unlike the plain words above, which are copied as they are.
  m_shadowed = cloner.cloneAs(source->m_shadowed);
}

void Property::setBool(bool v) {
  setValue(KIND_BOOL, v ? 1 : 0);
  // setValue leaves FIELD_BOUND alone, so it is cleared here; otherwise the literal would be read
  // as a cell index.
  m_word &= ~FIELD_BOUND;
}

void Property::setFloat(float v) {
  setValue(KIND_FLOAT, floatBits(v));
  m_word &= ~FIELD_BOUND;
}

void Property::setInt(int32_t v) {
  setValue(KIND_INT, uint32_t(v));
  m_word &= ~FIELD_BOUND;
}

// The value becomes a cell index and the kind says how to convert the cell: after binding KIND_INT
// to 5, getInt reads cells[5] of whichever actor is passed.
void Property::bindField(Kind kind, int firstCell) {
  setValue(kind, uint32_t(firstCell));
  m_word |= FIELD_BOUND;
}

bool Property::getBool(const Actor* actor) const {
  uint32_t v = isFieldBound() ? uint32_t(fieldCell(actor, m_value)) : m_value;
  // Only the low byte counts, so a raw value of 256 reads as false.
  return (v & 0xFF) != 0;
}

int32_t Property::getInt(const Actor* actor) const {
  return isFieldBound() ? cellToInt(fieldCell(actor, m_value)) : int32_t(m_value);
}

float Property::getFloat(const Actor* actor) const {
  return isFieldBound() ? cellToFloat(fieldCell(actor, m_value)) : bitsFloat(m_value);
}

eString Property::getString(const Actor* actor) const {
  if (isFieldBound()) return cellToString(fieldCell(actor, m_value));
  return actor->script() ? getClassString(actor->script()) : eString();
}

eString Property::getClassString(const Script* script) const {
  // The value is taken as a string constant's index without looking at FIELD_BOUND; an index out
  // of range gives an empty string.
  int i = int(m_value);
  return i >= 0 && i < script->stringConstCount() ? script->stringConst(i) : eString();
}

Gadget* Property::getGadget(const Actor* actor) const {
  int slot = int32_t(m_value);
  return slot >= 0 && slot < actor->gadgets.count() ? actor->gadgets[slot].get() : nullptr;
}

eNode* Property::getNode(const Actor* actor) const {
  int index = int32_t(m_value);
  return index >= 0 && index < actor->nodes.count() ? actor->nodes[index] : nullptr;
}

Gadget* Property::getTargetGadget(const Actor* actor) const {
  // The target is 12 unsigned bits and cannot be negative, so the upper bound is the only test
  // needed.
  int slot = target();
  return slot < actor->gadgets.count() ? actor->gadgets[slot].get() : nullptr;
}

void Property::apply(Actor* actor) {
  if (target() == int(NO_TARGET) || m_applyOffset == APPLY_POLL) return;
  Gadget* gadget = getTargetGadget(actor);
  if (!gadget) return;
  if (m_applyOffset == APPLY_BY_MESSAGE) {
    const Script* script = actor->script();
    int name = nameIndex();
    // A property that was never named has index 0x7FFF, which this test turns away unless the
    // script has more than 32767 strings.
    if (!script || name >= script->stringConstCount()) return;
    // The message is on the stack and points at the script's string and at this property, so a
    // receiver must not keep it after sendMsg returns.
    ePropChangedMsg msg(&script->stringConst(name), this, actor);
    msg.ref();
    sendMsg(gadget, &msg);
    return;
  }
  // APPLY_UNSET (-1) stops here. Past this line the offset is added to the gadget's address, so it
  // must belong to a member of the property's kind.
  if (m_applyOffset < 0) return;
  uint8_t* member = reinterpret_cast<uint8_t*>(gadget) + m_applyOffset;
  switch (kind()) {
    case KIND_BOOL:
      *member = getBool(actor) ? 1 : 0;
      break;
    case KIND_FLOAT: {
      float v = getFloat(actor);
      memcpy(member, &v, 4);
      break;
    }
    case KIND_INT: {
      int32_t v = getInt(actor);
      memcpy(member, &v, 4);
      break;
    }
    case KIND_STRING:
      *reinterpret_cast<eString*>(member) = getString(actor);
      break;
    case KIND_GADGET:
      *reinterpret_cast<Gadget**>(member) = getGadget(actor);
      break;
    case KIND_NODE:
      *reinterpret_cast<eNode**>(member) = getNode(actor);
      break;
    default:
      break;
  }
}

bool Property::equals(const Property* other) const {
  // ASSIGNED_HERE is left out of the key, so that flag alone does not make two properties differ.
  constexpr uint32_t KEY = KIND_MASK | TARGET_MASK | NAME_MASK;
  if ((m_word & KEY) != (other->m_word & KEY) || m_applyOffset != other->m_applyOffset) return false;
  switch (kind()) {
    case KIND_UNSET:
      return true;
    case KIND_BOOL:
      return (m_value & 0xFF) == (other->m_value & 0xFF);
    case KIND_FLOAT:
      // Compared as numbers, not bits: 0.0 equals -0.0, and a NaN does not equal even itself.
      return bitsFloat(m_value) == bitsFloat(other->m_value);
    default:
      // Strings, gadgets and nodes compare by index, so equal texts stored under two indexes count
      // as different.
      return m_value == other->m_value;
  }
}

eString Property::describe(const Actor* actor) const {
  // With no target gadget the text starts "[<null>][ao: -1]." for an unset offset. Node and unset
  // kinds print nothing after the equals sign.
  Gadget* g = getTargetGadget(actor);
  const Script* script = actor->script();
  eString s = "[";
  s += g ? g->getTypeInfo()->name : "<null>";
  s += "]";
  if (g) s += g->name();
  s += eString::format("[ao: %i]", m_applyOffset);
  s += ".";
  if (script && nameIndex() < script->stringConstCount()) s += script->stringConst(nameIndex());
  s += " = ";
  switch (kind()) {
    case KIND_BOOL:
      s += eString::format("%i", getBool(actor) ? 1 : 0);
      break;
    case KIND_FLOAT:
      s += eString::format("%6.2f", getFloat(actor));
      break;
    case KIND_INT:
      s += eString::format("%i", getInt(actor));
      break;
    case KIND_STRING:
      s += "'" + getString(actor) + "'";
      break;
    case KIND_GADGET: {
      Gadget* v = getGadget(actor);
      s += v ? v->name() : eString("<null>");
      break;
    }
    default:
      break;
  }
  return s;
}

// A default-constructed message has a null name and matches no property.
bool ePropChangedMsg::names(const char* property) const { return propertyName && propertyName->equals(property); }
