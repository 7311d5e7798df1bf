#pragma once
// eReadySteadyGo: the start countdown of a race: three words grow and fade one after another, and the
// actor's script hears "ready" when the countdown starts and "go" when the race starts.
#include "engine/script/runtime/Gadget.h"

class eReadySteadyGo : public Gadget {
  E_DECLARE_CLASS(eReadySteadyGo)
 public:
  static constexpr int STAGE_COUNT = 3;
  // Each word starts this long after the one before.
  static constexpr float STAGE_SPACING = 25;
  // A word's opacity is OPACITY_START - t / STAGE_SPACING; "go" comes when the last word's falls below this.
  static constexpr float OPACITY_START = 1.2f;
  static constexpr float GO_OPACITY = 0.8f;
  static constexpr float SCALE_PER_TIME = 0.2f;

  // How a word is shown.
  struct Word {
    bool shown = false;
    float scale = 0;
    float alpha = 0;
  };

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool updatesWhenRemote() override { return true; }
  void update(eAnimate* anim) override;
  void restart() override;

  void start();
  bool isRunning() const { return m_running; }
  const Word& word(int stage) const { return m_words[stage]; }
  const eWString& text(int stage) const { return m_texts[stage]; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void runStage(int stage, float t);
  void stop();

  Word m_words[STAGE_COUNT];
  bool m_running = false;
  bool m_goSent = false;
  bool m_readySent = false;
  bool m_stageStarted[STAGE_COUNT] = {};
  float m_elapsed = 0;
  bool m_readyOnlyMode = false;
  eString m_readyTag = "misc_ready";
  eString m_steadyTag = "misc_steady";
  eString m_goTag = "misc_go";
  eWString m_texts[STAGE_COUNT];
};
