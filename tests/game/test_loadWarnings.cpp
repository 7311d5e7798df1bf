// The warnings of a save or a hall of fame that cannot be loaded name the file and what it holds.
#include <gtest/gtest.h>

#include <string>

#include "game/GameTestUtil.h"
#include "session/HOF.h"
#include "session/SaveGame.h"
#include "title/GameShellLinks.h"

TEST(LoadWarnings, NameTheFileAndWhatItHolds) {
  eSaveGame& stream = theSaveGameStream();
  stream.beginSave();
  int32_t value = 7;
  stream.swapInt(value);
  stream.endSave();
  std::string image(reinterpret_cast<const char*>(stream.image()), size_t(stream.totalSize()));
  // The first body byte changes from 7 to 6, so the stored checksum no longer matches, while magic
  // and size still do and the loaders get as far as the checksum.
  image[eSaveGame::HEADER_SIZE] ^= 1;

  eHOF hof;
  std::string out = capturedStdout([&] { hof.loadImage(image.data(), int32_t(image.size())); });
  EXPECT_NE(out.find("WARNING: Hall Of Fame.PammaroHighScores: invalid hall of fame: wrong checksum"),
            std::string::npos)
      << out;
  eProfileSaveHost host;
  out = capturedStdout([&] {
    host.loadProfile("savegame2", reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()));
  });
  EXPECT_NE(out.find("WARNING: savegame2: invalid savegame: wrong checksum"), std::string::npos) << out;
  // The body is still spoiled from above, so this image is wrong in two ways. The warning expected
  // below names only the magic, which shows that the magic is tested before the checksum.
  image.replace(0, 3, "ESG");
  out = capturedStdout([&] {
    host.loadProfile("savegame3", reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()));
  });
  EXPECT_NE(out.find("WARNING: savegame3: invalid savegame: bad magic"), std::string::npos) << out;
}
