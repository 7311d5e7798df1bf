/*
 * Feeds short script sources to the scanner and checks the token codes, values, texts, locations
 * and diagnostics that come back. A name that starts with '?' carries its source inline, so most
 * tests need no file on disk. The fixture's scan loop collects tokens through the end token and
 * keeps the diagnostic text of each. One symbol table lives as long as the fixture, so symbols
 * from separate scans in one test can be compared by pointer. Later tests cover the preprocessor's
 * error positions and the symbol table on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/Preprocessor.h"
#include "core/scanner/Scanner.h"
#include "core/scanner/SymbolTable.h"

using testing::HasSubstr;

namespace {
// A token with its text already made, so checks can run after the scanner is gone. The pointers
// inside value and location still lead into data kept by others, such as the fixture's symbol
// table and source name.
struct Scanned {
  int code;
  TokenValue value;
  TokenLocation location;
  std::string text;
};

class ScannerTest : public testing::Test {
 protected:
  // Some tests expect an exact diagnosticCount(), so reports left by one test must not reach the
  // next.
  void TearDown() override { discardDiagnostics(); }

  // Every token of the inline source up to and including the end token.
  std::vector<Scanned> scan(const std::string& source) {
    // The source is kept in the member because token locations point into it. A second scan
    // replaces it, so read location.text before scanning again.
    m_name = "?" + source;
    Scanner scanner(m_symbols, m_name.c_str());
    std::vector<Scanned> tokens;
    for (;;) {
      Scanned t{};
      t.code = scanner.nextToken(&t.value, &t.location);
      t.text = tokenToText(t.code, t.value).c_str();
      tokens.push_back(t);
      // The end token is stored before the return, which is why the expected sizes are one more
      // than the number of real tokens.
      if (t.code == END_OF_INPUT) return tokens;
    }
  }

  std::vector<int> codes(const std::string& source) {
    std::vector<int> result;
    for (const Scanned& t : scan(source)) result.push_back(t.code);
    return result;
  }

  ScriptSymbols m_symbols;
  std::string m_name;
};

// Time suffixes scale the number at 30 per second: "2s" gives 60, "0.5s" gives 15 and "1m" gives
// 1800. The suffix works in either case, and f leaves the value as it is. A fraction or an
// exponent makes the literal a float, so "0.5s" stays a float though its result is whole. Leading
// zeros do not mean octal: "0042" is 42.
TEST_F(ScannerTest, NumbersTakeSuffixesExponentsAndFractions) {
  struct Case {
    const char* source;
    int code;
    double value;
  };
  const Case cases[] = {
      {"2s", INT_LITERAL, 60},      {"0.5s", FLOAT_LITERAL, 15},   {"1m", INT_LITERAL, 1800},
      {"3f", INT_LITERAL, 3},       {"4S", INT_LITERAL, 120},      {"2M", INT_LITERAL, 3600},
      {".5", FLOAT_LITERAL, 0.5},   {"1e5", FLOAT_LITERAL, 1e5},   {"2E3", FLOAT_LITERAL, 2000},
      {"7.", FLOAT_LITERAL, 7},     {"1.5f", FLOAT_LITERAL, 1.5},  {"0042", INT_LITERAL, 42},
      {"99999999999", INT_LITERAL, 2147483647},
  };
  for (const Case& c : cases) {
    const std::vector<Scanned> t = scan(c.source);
    ASSERT_EQ(t.size(), 2u) << c.source;
    EXPECT_EQ(t[0].code, c.code) << c.source;
    if (c.code == INT_LITERAL)
      EXPECT_EQ(t[0].value.intValue, int32_t(c.value)) << c.source;
    else
      EXPECT_FLOAT_EQ(t[0].value.floatValue, float(c.value)) << c.source;
  }
  // Even the integer that is too large, 99999999999, is clamped to 2147483647 without a
  // diagnostic.
  EXPECT_EQ(diagnosticCount(), 0);
}

TEST_F(ScannerTest, FloatLiteralsRoundAsStrtod) {
  // Around the digits and powers of ten that a double holds exactly, and past them.
  const char* const texts[] = {"0.1",       "0.3",  "1.15",   "123456789012345.6", "12345678901234.5", "9007199254740993.0",
                               ".0000000000000000000001", ".00000000000000000000001", "3.4028235677973366", "1e30",
                               "0.000000000000001", "16777217.0", "2.5000000000000001"};
  for (const char* text : texts) {
    const std::vector<Scanned> t = scan(text);
    ASSERT_EQ(t[0].code, FLOAT_LITERAL) << text;
    // Exact equality is wanted here, since EXPECT_FLOAT_EQ would accept a neighbouring float. The
    // reference rounds twice, first to double in strtod and then to float, and the scanner must
    // land on the same value: 16777217.0 becomes 16777216.
    EXPECT_EQ(t[0].value.floatValue, float(strtod(text, nullptr))) << text;
  }
}

// "in" lies between the identifier "i" and the type name "int", and "inte" and "intx" run past it.
// A scanner that stopped at the first known prefix would split or misname them.
TEST_F(ScannerTest, NamesSharingPrefixesStayApart) {
  const std::vector<Scanned> t = scan("i in int inte intx _ _a a_ @x if iff");
  const int expected[] = {IDENTIFIER, IDENTIFIER, TYPE_NAME, IDENTIFIER, IDENTIFIER, IDENTIFIER,
                          IDENTIFIER, IDENTIFIER, IDENTIFIER, TOK_IF,     IDENTIFIER};
  ASSERT_EQ(t.size(), std::size(expected) + 1);
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(t[i].code, expected[i]) << i;
  EXPECT_EQ(t[1].text, "in");
  EXPECT_EQ(t[4].text, "intx");
  // The fixture's table persists between scans, so the same name gives the same symbol pointer
  // again.
  EXPECT_EQ(scan("intx")[0].value.symbol, t[4].value.symbol);
  EXPECT_NE(t[0].value.symbol, t[1].value.symbol);
}

// An exponent takes no sign, so "1e-5" gives the float 1, a '-' and the integer 5. A number also
// ends at its second point: "1.2.3" becomes 1.2 and .3. With a, '.', b and the end token that
// makes nine.
TEST_F(ScannerTest, NumbersEndWhereTheirSyntaxEnds) {
  const std::vector<Scanned> t = scan("1e-5 a.b 1.2.3");
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0].code, FLOAT_LITERAL);
  EXPECT_FLOAT_EQ(t[0].value.floatValue, 1.0f);
  EXPECT_EQ(t[1].code, '-');
  EXPECT_EQ(t[2].code, INT_LITERAL);
  EXPECT_EQ(t[3].code, IDENTIFIER);
  EXPECT_EQ(t[4].code, '.');
  EXPECT_EQ(t[5].code, IDENTIFIER);
  EXPECT_FLOAT_EQ(t[6].value.floatValue, 1.2f);
  EXPECT_FLOAT_EQ(t[7].value.floatValue, 0.3f);
}

TEST_F(ScannerTest, BadSuffixIsReportedAndSkipped) {
  testing::internal::CaptureStdout();
  const std::vector<Scanned> t = scan("x 12abc");
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1].code, INT_LITERAL);
  EXPECT_EQ(t[1].value.intValue, 12);
  EXPECT_EQ(t[2].code, IDENTIFIER);
  EXPECT_EQ(t[2].text, "bc");
  EXPECT_EQ(diagnosticCount(), 1);
  EXPECT_THAT(out, HasSubstr("?x 12abc(1,2):  bad suffix 'a'."));
}

// The limit is inclusive: a number of exactly MAX_NUMBER_LENGTH digits still scans, and one digit
// more raises an engine error instead of a diagnostic.
TEST_F(ScannerTest, NumberTextIsBounded) {
  const std::string longest(Scanner::MAX_NUMBER_LENGTH, '7');
  EXPECT_EQ(scan(longest)[0].code, INT_LITERAL);

  const std::string tooLong = "a " + std::string(Scanner::MAX_NUMBER_LENGTH + 1, '1');
  EXPECT_EQ(engineErrorOf([&] { scan(tooLong); }), "?" + tooLong + "(1,2): number too long (MAX_NUMBER_LENGTH = 256)");
}

// A ';' or "//" hides the rest of its line, while '$' and a zero byte end the whole input. An
// unclosed block comment swallows everything up to the end.
TEST_F(ScannerTest, CommentsAndDollarEndTheScannedText) {
  EXPECT_EQ(codes("x = 1 ; comment\ny"), (std::vector<int>{IDENTIFIER, '=', INT_LITERAL, IDENTIFIER, 0}));
  EXPECT_EQ(codes("a // c\n/* b \n */ c / d"), (std::vector<int>{IDENTIFIER, IDENTIFIER, '/', IDENTIFIER, 0}));
  EXPECT_EQ(codes("a /* never closed\n b"), (std::vector<int>{IDENTIFIER, 0}));
  EXPECT_EQ(codes("a $ b"), (std::vector<int>{IDENTIFIER, 0}));
  EXPECT_EQ(codes(std::string("a \0 b", 5)), (std::vector<int>{IDENTIFIER, 0}));
  EXPECT_EQ(scan("/* 1\n2\n3 */ z")[0].location.firstLine, 3);
}

