/*
 * Tests the memory card, which keeps saves as files in a savegames folder, against a fresh
 * temporary directory for each test. Files are written straight into the folder, then theMC scans,
 * finds, reads, saves or deletes them, and the tests look at its entries, its printed messages and
 * the folder itself. The last test interrupts a save in a child process to show that the old file
 * survives. Because theMC is global, its list is the result of the latest scan().
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/menu/MemoryCard.h"
#include "menus/MenuTestUtil.h"
#include "port/dirs/FolderList.h"

namespace {
// A save header: the magic, an 8-character name, size and checksum words, the info value; then padding.
std::string saveBytes(const char16_t* name, int32_t info, size_t size = 64, const char* magic = "esg.v2\n\r") {
  std::string b(magic, 8);
  // Fills the eight name slots. At the terminator, name is pointed at a block of zeros, so for
  // "Ola" slots 4 to 7 read zeros and do not run past the end of the literal.
  for (int i = 0; i < 8; ++i) {
    const char16_t c = name[i];
    b += char(c & 0xFF);
    b += char(c >> 8);
    if (!c) name = u"\0\0\0\0\0\0\0\0";
  }
  // Stands for the size and checksum words. The header comes to 8 + 16 + 8 + 4 = 36 bytes.
  b.append(8, '\0');
  for (int i = 0; i < 4; ++i) b += char((uint32_t(info) >> (8 * i)) & 0xFF);
  if (b.size() < size) b.append(size - b.size(), 'x');
  // Also cuts the header itself when size is below 36, which is how a truncated save is made.
  return b.substr(0, size);
}
}  // namespace

class MemoryCardTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base class sets its own game directory, so it must run before this test's directory is
    // set.
    MenuTest::SetUp();
    char pattern[] = "/tmp/cardTestXXXXXX";
    m_dir = mkdtemp(pattern);
    setGameDirectory(m_dir.c_str());
    mkdir(folder().c_str(), 0755);
  }
  std::string folder() const { return m_dir + "/savegames/"; }
  void put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when put() returns.
    std::ofstream(folder() + name, std::ios::binary) << bytes;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int i = 0; i < theMC.count(); ++i) names.push_back(theMC.entry(i).name);
    return names;
  }
  std::string m_dir;
};

TEST_F(MemoryCardTest, OnlyFilesWithAWholeHeaderAndTheExactMagicAreListedInNameOrder) {
  // Each file tests one rule: 36 bytes is just enough and 35 is not, 32769 is one over the limit,
  // the magic must end in \n\r and not \r\n, and temporaries, other prefixes and folders are
  // passed over. The third save is written before the first, so the expected order has to come
  // from sorting.
  put("savegame3.PammaroSaved", saveBytes(u"Third", 30));
  put("savegame1.PammaroSaved", saveBytes(u"Ola", 42, 36));
  put("savegame2.PammaroSaved", saveBytes(u"Short", 1, 35));
  put("savegame4.PammaroSaved", saveBytes(u"Crlf", 1, 64, "esg.v2\r\n"));
  put("savegame5.PammaroSaved", saveBytes(u"Huge", 1, eMemoryCard::MAX_SAVE_SIZE + 1));
  put("savegame6.PammaroSaved.tmp123-0", saveBytes(u"Temp", 1));
  put("other.PammaroSaved", saveBytes(u"Other", 1));
  mkdir((folder() + "savegame7").c_str(), 0755);
  const std::string out = stdoutOf([] { theMC.scan("savegame"); });
  EXPECT_EQ(listed(), (std::vector<std::string>{"savegame1.PammaroSaved", "savegame3.PammaroSaved"}));
  EXPECT_NE(out.find("savegame2.PammaroSaved: 35 bytes, shorter than a save header (36): skipped."), std::string::npos)
      << out;
  EXPECT_NE(out.find("savegame4.PammaroSaved: no \"esg.v2\" header: skipped."), std::string::npos) << out;
  EXPECT_NE(out.find("savegame5.PammaroSaved: 32769 bytes, larger than a save (32768): skipped."), std::string::npos)
      << out;
  EXPECT_EQ(theMC.getFileSize(0), 36);
  EXPECT_EQ(theMC.getSaveInfo(0), 42);
  char16_t name[eMemoryCard::SAVE_NAME_CHARS];
  theMC.getSaveName(0, name);
  EXPECT_EQ(std::u16string(name, 3), u"Ola");
  EXPECT_EQ(name[3], 0);
}

TEST_F(MemoryCardTest, TwentySavesKeepTheFirstSixteenByName) {
  // Starting at 100 gives the names equal length, so name order is number order and the sixteen
  // kept are 100 to 115.
  for (int i = 0; i < 20; ++i) put("savegame" + std::to_string(100 + i), saveBytes(u"P", i));
  theMC.scan("savegame");
  ASSERT_EQ(theMC.count(), eMemoryCard::MAX_ENTRIES);
  EXPECT_STREQ(theMC.entry(0).name, "savegame100");
  EXPECT_STREQ(theMC.entry(15).name, "savegame115");
}

TEST_F(MemoryCardTest, FindFileMatchesAPrefixWithoutCaseButNeverALongerSlotNumber) {
  put("savegame10.PammaroSaved", saveBytes(u"Ten", 1));
  put("SaveGame1.PammaroSaved", saveBytes(u"One", 1));
  theMC.scan("savegame");
  ASSERT_EQ(theMC.count(), 2);
  // "savegame1" is also a prefix of "savegame10.PammaroSaved", which has to be refused because
  // another digit follows. The differing capitals in the file's name must not matter.
  EXPECT_STREQ(theMC.entry(theMC.findFile("savegame1")).name, "SaveGame1.PammaroSaved");
  EXPECT_STREQ(theMC.entry(theMC.findFile("savegame10")).name, "savegame10.PammaroSaved");
  EXPECT_EQ(theMC.findFile("savegame2"), -1);
}

TEST_F(MemoryCardTest, TheCardAnswersAsAlwaysPresentAndUnlimited) {
  EXPECT_EQ(theMC.getFreeSpace(), 2147483647);
  EXPECT_EQ(theMC.getStatus(3), eMemoryCard::PRESENT);
  EXPECT_TRUE(theMC.isPresent() && theMC.isFormatted() && !theMC.isBusy());
  EXPECT_EQ(theMC.getFileSizeOnDisk("nothing"), -1);
  char buffer[4] = {'k', 'e', 'e', 'p'};
  put("small", "ab");
  // Asks for four bytes of a two-byte file. The read fails before it touches the buffer, while
  // asking for exactly two succeeds.
  EXPECT_FALSE(theMC.readFile("small", buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "keep") << "a short file leaves the buffer alone";
  EXPECT_TRUE(theMC.readFile("small", buffer, 2));
  EXPECT_FALSE(theMC.readFile("../escape", buffer, 1)) << "names stay inside the card's folder";
}

TEST_F(MemoryCardTest, ASaveCreatesTheFolderAndReplacesTheFileWhole) {
  // The folder is still empty here, so rmdir() can remove it and the save has to make it again.
  rmdir(folder().c_str());
  const std::string bytes = saveBytes(u"New", 7, 100);
  EXPECT_TRUE(theMC.saveFile("savegame0.PammaroSaved", bytes.data(), int32_t(bytes.size())));
  EXPECT_EQ(theMC.getFileSizeOnDisk("savegame0.PammaroSaved"), 100);
  EXPECT_EQ(theMC.commitSave(), eMemoryCard::PRESENT);
  EXPECT_TRUE(theMC.deleteFile("savegame0.PammaroSaved"));
  // The file is already gone, so the second delete prints a warning.
  const std::string out = stdoutOf([] { theMC.deleteFile("savegame0.PammaroSaved"); });
  EXPECT_NE(out.find("WARNING: Unable to remove file <"), std::string::npos) << out;
}

TEST_F(MemoryCardTest, AWriteThatCannotHappenIsReportedNeverTakenAsSaved) {
  // A folder where the save should go: the rename over it fails, whoever runs the test.
  mkdir((folder() + "savegame1.PammaroSaved").c_str(), 0755);
  const std::string bytes = saveBytes(u"New", 2);
  bool saved = true;
  const std::string out =
      stdoutOf([&] { saved = theMC.saveFile("savegame1.PammaroSaved", bytes.data(), int32_t(bytes.size())); });
  EXPECT_FALSE(saved);
  EXPECT_NE(out.find("theMC.saveFile(savegame1.PammaroSaved): cannot write"), std::string::npos) << out;
  std::vector<portFolderEntry> entries;
  portListFolder(folder(), &entries);
  // The one entry is the folder that blocked the save.
  EXPECT_EQ(entries.size(), 1u) << "no temporary is left behind";
}

TEST_F(MemoryCardTest, ASaveKilledMidWriteKeepsTheOldFile) {
  const std::string old = saveBytes(u"Old", 1, 64);
  constexpr int ATTEMPTS = 5;
  bool caught = false;
  // Catching the child in the middle of a write is a race, so it gets up to five tries.
  for (int attempt = 0; attempt < ATTEMPTS && !caught; ++attempt) {
    // Written anew for each attempt, because a child that was not stopped in time has replaced the
    // file with its own save.
    put("savegame1.PammaroSaved", old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 64 MiB, or 67108864 bytes, keeps the child writing long enough for the parent to notice
      // the temporary file.
      const std::string big = saveBytes(u"New", 2, size_t(64) << 20);
      theMC.saveFile("savegame1.PammaroSaved", big.data(), int32_t(big.size()));
      // _exit() ends the child without running the test framework's cleanup or flushing output
      // buffers copied from the parent.
      _exit(0);
    }
    // Stop the child once its temporary file holds part of the new save, then kill it there.
    for (int i = 0; i < 20000 && !caught; ++i) {
      std::vector<portFolderEntry> entries;
      portListFolder(folder(), &entries);
      for (const portFolderEntry& e : entries)
        if (e.name.find(".tmp") != std::string::npos && e.size > 0) caught = kill(child, SIGSTOP) == 0;
      int status;
      // The child finished before its temporary was seen, so this attempt is over and the next one
      // starts.
      if (!caught && waitpid(child, &status, WNOHANG) == child) break;
      // With 20000 rounds of 200 microseconds, the sleeps add up to about four seconds per attempt
      // at most.
      if (!caught) usleep(200);
    }
    if (caught) {
      // The child could have renamed its file between the listing and the signal, so the folder is
      // listed again to confirm that the temporary is still there.
      std::vector<portFolderEntry> entries;
      portListFolder(folder(), &entries);
      bool temporary = false;
      for (const portFolderEntry& e : entries) temporary = temporary || e.name.find(".tmp") != std::string::npos;
      caught = temporary;  // else the rename happened before the stop
    }
    // SIGKILL ends a stopped process too, so the child never resumes to finish its save. waitpid()
    // then collects it.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(caught) << "the writer was never stopped mid-write";
  std::ifstream in(folder() + "savegame1.PammaroSaved", std::ios::binary);
  const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(now, old);
  theMC.scan("savegame");
  ASSERT_EQ(theMC.count(), 1) << "the killed writer's temporary is no save";
  EXPECT_EQ(theMC.getSaveInfo(0), 1);
  const std::string bytes = saveBytes(u"Next", 3);
  EXPECT_TRUE(theMC.saveFile("savegame1.PammaroSaved", bytes.data(), int32_t(bytes.size())));
  std::vector<portFolderEntry> entries;
  portListFolder(folder(), &entries);
  EXPECT_EQ(entries.size(), 1u) << "the next save of the file removes the dead writer's temporary";
}
