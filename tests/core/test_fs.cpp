/*
 * Tests reading through eFS and writing through writeFile, portFileReplacer and portCreateFile, on
 * real files in a TestFiles tree that every test here sets up first. Reads look in the game
 * directory, then in the remote one; writes are judged by the bytes, modes and directory entries
 * they leave. The file-open callback, the recording and the umask outlive a single call, so a test
 * that changes one puts it back or ends it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "core/TestFiles.h"
#include "port/files/Files.h"

namespace {
std::string loadText(const char* path) {
  int32_t size = -1;
  // The size starts at -1: were loadFile to leave it unset, the string constructor would throw for
  // an impossible length.
  uint8_t* data = eFS::loadFile(path, &size, false);
  std::string text(reinterpret_cast<const char*>(data), size_t(size));
  eFS::freeBuffer(data);
  return text;
}

struct CountingOpenCallback : eFS::FileOpenCallback {
  void fileOpened() override { ++opened; }
  int opened = 0;
};
}  // namespace

TEST(FS, WindowsPathsResolveWhateverTheirSeparatorsAndCase) {
  TestFiles files;
  files.write("Levels/Castle/Misc.ini", "castle");
  // This name begins with the wanted one, so a lookup that matched only a prefix could return
  // "backup".
  files.write("levels/castle/misc.ini.bak", "backup");
  for (const char* path : {"Levels/Castle/Misc.ini", "levels\\castle\\misc.INI", "LEVELS//castle\\\\MISC.ini",
                           "./Levels/Tower/../Castle/./misc.ini"})
    EXPECT_EQ(loadText(path), "castle") << path;
}

TEST(FS, GameDirectoryComesFirstThenTheRemoteCommonPath) {
  TestFiles files;
  files.write("both.txt", "local");
  files.writeRemote("both.txt", "remote");
  files.writeRemote("Particle/Torch.ar", "torch");
  EXPECT_EQ(loadText("both.txt"), "local");
  EXPECT_EQ(loadText("particle\\torch.ar"), "torch");
}

TEST(FS, MissingAbsoluteAndClimbingPathsAreNotFound) {
  TestFiles files;
  files.write("sub/inside.txt", "in");
  // The file exists, so its not-found result below shows a refusal to leave the game directory,
  // not a mere absence.
  TestFiles::writeAt(files.root() / "outside.txt", "secret");
  const std::string absolute = (files.gameDirectory() / "sub/inside.txt").string();
  for (const std::string& path : {std::string("nothing\\Here.ar"), absolute, std::string("\\sub\\inside.txt"),
                                  std::string("C:\\sub\\inside.txt"), std::string("../outside.txt"),
                                  std::string("sub/../../outside.txt"), std::string("sub"), std::string("")}) {
    EXPECT_EQ(engineErrorOf([&] { eFS::openFile(path.c_str()); }), "File not found: " + path);
    EXPECT_THROW(eFS::loadFile(path.c_str(), nullptr, false), eFileNotFoundException) << path;
  }
  // The depth goes 1, 2, 1, 0 and never below the root, so this climb is allowed. Nothing creates
  // sub/x, so the dots have to be resolved in the path text, not by the disk.
  EXPECT_EQ(loadText("sub/x/../../sub/inside.txt"), "in");
}

TEST(FS, LoadFileReadsWholeFilesAndRefusesEmptyOnes) {
  TestFiles files;
  files.write("text.ini", "key=1");
  files.write("empty.txt", "");
  int32_t size = 0;
  // True puts a zero after the data, which the string built without a length needs; the reported
  // size stays 5.
  uint8_t* data = eFS::loadFile("text.ini", &size, true);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), "key=1");
  eFS::freeBuffer(data);
  EXPECT_EQ(engineErrorOf([] { eFS::loadFile("empty.txt", nullptr, true); }),
            "file 'empty.txt' was null - not reading");
}

TEST(FS, RawReadsAreExact) {
  TestFiles files;
  files.write("data.bin", "0123456789");
  CountingOpenCallback callback;
  eFS::setFileOpenCallback(&callback);
  eFS::Handle file = eFS::openFile("DATA.bin");
  // The callback is a local object, so its pointer is withdrawn before the test can end.
  eFS::setFileOpenCallback(nullptr);
  EXPECT_EQ(callback.opened, 1);
  EXPECT_EQ(eFS::getFileSize(file), 10);
  char part[16] = {};
  EXPECT_EQ(eFS::readFile(file, part, 4), 4);
  EXPECT_EQ(std::string(part, 4), "0123");
  // Six of the ten bytes are left, so asking for seven is an error rather than a short read.
  EXPECT_EQ(engineErrorOf([&] { eFS::readFile(file, part, 7); }), "Unable to read file - no data.");
  eFS::closeFile(file);
}

TEST(FS, WriteFileReplacesWholeFilesOnly) {
  TestFiles files;
  files.write("Saves/slot.sav", "old");
  // The spelling differs in case from the existing file, yet the write must land on Saves/slot.sav
  // and not beside it.
  EXPECT_TRUE(writeFile("saves\\SLOT.sav", "new data", 8));
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "Saves/slot.sav"), "new data");
  EXPECT_TRUE(writeFile("saves/fresh.sav", "x", 1));
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "Saves/fresh.sav"), "x");

  EXPECT_EQ(engineErrorOf([] { writeFile("saves/slot.sav", "", 0); }), "cannot save file 'saves/slot.sav'.");
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "Saves/slot.sav"), "new data");

  std::filesystem::create_directories(files.gameDirectory() / "taken/inner");
  EXPECT_EQ(engineErrorOf([] { writeFile("taken", "data", 4); }), "cannot save file 'taken'.");
  EXPECT_TRUE(std::filesystem::is_directory(files.gameDirectory() / "taken/inner"));

  for (const char* path : {"../escape.sav", "/tmp/escape.sav", "no/such/dir.sav"})
    EXPECT_EQ(engineErrorOf([&] { writeFile(path, "data", 4); }), std::string("cannot create file '") + path + "'.\n");
  EXPECT_FALSE(std::filesystem::exists(files.root() / "escape.sav"));

  size_t entries = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(files.gameDirectory()))
    entries += entry.is_regular_file();
  // The two are slot.sav and fresh.sav; a third would come from one of the failed writes above.
  EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

TEST(FS, WriteFileRemovesWhatAKilledWriterLeftButNotALiveWritersTemporary) {
  TestFiles files;
  const std::filesystem::path folder = files.gameDirectory() / "saves";
  const std::filesystem::path target = files.write("saves/slot.sav", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    portFileReplacer writer;
    // SIGKILL cannot be caught, so no destructor runs and the half-written temporary stays. The
    // _exit below is reached only if this fails, and keeps the child out of the parent's remaining
    // tests and exit handlers.
    if (writer.open(target.c_str()) && writer.write("half", 4)) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  // Until it is waited for, a killed child is a zombie whose process id still exists, so it is
  // reaped before its temporary has to count as abandoned.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  };
  ASSERT_EQ(entries().size(), 2u) << "the killed writer left no temporary";
  // Process 1 always runs: its temporary is in use.
  TestFiles::writeAt(folder / "slot.sav.tmp1-0", "busy");

  EXPECT_TRUE(writeFile("saves/slot.sav", "new", 3));
  EXPECT_EQ(entries(), (std::set<std::string>{"slot.sav", "slot.sav.tmp1-0"}));
  EXPECT_EQ(TestFiles::read(target), "new");
}

TEST(FS, WriteFileKeepsTheModeOfTheFileItReplaces) {
  TestFiles files;
  // Under 022, mode 0664 would shrink to 0644 if it were only passed at creation, and a new file
  // asked for as 0666 becomes 0644.
  const mode_t oldMask = umask(022);
  for (mode_t mode : {0600, 0640, 0664, 0755}) {
    const std::filesystem::path target = files.write("registry.ini", "old");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    EXPECT_TRUE(writeFile("registry.ini", "new", 3));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
  EXPECT_TRUE(writeFile("fresh.ini", "new", 3));
  struct stat st;
  ASSERT_EQ(stat((files.gameDirectory() / "fresh.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file takes the umask";
  umask(oldMask);
}

TEST(FS, RecordingNotesEveryOpenedPathAsGivenInOpenOrder) {
  TestFiles files;
  files.write("levels/a/misc.ini", "a=1");
  files.write("actors/walker.ar", "walker");
  loadText("levels/a/misc.ini");
  eFS::startRecording();
  loadText("actors\\Walker.ar");
  EXPECT_THROW(eFS::openFile("missing.ar"), eFileNotFoundException);
  eFS::closeFile(eFS::openFile("levels/a/misc.ini"));
  loadText("actors\\Walker.ar");
  // The list keeps spelling and repeats, and leaves out the failed open and the load made before
  // recording began.
  EXPECT_EQ(eFS::stopRecording(),
            (std::vector<std::string>{"actors\\Walker.ar", "levels/a/misc.ini", "actors\\Walker.ar"}));
  loadText("levels/a/misc.ini");
  EXPECT_EQ(eFS::stopRecording(), std::vector<std::string>{}) << "nothing is noted once recording stops";
  eFS::startRecording();
  loadText("levels/a/misc.ini");
  EXPECT_EQ(eFS::stopRecording(), std::vector<std::string>{"levels/a/misc.ini"}) << "each recording starts empty";
}

TEST(FS, ACreatedFileReplacesTheBytesOfAFileButRefusesALinkInItsPlace) {
  TestFiles files;
  // The old text is longer than the new, so a missing truncation would show.
  const std::filesystem::path target = files.write("dump.esd", "old and longer");
  FILE* file = portCreateFile(target.c_str());
  ASSERT_NE(file, nullptr);
  fputs("new", file);
  fclose(file);
  EXPECT_EQ(TestFiles::read(target), "new");
  const std::filesystem::path outside = files.root() / "outside.txt";
  TestFiles::writeAt(outside, "kept");
  const std::filesystem::path link = files.gameDirectory() / "link.esd";
  std::filesystem::create_symlink(outside, link);
  // Following the link would overwrite outside.txt; ELOOP is what open reports for a link under
  // O_NOFOLLOW.
  EXPECT_EQ(portCreateFile(link.c_str()), nullptr);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(TestFiles::read(outside), "kept");
}
