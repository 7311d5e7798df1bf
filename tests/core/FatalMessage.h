#pragma once
// The text of the fatal error that a call raises, for comparing with the exact message.
#include <functional>
#include <string>

#include "core/platform/Log.h"

// The message of the fatal error that f throws, or "<no error>".
inline std::string fatalMessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}
