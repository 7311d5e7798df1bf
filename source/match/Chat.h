#pragma once
// The match's texts: eChat keeps the typed line and the last five received lines and draws them; eVote, the
// network manager's message listener, routes the server's answers to the character selection, keeps the localised
// match-flow texts and draws the chat, the selection or the match text; eVoteDrawProxy draws a vote in the level's
// 2D overlay pass.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/scene/Node.h"
#include "match/CharacterSel.h"
#include "net/NetMgr.h"

class eDrawContext;

class eChat : public eObject, public eNetLog {
  E_DECLARE_CLASS(eChat)
 public:
  static constexpr int MAX_LINES = 5;
  static constexpr int LINE_CHARS = 64;
  static constexpr float LINE_SECONDS = 4;
  static constexpr int KEY_ESCAPE = 27, KEY_ENTER = 13, KEY_BACKSPACE = 8;
  static constexpr int FIRST_PRINTABLE = 32, LAST_PRINTABLE = 127;

  eChat();
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void addMessage(const char* text) override { addLine(text); }
  void addLine(const char* text);
  void scrollLine();
  bool handleCommand(int key);
  // step: the frame's scaled step in seconds.
  void draw(float step);
  // The oldest line goes once it has been held LINE_SECONDS since the last change of the lines.
  void advanceScroll(float step);

  bool isTyping() const { return m_typing != 0; }
  const char* input() const { return m_input; }
  int lineCount() const { return m_lineCount; }
  // Line i, 0 the oldest.
  const char* line(int i) const { return m_lines[(m_firstLine + i) % MAX_LINES]; }

 private:
  uint8_t m_typing = 0;
  char m_input[LINE_CHARS] = {};
  int32_t m_inputLength = 0;
  int32_t m_lineCount = 0;
  int32_t m_firstLine = 0;
  char m_lines[MAX_LINES][LINE_CHARS] = {};
  float m_scrollTimer = 0;
};

// Received lines are drawn only while the network log is on ("-netlog", "/e", "/d").
inline bool netLogEnabled = false;

class eVote : public eChat {
  E_DECLARE_CLASS(eVote)
 public:
  static constexpr int FIELD_CHARS = 64;
  static constexpr int TEXT_COUNT = 6;
  static constexpr const char* TEXT_TAGS[TEXT_COUNT] = {"press_start_and_choose_new_match",
                                                        "warmup_press_start_and_choose_new_match",
                                                        "client_warmup",
                                                        "client_wait_for_new_match",
                                                        "starting_new_match",
                                                        "changing_map"};
  enum TextIndex { STARTING_NEW_MATCH = 4, CHANGING_MAP = 5 };
  static constexpr float WARMUP_TOP = 220, OTHER_TOP = 360, LINE_HEIGHT = 32, TEXT_X = 10, TEXT_SCALE = 1.2f;
  static constexpr float PULSE_RATE = 0.0625f;
  static constexpr int MATCH_TEXT_LINES = 3;

  eVote();
  void addMessage(const char* text) override;
  void loadTexts();
  void clearTexts();
  void draw(eDrawContext& ctx);
  void drawMatchText(eDrawContext& ctx);
  void attachDrawProxy();
  void updateSelection() { m_selection.updateInput(); }

  eCharacterSel& selection() { return m_selection; }
  const eWString& text(int i) const { return m_texts[i]; }

 private:
  eCharacterSel m_selection;
  eWString m_texts[TEXT_COUNT];
};

class eVoteDrawProxy : public eNode {
  E_DECLARE_CLASS(eVoteDrawProxy)
 public:
  eVoteDrawProxy() : eVoteDrawProxy(nullptr) {}
  explicit eVoteDrawProxy(eVote* vote);
  void innerDraw(eDrawContext& ctx) override;
  int cullTest(eDrawContext&) override { return INSIDE; }

 private:
  static constexpr int INSIDE = 64;
  eVote* m_vote;  // not counted: the vote outlives every scene
};

// The game application's one vote, registered as the network manager's listener.
eVote& theVote();
