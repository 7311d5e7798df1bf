/*
 * Checks eIniFile, which parses a whole file into sections of key and value entries when it is
 * constructed, and converts values when they are asked for. The tests write f.ini, construct the
 * object through parse() and query it, so syntax errors show at construction and bad numbers at
 * getInt() or getFloat(). Keys before the first section header belong to a section with an empty
 * name. Lookups of missing names do not fail but give the default or null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/TestFiles.h"
#include "core/text/IniFile.h"

using testing::HasSubstr;

namespace {
class IniFileTest : public testing::Test {
 protected:
  eIniFile parse(const std::string& text) {
    m_files.write("f.ini", text);
    return eIniFile("f.ini");
  }
  // Construction does the parsing, so the error is raised inside parse() and the object is not
  // needed.
  std::string errorOf(const std::string& text) {
    return engineErrorOf([&] { parse(text); });
  }

  TestFiles m_files;
};

TEST_F(IniFileTest, ReadsSectionsKeysAndValues) {
  // The parts of a section name are joined without blanks, so "[ level 2 ]" is level2. A decimal
  // number is stored as reformatted text, 0.75 as "0.750000", while quoted text and the UTF-8
  // bytes of an unquoted word stay as written. Both ; and // start a comment.
  const eIniFile ini = parse(
      "top = 1\n"
      "[player]\n"
      "model = \"hero one\"   ; comment\n"
      "nick = J\xC3\xBCrgen\n"
      "volume = 0.75\n"
      "neg = -5\n"
      "on = true\n"
      "[ level 2 ]\n"
      "key = value // comment\n");
  ASSERT_EQ(ini.sections().count(), 3);
  EXPECT_STREQ(ini.sections()[0]->name().c_str(), "");
  EXPECT_STREQ(ini.sections()[1]->name().c_str(), "player");
  EXPECT_STREQ(ini.sections()[2]->name().c_str(), "level2");
  EXPECT_EQ(ini.getInt("", "top", 0), 1);
  EXPECT_STREQ(ini.getString("player", "model").c_str(), "hero one");
  EXPECT_STREQ(ini.getString("player", "nick").c_str(), "J\xC3\xBCrgen");
  EXPECT_STREQ(ini.getString("player", "volume").c_str(), "0.750000");
  EXPECT_FLOAT_EQ(ini.getFloat("player", "volume", 0), 0.75f);
  EXPECT_EQ(ini.getInt("player", "neg", 0), -5);
  EXPECT_STREQ(ini.getString("player", "on").c_str(), "true");
  EXPECT_STREQ(ini.getString("level2", "key").c_str(), "value");
  EXPECT_TRUE(ini.hasSection("player"));
  // Section names are case-sensitive.
  EXPECT_FALSE(ini.hasSection("Player"));
  EXPECT_TRUE(ini.hasKey("level2", "key"));
  EXPECT_FALSE(ini.hasKey("player", "key"));
}

TEST_F(IniFileTest, MissingSectionsAndKeysGiveDefaults) {
  const eIniFile ini = parse("[s]\nk = \"bad\"\n");
  EXPECT_STREQ(ini.getString("s", "none").c_str(), "");
  EXPECT_STREQ(ini.getString("none", "k").c_str(), "");
  EXPECT_EQ(ini.getInt("s", "none", 7), 7);
  EXPECT_EQ(ini.getInt("none", "k", 8), 8);
  EXPECT_FLOAT_EQ(ini.getFloat("s", "none", 2.5f), 2.5f);
  EXPECT_EQ(ini.findSection("none"), nullptr);
}

TEST_F(IniFileTest, IntValuesAreCheckedDigits) {
  struct Case {
    const char* value;
    int result;
    bool valid;
  };
  // An empty value is 0, not the default. Too large a number is clamped: 99999999999 gives
  // 2147483647. A plus sign, a leading blank, a fraction or a trailing letter is an error.
  const Case cases[] = {
      {"12", 12, true},        {"-3", -3, true},  {"", 0, true},      {"007", 7, true},
      {"99999999999", 2147483647, true},          {"+5", 0, false},   {"5a", 0, false},
      {"-", 0, false},         {"--1", 0, false}, {" 1", 0, false},   {"1.5", 0, false},
  };
  for (const Case& c : cases) {
    // The quotes hand the value over as text, so getInt() checks it unaltered by number scanning.
    // The default -1 differs from the valid results, so a fallback to it would be noticed.
    const eIniFile ini = parse(std::string("[s]\nk = \"") + c.value + "\"\n");
    if (c.valid)
      EXPECT_EQ(ini.getInt("s", "k", -1), c.result) << c.value;
    else
      EXPECT_EQ(engineErrorOf([&] { ini.getInt("s", "k", -1); }), std::string("invalid number: k = ") + c.value);
  }
}

TEST_F(IniFileTest, FloatValuesAreCheckedDecimals) {
  struct Case {
    const char* value;
    float result;
    bool valid;
  };
  // Digits may be missing on one side of the point, as in "2." and ".5". Exponents, a plus sign, a
  // second point and a suffix are refused.
  const Case cases[] = {
      {"1.5", 1.5f, true}, {"2.", 2.0f, true},    {".5", 0.5f, true},   {"-0.25", -0.25f, true},
      {"3", 3.0f, true},   {"", 0.0f, true},      {"1e5", 0, false},    {"+1", 0, false},
      {"1.2.3", 0, false}, {"1.5f", 0, false},    {"-.5x", 0, false},
  };
  for (const Case& c : cases) {
    const eIniFile ini = parse(std::string("[s]\nk = \"") + c.value + "\"\n");
    if (c.valid)
      EXPECT_FLOAT_EQ(ini.getFloat("s", "k", -1), c.result) << c.value;
    else
      EXPECT_EQ(engineErrorOf([&] { ini.getFloat("s", "k", -1); }), std::string("invalid float: k = ") + c.value);
  }
}

TEST_F(IniFileTest, LookupsMarkEntriesUsed) {
  eIniFile ini = parse("[s]\na = 1\nb = 2\n");
  eIniSection* s = ini.findSection("s");
  ASSERT_NE(s, nullptr);
  // hasKey() leaves used at 0; fetching the value sets it to 1.
  EXPECT_TRUE(s->hasKey("a"));
  EXPECT_EQ(s->entries()[0].used, 0);
  EXPECT_STREQ(s->getString("a").c_str(), "1");
  EXPECT_EQ(s->entries()[0].used, 1);
  // A failed search marks nothing.
  EXPECT_EQ(s->findKey("c"), nullptr);
  EXPECT_EQ(s->entries()[1].used, 0);
  // eIniSection reports the type info of eRefCounter, not one of its own.
  EXPECT_EQ(s->getTypeInfo(), eRefCounter::staticTypeInfo());
}

TEST_F(IniFileTest, SyntaxErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[]\n", "f.ini(1): empty section name."},
      {"[a]\nk = 1\n[a]\n", "f.ini(3): section a already defined."},
      {"[a]\nk = 1\nk = 2\n", "f.ini(3): key k already defined."},
      {"k 1\n", "f.ini(1): = expected."},
      {"= 1\n", "f.ini(1): identifier expected."},
      {"int = 1\n", "f.ini(1): identifier expected."},
      {"[abc\n", "f.ini(2): ] expected."},
      {"k =", "f.ini(1): value expected."},
      {"k = -", "f.ini(1): value expected."},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), std::string("Preprocessor error:\n") + c.message) << c.text;
}

TEST_F(IniFileTest, ScannerDiagnosticsAreFatalForTheFile) {
  testing::internal::CaptureStdout();
  // Columns count from 0: the number in "k = 12abc" starts at 4. The file is refused with a
  // summary that holds the diagnostics and their count.
  const std::string badSuffix = errorOf("k = 12abc\n");
  const std::string brokenString = errorOf("[s]\nk = \"open");
  EXPECT_THAT(badSuffix, HasSubstr("f.ini(1,4):  bad suffix 'a'."));
  EXPECT_THAT(badSuffix, HasSubstr("- 1 error(s)\n\nwhile compiling 'f.ini'"));
  EXPECT_THAT(brokenString, HasSubstr("f.ini(2,4):  end-of-file while parsing string literal."));
  EXPECT_THAT(brokenString, HasSubstr("while compiling 'f.ini'"));

  const std::string digits(300, '1');
  EXPECT_EQ(errorOf("a = 1x\nb = " + digits), "f.ini(2,4): number too long (MAX_NUMBER_LENGTH = 256)");
  // The next file must parse normally, with no diagnostics carried over from the aborted one.
  EXPECT_STREQ(parse("a = 1\n").getString("", "a").c_str(), "1");
  testing::internal::GetCapturedStdout();
}

TEST_F(IniFileTest, MissingFileFailsInTheFileLayer) {
  // The message has no preprocessor prefix, since the file is not found and there is nothing to
  // parse.
  EXPECT_EQ(engineErrorOf([] { eIniFile("none.ini"); }), "File not found: none.ini");
}
}  // namespace
