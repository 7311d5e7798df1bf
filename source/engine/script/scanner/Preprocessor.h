#pragma once
// Preprocessor: the token stream that the parser and the ini readers read, over the scanner
// of one script file.
#include <iosfwd>

#include "engine/script/scanner/Scanner.h"

class ScriptSymbols;

class Preprocessor : public Tokenizer {
 public:
  // The file name, or inline source beginning with '?'.
  Preprocessor(ScriptSymbols& symbols, const char* fileName);
  Preprocessor(const Preprocessor&) = delete;
  Preprocessor& operator=(const Preprocessor&) = delete;

  int nextToken(TokenValue* value, TokenLocation* location) override;
  const eString& fileName() const override { return m_current->fileName(); }
  int line() const override { return m_current->line(); }
  void printPosition(std::ostream& out) const override;
  virtual void reset();
  // Fatal report at the current file and line, naming the token when one is given.
  [[noreturn]] virtual void reportError(const char* message, const TokenRecord* token = nullptr);

 private:
  Scanner m_mainScanner;
  Scanner* m_current;
};
