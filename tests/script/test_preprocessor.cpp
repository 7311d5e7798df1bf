/*
 * Feeds small sources through the Preprocessor and compares the tokens, the printed diagnostics
 * and the engine errors. A source that starts with "?" is the text itself, while anything else
 * names a file, which TestFiles writes first. Mistakes in directives are reported as diagnostics
 * and reading goes on; exceeded limits raise an engine error that ends it. The tests share this
 * split: read until END_OF_INPUT, then look at the tokens and at the global diagnostic count. The
 * last ones check the formatted dump of the preprocessed tokens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/Preprocessor.h"
#include "core/scanner/SymbolTable.h"

using testing::HasSubstr;
using testing::StartsWith;

namespace {
const std::string SEPARATOR = " // ---------------------------------------------------------------------------\n";

struct Read {
  int code;
  TokenValue value;
  TokenLocation location;
};

// Every token up to the end, and the token texts joined by blanks (strings in quotes).
std::vector<Read> readAll(Preprocessor& pp, std::string* texts = nullptr) {
  // The end token itself is not stored, so the size of the result is the number of real tokens.
  std::vector<Read> tokens;
  for (;;) {
    Read r{};
    r.code = pp.nextToken(&r.value, &r.location);
    if (r.code == END_OF_INPUT) return tokens;
    tokens.push_back(r);
    if (texts) {
      // Quotes are put back around strings, so that the string "t" and the identifier t look
      // different in an expected text.
      const std::string text = tokenToText(r.code, r.value).c_str();
      if (!texts->empty()) *texts += " ";
      *texts += r.code == STRING_LITERAL ? "\"" + text + "\"" : text;
    }
  }
}

class PreprocessorTest : public testing::Test {
 protected:
  // Diagnostics are global, so those of a failed test must not be counted in the next one.
  void TearDown() override { discardDiagnostics(); }

  std::string preprocess(const std::string& source, std::string* console = nullptr) {
    // The text is kept in a member because the preprocessor gets only a pointer to its characters.
    // The next call replaces it.
    m_source = "?" + source;
    Preprocessor pp(m_symbols, m_source.c_str());
    std::string texts;
    // Diagnostics go to stdout while tokens are being read, so capturing must start before
    // readAll.
    testing::internal::CaptureStdout();
    readAll(pp, &texts);
    const std::string out = testing::internal::GetCapturedStdout();
    if (console) *console = out;
    return texts;
  }

  // Shared by the calls within one test, while defines and macros belong to a single Preprocessor.
  // That is why several rows of a table can define N without a duplicate being reported.
  ScriptSymbols m_symbols;
  std::string m_source;
};

TEST_F(PreprocessorTest, DirectivesDefinesAndMacros) {
  struct Case {
    const char* source;
    const char* tokens;
    const char* diagnostic;  // the one expected, or none
  };
  // Columns count from 0 and leave out the leading "?": in "#define N 3 #define N 4 N" the second
  // N is at column 20. A rejected redefinition leaves the first one in force, so that row yields
  // 3. Commas inside nested parentheses don't split arguments, so c(g(1, 2)) passes one. An empty
  // argument adds no tokens. Pasting joins only the tokens next to ##: with "x y" for a, a ## z
  // gives "x yz". A call with the wrong number of arguments yields the bare macro name and drops
  // the arguments.
  const Case cases[] = {
      {"#define SPEED -2.5 x = SPEED", "x = -2.500000", nullptr},
      {"#define N +4 #define M -3 N M", "4 -3", nullptr},
      {"#define S \"t\" a S", "a \"t\"", nullptr},
      {"#define N 3 #define N 4 N", "3", "(1,20):  duplicated <define> 'N'."},
      {"#define X -y X", "X", "(1,11):  float or int literal expected after '-'."},
      {"#define 5 x", "x", "Identifier expected for <define> declaration."},
      {"a #define B 2 B", "a 2", nullptr},
      {"# 5 a", "a", "identifier expected for preprocessor directive."},
      {"#foo a", "a", "(1,1):  invalid preprocessor directive"},
      {"#include 5 a", "a", "string expected after <include>."},
      {"#macro m(a) { a + 1 } m(2)", "2 + 1", nullptr},
      {"#macro m(a) { a + 1 } m(2, 3) z", "m z", "version of macro 'm'/2 not found.\npossibilities:\nm/1( a )"},
      {"#macro m() { } x m() y", "x y", nullptr},
      {"#macro f(a) { a } #macro f(a, b) { b a } f(1) f(1, 2)", "1 2 1", nullptr},
      {"#macro c(a) { [a] } c(g(1, 2))", "[ g ( 1 , 2 ) ]", nullptr},
      {"#macro c(a, b) { b a } c(, x)", "x", nullptr},
      {"#macro inc(a) { a + 1 } #macro twice(a) { a a } twice(inc(2))", "2 + 1 2 + 1", nullptr},
      {"#define K 5 #macro m() { K } m()", "5", nullptr},
      {"#macro p() { x ## 1 \"a\" ## b \"n\" ## 20s } p()", "x1 \"ab\" \"n20s\"", nullptr},
      {"#macro n(a, b) { a ## b ## _c } n(foo, 7s)", "foo7s_c", nullptr},
      {"#macro n(a) { a ## z } n(x y)", "x yz", nullptr},
      {"#macro n(a) { v ## a } n(1 2)", "v1 2", nullptr},
      {"#macro q() { 1 ## x } q()", "1", "unable to concatenate."},
      {"#macro m(a) { a } m x", "m x", "(1,20):  '(' expected"},
      {"#macro m(a, a) { a } m(1, 2)", "1", "argname duplicated"},
      {"#macro m(a b) { a } m(1, 2)", "1", "',' expected"},
      {"#macro m(a) { a } #macro m(b) { b b } m(1)", "1", "(1,25):  <macro> 'm/1( a )' redefined."},
      {"#macro m { x } m()", "x", "'(' expected"},
      {"#macro m() x y", "y", "'{' expected."},
      {"#macro 1 x", "x", "must be identifier for macro name"},
      {"#macro m(a) { x", "", "unexpected <end of file> in definition of macro 'm'."},
      {"#macro m(a) { {a} } m(1", "m", "(1,20):  <end of file> while parsing macro args."},
      {"#macro r(a) { r(a) } r(1) z", "z", "infinity recursion calling 'r/1(1)'."},
      {"#macro r() { x r() } r()", "x", "infinity recursion calling 'r/0()'."},
  };
  for (const Case& c : cases) {
    std::string console;
    EXPECT_EQ(preprocess(c.source, &console), c.tokens) << c.source;
    // The count is exact, so one mistake must not set off follow-up errors.
    EXPECT_EQ(diagnosticCount(), c.diagnostic ? 1 : 0) << c.source << "\n" << console;
    if (c.diagnostic) {
      EXPECT_THAT(console, HasSubstr(c.diagnostic)) << c.source;
    }
    // Without this, the count of the next row would include the diagnostic of this one.
    discardDiagnostics();
  }
}

TEST_F(PreprocessorTest, DefinesKeepTheCodeAndThePositionOfTheUse) {
  // The sign becomes part of the literal, so SPEED and N give one token each, not a minus and a
  // number.
  Preprocessor pp(m_symbols, "?#define SPEED -2.5 #define N -7\n  SPEED N");
  const std::vector<Read> t = readAll(pp);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].code, FLOAT_LITERAL);
  EXPECT_FLOAT_EQ(t[0].value.floatValue, -2.5f);
  // The position is that of the use on the second line, after two blanks, and not that of the
  // literal in the define.
  EXPECT_EQ(t[0].location.firstLine, 2);
  EXPECT_EQ(t[0].location.firstColumn, 2);
  EXPECT_EQ(t[1].code, INT_LITERAL);
  EXPECT_EQ(t[1].value.intValue, -7);
}

TEST_F(PreprocessorTest, PastedNamesAreIdentifiersThatShadowNoKeyword) {
  // Pasting whi and le gives an identifier named "while", whereas the word typed in the source is
  // still the keyword. The two calls yield two tokens each and the keyword one, five in all.
  Preprocessor pp(m_symbols, "?#macro k() { whi ## le \" s\" ## x } k() while k()");
  const std::vector<Read> t = readAll(pp);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].code, IDENTIFIER);
  EXPECT_STREQ(t[0].value.symbol->name, "while");
  // The pasted token reaches from the first letter of whi at column 13 to the last letter of le at
  // column 21, both in the macro body.
  EXPECT_EQ(t[0].location.firstColumn, 13);
  EXPECT_EQ(t[0].location.lastColumn, 21);
  EXPECT_EQ(t[1].code, STRING_LITERAL);
  // Compares pointers: a pasted string must be interned like any other, so equal texts share one
  // address.
  EXPECT_EQ(t[1].value.string, m_symbols.internString(" sx"));
  EXPECT_EQ(t[2].code, TOK_WHILE);
  EXPECT_EQ(t[3].value.symbol, t[0].value.symbol);
}

TEST_F(PreprocessorTest, NestingIsBoundedByNamedLimits) {
  std::string nested;
  for (int i = 0; i < 5000; ++i) nested += "f(";
  struct Case {
    std::string source;
    const char* message;
  };
  // In r(a x) the argument grows with each call, so no call repeats an earlier one and only the
  // depth limit stops it. In the fourth row a copies its argument 10 times, b applies a three
  // times for 1000 copies, and three nested b would give 1000000000 tokens. In the last row the
  // argument doubles per level; 2 to the power 20 is already 1048576, so the length limit is
  // reached long before depth 200.
  const Case cases[] = {
      {"#macro r(a) { r(a x) } r(1)", "macro expansion nested deeper than MAX_MACRO_DEPTH (200)."},
      {"#macro r(a) { r(r(a x)) } r(1)", "macro expansion nested deeper than MAX_MACRO_DEPTH (200)."},
      {"#macro f(a) { a } " + nested, "macro expansion nested deeper than MAX_MACRO_DEPTH (200)."},
      {"#macro a(x) { x x x x x x x x x x } #macro b(x) { a(a(a(x))) } b(b(b(1)))",
       "macro expansion longer than MAX_EXPANDED_TOKENS (1048576) tokens."},
      {"#macro r(a) { r(a a) } r(1)", "macro expansion longer than MAX_EXPANDED_TOKENS (1048576) tokens."},
  };
  for (const Case& c : cases) {
    const std::string source = "?" + c.source;
    const std::string error = engineErrorOf([&] {
      Preprocessor pp(m_symbols, source.c_str());
      testing::internal::CaptureStdout();
      // The capture has to end on the error path as well, since googletest allows one stdout
      // capture at a time and the next row starts another.
      try {
        readAll(pp);
      } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
      }
      testing::internal::GetCapturedStdout();
    });
    // Only the start is compared, as the message goes on with the active macro calls. An inline
    // source also serves as its own file name.
    EXPECT_THAT(error, StartsWith("Preprocessor error:\n" + source + "(1): " + c.message)) << c.source;
    discardDiagnostics();
  }

  TestFiles files;
  // The file includes itself from its second line, where the quoted name starts at column 10. That
  // is the token position in the message.
  files.write("scripts/self.def", "x\n #include \"self.def\"");
  const std::string error = engineErrorOf([&] {
    Preprocessor pp(m_symbols, "scripts/self.def");
    readAll(pp);
  });
  EXPECT_EQ(error, "Preprocessor error:\nscripts/self.def(2): #include nested deeper than MAX_INCLUDE_DEPTH (32)."
                   "\ntoken:\nscripts/self.def(2,10).");
  // The list gets one entry per include, even for the same file, and leaves out the starting file.
  // So 32 includes were opened before the next one was refused.
  EXPECT_EQ(m_symbols.sourceFiles().count(), Preprocessor::MAX_INCLUDE_DEPTH);
}

TEST_F(PreprocessorTest, IncludesResolveBesideTheIncluderAndAreReusedAfterReset) {
  TestFiles files;
  // part.def is found in scripts, next to the file that includes it, while lib/x.def is found from
  // the game directory.
  files.write("scripts/main.def", "a #include \"part.def\" b #include \"part.def\" #include \"lib/x.def\" c");
  files.write("scripts/part.def", "p");
  files.write("lib/x.def", "x1\nx2");
  Preprocessor pp(m_symbols, "scripts/main.def");
  TokenValue v;
  TokenLocation l;
  std::vector<std::string> seen;
  int code;
  while ((code = pp.nextToken(&v, &l)) != END_OF_INPUT) {
    // Reading the symbol works because the files here hold nothing but identifiers.
    seen.push_back(std::string(v.symbol->name) + "@" + l.fileName);
    // At this token the included file is still open, so the position must show it together with
    // the line of the file that included it.
    if (seen.back() == "x1@lib/x.def") {
      std::ostringstream out;
      pp.printPosition(out);
      EXPECT_EQ(out.str(), SEPARATOR + "Preprocessor: file: lib/x.def(1).\n\ninclude files context: \n"
                                       "#0: scripts/main.def(1)\n" + SEPARATOR);
    }
  }
  const std::vector<std::string> expected = {"a@scripts/main.def", "p@scripts/part.def", "b@scripts/main.def",
                                             "p@scripts/part.def", "x1@lib/x.def",       "x2@lib/x.def",
                                             "c@scripts/main.def"};
  EXPECT_EQ(seen, expected);
  // part.def is included twice and listed twice, hence 3; main.def is not in the list.
  ASSERT_EQ(m_symbols.sourceFiles().count(), 3);
  EXPECT_EQ(m_symbols.sourceFiles()[0], eString("scripts/part.def"));
  EXPECT_EQ(m_symbols.sourceFiles()[2], eString("lib/x.def"));

  // The file changes on disk, yet the second reading must still give p: after a reset the text
  // already loaded is used again.
  files.write("scripts/part.def", "changed");
  pp.reset();
  seen.clear();
  while ((code = pp.nextToken(&v, &l)) != END_OF_INPUT) seen.push_back(std::string(v.symbol->name) + "@" + l.fileName);
  EXPECT_EQ(seen, expected);
  // The second pass must not add its includes to those of the first, which would make 6.
  EXPECT_EQ(m_symbols.sourceFiles().count(), 3);
}

TEST_F(PreprocessorTest, ResetForgetsDefinesAndMacros) {
  Preprocessor pp(m_symbols, "?#define A 1 #macro m() { 2 } A m()");
  EXPECT_EQ(readAll(pp).size(), 2u);
  // If A and m survived the reset, reading the same source again would report both as duplicates.
  // The zero count below rules that out.
  pp.reset();
  std::string texts;
  testing::internal::CaptureStdout();
  readAll(pp, &texts);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(texts, "1 2");
  EXPECT_EQ(diagnosticCount(), 0);
}

TEST_F(PreprocessorTest, ErrorsAndPositionsNameTheActiveMacroCalls) {
  const char* source = "?#macro m(a, b) { a b c } m(1, \"s\")";
  Preprocessor pp(m_symbols, source);
  TokenRecord record{};
  // Only one token is read, so the expansion of m is still going on when the errors and the
  // position are asked for.
  record.code = pp.nextToken(&record.value, &record.location);
  ASSERT_EQ(record.code, INT_LITERAL);
  const std::string file = source;
  // Without a token the message ends after the macro calls. They appear as name, number of
  // arguments and argument texts, with the string s unquoted.
  EXPECT_EQ(engineErrorOf([&] { pp.reportError("bad."); }),
            "Preprocessor error:\n" + file + "(1): bad.\nwhile expanding macro: \n     -   m/2(1, s)\n");
  // With a token, its position is added. The 1 came from an argument, so it keeps its place in the
  // call, column 27, not that of a in the macro body.
  EXPECT_EQ(engineErrorOf([&] { pp.reportError("bad.", &record); }),
            "Preprocessor error:\n" + file + "(1): bad.\nwhile expanding macro: \n     -   m/2(1, s)\ntoken:\n" + file +
                "(1,27).\n");
  std::ostringstream out;
  pp.printPosition(out);
  EXPECT_EQ(out.str(), SEPARATOR + "Preprocessor: file: " + file + "(1).\n\nmacro expand context: \n     -   m/2(1, s)\n\n" +
                           SEPARATOR);
}

TEST_F(PreprocessorTest, DumpShowsThePreprocessedTokens) {
  TestFiles files;
  // Times are turned into ticks at 30 per second: 2s becomes 60, 0.5s becomes 15.000000 and stays
  // a float, and 1m becomes 60 * 30 = 1800. The macro call wait(1m) shows up as its expansion,
  // "after 1800".
  files.write("scripts/dump.def",
              "#define SPEED -2.5\n"
              "#macro wait(t) { after t }\n"
              "actor Dump extends Actor {\n"
              "  float _speed = SPEED\n"
              "  enter { if (a == 1) { b = 2s } else c = 0.5s wait(1m) print(\"x\") }\n"
              "  state s { handle \"h\" go { shift s } }\n"
              "}\n");
  testing::internal::CaptureStdout();
  dumpPreprocessed(m_symbols, "scripts/dump.def");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "actor Dump extends Actor\n"
            "{\n"
            "    float _speed=-2.500000\n"
            "    enter\n"
            "    {\n"
            "        if(a == 1)\n"
            "        {\n"
            "            b=60\n"
            "        }\n"
            "        else c=15.000000 after 1800 print(\"x\")\n"
            "    }\n"
            "    state s\n"
            "    {\n"
            "        handle \"h\" go\n"
            "        {\n"
            "            shift s\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST_F(PreprocessorTest, DumpEndsWithThePreprocessStageSummary) {
  // The dump reads to the end in spite of the bad define, then raises the collected diagnostic as
  // the error of the "preprocess" stage. Here too the inline source stands in for the file name.
  const std::string error = engineErrorOf([&] {
    testing::internal::CaptureStdout();
    try {
      dumpPreprocessed(m_symbols, "?#define 1 a");
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
  });
  EXPECT_EQ(error, getGameDirectory().c_str() + std::string("?#define 1 a(1,8):  Identifier expected for <define> "
                                                            "declaration.\n\npreprocess - 1 error(s)\n\nwhile compiling "
                                                            "'?#define 1 a'"));
}
}  // namespace

namespace {
TEST_F(PreprocessorTest, DumpBreaksLongLinesAndKeepsElseAfterIf) {
  // 22 levels leave 32 columns, less than the 40 that a line may always hold.
  std::string source = "?";
  std::string expected;
  // An opening brace is printed on its own line, indented by four blanks per level. The braces are
  // never closed, which the dump accepts.
  for (int level = 0; level < 22; ++level) {
    source += "{ ";
    expected += std::string(size_t(level) * 4, ' ') + "{\n";
  }
  for (int i = 0; i < 12; ++i) source += " word" + std::to_string(i);
  // An else right after an if must stay on its line instead of opening a new one.
  source += " if else x";
  const std::string indent(88, ' ');
  // The words are indented by 22 * 4 = 88 blanks. word0 to word5 take 35 characters, so word6
  // still fits under the rule of 40 and brings the line to 41; word7 then starts the next. The if
  // opens a line of its own although the one before it holds only 31 characters.
  expected += indent + "word0 word1 word2 word3 word4 word5 word6\n" + indent + "word7 word8 word9 word10 word11\n" +
              indent + "if else x\n";
  testing::internal::CaptureStdout();
  dumpPreprocessed(m_symbols, source.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}
}  // namespace
