/*
 * Gives each declaration operation an empty body, so a collector overrides just the ones it
 * gathers and the rest of a class's declarations pass without effect.
 */
#include "core/lang/EnumMsg.h"

#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_ABSTRACT(eEnumMsg, eEnumMsg, &defaultClassHandler)

void eEnumMsg::enumStatus(const char*, const eTypeInfo*) {}
void eEnumMsg::enumMessage(const char*, const eTypeInfo*) {}
void eEnumMsg::enumEvent(const char*, const eTypeInfo*) {}
// The overloads without an offset arrive here with NO_FIELD (-1), so an override must test the
// offset before using it to reach a field.
void eEnumMsg::enumBoolProp(const char*, int, bool) {}
void eEnumMsg::enumFloatProp(const char*, int, float) {}
void eEnumMsg::enumIntProp(const char*, int, int32_t) {}
void eEnumMsg::enumStringProp(const char*, int, const char*) {}
void eEnumMsg::enumNodeProp(const char*, int, const eTypeInfo*) {}
void eEnumMsg::enumGadgetProp(const char*, int, const eTypeInfo*) {}
void eEnumMsg::enumFloatConst(const char*, float) {}
void eEnumMsg::enumIntConst(const char*, int32_t) {}
// The signature is in base 25, return type first: a method that returns bool (2) and takes one int
// (5) has 2 + 5 * 25 = 127.
void eEnumMsg::enumSimpleProc(const char*, eSimpleProc, const eTypeInfo*, uint32_t) {}
void eEnumMsg::enumStackProc(const char*, eStackProc, const eTypeInfo*, uint32_t) {}
void eEnumMsg::enumListener(const char*, int (*)(eObject* receiver, eMsg* msg), const eTypeInfo*) {}
