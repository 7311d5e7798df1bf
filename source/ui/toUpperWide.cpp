/*
 * Capitalizes one UTF-16 code unit at a time, so the text keeps its length: three letter ranges
 * shift down by a fixed step and the Polish letters go through a pair table.
 */
#include "ui/toUpperWide.h"

#include <vector>

namespace {
constexpr char16_t CASE_STEP = 32;
// The division sign sits among the small letters; shifted, 247 would become 215, the
// multiplication sign.
constexpr char16_t LATIN1_SMALL_FIRST = 224, LATIN1_SMALL_LAST = 253, DIVISION_SIGN = 247;
constexpr char16_t CYRILLIC_SMALL_FIRST = 1072, CYRILLIC_SMALL_LAST = 1103;

struct CasePair {
  char16_t small, capital;
};
// The Polish letters outside Latin-1 (ó is in it).
constexpr CasePair POLISH[] = {{261, 260}, {263, 262}, {281, 280}, {322, 321},
                               {324, 323}, {347, 346}, {378, 377}, {380, 379}};
}  // namespace

char16_t toUpperWide(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - CASE_STEP);
  if (c >= LATIN1_SMALL_FIRST && c <= LATIN1_SMALL_LAST && c != DIVISION_SIGN) return char16_t(c - CASE_STEP);
  if (c >= CYRILLIC_SMALL_FIRST && c <= CYRILLIC_SMALL_LAST) return char16_t(c - CASE_STEP);
  // These capitals lie one below the small letter, not 32: 322 gives 321.
  for (const CasePair& p : POLISH)
    if (c == p.small) return p.capital;
  return c;
}

eWString toUpperWide(const eWString& text) {
  std::vector<char16_t> units(text.c_str(), text.c_str() + text.length());
  for (char16_t& c : units) c = toUpperWide(c);
  return eWString::eWStringFromBuffer(units.data(), units.size());
}