TEST_F(ScannerTest, EndOfInputStaysEnd) {
  Scanner scanner(m_symbols, "?a $ b");
  TokenValue v;
  TokenLocation l;
  EXPECT_EQ(scanner.nextToken(&v, &l), IDENTIFIER);
  EXPECT_EQ(scanner.nextToken(&v, &l), 0);
  EXPECT_EQ(scanner.nextToken(&v, &l), 0);
  EXPECT_STREQ(l.fileName, "?a $ b");
  EXPECT_EQ(l.firstColumn, 2);
  scanner.reset();
  EXPECT_EQ(scanner.nextToken(&v, &l), IDENTIFIER);
  EXPECT_EQ(scanner.line(), 1);
}

// There is no combined token for ">>>=", so it splits into TOK_USHR and '='. Single characters
// without a named token return their own character code.
TEST_F(ScannerTest, OperatorsTakeTheLongestMatch) {
  EXPECT_EQ(codes(">>>= >> >= > << <= < == = != ! && & || | ++ + -- - ~ #"),
            (std::vector<int>{TOK_USHR, '=', TOK_SHR, TOK_GE, TOK_GT, TOK_SHL, TOK_LE, TOK_LT, TOK_EQ, '=', TOK_NE,
                              '!', TOK_AND_AND, '&', TOK_OR_OR, '|', TOK_INC, '+', TOK_DEC, '-', '~', '#', 0}));
  EXPECT_EQ(codes("a<b"), (std::vector<int>{IDENTIFIER, TOK_LT, IDENTIFIER, 0}));
}

