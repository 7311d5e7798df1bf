/*
 * Builds the stage that the minigame frame's tests run on. SetUp fills the global stores the frame
 * draws on (texts, pictures, two models, the players and the key table), and TearDown puts the
 * globals back so that one test cannot colour the next. A test then calls start() to begin the
 * frame on the player and run() to step it. It checks the frame's own state, or the message names
 * the player heard.
 */
#pragma once
// A level scene with the UI manager, the texts, pictures and models the minigame frame begins on, a frame on a
// hero that keeps what it is told, and the meta game the frame reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/FrameState.h"
#include "hud/HudScene.h"
#include "minigames/MiniTutorial.h"
#include "minigames/MinigamePlayers.h"
#include "session/LevelList.h"

namespace frametest {
// An actor that keeps the names of the messages it receives.
struct Hero : Actor {
  // In order of arrival and with repeats, so a test can check both how often a message came and
  // what came first.
  std::vector<std::string> heard;
  // The name is noted before the base class handles the message, so messages sent from within that
  // handling land after it in the list.
  int receiveMsg(eMsg* msg) override {
    heard.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  int count(const std::string& name) const { return int(std::count(heard.begin(), heard.end(), name)); }
};

// The meta game as the frame reads it.
struct Players : eMinigamePlayers {
  // One seat to begin with. A test that adds names should think of stats too, since the two lists
  // are independent and may differ in length.
  std::vector<eWString> names{eWString(u"Ann")};
  bool multiplayer = false, duel = false;
  int current = 0;
  std::vector<std::vector<StatItem>> stats{{}};
  int playerCount() const override { return int(names.size()); }
  // A seat past the list gets an empty name; a negative seat is not caught here, so callers must
  // pass zero or more.
  eWString playerName(int seat) const override { return seat < playerCount() ? names[seat] : eWString(); }
  bool isMultiplayer() const override { return multiplayer; }
  bool isDuel() const override { return duel; }
  int currentPlayer() const override { return current; }
  bool profileName(Actor*, eWString&) const override { return false; }
  // A seat without a row counts as having no items, which lets a test give fewer rows than names.
  int statItemCount(int seat) const override { return seat < int(stats.size()) ? int(stats[seat].size()) : 0; }
  // Unchecked: seat and i must lie within what statItemCount reports.
  StatItem statItem(int seat, int i) const override { return stats[seat][i]; }
};

// Turns a fatal error into its text for comparison. Other exception types pass through and fail
// the test, and "<no error>" shows that f returned normally.
std::string fatalText(const std::function<void()>& f) {
  try {
    f();
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}

std::string narrow(const eWString& w) { return w.toString().c_str(); }

// The drums folder here matches the game name SetUp gives the frame, so a test with another game
// name would need its own background stored.
constexpr const char* PICTURES[] = {
    "menu\\UserInterface\\tutorials\\common\\box.tga",        "menu\\UserInterface\\tutorials\\common\\boxMask.tga",
    "menu\\UserInterface\\tutorials\\common\\bar.tga",        "menu\\UserInterface\\tutorials\\drums\\backgr.tga",
    "menu\\UserInterface\\tutorials\\end_of_level\\black.tga", "menu\\UserInterface\\tutorials\\end_of_level\\light.tga",
    "menu\\UserInterface\\medale\\medal1.tga",                "menu\\UserInterface\\medale\\medal2.tga",
    "menu\\UserInterface\\medale\\medal3.tga",                "menu\\UserInterface\\medale\\medal4.tga",
    "menu\\UserInterface\\medale\\verticalBorder.tga",        "menu\\UserInterface\\medale\\horizontalBorder.tga",
    "menu\\UserInterface\\worldMap\\hallOfFame.tga",          "menu\\UserInterface\\cursors\\comics.tga",
    "menu\\UserInterface\\tutorials\\common\\btnDown.tga",    "menu\\UserInterface\\tutorials\\common\\btnDownHovered.tga",
    "menu\\UserInterface\\tutorials\\common\\btnDownPressed.tga", "menu\\UserInterface\\tutorials\\common\\btnUp.tga",
    "menu\\UserInterface\\tutorials\\common\\btnUpHovered.tga", "menu\\UserInterface\\tutorials\\common\\btnUpPressed.tga",
};

template <typename Base = HudScene>
struct FrameScene : Base {
  DataRoot root;
  eRefPtr<Hero> player{new Hero};
  eRefPtr<eMiniTutorial> frame{new eMiniTutorial};
  Players players;

  void SetUp() override {
    // Set before the base scene is built, so that a fatal error during the set-up also arrives as
    // an exception.
    eLogf_SetThrowExceptions(true);
    Base::SetUp();
    loadBuiltInFonts(false);
    const std::map<std::string, std::string> texts{
        {"player", "Player"},
        {"connect_nunchucl", "Connect"},
        {"disconect_nunchucl", "Disconnect"},
        {"minus_to_cancel_challenge", "Minus"},
        {"level_statistic", "Statistics"},
        {"press_space_to_play_again", "Space"},
        {"press_plus_to_play_again", "Plus"},
        {"you_lose", "Lost"},
        {"you_win", "Won"},
        {"two_wiimote_required_messge", "Two"},
        {"play", "Play #WIIREMOTE#"},
        {"back", "Back"},
        {"highscore", "Scores"},
        {"dnf", "DNF"},
        {"nick", "Name"},
        {"score", "Score"},
        {"time", "Time"},
        {"retry", "Retry"},
        {"skip_saving", "Skip"},
        {"save_failed", "The save failed."},
        {"description_level_00", "Hit the drums."},
        {"control_scheme_level_00_pc", "|The #ARROWS# strike."},
        {"control_scheme_level_00_pc_mp", "%NICKNAME1% left, %NICKNAME2% right."}};
    // The table is searched in tag order, as a loaded language sorts it.
    std::string bytes = "\xFF\xFE";
    // The file is written as UTF-16 little-endian: the mark FF FE, then every ASCII character
    // followed by a zero byte. The tag "back" gives the line back, 0,"Back" and a line end. Text
    // outside ASCII would come out wrong here.
    for (const auto& [tag, text] : texts)
      for (char c : tag + ", 0,\"" + text + "\"\r\n") bytes += std::string{c, '\0'};
    root.write("minigame.ini", bytes);
    theLang.loadFile("minigame.ini");
    for (const char* picture : PICTURES) storePicture(picture);
    // This local hero is the model handed to the resource store, not the player the frame begins
    // on. It carries three named pivots, while the dog's model is a bare actor.
    auto* hero = new Actor;
    for (const char* name : {"+nunchuck", "+cable01", "wiimote_r"}) hero->attachChild(new ePivot(name, nullptr), -1);
    eResourceStorage::instance().addNamed(eMiniTutorial::HERO_MODEL, &eMiniTutorial::loadModel, hero);
    eResourceStorage::instance().addNamed(eMiniTutorial::DOG_MODEL, &eMiniTutorial::loadModel, new Actor);
    // The global keeps a pointer to this fixture's member, which is why TearDown clears it before
    // the fixture dies.
    setMinigamePlayers(&players);
    // Begin refuses an empty game name, so a test that makes a fresh frame has to set this again.
    frame->m_gameName = "drums";
    memset(keyDownTable, 0, sizeof keyDownTable);
  }
  void TearDown() override {
    // Some tests never get the frame begun, or end it themselves. The end comes first, while the
    // players and the game state it was begun with are still in place.
    if (frame->isBegun()) frame->end();
    setMinigamePlayers(nullptr);
    theUIManager().setTutorialsOff(false);
    theGame().setMPMode(false);
    theGame().setCurrentLevel(-1);
    theGame().clearLists();
    memset(keyDownTable, 0, sizeof keyDownTable);
    Base::TearDown();
  }
  void start() {
    frame->begin(player.get(), nullptr);
    frame->restart();
  }
  // The step is handed to runFrame unchanged, so with the default the number of calls equals the
  // frames that the timers count.
  void run(int frames, float step = 1) {
    for (int i = 0; i < frames; ++i) frame->runFrame(step);
  }
};
}  // namespace frametest
