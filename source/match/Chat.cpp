/*
 * Runs the chat, the ring of received lines and the match text, and ties them to a networked
 * level. Static initialisation at the end registers the one vote as the network manager's listener
 * and fills the match hooks. Server texts then enter through eVote::addMessage, which passes them
 * to the ring or to the avatar selection, while keys enter through handleCommand and leave as
 * commands. The proxy attached at level start calls eVote::draw, which reads the selection's
 * input, ages the lines and draws. When the level is cleared, the selection's uncounted scene
 * pointers are dropped.
 */
#include "match/Chat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "match/menuHooks.h"
#include "net/splitscreen/theMPGame.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eChat, eChat, &eChat::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eVote, eVote, &eChat::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eVoteDrawProxy, eVoteDrawProxy, nullptr)

namespace {
constexpr const char* COMMAND_PREFIX = "/cmd:";
constexpr int COMMAND_FIELDS = 3;
constexpr int INPUT_X = 40;
constexpr int LINE_X = 2, LINE_SPACING = 30, LINE_OFFSET = 40;
constexpr float GREY = 0.5f;
constexpr float TICKS_PER_SECOND = 30;
constexpr float LINE_MARGIN = 80;
constexpr float WHITE[3] = {1, 1, 1};

constexpr int NARROW_VIEW = 400, MEDIUM_VIEW = 640;
constexpr int NARROW_TEXT = 3, MEDIUM_TEXT = 2, WIDE_TEXT = 5;

// The text size for a view of that width: each split-screen view draws the chat in its own viewport.
int chatTextSize(int viewportWidth) {
  // The limits are inclusive: a width of 400 gives size 3, 640 gives 2 and 641 gives 5.
  return viewportWidth <= NARROW_VIEW ? NARROW_TEXT : viewportWidth <= MEDIUM_VIEW ? MEDIUM_TEXT : WIDE_TEXT;
}

// Cuts field k of a "/cmd:" text (fields separated by ':') into out, at most FIELD_CHARS - 1 characters; the
// last field keeps the rest of the text, colons included.
void commandField(const char* text, int k, char* out) {
  // In "2:/setAvatarPassed:1:x" field 0 is "2", field 1 is "/setAvatarPassed" and field 2 is
  // "1:x". Too few colons leave p null, which yields an empty field.
  const char* p = text;
  for (int i = 0; i < k && p; ++i) {
    p = strchr(p, ':');
    if (p) ++p;
  }
  int n = 0;
  if (p)
    while (p[n] && (k == COMMAND_FIELDS - 1 || p[n] != ':') && n < eVote::FIELD_CHARS - 1) ++n;
  memcpy(out, p ? p : "", size_t(n));
  out[n] = 0;
}
}  // namespace

// ---- eChat ----

eChat::eChat() = default;

