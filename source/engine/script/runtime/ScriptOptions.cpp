/*
 * Extracts the text of command-line option messages and binds a class handler to eEventSys that
 * switches its log on or off.
 */
#include "engine/script/runtime/ScriptOptions.h"

#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/scene/Node.h"
#include "engine/script/events/EventSys.h"

const char* optionText(eObject* object, eMsg* msg) {
  // Class messages arrive with a null object, so a message sent to an instance is never taken for
  // an option.
  if (object || !msg->is("parseOption") || !msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  if (!value || !value->isKindOf<eString2>()) return nullptr;
  // The text stays alive in the message's counted string.
  return static_cast<eString2*>(value)->getValue().rawBuffer()->chars();
}

namespace {
int eventSysClassHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-noeslog") == 0) {
      eEventSys::eventSysLog = false;
      return 1;
    }
    if (strcmp(option, "-eslog") == 0) {
      eEventSys::eventSysLog = true;
      return 1;
    }
    // An option this class does not know answers -1, while a recognised one answers 1. Messages
    // that are not options go to the default handler below.
    return -1;
  }
  return defaultClassHandler(object, msg);
}

eClassBinder s_eventSysBinder(eEventSys::staticTypeInfo(), &eCreateInstance<eEventSys>, &eventSysClassHandler);
}  // namespace
