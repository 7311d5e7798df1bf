/*
 * Defines two families built on eRefCounter: messages, which carry a name, a sender and often a
 * typed value, and boxed values, which turn a number or a small group of numbers into a counted
 * object. An eRefMsg joins them, since its value can point to a box. Handlers recognise a message
 * by its name and its class, then read the public value field.
 */
#pragma once
// Named messages with a sender and a typed value, and the boxed values they carry.
#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eMsg : public eRefCounter {
  E_DECLARE_CLASS(eMsg)
 public:
  eMsg() = default;
  explicit eMsg(const eString& name) : m_name(name) {}
  explicit eMsg(const char* name) : m_name(name) {}

  // Compares the name's text, so messages of different classes can answer to the same name; check
  // the class as well before casting.
  bool is(const char* text) const { return m_name.equals(text); }
  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  eObject* sender() const { return m_sender; }
  void setSender(eObject* sender) { m_sender = sender; }
  void serialize(Archive& ar) override;

 private:
  eString m_name;
  // The message does not keep its sender alive, so code that stores a message must see that the
  // sender lives at least as long.
  eObject* m_sender = nullptr;  // not counted
};

// Holds the number in the message itself, unlike an eRefMsg that points to an eFloat.
class eFloatMsg : public eMsg {
  E_DECLARE_CLASS(eFloatMsg)
 public:
  using eMsg::eMsg;
  // Default constructors are not inherited, and the constructor below suppresses the implicit one,
  // so it is declared here. The inherited ones take just a name and leave value at its
  // initialiser, 0.
  eFloatMsg() = default;
  eFloatMsg(const char* name, float v) : eMsg(name), value(v) {}
  void serialize(Archive& ar) override;
  float value = 0;
};

class eStringMsg : public eMsg {
  E_DECLARE_CLASS(eStringMsg)
 public:
  using eMsg::eMsg;
  eStringMsg() = default;
  eStringMsg(const char* name, const eString& v) : eMsg(name), value(v) {}
  void serialize(Archive& ar) override;
  eString value;
};

class ePoint3Msg : public eMsg {
  E_DECLARE_CLASS(ePoint3Msg)
 public:
  using eMsg::eMsg;
  ePoint3Msg() = default;
  ePoint3Msg(const char* name, const ePoint3& v) : eMsg(name), value(v) {}
  // Virtual, so a derived message can direct readers to storage other than its own value; code
  // that reads value directly misses that.
  virtual ePoint3* valueAddress() { return &value; }
  ePoint3 value{};
};

class eBoolMsg : public eMsg {
  E_DECLARE_CLASS(eBoolMsg)
 public:
  using eMsg::eMsg;
  eBoolMsg() = default;
  eBoolMsg(const char* name, bool v) : eMsg(name), value(v) {}
  void serialize(Archive& ar) override;
  bool value = false;
};

class eIntMsg : public eMsg {
  E_DECLARE_CLASS(eIntMsg)
 public:
  using eMsg::eMsg;
  eIntMsg() = default;
  eIntMsg(const char* name, int32_t v) : eMsg(name), value(v) {}
  void serialize(Archive& ar) override;
  int32_t value = 0;
};

class eBoxMsg : public eMsg {
  E_DECLARE_CLASS(eBoxMsg)
 public:
  using eMsg::eMsg;
  eBoxMsg() = default;
  // Lets a receiver fill in or change the box in place, so the sender can read the result from the
  // same message after the send.
  virtual eBox3* valueAddress() { return &value; }
  eBox3 value{};
};

class eQuatMsg : public eMsg {
  E_DECLARE_CLASS(eQuatMsg)
 public:
  using eMsg::eMsg;
  eQuatMsg() = default;
  virtual eQuat* valueAddress() { return &value; }
  eQuat value{};
};

class eRefMsg : public eMsg {
  E_DECLARE_CLASS(eRefMsg)
 public:
  using eMsg::eMsg;
  eRefMsg() = default;
  eRefMsg(const char* name, eRefCounter* v) : eMsg(name), value(v) {}
  eRefMsg(const eString& name, eRefCounter* v) : eMsg(name), value(v) {}
  void serialize(Archive& ar) override;
  // Counted, so the object stays alive as long as the message does; it may be null, as after the
  // default constructor.
  eRefPtr<eRefCounter> value;
};

// Adds no data and shares eRefMsg's stored form; what sets it apart is its class, which a kind
// test can tell from a plain eRefMsg.
class eObjectMsg : public eRefMsg {
  E_DECLARE_CLASS(eObjectMsg)
 public:
  using eRefMsg::eRefMsg;
  eObjectMsg() = default;
};

class eRangeMsg : public eMsg {
  E_DECLARE_CLASS(eRangeMsg)
 public:
  using eMsg::eMsg;
  eRangeMsg() = default;
  int32_t start = 0;
  int32_t end = 0;
};

// A single float as a counted object, for places that accept an eRefCounter. The value stays
// writable, so every holder of the same box sees a change.
class eFloat : public eRefCounter {
  E_DECLARE_CLASS(eFloat)
 public:
  eFloat() = default;
  explicit eFloat(float v) : value(v) {}
  // Used by clone: the base gets the source and the cloner, then the number is copied, so the copy
  // shares nothing with its source.
  eFloat(const eFloat* source, Cloner& cloner) : eRefCounter(source, cloner), value(source->value) {}
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eFloat(this, cloner); }
  float value = 0;
};

class eFloatTriple : public eRefCounter {
  E_DECLARE_CLASS(eFloatTriple)
 public:
  eFloatTriple() = default;
  explicit eFloatTriple(const ePoint3& v) : value(v) {}
  // Allocates on the heap and returns a bare pointer, so the caller should put it in a counted
  // reference.
  static eFloatTriple* eFloatTripleXYZ(float x, float y, float z) { return new eFloatTriple(ePoint3{x, y, z}); }
  eFloatTriple(const eFloatTriple* source, Cloner& cloner) : eRefCounter(source, cloner), value(source->value) {}
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eFloatTriple(this, cloner); }
  // Returns a copy and can be overridden, whereas reading the field bypasses an override.
  virtual ePoint3 getValue() const { return value; }
  ePoint3 value{};
};

class eFloatPair : public eRefCounter {
  E_DECLARE_CLASS(eFloatPair)
 public:
  eFloatPair() = default;
  eFloatPair(float a, float b) : first(a), second(b) {}
  eFloatPair(const eFloatPair* source, Cloner& cloner)
      : eRefCounter(source, cloner), first(source->first), second(source->second) {}
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eFloatPair(this, cloner); }
  float first = 0;
  float second = 0;
};

class eInt : public eRefCounter {
  E_DECLARE_CLASS(eInt)
 public:
  eInt() = default;
  explicit eInt(int32_t v) : value(v) {}
  eInt(const eInt* source, Cloner& cloner) : eRefCounter(source, cloner), value(source->value) {}
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eInt(this, cloner); }
  int32_t value = 0;
};
