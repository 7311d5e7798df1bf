/*
 * Keeps two sets of counted node references: the targets registered for each stage, and the
 * targets active now. Script messages and native calls enter through handleClassMsg and the small
 * native wrappers. Starting a stage only notifies its targets; a target enters the active list
 * when "targetStarted" reports it and leaves with "targetKilled". isFinished() looks at the active
 * list alone, so it is also true before the first target of a stage has reported.
 */
#include "title/StageManager.h"

#include <algorithm>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eStageManager, eStageManager, &eStageManager::handleClassMsg)

namespace {
eStageManager* self(eObject* object) { return static_cast<eStageManager*>(object); }

ScriptCell nativeIsFinished(eObject* object, ScriptCell) { return cellFromInt(self(object)->isFinished()); }
ScriptCell nativeStartStage(eObject* object, ScriptCell stage) {
  self(object)->startStage(cellToInt(stage));
  return 0;
}

// The counted argument of a message, when it is of the class.
template <typename T>
T* argument(eMsg* msg) {
  // A message without a counted value, or with one of another class, gives null, and the handler
  // then passes the message on to the default handler.
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  return value && value->isKindOf<T>() ? static_cast<T*>(value) : nullptr;
}

eNode* senderNode(eMsg* msg) {
  eObject* sender = msg->sender();
  return sender && sender->isKindOf<eNode>() ? static_cast<eNode*>(sender) : nullptr;
}
}  // namespace

int eStageManager::handleClassMsg(eObject* object, eMsg* msg) {
  // The enumeration describes the class and touches no manager, so it is answered before the
  // object's type is checked.
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("isFinished", &nativeIsFinished, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("startStage", &nativeStartStage, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumMessage("registerTarget", eFloat::staticTypeInfo());
    e->enumMessage("targetStarted", Actor::staticTypeInfo());
    e->enumMessage("targetKilled", Actor::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eStageManager>()) return defaultClassHandler(object, msg);
  eStageManager* manager = self(object);
  // Here the target is the sender and the argument is its stage number; the two messages below
  // name the target in the argument instead.
  if (msg->is("registerTarget")) {
    const eFloat* stage = argument<eFloat>(msg);
    eNode* target = senderNode(msg);
    if (!stage || !target) return defaultClassHandler(object, msg);
    manager->registerTarget(target, stage->value);
    return 1;
  }
  if (msg->is("targetStarted") || msg->is("targetKilled")) {
    Actor* target = argument<Actor>(msg);
    if (!target) return defaultClassHandler(object, msg);
    if (msg->is("targetStarted"))
      manager->targetStarted(target);
    else
      manager->targetKilled(target);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eStageManager::registerTarget(eNode* target, float stageNumber) {
  // The fraction is dropped before the range check: 2.9 registers for stage 2, and 0.9 becomes 0
  // and is refused.
  const int n = int(stageNumber);
  if (n < 1)
    error("eStageManager::registerTarget:\nPróba rejestracji celu, bez wcześniej definicji jego '_stageNumber'.\n"
          "Actor: '%s'.\nstage1b=%i.",
          target->getFullName().c_str(), n);
  if (n >= MAX_STAGES)
    error("eStageManager::registerTarget: stage %i of '%s' beyond the last stage [increase MAX_STAGES(%i)].", n,
          target->getFullName().c_str(), MAX_STAGES);
  // The list grows to hold index n, leaving skipped stages empty: a first target for stage 3 makes
  // four entries, 0 to 3. Entry 0 stays empty because numbers start at 1. A target registered
  // twice is stored twice and hears "stageStarted" twice.
  if (n >= stageCount()) m_stages.resize(size_t(n) + 1);
  m_stages[size_t(n)].push_back(eRefPtr<eNode>(target));
}

void eStageManager::startStage(int stage) {
  setConsoleColor(CONSOLE_LIGHT_BLUE);
  printf("E eStageManager::startStage: %i\n", stage);
  consoleColorDefault();
  // The unsigned comparison also rejects negative numbers, which turn into very large ones. A
  // stage nobody registered for is logged but notifies no one. The registrations are kept, so the
  // same stage can be started again.
  if (unsigned(stage) < unsigned(stageCount())) {
    // A target may register again while it hears the message: the stage is walked from a copy.
    const std::vector<eRefPtr<eNode>> targets = m_stages[size_t(stage)];
    for (const eRefPtr<eNode>& target : targets) sendMsgByName(target.get(), "stageStarted");
  }
  setConsoleColor(CONSOLE_LIGHT_BLUE);
  printf("L eStageManager::startStage: %i\n", stage);
  consoleColorDefault();
}

// Duplicates are not filtered: a target reported twice needs two kills before isFinished() can be
// true.
void eStageManager::targetStarted(eNode* target) { m_active.push_back(eRefPtr<eNode>(target)); }

void eStageManager::targetKilled(eNode* target) {
  // Finds the first entry with the same node address. It is overwritten by the last entry and the
  // list is shortened by one, so removal moves no other entries but does not keep their order.
  auto it = std::find_if(m_active.begin(), m_active.end(), [&](const eRefPtr<eNode>& t) { return t.get() == target; });
  if (it == m_active.end()) {
    consoleColorLightRed();
    printf("WARNING: eStageManager::targetKilled: actor '%s' not found in active list.", target->getFullName().c_str());
    consoleColorDefault();
    printf("\n");
    return;
  }
  *it = m_active.back();
  m_active.pop_back();
}

void eStageManager::clear() {
  m_stages.clear();
  m_active.clear();
}

void eStageManager::end() {
  clear();
  Gadget::end();
}

// Clearing comes after the base restart, so anything registered while the base restarts is dropped
// too; end() clears before its base call.
void eStageManager::restart() {
  Gadget::restart();
  clear();
}
