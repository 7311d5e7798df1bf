/*
 * Feeds ini readers from the script preprocessor, one current token at a time, and makes errors
 * fatal under a single stage name.
 */
#include "core/text/IniTokens.h"

#include "core/scanner/ErrorList.h"

namespace {
const char* const INI_STAGE = "preprocess";
}  // namespace

eIniTokens::eIniTokens(const char* fileName) : m_fileName(fileName), m_preprocessor(m_symbols, fileName) {}

eIniTokens::~eIniTokens() { discardDiagnostics(); }

int eIniTokens::next() {
  m_code = m_preprocessor.nextToken(&m_value, &m_location);
  return m_code;
}

eString eIniTokens::readValue() {
  if (next() == END_OF_INPUT) fail("value expected.");
  if (!isCharToken(m_code)) return text();
  // Taken before the next read overwrites the token; only one leading character is joined this
  // way.
  const eString sign = text();
  if (next() == END_OF_INPUT) fail("value expected.");
  return sign + text();
}

void eIniTokens::fail(const char* message) {
  finish();
  m_preprocessor.reportError(message);
}

void eIniTokens::finish() { stageSummary(INI_STAGE, m_fileName.c_str()); }