TEST_F(ScannerTest, EveryNamedTokenScansFromItsText) {
  EXPECT_EQ(vreturn, 272);
  EXPECT_EQ(TOK_LT, 283);
  EXPECT_EQ(TOK_FUNCTION, 319);
  for (int code = FIRST_NAMED_TOKEN; code < FLOAT_LITERAL; ++code) {
    // These two are left out because their text is not their source spelling: the word "return"
    // scans as areturn, whose text is "areturn".
    if (code == vreturn || code == areturn) continue;
    const std::string text = tokenToText(code, TokenValue{}).c_str();
    const std::vector<Scanned> t = scan(text);
    ASSERT_EQ(t.size(), 2u) << text;
    EXPECT_EQ(t[0].code, code) << text;
  }
}

TEST_F(ScannerTest, KeywordsAndTypeNamesComeFromTheSymbolTable) {
  const std::vector<Scanned> t = scan("gadget node actor void int vec3f return state hero hero");
  EXPECT_EQ(t[0].code, TOK_GADGET);
  EXPECT_EQ(t[1].code, TOK_NODE);
  EXPECT_EQ(t[2].code, TOK_ACTOR);
  EXPECT_EQ(t[3].code, TOK_VOID);
  EXPECT_EQ(t[4].code, TYPE_NAME);
  // For a type name, the symbol's data carries the type number, 5 for int and 16 for vec3f.
  EXPECT_EQ(t[4].value.symbol->data, 5);
  EXPECT_EQ(t[5].code, TYPE_NAME);
  EXPECT_EQ(t[5].value.symbol->data, 16);
  EXPECT_EQ(t[6].code, areturn);
  EXPECT_EQ(t[6].text, "areturn");
  EXPECT_EQ(t[7].code, TOK_STATE);
  EXPECT_EQ(t[8].code, IDENTIFIER);
  EXPECT_EQ(t[8].value.symbol, t[9].value.symbol);
  EXPECT_EQ(std::string(t[8].value.symbol->name), "hero");
}

