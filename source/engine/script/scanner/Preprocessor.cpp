/*
 * Hands out the tokens of one script by forwarding to a scanner. Token reads, file name and line
 * go through m_current, which the constructor and reset point at the object's own m_mainScanner.
 * reportError joins that position with the one of an optional token and logs both as an error.
 */
#include "engine/script/scanner/Preprocessor.h"

#include <ostream>

#include "core/platform/Log.h"
#include "engine/script/scanner/ErrorList.h"

namespace {
const char* const POSITION_SEPARATOR =
    " // ---------------------------------------------------------------------------";
}  // namespace

Preprocessor::Preprocessor(ScriptSymbols& symbols, const char* fileName)
    : m_mainScanner(symbols, fileName), m_current(&m_mainScanner) {}

int Preprocessor::nextToken(TokenValue* value, TokenLocation* location) {
  return m_current->nextToken(value, location);
}

void Preprocessor::printPosition(std::ostream& out) const {
  out << POSITION_SEPARATOR << "\n"
      << "Preprocessor: file: " << fileName().c_str() << "(" << line() << ")." << "\n\n"
      << POSITION_SEPARATOR << "\n";
}

void Preprocessor::reset() {
  m_mainScanner.reset();
  m_current = &m_mainScanner;
}

void Preprocessor::reportError(const char* message, const TokenRecord* token) {
  eString text = "Preprocessor error:\n" + fileName() + eString::format("(%i): ", line()) + message;
  // The line above is where the scanner stands now, which can be past the token, so the token's
  // own start is added.
  if (token) {
    text += "\ntoken:\n";
    text += token->location.fileName;
    text += eString::format("(%i,%i).", token->location.firstLine, token->location.firstColumn + errorColumnOffset());
  }
  eLogf_SetLocation("Preprocessor", __LINE__);
  eLogf_Error("%s", text.c_str());
}
