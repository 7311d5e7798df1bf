#pragma once
// eConfirmationPage: a caption row that opens a question page with a yes row and a no row.
#include <cstdint>

#include "framework/menu/MenuItem.h"

// A caption row that opens a question page with a yes row (sending the command) and a no row (going back, focused).
struct eConfirmationPage {
  static constexpr float YES_SPACING = 40;
  static constexpr float PAGE_X = 100;
  static constexpr float PAGE_Y = 140;
  void setup(const char* captionTag, const char* questionTag, int32_t command);
  eMenuItem caption;
  eMenuItemGroup page;
  eMenuItem yes;
  eMenuItem no;
};