// The two bytes of the UTF-8 letter are above 127, so they are negative where char is signed, and
// must still count as name characters.
TEST_F(ScannerTest, IdentifiersTakeAtSignsUnderscoresDigitsAndHighBytes) {
  const std::vector<Scanned> t = scan("@a_1 _x J\xC3\xBCrgen");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].text, "@a_1");
  EXPECT_EQ(t[1].text, "_x");
  EXPECT_EQ(t[2].text, "J\xC3\xBCrgen");
}

// The backslash and the n stay two separate characters, since the scanner does not translate
// escapes. Inside quotes, '$' and ';' do not end the input or start a comment. Equal literals
// share one interned string.
TEST_F(ScannerTest, StringsAreInternedAndKeepTheirCharacters) {
  const std::vector<Scanned> t = scan("\"a\\n $ ; b\" \"a\\n $ ; b\" \"\"");
  EXPECT_EQ(t[0].code, STRING_LITERAL);
  EXPECT_EQ(t[0].text, "a\\n $ ; b");
  EXPECT_EQ(t[0].value.string, t[1].value.string);
  EXPECT_EQ(t[2].text, "");
  EXPECT_EQ(t[3].code, 0);
}

TEST_F(ScannerTest, BrokenStringsReturnTheirTextAndReport) {
  testing::internal::CaptureStdout();
  const std::vector<Scanned> broken = scan("\"ab\r\ncd");
  const std::vector<Scanned> unterminated = scan("x \"abc");
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(broken.size(), 3u);
  EXPECT_EQ(broken[0].text, "ab");
  EXPECT_EQ(broken[1].text, "cd");
  EXPECT_EQ(broken[1].location.firstLine, 2);
  EXPECT_EQ(unterminated[1].text, "abc");
  EXPECT_EQ(unterminated[2].code, 0);
  EXPECT_EQ(diagnosticCount(), 2);
  EXPECT_THAT(out, HasSubstr("(1,0):  end-of-line while parsing string literal."));
  EXPECT_THAT(out, HasSubstr("(1,2):  end-of-file while parsing string literal."));
}

TEST_F(ScannerTest, LocationsSpanTheToken) {
  const std::vector<Scanned> t = scan("ab\n\t \"x y\" >>>");
  EXPECT_EQ(t[0].location.firstLine, 1);
  EXPECT_EQ(t[0].location.firstColumn, 0);
  EXPECT_EQ(t[0].location.lastColumn, 1);
  EXPECT_EQ(t[1].location.firstLine, 2);
  EXPECT_EQ(t[1].location.firstColumn, 2);
  EXPECT_EQ(t[1].location.lastLine, 2);
  EXPECT_EQ(t[1].location.lastColumn, 6);
  // Skips the '?' and then the five characters "ab\n\t " in front of the opening quote.
  EXPECT_EQ(t[1].location.text, m_name.c_str() + 1 + 5);
  EXPECT_EQ(t[2].location.firstColumn, 8);
  EXPECT_EQ(t[2].location.lastColumn, 10);
}

