/*
 * Checks TextFileReader, which hands out a text file line by line with comments cut and blanks
 * trimmed, and readLinesFromFile(), which appends the non-empty lines to an array. Reading ends at
 * the end of the file or at a line holding just $. A line that does not fit the caller's buffer is
 * fatal and is reported with file name and line number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/text/TextFileReader.h"

namespace {
std::vector<std::string> readAll(const char* name, bool keepEmptyLines, int maxSize = MAX_LIST_LINE) {
  TextFileReader reader(name, keepEmptyLines);
  // Filled with 'x', so a line without its terminating zero would show extra characters.
  std::vector<char> buffer(size_t(maxSize), 'x');
  std::vector<std::string> lines;
  while (reader.readLine(buffer.data(), maxSize)) lines.push_back(buffer.data());
  // A reader that has finished must keep returning false.
  EXPECT_FALSE(reader.readLine(buffer.data(), maxSize));
  return lines;
}

TEST(TextFileReader, CutsCommentsAndTrimsLines) {
  TestFiles files;
  // The carriage return goes with the blanks, and the last line needs no newline. keepEmptyLines
  // decides whether a line left empty by the cutting is returned as "".
  files.write("list.txt", "key = value ; comment\r\n// only a comment\n\t  spaced out  \r\n\nlast//x;y\nno newline");
  EXPECT_EQ(readAll("list.txt", false),
            (std::vector<std::string>{"key = value", "spaced out", "last", "no newline"}));
  EXPECT_EQ(readAll("list.txt", true),
            (std::vector<std::string>{"key = value", "", "spaced out", "", "last", "no newline"}));
}

TEST(TextFileReader, DollarLineEndsTheReading) {
  TestFiles files;
  // $ is recognised after the comment and blanks are removed. It must stand alone, so a$ and $b
  // are ordinary lines. The $ line itself is not returned.
  files.write("list.txt", "a\n   $   ; the end\nb\n");
  files.write("plain.txt", "a\n$\nb\n");
  files.write("notEnd.txt", "a$\n$b\n");
  EXPECT_EQ(readAll("list.txt", true), (std::vector<std::string>{"a"}));
  EXPECT_EQ(readAll("plain.txt", false), (std::vector<std::string>{"a"}));
  EXPECT_EQ(readAll("notEnd.txt", false), (std::vector<std::string>{"a$", "$b"}));
}

TEST(TextFileReader, LinesMustBeShorterThanTheBuffer) {
  TestFiles files;
  // With a size of 8, seven characters and the zero fit; eight do not.
  files.write("ok.txt", "1234567\n");
  files.write("long.txt", "ok\n12345678\n");
  EXPECT_EQ(readAll("ok.txt", false, 8), (std::vector<std::string>{"1234567"}));
  EXPECT_EQ(engineErrorOf([] { readAll("long.txt", false, 8); }), "long.txt(2): buffer overflow (maxSize = 8)\n");
  // abc alone would fit, but the limit applies before trimming: nine characters stand in front of
  // the comment.
  files.write("comment.txt", "abc      ; comment\n");
  EXPECT_EQ(engineErrorOf([] { readAll("comment.txt", false, 8); }), "comment.txt(1): buffer overflow (maxSize = 8)\n");
}

TEST(TextFileReader, ReportsErrorsWithFileAndLine) {
  TestFiles files;
  files.write("list.txt", "a\nb\n");
  TextFileReader reader("list.txt", false);
  char line[16];
  reader.readLine(line, 16);
  reader.readLine(line, 16);
  // error() names the line read last, here the second.
  EXPECT_EQ(engineErrorOf([&] { reader.error("bad entry '%s'", line); }), "list.txt(2): bad entry 'b'");
  EXPECT_EQ(engineErrorOf([] { TextFileReader missing("none.txt", false); }), "File not found: none.txt");
}

TEST(ReadLinesFromFile, AppendsNonEmptyLines) {
  TestFiles files;
  files.write("list.txt", "one\n\ntwo\nthree\n");
  eArray<eString> lines;
  lines.append("old1");
  lines.append("old2");
  readLinesFromFile(lines, "list.txt");
  ASSERT_EQ(lines.count(), 5);
  const char* expected[] = {"old1", "old2", "one", "two", "three"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(lines[i].c_str(), expected[i]);

  files.write("long.txt", std::string(MAX_LIST_LINE - 1, 'a') + "\n" + std::string(MAX_LIST_LINE, 'b'));
  EXPECT_EQ(engineErrorOf([] {
              eArray<eString> l;
              readLinesFromFile(l, "long.txt");
            }),
            "long.txt(2): buffer overflow (maxSize = 1024)\n");
}
}  // namespace