// eVote is registered with this handler too. An option other than -netlog answers -1 at once,
// without reaching the default handler.
int eChat::handleClassMsg(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-netlog") != 0) return -1;
    netLogEnabled = true;
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eChat::addLine(const char* text) {
  // A full ring gives up its oldest line first. From m_firstLine 0 with five lines the scroll
  // leaves first 1 and count 4, so (1 + 4) % 5 reuses slot 0.
  if (m_lineCount == MAX_LINES) scrollLine();
  char* slot = m_lines[(m_firstLine + m_lineCount) % MAX_LINES];
  snprintf(slot, LINE_CHARS, "%s", text);
  ++m_lineCount;
  m_scrollTimer = 0;
}

void eChat::scrollLine() {
  if (m_lineCount == 0) return;
  m_firstLine = (m_firstLine + 1) % MAX_LINES;
  --m_lineCount;
}

// Answers true when the chat takes the key. While a line is being typed that is so for every key,
// even one that adds nothing; otherwise it takes just t or T, and that letter does not go into the
// line.
bool eChat::handleCommand(int key) {
  if (theMPGame().viewPlayer() < 0) return false;
  if (!m_typing) {
    if (key != 't' && key != 'T') return false;
    m_typing = 1;
    m_inputLength = 0;
    m_input[0] = 0;
    // Escape and Enter both undo this. A new way out of typing needs the same enableKeyboardInput
    // call, or keyboard input stays off.
    disableKeyboardInput();
    return true;
  }
  switch (key) {
    case KEY_ESCAPE:
      m_typing = 0;
      enableKeyboardInput();
      // Escape is also the menu's START: the menu waits until it is released.
      if (matchMenuHooks.blockStart) matchMenuHooks.blockStart();
      return true;
    case KEY_ENTER:
      if (!strcasecmp(m_input, "/break")) {
        printf("breaking to debugger...\n");
      } else if (!strcasecmp(m_input, "/e")) {
        printf("netlog <e>nabled...\n");
        netLogEnabled = true;
      } else if (!strcasecmp(m_input, "/d")) {
        printf("netlog <d>isabled...\n");
        netLogEnabled = false;
      } else {
        theNetMgr().sendCommand(m_input);
      }
      m_typing = 0;
      enableKeyboardInput();
      return true;
    case KEY_BACKSPACE:
      if (m_inputLength > 0) m_input[--m_inputLength] = 0;
      return true;
    default:
      // One place is kept for the terminator, so typing stops at 63 characters.
      if (key >= FIRST_PRINTABLE && key <= LAST_PRINTABLE && m_inputLength < LINE_CHARS - 1) {
        m_input[m_inputLength++] = char(key);
        m_input[m_inputLength] = 0;
      }
      return true;
  }
}

void eChat::draw(float step) {
  const bool dedicated = !theNetMgr().serverHasLocalPlayer();
  if (!m_typing && (m_lineCount == 0 || dedicated)) return;
  // With the log off the lines still age, so switching it on later does not bring up stale ones.
  if (!m_typing && !netLogEnabled) {
    advanceScroll(step);
    return;
  }
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  setDebugTextSize(chatTextSize(viewport[2]));
  // Without a local player on the server the chat clears the frame here and swaps the buffers
  // itself below.
  if (dedicated) clearFrame(GREY, GREY, GREY);
  const int h = viewport[3];
  // In a view 480 high the typed line is at 360 and the received ones at 320, 290, 260 and so on.
  if (m_typing) printfAt(INPUT_X, h * 3 / 4, ":>%s", m_input);
  if (netLogEnabled)
    for (int i = 0; i < m_lineCount; ++i) printfAt(LINE_X, h * 3 / 4 - LINE_SPACING * i - LINE_OFFSET, "* %s", line(i));
  if (dedicated) swapFrameBuffers();
  advanceScroll(step);
  setDebugTextSize(0);
}

void eChat::advanceScroll(float step) {
  if (m_lineCount == 0) return;
  m_scrollTimer += step;
  if (m_scrollTimer < LINE_SECONDS) return;
  // The next line gets a full LINE_SECONDS of its own, so a full ring empties one line at a time.
  m_scrollTimer = 0;
  scrollLine();
}

// ---- eVote ----

eVote::eVote() = default;

// "/cmd:1:hello" adds the line "hello", while "/cmd:1:/setAvatarPassed:0" reaches dispatchCommand
// as 1, "/setAvatarPassed" and "0".
void eVote::addMessage(const char* text) {
  printf("%s\n", text);
  if (strncmp(text, COMMAND_PREFIX, strlen(COMMAND_PREFIX)) != 0) {
    printf("/start non /cmd: %s\n", text);
    // The finished notice changes the mode and is also kept as a line.
    if (!strcmp(text, "/finished")) theNetMgr().setFinishedMode();
    addLine(text);
    return;
  }
  const char* fields = text + strlen(COMMAND_PREFIX);
  // The server relays a player's chat line in the same form; only the answers to commands begin with a slash.
  if (const char* said = strchr(fields, ':'); said && said[1] != '/') {
    addLine(said + 1);
    return;
  }
  char field[COMMAND_FIELDS][FIELD_CHARS];
  for (int k = 0; k < COMMAND_FIELDS; ++k) commandField(fields, k, field[k]);
  m_selection.dispatchCommand(atoi(field[0]), field[1], field[2]);
}

void eVote::loadTexts() {
  // Without lobby screens the texts stay empty, and drawMatchText then has nothing to draw.
  if (!lobbyScreensEnabled) return;
  for (int i = 0; i < TEXT_COUNT; ++i) m_texts[i] = theLang.convertText(TEXT_TAGS[i]);
  m_selection.loadResources();
}

void eVote::clearTexts() {
  for (eWString& text : m_texts) text = eWString();
  m_selection.clearResources();
}

void eVote::draw(eDrawContext& ctx) {
  // The first draw, or a clock that has gone back, gives step 0 instead of a jump. A second view
  // drawn at the same currentTime also gets 0, so lines age once per frame. Six ticks make 0.2
  // seconds.
  static float s_lastTime = -1;
  const float step = s_lastTime < 0 || ctx.currentTime < s_lastTime ? 0 : (ctx.currentTime - s_lastTime) / TICKS_PER_SECOND;
  s_lastTime = ctx.currentTime;
  // Done before selecting is tested, so a change made by the input shows in the same draw.
  updateSelection();
  eChat::draw(step);
  if (m_selection.selecting)
    m_selection.draw(ctx);
  else
    drawMatchText(ctx);
}

void eVote::drawMatchText(eDrawContext& ctx) {
  eNetMgr& net = theNetMgr();
  const int mode = net.hostInfo().mode;
  const bool restart = net.isRestartPending(), levelSwitch = net.isLevelSwitchPending();
  if (mode != eNetMgr::MODE_WARMUP && mode != eNetMgr::MODE_FINISHED && !restart && !levelSwitch) return;
  if (!builtInFont) return;
  ctx.loadTransform();
  ctx.unbindMaterial();
  // A pending restart wins over a pending level switch. With neither, the text is empty and the
  // loop draws nothing, even during warm-up.
  eWString text = restart ? m_texts[STARTING_NEW_MATCH] : levelSwitch ? m_texts[CHANGING_MAP] : eWString();
  const float top = mode == eNetMgr::MODE_WARMUP || mode == eNetMgr::MODE_GAME ? WARMUP_TOP : OTHER_TOP;
  // The sine is brought into 0 to 1 before the root is taken. At 0.0625 radians per tick one pulse
  // lasts about 100 ticks.
  const float alpha = std::sqrt(GREY + GREY * std::sin(PULSE_RATE * ctx.currentTime));
  for (int i = 0; i < MATCH_TEXT_LINES && !text.isEmpty(); ++i) {
    eWString line;
    bool hardBreak = false;
    builtInFont->getLine(line, text, LINE_MARGIN, LINE_MARGIN, TEXT_SCALE, false, &hardBreak);
    if (line.isEmpty()) break;
    builtInFont->drawText(line.c_str(), TEXT_X, top + LINE_HEIGHT * i, TEXT_SCALE, false, WHITE, alpha, false, false, true);
  }
}

void eVote::attachDrawProxy() {
  eScene* scene = eScene::current();
  eNode* ortho = scene ? findNodeOfType(scene, eOrtho2D::staticTypeInfo()) : nullptr;
  if (!ortho) return;
  eRefPtr<eVoteDrawProxy> proxy(new eVoteDrawProxy(this));
  static_cast<eGroup*>(ortho)->attachChild(proxy.get(), -1);
}

eVote& theVote() {
  // Built on the first call, which lets the static initialiser below use it before main.
  static eVote s_vote;
  return s_vote;
}

// ---- eVoteDrawProxy ----

eVoteDrawProxy::eVoteDrawProxy(eVote* vote) : m_vote(vote) {
  // The views' blended pass (both pass bits) draws it, with no view-frustum test.
  setFlags(NEVER_CULLED | DRAW_PASS_DA | DRAW_PASS_D2);
}

void eVoteDrawProxy::innerDraw(eDrawContext& ctx) {
  if (m_vote) m_vote->draw(ctx);
}

namespace {
// The lambda runs during static initialisation; the constant exists to trigger it.
const bool s_hooksInstalled = [] {
  theNetMgr().setMessageListener(&theVote());
  matchHooks.levelStarted = [] {
    theVote().loadTexts();
    theVote().selection().init(false);
    theVote().attachDrawProxy();
  };
  matchHooks.levelCleared = [] {
    theVote().clearTexts();
    // The camera and the switch belong to the scene that goes.
    eCharacterSel& selection = theVote().selection();
    selection.rankingCamera = nullptr;
    selection.overlay = nullptr;
    selection.enabled = selection.selecting = selection.waiting = false;
  };
  matchHooks.frame = [] { theVote().selection().update(); };
  matchHooks.key = [](int key) { return theVote().handleCommand(key); };
  return true;
}();
}  // namespace
