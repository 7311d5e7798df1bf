// The title's application starts the first game level once the profile of a new game has been saved.
#include <gtest/gtest.h>

#include "core/platform/Log.h"
#include "framework/GameSession.h"
#include "framework/menu/AskPage.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/SavePanel.h"
#include "session/Autosaver.h"
#include "session/SaveStore.h"
#include "title/VimboGamelet.h"

TEST(VimboGamelet, ANewGamePlaysOnceItsProfileIsSaved) {
  {
    eVimboGamelet app;
    eLogf_SetThrowExceptions(true);
    app.onProfileSaved();
    EXPECT_EQ(app.pendingCommand(), 0) << "a profile saved outside a new game starts nothing";
    app.onNewGame();
    EXPECT_EQ(app.pendingCommand(), 0) << "the profile is written first";
    app.onProfileSaved();
    EXPECT_EQ(app.pendingCommand(), eQuib2Gamelet::CMD_PLAY);
    EXPECT_EQ(theAutosaver().askCallback(), &theAskPage()) << "the autosaver asks the player through the menu";
  }
  theAutosaver().setAskCallback(nullptr);
  // The shell links go back to the framework's own.
  setGameSession(nullptr);
  setSaveStore(nullptr);
  setSaveHost(nullptr);
  installCheatCode(nullptr);
}
