/*
 * Checks the wildcard matcher against a table of cases and the random generator against
 * hand-computed states. The generator tests set the shared state first, so each result follows
 * from it exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/wildcardMatch.h"
#include "core/math/Random.h"
#include "engine/gadgets/GameRandom.h"

namespace {

struct MatchCase {
  const char* text;
  const char* pattern;
  bool match;
};

TEST(WildcardMatch, Table) {
  // A single star may match nothing, but a doubled one needs a character: "a**" rejects "a" and
  // accepts "ab".
  const MatchCase cases[] = {
      {"abc", "a*", true},     {"abc", "a?c", true},    {"ab", "ab?", false},   {"ab", "a*x", false},
      {"abc", "abc", true},    {"abc", "ABC", false},   {"", "", true},         {"", "*", true},
      {"", "*a", false},       {"", "?", false},        {"a", "", false},       {"abc", "*c", true},
      {"abc", "*b*", true},    {"abc", "a*b*c", true},  {"abcd", "a*c", false}, {"tree_01", "tree*", true},
      {"xtree", "tree*", false}, {"aXbXc", "a*c", true}, {"abc", "abc*", true}, {"abc", "ab", false},
      {"", "**", false},       {"a", "a**", false},     {"ab", "a**", true},    {"abcbd", "*b?", true},
      {"abcbdx", "*b?", false}, {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*x", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(wildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    // The third argument changes no result in this table.
    EXPECT_EQ(wildcardMatch(c.text, c.pattern, true), c.match) << c.text << " ~ " << c.pattern;
  }
}

TEST(WildcardMatch, ManyStarsOnALongTextStayCheap) {
  const std::string text(1000, 'a');
  // Trying every split between the stars would take practically forever here.
  EXPECT_FALSE(wildcardMatch(text.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(wildcardMatch((text + "b").c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(SharedRandom, OneStateServesEveryCaller) {
  randomState = 0;
  EXPECT_FLOAT_EQ(nextRandom(), float(2531011.0 / 4294967296.0));
  // From state 0 the step leaves just the increment, visible under both names.
  EXPECT_EQ(gameRandomState, 2531011u);
  const uint32_t next = 2531011u * 214013u + 2531011u;
  EXPECT_FLOAT_EQ(randomFloat01(), float(double(next) / 4294967296.0));
  EXPECT_EQ(randomState, next);
}

TEST(SharedRandom, AStateNearTheTopStaysBelowOne) {
  uint32_t inverse = RANDOM_MULTIPLIER;
  // Newton's iteration for the inverse modulo 2^32: an odd start is right in 3 low bits, and each
  // round doubles that.
  for (int i = 0; i < 5; ++i) inverse *= 2 - RANDOM_MULTIPLIER * inverse;
  randomState = (0xFFFFFFFFu - RANDOM_INCREMENT) * inverse;
  // The top state divided by 2^32 would round to 1.0f.
  EXPECT_LT(nextRandom(), 1.0f);
  EXPECT_EQ(randomState, 0xFFFFFFFFu);
}

}  // namespace