// The minus is a token of its own, floats print six decimals, and the end token has an empty text.
TEST_F(ScannerTest, TokenTextsForDiagnostics) {
  const std::vector<Scanned> t = scan("1.5 -7 \"s\" name [ <= while");
  std::vector<std::string> texts;
  for (const Scanned& s : t) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1.500000", "-", "7", "s", "name", "[", "<=", "while", ""}));
}

TEST_F(ScannerTest, PrintsItsPosition) {
  Scanner scanner(m_symbols, "?a\nb");
  TokenValue v;
  TokenLocation l;
  scanner.nextToken(&v, &l);
  scanner.nextToken(&v, &l);
  std::ostringstream out;
  scanner.printPosition(out);
  const std::string separator = " // ---------------------------------------------------------------------------\n";
  // The file name of an inline source is the whole source, so its line break shows up in the
  // output.
  EXPECT_EQ(out.str(), separator + "Scanner: file: ?a\nb(2).\n" + separator);
}

TEST_F(ScannerTest, LoadsFilesThroughTheFileLayer) {
  TestFiles files;
  files.write("scripts/a.def", "actor a\n{ }");
  TokenValue v;
  TokenLocation l;
  {
    Scanner scanner(m_symbols, "scripts/a.def");
    EXPECT_EQ(scanner.nextToken(&v, &l), TOK_ACTOR);
    EXPECT_EQ(scanner.nextToken(&v, &l), IDENTIFIER);
    EXPECT_EQ(scanner.nextToken(&v, &l), '{');
  }
  EXPECT_EQ(l.firstLine, 2);
  EXPECT_STREQ(l.fileName, "scripts/a.def");  // the locations outlive the scanner
  EXPECT_EQ(engineErrorOf([&] { Scanner missing(m_symbols, "scripts/none.def"); }), "File not found: scripts/none.def");
}

TEST(SymbolTable, HashesSignedCharactersAndShadowsOlderEntries) {
  EXPECT_EQ(SymbolTable::hash("ab"), 97u * 31 + 98);
  // Each character is added as a signed value, so the byte E9 counts as -23 and wraps to
  // 0xFFFFFFE9. An unsigned reading would give 0xE9 and a different hash.
  EXPECT_EQ(SymbolTable::hash("\xE9"), 0xFFFFFFE9u);
  SymbolTable table;
  EXPECT_EQ(table.find("x"), nullptr);
  SymbolEntry* first = table.add("x", IDENTIFIER);
  SymbolEntry* second = table.add("x", TYPE_NAME, 3);
  // Adding a name twice keeps both entries, and find returns the newer one.
  EXPECT_EQ(table.find("x"), second);
  EXPECT_NE(first, second);
  table.clear();
  EXPECT_EQ(table.find("x"), nullptr);
}

TEST_F(ScannerTest, PreprocessorReportsErrorsAtTheCurrentLine) {
  Preprocessor pp(m_symbols, "?a\n b c");
  TokenRecord record{};
  record.code = pp.nextToken(&record.value, &record.location);
  record.code = pp.nextToken(&record.value, &record.location);
  EXPECT_EQ(record.code, IDENTIFIER);
  EXPECT_EQ(pp.line(), 2);
  // The message uses the line of the last token read, which is 2. When a record is passed, its own
  // line and column follow, here (2,1) for b.
  EXPECT_EQ(engineErrorOf([&] { pp.reportError("bad thing."); }), "Preprocessor error:\n?a\n b c(2): bad thing.");
  EXPECT_EQ(engineErrorOf([&] { pp.reportError("bad token.", &record); }),
            "Preprocessor error:\n?a\n b c(2): bad token.\ntoken:\n?a\n b c(2,1).");
  std::ostringstream out;
  pp.printPosition(out);
  EXPECT_THAT(out.str(), HasSubstr("Preprocessor: file: ?a\n b c(2).\n\n"));
  pp.reset();
  EXPECT_EQ(pp.nextToken(&record.value, &record.location), IDENTIFIER);
  EXPECT_EQ(pp.line(), 1);
}
}  // namespace

// Many names spread the table over more buckets: each name is still found, its newest entry first, and after a
// clear the table starts small again.
TEST(SymbolTableTest, AGrowingTableFindsEveryNameAndItsNewestEntry) {
  SymbolTable table;
  constexpr int NAMES = 5000;
  for (int i = 0; i < NAMES; ++i) table.add(("f" + std::to_string(i)).c_str(), IDENTIFIER, i);
  // Gives the even names a second entry with a negative number, so that it differs from the first
  // even for i = 0, where it is -1.
  for (int i = 0; i < NAMES; i += 2) table.add(("f" + std::to_string(i)).c_str(), IDENTIFIER, -i - 1);
  for (int i = 0; i < NAMES; ++i) {
    const SymbolEntry* e = table.find(("f" + std::to_string(i)).c_str());
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->data, i % 2 ? i : -i - 1) << i;
    EXPECT_EQ(table.find(e->name, e->length, e->hash), e);
    if (i % 2) continue;
    // A bucket chain can hold other names in between, so the walk compares names until it reaches
    // the older entry. Growth must keep that entry behind the newer one.
    const SymbolEntry* older = e->next;
    while (older && std::strcmp(older->name, e->name) != 0) older = older->next;
    ASSERT_NE(older, nullptr) << i;
    EXPECT_EQ(older->data, i);
  }
  EXPECT_EQ(table.find("g1"), nullptr);
  table.clear();
  EXPECT_EQ(table.find("f1"), nullptr);
  table.add("f1", IDENTIFIER, 7);
  EXPECT_EQ(table.find("f1")->data, 7);
}
