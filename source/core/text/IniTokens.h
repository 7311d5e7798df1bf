#pragma once
// eIniTokens: the key = value syntax shared by the ini readers, over the script tokenizer.
#include "core/lang/String.h"
#include "core/scanner/Preprocessor.h"
#include "core/scanner/SymbolTable.h"

class eIniTokens {
 public:
  explicit eIniTokens(const char* fileName);
  eIniTokens(const eIniTokens&) = delete;
  eIniTokens& operator=(const eIniTokens&) = delete;
  // Diagnostics left by a fatal error inside the scanner must not reach the next reader.
  ~eIniTokens();

  // Reads the next token and answers its code (0 at the end).
  int next();
  int code() const { return m_code; }
  eString text() const { return tokenToText(m_code, m_value); }
  // The value after '=': a word, number or string, or a single character joined with the
  // token after it ("-" and "5" give "-5").
  eString readValue();
  // Fatal syntax error at the current line; diagnostics of the scanner are reported first.
  [[noreturn]] void fail(const char* message);
  [[noreturn]] void fail(const eString& message) { fail(message.c_str()); }
  // Turns any diagnostics of the scanner into a fatal report naming the file.
  void finish();

 private:
  eString m_fileName;
  ScriptSymbols m_symbols;
  Preprocessor m_preprocessor;
  int m_code = END_OF_INPUT;
  TokenValue m_value{};
  TokenLocation m_location{};
};
