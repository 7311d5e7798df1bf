#include "core/lang/wildcardMatch.h"

// A '*' that is not the last pattern character needs text behind it. On a mismatch only the latest '*' is retried
// one character further on, which is enough and keeps the match linear in the text for each '*'.
bool wildcardMatch(const char* text, const char* pattern) {
  const char* afterStar = nullptr;
  const char* starText = nullptr;
  for (;;) {
    if (*pattern == '*') {
      if (pattern[1] == 0) return true;
      if (*text == 0) return false;
      afterStar = ++pattern;
      starText = text;
      continue;
    }
    if (*pattern == 0 && *text == 0) return true;
    if (*text != 0 && *pattern != 0 && (*pattern == '?' || *pattern == *text)) {
      ++text;
      ++pattern;
      continue;
    }
    if (!afterStar || starText[1] == 0) return false;
    text = ++starText;
    pattern = afterStar;
  }
}

bool wildcardMatch(const char* text, const char* pattern, bool) { return wildcardMatch(text, pattern); }
