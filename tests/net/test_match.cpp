// The match's texts without a window: the chat's ring and keys, the vote's routing of the server's answers and the
// character selection's requests and verdicts against a server session on this machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "core/math/Crc32.h"
#include "engine/input/Pad.h"
#include "engine/script/runtime/Actor.h"
#include "framework/menu/Menu.h"
#include "match/Chat.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
struct Lines : eNetLog {
  std::vector<std::string> lines;
  void addMessage(const char* text) override { lines.push_back(text); }
};

void type(eChat& chat, const char* text) {
  for (const char* p = text; *p; ++p) chat.handleCommand(*p);
}

// A networked game on this machine: a server session with two heroes and the vote as its listener.
class MatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      heroes[i] = new Actor;
      theMPGame().addPlayer(heroes[i].get(), nullptr);
    }
    theMPGame().setPlayersInGame(2);
    theNetMgr().startTestSession(true, 0);
    theMPGame().setViewPlayer(0);
    theNetMgr().setMessageListener(&theVote());
    netLogEnabled = false;
  }
  void TearDown() override {
    theNetMgr().setMessageListener(&theVote());
    theNetMgr().endSession();
    theMPGame().removeAllPlayers();
    theMPGame().setPlayersInGame(1);
    enableKeyboardInput();
  }
  eRefPtr<Actor> heroes[2];
};
}  // namespace

TEST_F(MatchTest, TheSixthLineDropsTheOldestAndLongLinesAreCut) {
  eChat chat;
  for (int i = 1; i <= 6; ++i) chat.addLine(("line " + std::to_string(i)).c_str());
  ASSERT_EQ(chat.lineCount(), 5);
  EXPECT_STREQ(chat.line(0), "line 2");
  EXPECT_STREQ(chat.line(4), "line 6");
  chat.addLine(std::string(100, 'x').c_str());
  EXPECT_EQ(std::string(chat.line(4)), std::string(63, 'x'));
  for (int i = 0; i < 6; ++i) chat.scrollLine();
  EXPECT_EQ(chat.lineCount(), 0);

  // With the net log off nothing is drawn, and the lines still go one per four seconds.
  chat.addLine("a");
  chat.addLine("b");
  chat.draw(3.9f);
  EXPECT_EQ(chat.lineCount(), 2);
  chat.draw(0.2f);
  EXPECT_EQ(chat.lineCount(), 1);
  EXPECT_STREQ(chat.line(0), "b");
}

TEST_F(MatchTest, TypedLinesAreSentOrSwitchTheNetLog) {
  Lines sent;
  theNetMgr().setMessageListener(&sent);
  eChat chat;
  EXPECT_FALSE(chat.handleCommand('x'));  // only 't' starts a line
  EXPECT_TRUE(chat.handleCommand('T'));
  type(chat, "/E\r");
  EXPECT_TRUE(netLogEnabled);
  EXPECT_FALSE(chat.isTyping());
  type(chat, "t/d\r");
  EXPECT_FALSE(netLogEnabled);
  {
    eMenu menu(nullptr, false);
    type(chat, "tgone\x1b");  // Escape drops the line, and the menu's START waits for its release
    EXPECT_TRUE(menu.isStartBlocked());
  }
  type(chat, "thellp\bo %s\r");
  type(chat, "t\r");  // an empty line is sent too
  EXPECT_EQ(sent.lines, (std::vector<std::string>{"/cmd:0:hello %s", "/cmd:0:"}));

  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);  // outside a networked game the keys are not taken
  EXPECT_FALSE(chat.handleCommand('t'));
}

TEST_F(MatchTest, TheNetLogOption) {
  eRefPtr<eString2> text(new eString2(eString("-netlog")));
  eRefMsg option("parseOption", text.get());
  option.ref();
  EXPECT_EQ(eChat::handleClassMsg(nullptr, &option), 1);
  EXPECT_TRUE(netLogEnabled);
  eRefPtr<eString2> other(new eString2(eString("-other")));
  eRefMsg unknown("parseOption", other.get());
  unknown.ref();
  EXPECT_EQ(eChat::handleClassMsg(nullptr, &unknown), -1);
}

TEST_F(MatchTest, CommandTextsReachTheSelectionAndOthersTheChat) {
  eVote& vote = theVote();
  eCharacterSel& sel = vote.selection();
  sel.selecting = true;
  const int lines = vote.lineCount();
  vote.addMessage("/cmd:1:/setAvatarPassed");  // another player's verdict
  EXPECT_TRUE(sel.selecting);
  vote.addMessage("/cmd:0:/setAvatarPassedX");  // only the whole word is a verdict
  EXPECT_TRUE(sel.selecting);
  EXPECT_EQ(vote.lineCount(), lines);
  vote.addMessage("/cmd:0:/setAvatarPassed:rest:of:it");
  EXPECT_FALSE(sel.selecting);

  vote.addMessage("/finished");
  EXPECT_EQ(theNetMgr().hostInfo().mode, eNetMgr::MODE_FINISHED);
  EXPECT_STREQ(vote.line(vote.lineCount() - 1), "/finished");
  vote.addMessage("%s%n%s");  // chat text is printed as an argument, never as a format
  EXPECT_STREQ(vote.line(vote.lineCount() - 1), "%s%n%s");
}

TEST_F(MatchTest, TheSelectionAsksTheServerAndFollowsItsVerdict) {
  eCharacterSel& sel = theVote().selection();
  sel.init(false);
  EXPECT_TRUE(sel.enabled && sel.selecting);
  EXPECT_EQ(sel.slideDirection(), 1);

  // Beyond the heroes: refused, and the player chooses again.
  sel.requestAvatar(5);
  EXPECT_FALSE(sel.waiting);
  EXPECT_TRUE(sel.selecting);

  // Both avatar buttons held: avatar 0 wins; the server on this machine answers at once.
  ePadDevice* pad = getPadDevice(0);
  ASSERT_NE(pad, nullptr);
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[0]] = 1;
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[1]] = 1;
  sel.updateInput();
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[0]] = 0;
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[1]] = 0;
  EXPECT_FALSE(sel.selecting);
  EXPECT_EQ(theNetMgr().getPlayerSlot(0), 0);
  EXPECT_EQ(sel.slideDirection(), -1);
}

TEST_F(MatchTest, WithoutASessionNothingIsSelected) {
  theNetMgr().endSession();
  eCharacterSel& sel = theVote().selection();
  sel.init(false);
  EXPECT_FALSE(sel.enabled);
  EXPECT_FALSE(sel.selecting);
  sel.updateInput();
  EXPECT_FALSE(sel.waiting);
}

TEST_F(MatchTest, ARequestWhileWaitingSendsNothing) {
  theNetMgr().endSession();
  theNetMgr().startTestSession(false, 1);  // a client: the request waits for the server
  eCharacterSel& sel = theVote().selection();
  sel.init(false);
  sel.requestAvatar(1);
  EXPECT_TRUE(sel.waiting);
  EXPECT_TRUE(theNetMgr().isReliablePending());
  ePadDevice* pad = getPadDevice(0);
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[0]] = 1;
  sel.updateInput();  // waiting: no second request
  pad->current.actions[eCharacterSel::AVATAR_ACTIONS[0]] = 0;
  theVote().addMessage("/cmd:1:/setAvatarFailed");
  EXPECT_FALSE(sel.waiting);
  EXPECT_TRUE(sel.selecting);
}
