#include "engine/gadgets/PropDumper.h"

#include <cstdio>
#include <cstring>
#include <iostream>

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
    if (readable(offset)) std::cout << "  bool " << name << " = " << (*field<bool>(offset) ? "true" : "false") << "\n";
  }
  void enumFloatProp(const char* name, int offset, float) override {
    if (readable(offset)) std::cout << " float " << name << " = " << *field<float>(offset) << "\n";
  }
  void enumIntProp(const char* name, int offset, int32_t) override {
    if (readable(offset)) std::cout << "   int " << name << " = " << *field<int32_t>(offset) << "\n";
  }
  void enumStringProp(const char* name, int offset, const char*) override {
    if (readable(offset)) std::cout << "   str " << name << " = " << field<eString>(offset)->c_str() << "\n";
  }
  void enumNodeProp(const char* name, int offset, const eTypeInfo*) override {
    if (!readable(offset)) return;
    const eNode* node = *field<eNode*>(offset);
    std::cout << "  node " << name << " = " << (node ? node->getFullName().c_str() : "<none>") << "\n";
  }
  void enumGadgetProp(const char* name, int offset, const eTypeInfo*) override {
    if (!readable(offset)) return;
    const Gadget* gadget = *field<Gadget*>(offset);
    std::cout << "gadget " << name << " = " << (gadget ? gadget->name().c_str() : "<none>") << "\n";
  }

 private:
  static bool readable(int offset) { return offset >= PropDumper::FIRST_FIELD_OFFSET; }
  template <typename T>
  T* field(int offset) const {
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
    if (Gadget* target = gadgetArgument(msg)) {
      dumpProps(target);
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

void PropDumper::dumpProps(Gadget* target) {
  std::cout << DASH_LINE << "\n" << std::flush;
  consoleColorWhite();
  std::cout << "dumping props for " << std::flush;
  consoleColorLightGreen();
  std::cout << target->getTypeInfo()->name << std::flush;
  consoleColorWhite();
  std::cout << " " << target->name().c_str() << std::flush;
  consoleColorDefault();
  std::cout << "\n";
  std::cout << "actor state: " << activeStateName(target->owner()).c_str() << "\n\n";
  eRefPtr<PropDumperEnumMsg> visitor(new PropDumperEnumMsg(target));
  target->sendMsg(target, visitor.get());
  std::cout << DASH_LINE << "\n" << std::flush;
}
