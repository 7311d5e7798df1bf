#pragma once
// eTextWriterEx: the dialogue and tutorial writer. It types the text of a language tag letter by letter into
// two shared lines, scrolls a line up when both are full, holds the last page, sends "textFinished" and fades
// out; in voice mode the current speaking actor plays the tag's voice and the typing follows its length. At
// begin it checks every constant tag and animation its script passes to it, and registers the tags' voices so
// that they load with the level.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/app/Application.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/sound/Snd.h"

class eGroup;
class eMaterial;
class eSpeaking;
class eTextField;

// A gadget that checks the language tags and animations its script passes to it.
class eTagCheckerInterface : public Gadget, public eSpeechUploader {
 public:
  virtual void checkTag(const eString& tag, const char* messageName, State* state) = 0;
  virtual void checkAnim(const eString&, int, State*) {}
  void uploadSpeech() override;
  const eArray<eString>& samplePaths() const { return m_samplePaths; }

 protected:
  eArray<eString> m_samplePaths;
};

class eTextWriterEx : public eTagCheckerInterface, public ePostDrawCallback, public ePostUpdateCallback {
  E_DECLARE_CLASS(eTextWriterEx)
 public:
  static constexpr int ACTORS = 4;
  static constexpr int LINES = 2;
  static constexpr int LINE_CHARS = 61;
  static constexpr int MARKER_CHARS = 3;
  static constexpr int ICONS = 3;
  static constexpr const char* GROUP_NAME = "$TextWriterGroup";
  static constexpr const char* MARKER_NAME = "rewindTextField";
  static constexpr const char16_t* MARKER_TEXT = u"#REWIND#";
  static constexpr float MARKER_X = 700;
  static constexpr float MARKER_Y = 340;
  static constexpr float DEFAULT_LETTER_TIME = 3;
  // The last page stays this long after its last letter, and fades out over FADE_TIME.
  static constexpr float HOLD_TIME = 15;
  static constexpr float FADE_TIME = 7;
  static constexpr float MIN_LETTER_TIME = 0.05f;
  static constexpr float MAX_LETTER_TIME = 100;
  static constexpr int LETTER_WRAP = 60;
  static constexpr int SKIP_ACTION = 9;

  // The options menu's subtitles switch, installed by the menu layer; subtitles are on without it.
  static inline const uint8_t* subtitlesSwitch = nullptr;

  eTextWriterEx();
  ~eTextWriterEx() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void postDraw(eDrawContext&) override {}
  void postUpdate() override;

  void checkTag(const eString& tag, const char* messageName, State* state) override;
  void checkAnim(const eString& name, int actorIndex, State* state) override;
  virtual eWString getLine(eWString& text);
  virtual void layoutText();

  // "setText" and, spoken by the current actor, "setTag".
  void setText(const eString& tag, bool spoken);
  void setLetterTimeFromDuration(float d);
  void setActor(int n);
  void setAnim(const eString& name);
  void setLetterTime(float v) { m_letterTime = v; }
  void setVarValue(int v) { m_varValue = v; }
  void sendToActors(const char* message);
  // One step of the typing by dt scene units.
  void advance(float dt);
  bool isWorking() const;

  static eTextField* lineField(int i);
  static eTextField* markerField();
  static Actor* displayOwner();
  static int liveWriters();

  const eWString& text() const { return m_text; }
  float letterTime() const { return m_letterTime; }
  int letter() const { return m_letter; }
  int line() const { return m_line; }
  bool isFading() const { return m_fading; }
  bool isIdle() const { return m_idle; }
  bool isFinished() const { return m_finished; }
  bool hasVoice() const { return m_hasVoice; }
  int glyphs(int i) const { return m_glyphs[i]; }
  int actorCount() const { return m_actors.count(); }
  Actor* actor(int i) const { return m_actors[i]; }
  eSpeaking* speaker(int i) const { return m_speakers[i]; }
  int currentActor() const { return m_currentActor; }

  float m_topMargin = 300;
  float m_leftMargin = 50;
  float m_rightMargin = 16;
  float m_textSize = 0.5f;
  float m_lineSpacing = 30;
  float m_icon1PosX = 10, m_icon1PosY = 400, m_icon1Scl = 1;
  float m_icon2PosX = 10, m_icon2PosY = 400, m_icon2Scl = 1;
  float m_colorR = 0.8f, m_colorG = 0.8f, m_colorB = 0.8f;
  eString m_iconNames[ICONS];
  eString m_actorNames[ACTORS];
  float m_numInterpolationFrames = 0;
  bool m_isVoiceMode = false;
  bool m_hideLastLine = true;
  bool m_centerText = false;
  eString m_variableName;

 private:
  void buildDisplay();
  void resolveActors();
  void runChecker(State* state);
  // Puts the line into its field, widening the field when the line has more glyphs than it holds.
  static void setLineText(int i, const eWString& text);
  void colourLetter(float alpha);

  eArray<Actor*> m_actors;        // not counted: scene actors
  eArray<eSpeaking*> m_speakers;  // not counted: their gadgets
  eString m_textKey;
  float m_elapsed = 0;
  int32_t m_letter = 0;
  int32_t m_line = 0;
  int32_t m_firstLineLength = 0;
  bool m_fading = false;
  bool m_prepared = false;
  bool m_lastPage = false;
  bool m_idle = true;
  int32_t m_glyphs[LINES] = {};
  float m_holdTime = 0;
  int32_t m_coloured[LINES] = {-1, -1};
  bool m_noText = true;
  float m_letterTime = DEFAULT_LETTER_TIME;
  eWString m_text;
  eRefPtr<eMaterial> m_iconMaterials[ICONS];
  int32_t m_currentActor = 0;
  bool m_finished = false;
  bool m_hasVoice = false;
  bool m_skipLatch = false;
  int32_t m_varValue = 0;
  bool m_registered = false;
};
