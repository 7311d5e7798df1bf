#pragma once
// eReadySteadyGo: the start countdown of a race: three words grow and fade one after another on the 2D overlay,
// each with its sound, and the actor's script hears "ready" when the countdown starts and "go" when the race starts.
#include "engine/script/runtime/Gadget.h"

class eNode;
class eSample;
class eTextField;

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
  // A word rises by this fraction of the screen height per unit of scale.
  static constexpr float RISE_PER_SCALE = 0.1f;
  static constexpr int FIELD_CAPACITY = 20;
  static constexpr float FIELD_SCALE = 0.5f;
  static constexpr float FIELD_SPACING = 20;
  static constexpr const char* FIELD_NAME = "eReadySteadyGoTextfield";
  static constexpr const char* SAMPLE_FOLDER = "readySteadyGo/";

  // How a word is shown.
  struct Word {
    bool shown = false;
    float scale = 0;
    float alpha = 0;
  };

  ~eReadySteadyGo() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool updatesWhenRemote() override { return true; }
  void update(eAnimate* anim) override;
  void restart() override;

  void start();
  bool isRunning() const { return m_running; }
  const Word& word(int stage) const { return m_words[stage]; }
  const eWString& text(int stage) const { return m_texts[stage]; }
  eTextField* field(int stage) const { return m_fields[stage].get(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void runStage(int stage, float t);
  void stop();
  void showWord(int stage);
  void releaseFields();
  bool isLocalView() const;

  Word m_words[STAGE_COUNT];
  eRefPtr<eTextField> m_fields[STAGE_COUNT];
  eSample* m_samples[STAGE_COUNT] = {};  // the sample cache's
  eNode* m_soundEmitter = nullptr;       // the scene's ambient emitter, which the scene owns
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
