/*
 * Prints a gadget's property values by having the gadget describe itself. dumpProps sends the
 * target an enumeration message; the target's handler answers by calling the visitor with the name
 * and byte offset of its properties, and the visitor reads each value at that offset inside the
 * target. Kinds of declaration the visitor does not override, such as messages and events, are not
 * printed by it.
 */
#include "engine/gadgets/PropDumper.h"

#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(PropDumper, PropDumper, &PropDumper::classHandler)

namespace {
constexpr const char* DASH_LINE = "// ----------------------------------------------------------------------------";

// Prints each property of the gadget it is sent to that has a field of its own.
class PropDumperEnumMsg : public eEnumMsg {
 public:
  explicit PropDumperEnumMsg(Gadget* target) : m_target(target) {}
  void enumBoolProp(const char* name, int offset, bool) override {
    if (readable(offset)) printf("  bool %s = %s\n", name, *field<bool>(offset) ? "true" : "false");
  }
  void enumFloatProp(const char* name, int offset, float) override {
    if (readable(offset)) printf(" float %s = %g\n", name, double(*field<float>(offset)));
  }
  void enumIntProp(const char* name, int offset, int32_t) override {
    if (readable(offset)) printf("   int %s = %i\n", name, int(*field<int32_t>(offset)));
  }
  void enumStringProp(const char* name, int offset, const char*) override {
    if (readable(offset)) printf("   str %s = %s\n", name, field<eString>(offset)->c_str());
  }
  void enumNodeProp(const char* name, int offset, const eTypeInfo*) override {
    if (!readable(offset)) return;
    const eNode* node = *field<eNode*>(offset);
    printf("  node %s = %s\n", name, node ? node->getFullName().c_str() : "<none>");
  }
  void enumGadgetProp(const char* name, int offset, const eTypeInfo*) override {
    if (!readable(offset)) return;
    const Gadget* gadget = *field<Gadget*>(offset);
    printf("gadget %s = %s\n", name, gadget ? gadget->name().c_str() : "<none>");
  }

 private:
  // Offsets 0 and 1 are skipped; 2 is the first one read.
  static bool readable(int offset) { return offset >= PropDumper::FIRST_FIELD_OFFSET; }
  template <typename T>
  T* field(int offset) const {
    // The offset counts bytes from the start of the Gadget, and T must be the type the property
    // was declared with, or the bytes are misread.
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(m_target) + offset);
  }
  Gadget* m_target;
};

Gadget* gadgetArgument(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  return value && value->isKindOf<Gadget>() ? static_cast<Gadget*>(value) : nullptr;
}

eString activeStateName(const Actor* actor) {
  // The innermost active state is the last in the path: with activeDepth 3 it is activePath[2]. No
  // owner or no active state gives an empty name.
  if (!actor || actor->activeDepth < 1 || !actor->activePath[actor->activeDepth - 1]) return eString();
  return actor->activePath[actor->activeDepth - 1]->getQualifiedName(actor->script());
}
}  // namespace

int PropDumper::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("dumpProps", Gadget::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (object && msg->is("dumpProps")) {
    // Without a Gadget as argument the message falls through to the default handler.
    if (Gadget* target = gadgetArgument(msg)) {
      dumpProps(target);
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

void PropDumper::dumpProps(Gadget* target) {
  printf("%s\n", DASH_LINE);
  consoleColorWhite();
  printf("dumping props for ");
  consoleColorLightGreen();
  printf("%s", target->getTypeInfo()->name);
  consoleColorWhite();
  printf(" %s", target->name().c_str());
  consoleColorDefault();
  printf("\n");
  printf("actor state: %s\n\n", activeStateName(target->owner()).c_str());
  // Held by a counted pointer, so dumpProps gives up its hold on the visitor when it returns.
  eRefPtr<PropDumperEnumMsg> visitor(new PropDumperEnumMsg(target));
  target->sendMsg(target, visitor.get());
  printf("%s\n", DASH_LINE);
}
