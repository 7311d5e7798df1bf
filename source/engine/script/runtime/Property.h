#pragma once
// Property: one value a state of a script class assigns to a gadget property (or a class setting), and the
// message that tells a gadget its property changed.
#include <cstdint>

#include "core/lang/Message.h"

class Actor;
class eNode;
class Gadget;
class Script;

class Property : public eRefCounter {
  E_DECLARE_CLASS(Property)
 public:
  enum Kind : uint32_t { KIND_UNSET = 0, KIND_BOOL = 1, KIND_FLOAT = 2, KIND_INT = 3, KIND_STRING = 4,
                         KIND_GADGET = 5, KIND_NODE = 6 };
  // Word layout.
  static constexpr uint32_t TARGET_MASK = 0x00000FFF;
  static constexpr uint32_t NO_TARGET = 0xFFF;  // a class setting, read by name only
  static constexpr uint32_t KIND_SHIFT = 12;
  static constexpr uint32_t KIND_MASK = 0x00007000;
  static constexpr uint32_t ASSIGNED_HERE = 0x00008000;
  static constexpr uint32_t NAME_SHIFT = 16;
  static constexpr uint32_t NAME_MASK = 0x7FFF0000;
  static constexpr uint32_t FIELD_BOUND = 0x80000000;
  static constexpr uint32_t EMPTY_WORD = 0x7FFF8FFF;
  // Apply offsets: deliver by ePropChangedMsg, or let the gadget poll; larger values are member byte offsets.
  static constexpr int32_t APPLY_UNSET = -1;
  static constexpr int32_t APPLY_BY_MESSAGE = 0;
  static constexpr int32_t APPLY_POLL = 1;

  Property() = default;
  explicit Property(int nameIndex) : m_word(uint32_t(nameIndex & 0x7FFF) << NAME_SHIFT | 0x8FFF) {}
  Property(const Property* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new Property(this, cloner); }

  void setBool(bool v);
  void setFloat(float v);
  void setInt(int32_t v);
  void setString(int stringIndex) { setValue(KIND_STRING, uint32_t(stringIndex)); }
  void setGadget(int slot) { setValue(KIND_GADGET, uint32_t(slot)); }
  void setNode(int index) { setValue(KIND_NODE, uint32_t(index)); }
  // Kind 1 to 4, read per actor from the field whose first cell is given.
  void bindField(Kind kind, int firstCell);

  bool getBool(const Actor* actor) const;
  int32_t getInt(const Actor* actor) const;
  float getFloat(const Actor* actor) const;
  eString getString(const Actor* actor) const;
  eString getClassString(const Script* script) const;
  Gadget* getGadget(const Actor* actor) const;
  eNode* getNode(const Actor* actor) const;
  Gadget* getTargetGadget(const Actor* actor) const;

  // Delivers the value to the target gadget: by message or by writing its member.
  void apply(Actor* actor);
  bool equals(const Property* other) const;
  // "[class]name[ao: n].property = value"
  eString describe(const Actor* actor) const;

  uint32_t word() const { return m_word; }
  int target() const { return int(m_word & TARGET_MASK); }
  void setTarget(int slot) { m_word = (m_word & ~TARGET_MASK) | (uint32_t(slot) & TARGET_MASK); }
  Kind kind() const { return Kind((m_word & KIND_MASK) >> KIND_SHIFT); }
  int nameIndex() const { return int((m_word & NAME_MASK) >> NAME_SHIFT); }
  bool isAssignedHere() const { return (m_word & ASSIGNED_HERE) != 0; }
  void setAssignedHere(bool on) { on ? m_word |= ASSIGNED_HERE : m_word &= ~ASSIGNED_HERE; }
  bool isFieldBound() const { return (m_word & FIELD_BOUND) != 0; }
  uint32_t rawValue() const { return m_value; }
  int32_t applyOffset() const { return m_applyOffset; }
  void setApplyOffset(int32_t offset) { m_applyOffset = offset; }
  Property* shadowed() const { return m_shadowed; }
  void setShadowed(Property* p) { m_shadowed = p; }

 private:
  void setValue(Kind kind, uint32_t value) {
    m_value = value;
    m_word = (m_word & ~KIND_MASK) | (uint32_t(kind) << KIND_SHIFT);
  }

  uint32_t m_value = 0;
  Property* m_shadowed = nullptr;  // not counted
  uint32_t m_word = EMPTY_WORD;
  int32_t m_applyOffset = APPLY_UNSET;
};

class ePropChangedMsg : public eMsg {
  E_DECLARE_CLASS(ePropChangedMsg)
 public:
  ePropChangedMsg() = default;
  ePropChangedMsg(const eString* propertyName, Property* property, Actor* actor)
      : eMsg("propChanged"), propertyName(propertyName), property(property), actor(actor) {}

  // Whether the message names the property.
  bool names(const char* property) const;

  const eString* propertyName = nullptr;
  Property* property = nullptr;
  Actor* actor = nullptr;
};
