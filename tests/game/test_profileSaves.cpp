/*
 * Runs the title shell's links between the game session, the save files and the sound code. The
 * first test saves progress to disk, wipes it from the session and loads the file's bytes back.
 * The others call the function pointers that linkGameShell puts into eSnd. Session, network
 * manager and hooks are process-wide, so the tests put back what they changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TestFiles.h"
#include "engine/sound/Snd.h"
#include "engine/script/runtime/Actor.h"
#include "game/GameTestUtil.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "session/LevelList.h"
#include "title/GameShellLinks.h"

TEST(ProfileSaves, ANewGameSavedAndContinuedThroughTheCardKeepsItsProgress) {
  TestFiles files;
  files.write("levels_demo.ini", "hub\nlevel_a\nlevel_b\n");
  files.write("items.ini", "level_a: 2\n");
  eLevelList& game = theGame();
  game.clearLists();
  linkGameShell();
  capturedStdout([&] { theGameSession().load(); });
  game.setCurrentLevel(1);
  capturedStdout([&] { game.markCurrentLevelAsFinished(); });
  game.setPersistentFloat(3, 2.5f);
  game.setPersistentBool(9, true);

  eProfileSaveHost host;
  int32_t size = 0;
  int result = 0;
  capturedStdout([&] { result = host.saveProfile(2, &size); });
  EXPECT_EQ(result, eSaveStore::COMMIT_DONE);
  // Slot 2 gives the file name, and the bytes come from the disk, so the check covers the stored
  // file and not just the stream in memory.
  const std::string image = TestFiles::read(files.gameDirectory() / "savegames" / "savegame2.PammaroSaved");
  ASSERT_EQ(int32_t(image.size()), size);
  EXPECT_EQ(image.compare(0, 8, "esg.v2\n\r"), 0);

  // Progress is wiped first, otherwise the values found after loading could simply be the old
  // ones.
  capturedStdout([&] { game.abandonGame(); });
  EXPECT_FALSE(game.getLevel(1)->progress.finished);
  EXPECT_FALSE(game.getPersistentBool(9));
  bool loaded = false;
  capturedStdout([&] { loaded = host.loadProfile("savegame0", reinterpret_cast<const uint8_t*>(image.data()), size); });
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(game.getLevel(1)->progress.finished);
  EXPECT_EQ(game.getPersistentFloat(3), 2.5f);
  EXPECT_TRUE(game.getPersistentBool(9));
  // Four bytes fewer than the header's size field says, so the image is refused.
  EXPECT_FALSE(host.loadProfile("savegame0", reinterpret_cast<const uint8_t*>(image.data()), size - 4));

  capturedStdout([&] { game.resetProgress(); });
  game.clearLists();
  setGameSession(nullptr);
  setSaveStore(nullptr);
  setSaveHost(nullptr);
}

TEST(ProfileSaves, SpeechGadgetsReadTheSessionsPersistentCells) {
  linkGameShell();
  // The hook is a function pointer, and calling it while null would crash the whole test run.
  ASSERT_NE(eSnd::persistentFloat, nullptr);
  theGame().setPersistentFloat(5, 3.0f);
  EXPECT_EQ(eSnd::persistentFloat(5), 3.0f);
  // Reads the cell a second time to show that the hook follows changes, and leaves it at 0 for
  // later tests.
  theGame().setPersistentFloat(5, 0);
  EXPECT_EQ(eSnd::persistentFloat(5), 0);
}

// On a client its own hero's sounds wait for the host's events to come back; the host's own hero and every other
// actor sound as they play.
TEST(ProfileSaves, AClientsOwnHeroSoundsOnlyFromReplayedEvents) {
  linkGameShell();
  ASSERT_NE(eSnd::playsByReplication, nullptr);
  eRefPtr<Actor> hero(new Actor), other(new Actor);
  eNetMgr& net = theNetMgr();
  net.setLocalHero(hero.get());
  // A sound waits in a single combination: on a client, for its own hero, outside a replay. Each
  // other row changes one of these conditions and expects no wait.
  const struct {
    bool server;
    Actor* actor;
    bool replaying, waits;
  } cases[] = {
      {false, hero.get(), false, true},
      {false, hero.get(), true, false},
      {false, other.get(), false, false},
      {true, hero.get(), false, false},
  };
  for (const auto& c : cases) {
    // The local hero was set before this call and must survive it, since the first row already
    // relies on it.
    net.startTestSession(c.server, 0);
    isReplayingNetMessages = c.replaying;
    EXPECT_EQ(eSnd::playsByReplication(c.actor), c.waits) << c.server << c.replaying << (c.actor == hero.get());
  }
  isReplayingNetMessages = false;
  net.setLocalHero(nullptr);
  capturedStdout([&] { net.endSession(); });
}
