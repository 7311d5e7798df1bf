// Settings files cut off or spoilt: key.ini read back at every length of a saved one and files of junk, which the
// reader names with their fault and replaces by the defaults; and writes that fail without ending the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/TestFiles.h"
#include "core/io/FS.h"
#include "engine/input/ActionBinding.h"

namespace {
// GoogleTest allows one capture of stdout at a time, so f must not start another.
std::string capturedStdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Nick, model and autoSwitch all differ from what expectDefaults asks for, so a test can tell
// saved values from defaults. The volumes 0.75 and 0.5 are exact in binary and can be compared
// with == after a trip through text.
eKeyIniSettings savedSettings() {
  eKeyIniSettings s;
  s.musicVolume = 0.75f;
  s.sfxVolume = 0.5f;
  s.nick = "Zoe";
  s.model = 3;
  s.autoSwitch = false;
  return s;
}

void expectDefaults(const eKeyIniSettings& s) {
  EXPECT_FALSE(s.hasMusic);
  EXPECT_STREQ(s.nick.c_str(), DEFAULT_NICKNAME);
  EXPECT_EQ(s.model, 0);
  EXPECT_TRUE(s.autoSwitch);
}
}  // namespace

// Each prefix of a saved file must end in one of two ways: replaced, with a warning and the
// defaults, or accepted without any output.
TEST(TornSettings, KeyIniCutAtEveryLengthIsReadOrReplacedByTheDefaults) {
  TestFiles files;
  ASSERT_TRUE(saveKeyIni(savedSettings()));
  const std::filesystem::path path = files.gameDirectory() / "key.ini";
  const std::string whole = TestFiles::read(path);
  const std::string named = std::string(getGameDirectory().c_str()) + "key.ini cannot be read (";
  int replaced = 0;
  // Both ends are included: n = 0 is an empty file and n = whole.size() the complete one.
  for (size_t n = 0; n <= whole.size(); ++n) {
    TestFiles::writeAt(path, whole.substr(0, n));
    eKeyIniSettings s;
    const std::string out = capturedStdout([&] { s = loadKeyIni(); });
    if (s.replaced) {
      ++replaced;
      EXPECT_NE(out.find("WARNING: " + named), std::string::npos) << n << ": " << out;
      EXPECT_NE(out.find("): replaced by the defaults."), std::string::npos) << n << ": " << out;
      expectDefaults(s);
    } else {
      EXPECT_EQ(out, "") << n;
      // What was read is what was saved, as far as the file goes.
      if (s.hasMusic && whole.substr(0, n).find("sfxVolume = 0.5\n") != std::string::npos) EXPECT_EQ(s.sfxVolume, 0.5f);
      // An accepted file has the whole nick or none of it; a part such as "Zo" must not get
      // through.
      EXPECT_TRUE(s.nick == "Zoe" || s.nick == DEFAULT_NICKNAME) << n << ": " << s.nick.c_str();
    }
  }
  // Without this count a reader that quietly accepted nearly every cut could pass the loop. For a
  // file of 100 bytes at least 51 cuts must be replaced.
  EXPECT_GT(replaced, int(whole.size()) / 2) << "most cuts fall inside a line";
  TestFiles::writeAt(path, whole);
  const eKeyIniSettings s = loadKeyIni();
  EXPECT_FALSE(s.replaced);
  EXPECT_STREQ(s.nick.c_str(), "Zoe");
  EXPECT_EQ(s.model, 3);
  EXPECT_FALSE(s.autoSwitch);
}

TEST(TornSettings, JunkInKeyIniNamesTheFileAndTheFault) {
  TestFiles files;
  const struct {
    const char* what;
    // A std::string, because some cases contain NUL bytes. The last case passes its length for
    // that reason: 5 bytes for the section line and 14 for the nick line make 19.
    std::string bytes;
    // Text the warning must contain. A lone "(" asks for no particular fault, since the message
    // has that character before any reason.
    const char* fault;
  } cases[] = {
      {"binary", "\x01\xff\x7f[mp", "("},
      {"open section", "[mp\nnick = \"x\"\n", "] expected."},
      {"key without a value", "[mp]\nmodel\n", "= expected."},
      {"bad number", "[music]\nmusicVolume = loud\n", "invalid float: musicVolume = loud"},
      {"open text", "[mp]\nnick = \"Zo", "("},
      {"twice", "[mp]\nmodel = 1\nmodel = 2\n", "key model already defined."},
      {"NUL bytes", std::string(64, '\0'), "it holds NUL bytes"},
      {"a NUL in a value", std::string("[mp]\nnick = \"Zo\0e\"\n", 19), "it holds NUL bytes"},
  };
  for (const auto& c : cases) {
    files.write("key.ini", c.bytes);
    eKeyIniSettings s;
    const std::string out = capturedStdout([&] { s = loadKeyIni(); });
    EXPECT_TRUE(s.replaced) << c.what;
    EXPECT_NE(out.find("key.ini cannot be read ("), std::string::npos) << c.what << ": " << out;
    EXPECT_NE(out.find(c.fault), std::string::npos) << c.what << ": " << out;
    expectDefaults(s);
  }
}

TEST(TornSettings, SettingsAreReplacedWholeAndLeaveNoTemporaryFiles) {
  TestFiles files;
  ASSERT_TRUE(saveKeyIni(savedSettings()));
  const std::string first = TestFiles::read(files.gameDirectory() / "key.ini");
  eKeyIniSettings other = savedSettings();
  // "Ann" is as long as "Zoe", so the two saved files are told apart by content, not by size.
  other.nick = "Ann";
  ASSERT_TRUE(saveKeyIni(other));
  int entries = 0;
  // Any temporary file left by the two saves would show up here as a second entry.
  for (const auto& e : std::filesystem::directory_iterator(files.gameDirectory())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "key.ini");
  }
  EXPECT_EQ(entries, 1);
  EXPECT_NE(TestFiles::read(files.gameDirectory() / "key.ini"), first);
  EXPECT_STREQ(loadKeyIni().nick.c_str(), "Ann");

  // A folder in the file's place: the write fails and says so, and nothing is left behind.
  std::filesystem::remove(files.gameDirectory() / "key.ini");
  // A folder of that name makes the write fail even for root, whom missing permissions would not
  // stop.
  std::filesystem::create_directory(files.gameDirectory() / "key.ini");
  EXPECT_FALSE(saveKeyIni(other));
  const std::string dump = std::string(getGameDirectory().c_str()) + "dump.txt";
  std::filesystem::create_directory(dump);
  // Starts as true, so the check for false can only pass if the call reported its failure.
  bool written = true;
  const std::string out = capturedStdout([&] { written = writeFileOrWarn("dump.txt", "x", 1); });
  EXPECT_FALSE(written);
  EXPECT_NE(out.find("WARNING: cannot save file 'dump.txt'"), std::string::npos) << out;
}
