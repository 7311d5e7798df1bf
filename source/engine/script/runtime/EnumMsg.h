#pragma once
// eEnumMsg: the "enum" message through which a native class declares its script interface; each collector
// derives from it and gives the declaration operations a meaning.
#include "core/lang/Message.h"
#include "engine/script/runtime/ScriptCell.h"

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
};

// The message as an enumeration request: named "enum" and an eEnumMsg; null otherwise.
inline eEnumMsg* enumRequest(eMsg* msg) {
  return msg->is("enum") && msg->isKindOf<eEnumMsg>() ? static_cast<eEnumMsg*>(msg) : nullptr;
}

// Signature codes of native methods: the return type code plus 25 times the argument type code.
constexpr uint32_t nativeSignature(int returnType, int argumentType = 0) {
  return uint32_t(returnType + 25 * argumentType);
}
