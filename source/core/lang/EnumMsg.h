#pragma once
// eEnumMsg: the "enum" message through which a native class declares its script interface; each collector
// derives from it and gives the declaration operations a meaning.
#include <initializer_list>

#include "core/lang/Message.h"
#include "core/lang/ScriptCell.h"

// The script types by code, in the order signature codes count them.
enum ScriptTypeCode : int32_t {
  TYPE_ERROR = 0,
  TYPE_VOID = 1,
  TYPE_BOOL = 2,
  TYPE_BYTE = 3,
  TYPE_SHORT = 4,
  TYPE_INT = 5,
  TYPE_FLOAT = 6,
  TYPE_GADGET = 7,
  TYPE_NODE = 8,
  TYPE_ACTOR = 9,
  TYPE_OBJECT = 10,
  TYPE_CHAR = 11,
  TYPE_WCHAR = 12,
  TYPE_STR = 13,
  TYPE_WSTR = 14,
  TYPE_VEC2F = 15,
  TYPE_VEC3F = 16,
  TYPE_VEC4F = 17,
  TYPE_PT2F = 18,
  TYPE_PT3F = 19,
  TYPE_PLANEF = 20,
  TYPE_LINEF = 21,
  TYPE_QUATF = 22,
  TYPE_REF = 23,   // a script or native class
  TYPE_LIST = 24,  // only the argument of the print built-ins
};

// A signature code is a number in this base: the return type, then the argument types.
constexpr uint32_t SIGNATURE_DIGITS = 25;

// The signature code of a native method: the return type code plus, digit by digit, the argument type codes.
template <typename... ArgumentTypes>
constexpr uint32_t nativeSignature(int returnType, ArgumentTypes... argumentTypes) {
  uint32_t code = uint32_t(returnType);
  uint32_t place = SIGNATURE_DIGITS;
  for (int argument : {int(argumentTypes)..., 0}) {
    code += place * uint32_t(argument);
    place *= SIGNATURE_DIGITS;
  }
  return code;
}

// A native method with at most one argument: the object and the argument cell; answers the result cell.
using eSimpleProc = ScriptCell (*)(eObject* object, ScriptCell argument);
// A native method that takes its arguments from the script stack: answers the new stack top.
using eStackProc = ScriptCell* (*)(eObject* object, ScriptCell* stackTop);

class eEnumMsg : public eMsg {
  E_DECLARE_CLASS(eEnumMsg)
 public:
  eEnumMsg() : eMsg("enum") {}

  // Names are string literals: collectors keep the pointers.
  virtual void enumStatus(const char* name, const eTypeInfo* paramClass);
  virtual void enumMessage(const char* name, const eTypeInfo* paramClass);
  virtual void enumEvent(const char* name, const eTypeInfo* paramClass);
  virtual void enumBoolProp(const char* name, int applyOffset, bool defaultValue);
  virtual void enumFloatProp(const char* name, int applyOffset, float defaultValue);
  virtual void enumIntProp(const char* name, int applyOffset, int32_t defaultValue);
  virtual void enumStringProp(const char* name, int applyOffset, const char* defaultValue);
  virtual void enumNodeProp(const char* name, int applyOffset, const eTypeInfo* requiredClass);
  virtual void enumGadgetProp(const char* name, int applyOffset, const eTypeInfo* requiredClass);
  virtual void enumFloatConst(const char* name, float value);
  virtual void enumIntConst(const char* name, int32_t value);
  virtual void enumSimpleProc(const char* name, eSimpleProc proc, const eTypeInfo* ownerClass, uint32_t signature);
  virtual void enumStackProc(const char* name, eStackProc proc, const eTypeInfo* ownerClass, uint32_t signature);
  virtual void enumListener(const char* name, int (*handler)(eObject* receiver, eMsg* msg),
                            const eTypeInfo* paramClass);

  // The offset of a property that has no field of its own in the gadget.
  static constexpr int NO_FIELD = -1;
  // Properties without a field of their own: the script reads them from the state.
  void enumBoolProp(const char* name, bool defaultValue) { enumBoolProp(name, NO_FIELD, defaultValue); }
  void enumFloatProp(const char* name, float defaultValue) { enumFloatProp(name, NO_FIELD, defaultValue); }
  void enumIntProp(const char* name, int32_t defaultValue) { enumIntProp(name, NO_FIELD, defaultValue); }
  void enumStringProp(const char* name, const char* defaultValue) { enumStringProp(name, NO_FIELD, defaultValue); }
  void enumNodeProp(const char* name, const eTypeInfo* requiredClass) { enumNodeProp(name, NO_FIELD, requiredClass); }
  void enumGadgetProp(const char* name, const eTypeInfo* requiredClass) {
    enumGadgetProp(name, NO_FIELD, requiredClass);
  }
};

// The message as an enumeration request: named "enum" and an eEnumMsg; null otherwise.
inline eEnumMsg* enumRequest(eMsg* msg) {
  return msg->is("enum") && msg->isKindOf<eEnumMsg>() ? static_cast<eEnumMsg*>(msg) : nullptr;
}
