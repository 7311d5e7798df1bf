#pragma once
// eStageManager: the targets of a minigame's waves: targets register with their stage number, the script starts
// a stage (its targets hear "stageStarted"), the targets report when they appear and when they are killed, and
// the script asks whether every active target is gone.
#include <cstdint>
#include <vector>

#include "engine/script/runtime/Gadget.h"

class eNode;

class eStageManager : public Gadget {
  E_DECLARE_CLASS(eStageManager)
 public:
  static constexpr int MAX_STAGES = 256;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void end() override;
  void restart() override;

  // Fatal below 1 and beyond MAX_STAGES.
  void registerTarget(eNode* target, float stageNumber);
  void startStage(int stage);
  void targetStarted(eNode* target);
  void targetKilled(eNode* target);
  bool isFinished() const { return m_active.empty(); }

  int stageCount() const { return int(m_stages.size()); }
  const std::vector<eRefPtr<eNode>>& stage(int n) const { return m_stages[size_t(n)]; }
  const std::vector<eRefPtr<eNode>>& activeTargets() const { return m_active; }

  void clear();

 private:
  // Counted, so that a target released before the stage starts or the manager restarts leaves no dangling entry.
  std::vector<std::vector<eRefPtr<eNode>>> m_stages;
  std::vector<eRefPtr<eNode>> m_active;
};
