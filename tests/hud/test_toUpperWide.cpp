#include <gtest/gtest.h>

#include <string>

#include "ui/toUpperWide.h"

namespace {
std::u16string upper(const std::u16string& s) {
  eWString w = toUpperWide(eWString::eWStringFromBuffer(s.data(), s.size()));
  return std::u16string(w.c_str(), size_t(w.length()));
}
}  // namespace

TEST(ToUpperWide, CoversTheTableLettersAndLeavesTheRest) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"źdźbło", u"ŹDŹBŁO"},
      {u"ął", u"ĄŁ"},
      {u"ąćęłńóśźż", u"ĄĆĘŁŃÓŚŹŻ"},
      {u"zażółć gęślą jaźń", u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
      {u"àéýäöü", u"ÀÉÝÄÖÜ"},
      {u"привет", u"ПРИВЕТ"},
      {u"÷ÿё", u"÷ÿё"},                 // outside the table
      {u"ĄŁ 123 {}[]", u"ĄŁ 123 {}[]"},  // capitals, digits and signs stay
      {u"ßœ", u"ßœ"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(upper(c.in), c.out);
}

TEST(ToUpperWide, OnlyTableLettersCompareWithoutCase) {
  // What a caption comparison sees: both sides upper-cased.
  EXPECT_EQ(upper(u"Łódź"), upper(u"ŁÓDŹ"));
  EXPECT_EQ(upper(u"Ёлка").substr(1), upper(u"ЁЛКА").substr(1));
  EXPECT_NE(upper(u"ё"), upper(u"Ё"));  // not in the table: exact
  EXPECT_NE(upper(u"ÿ"), upper(u"Ÿ"));
}
