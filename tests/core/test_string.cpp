/*
 * Checks eString and its 16-bit counterpart eWString. Copies share one reference-counted buffer
 * until a change gives the changed string its own, and the tests watch this through
 * sharesBufferWith(), bufferRefCount() and bufferCapacity(). Capacity counts the terminating zero,
 * so "hello" needs 6. The rest covers searching, joining, formatting and the conversions between
 * narrow and wide text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/lang/String.h"

TEST(String, CopiesShareUntilOneChanges) {
  eString a("Hello");
  eString b(a);
  EXPECT_TRUE(a.sharesBufferWith(b));
  EXPECT_EQ(a.bufferRefCount(), 2);

  // b gets its own buffer before the change, which also drops the count on a's buffer back to 1.
  b.toLower();
  EXPECT_STREQ(a.c_str(), "Hello");
  EXPECT_STREQ(b.c_str(), "hello");
  EXPECT_EQ(b.bufferCapacity(), 6);
  EXPECT_EQ(a.bufferRefCount(), 1);

  eString c(a);
  c.appendChars("abc");
  EXPECT_STREQ(a.c_str(), "Hello");
  EXPECT_STREQ(c.c_str(), "Helloabc");
  EXPECT_EQ(c.bufferCapacity(), 9);
}

TEST(String, GrowthIsExact) {
  eString s("ab");
  s.appendChar('c');
  EXPECT_EQ(s.bufferCapacity(), 4);
  s.appendChar('d');
  EXPECT_EQ(s.bufferCapacity(), 5);
  // Source and target are the same string, so the old characters must survive the growth until
  // they are copied twice.
  s.append(s);
  EXPECT_STREQ(s.c_str(), "abcdabcd");
}

TEST(String, EmptyStringsShareOneBufferAndAllocateNothing) {
  eString a, b(""), c = eString::eStringFill('x', 0);
  EXPECT_TRUE(a.sharesBufferWith(b));
  EXPECT_TRUE(a.sharesBufferWith(c));
  // Changing calls on an empty string must not detach it from the shared buffer.
  a.toLower();
  EXPECT_EQ(a.replaceChar('a', 'b'), 0);
  EXPECT_TRUE(a.sharesBufferWith(b));
  EXPECT_EQ(a.bufferCapacity(), 1);
}

TEST(String, ReplaceCharWithEqualCharactersKeepsSharing) {
  eString a("a.b.c");
  eString b(a);
  // Nothing would change, so the count is 0 and no private copy is made.
  EXPECT_EQ(b.replaceChar('.', '.'), 0);
  EXPECT_TRUE(a.sharesBufferWith(b));
  EXPECT_EQ(b.replaceChar('.', '/'), 2);
  EXPECT_STREQ(b.c_str(), "a/b/c");
  EXPECT_STREQ(a.c_str(), "a.b.c");
}

TEST(String, SubstringsAndSearch) {
  eString s("levels/a.ar");
  EXPECT_STREQ(s.left(6).c_str(), "levels");
  EXPECT_STREQ(s.mid(7, 4).c_str(), "a.ar");
  // The length is 11. mid() gives an empty string from position 11 on and cuts a count that runs
  // past the end.
  EXPECT_STREQ(s.mid(11, 3).c_str(), "");
  EXPECT_STREQ(s.mid(40, 3).c_str(), "");
  EXPECT_STREQ(s.mid(9, 40).c_str(), "ar");
  EXPECT_STREQ(s.right(2).c_str(), "ar");
  // Unlike mid(), right() does not clamp: asking for 12 of 11 characters gives an empty string.
  EXPECT_STREQ(s.right(12).c_str(), "");
  EXPECT_EQ(s.find('a'), 7);
  EXPECT_EQ(s.find('a', 8), 9);
  EXPECT_EQ(s.find('z'), -1);
  EXPECT_EQ(s.find('a', 100), -1);
  EXPECT_EQ(s.findString("a.a"), 7);
  EXPECT_EQ(s.findString("x"), -1);
  EXPECT_TRUE(s.startsWith("level"));
  EXPECT_FALSE(s.startsWith("Level"));
  EXPECT_TRUE(s.startsWithNoCase("LEVELS/"));
  EXPECT_FALSE(s.startsWith("levels/a.ar+"));
}

TEST(String, ConcatenationLeavesOperandsUnchanged) {
  eString a("ab"), b("cd");
  eString r = a + b;
  EXPECT_STREQ(r.c_str(), "abcd");
  EXPECT_EQ(r.bufferCapacity(), 5);
  EXPECT_STREQ(a.c_str(), "ab");
  EXPECT_STREQ(('x' + a + '.' + "y").c_str(), "xab.y");
  EXPECT_STREQ(("<" + b).c_str(), "<cd");
}

TEST(String, FormattingAndNumbers) {
  EXPECT_STREQ(eString::format("%s(%i)", "f", 3).c_str(), "f(3)");
  EXPECT_STREQ(eString::eStringFromInt(-42).c_str(), "-42");
  EXPECT_STREQ(eString::eStringFill('-', 3).c_str(), "---");
  std::string big(3000, 'x');
  // Formatted text is cut at 1023 characters without an error.
  EXPECT_EQ(eString::format("%s", big.c_str()).length(), 1023);
}

TEST(String, BufferMayHoldZeros) {
  const char bytes[] = {'a', 0, 'b'};
  // The length is stored, not found by a zero, so characters are checked by index. Comparing
  // c_str() would stop after the first one.
  eString s = eString::eStringFromBuffer(bytes, 3);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s[2], 'b');

  // Case changes reach every character, those behind a zero too.
  s.toUpper();
  EXPECT_EQ(s[0], 'A');
  EXPECT_EQ(s[2], 'B');
  s.toLower();
  EXPECT_EQ(s[2], 'b');
  const char16_t units[] = {u'a', 0, u'b'};
  eWString w = eWString::eWStringFromBuffer(units, 3);
  w.toUpper();
  EXPECT_EQ(w[2], u'B');
  w.toLower();
  EXPECT_EQ(w[2], u'b');
}

TEST(WideString, ConversionsSignExtendAndMapQuote) {
  char16_t wide[4];
  // The literal is split because the a would otherwise be read as another hex digit. 0xE9 as a
  // signed char is -23, which widens to 0xFFE9.
  widenString(wide, "\xE9" "a");
  EXPECT_EQ(wide[0], 0xFFE9);
  EXPECT_EQ(wide[1], u'a');
  EXPECT_EQ(wide[2], 0);

  // 0x2019 is the typographic apostrophe; it becomes the plain ASCII one.
  const char16_t text[] = {u'I', 0x2019, u'm', 0};
  char narrow[4];
  narrowString(narrow, text);
  EXPECT_STREQ(narrow, "I'm");
  EXPECT_STREQ(eWString(text).toString().c_str(), "I'm");

  // The strings differ at the third character, so a count of 2 finds them equal. With a count of
  // 10 the comparison ends at the common terminator.
  EXPECT_EQ(compareWideNarrowN(u"abc", "abd", 2), 0);
  EXPECT_LT(compareWideNarrowN(u"abc", "abd", 3), 0);
  EXPECT_EQ(compareWideNarrowN(u"ab", "ab", 10), 0);
}

TEST(WideString, SharesAndFormats) {
  eWString a = eWString::format("%i-%s", 7, "x");
  EXPECT_EQ(a.length(), 3);
  EXPECT_TRUE(a.startsWith(u"7-"));
  eWString b(a);
  b.toUpper();
  EXPECT_TRUE(b.startsWith(u"7-X"));
  EXPECT_TRUE(a.startsWith(u"7-x"));
  EXPECT_EQ((a + u'!').length(), 4);
  EXPECT_EQ(eWString::eWStringFromString(eString("abc")).findString(eWString(u"c")), 2);
}
