#pragma once
// Scanner: turns the characters of one script source into positioned tokens.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "core/lang/String.h"
#include "core/scanner/Token.h"

class ScriptSymbols;

// A source of tokens: the scanner itself, or the preprocessor over scanners.
class Tokenizer {
 public:
  virtual ~Tokenizer() = default;
  // The next token code (0 at the end), its value and its location.
  virtual int nextToken(TokenValue* value, TokenLocation* location) = 0;
  virtual const eString& fileName() const = 0;
  virtual int line() const = 0;
  virtual void printPosition(std::ostream& out) const = 0;
};

class Scanner : public Tokenizer {
 public:
  // Characters of a number's text, including fraction and exponent.
  static constexpr int MAX_NUMBER_LENGTH = 256;
  static constexpr size_t INITIAL_TEXT_CAPACITY = 40;
  // Number suffixes scale to simulation ticks of 1/30 s.
  static constexpr int TICKS_PER_SECOND = 30;
  static constexpr int TICKS_PER_MINUTE = 1800;

  // A name beginning with '?' is inline source (the text after it, neither copied nor freed);
  // any other name is loaded whole through the file layer.
  Scanner(ScriptSymbols& symbols, const char* name);
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;
  ~Scanner() override;

  int nextToken(TokenValue* value, TokenLocation* location) override;
  const eString& fileName() const override { return m_fileName; }
  int line() const override { return m_line; }
  void printPosition(std::ostream& out) const override;
  virtual void reset();

  void readToken(TokenRecord& record) { record.code = nextToken(&record.value, &record.location); }
  // Whether the source holds the character anywhere, comments and strings included.
  bool contains(char c) const;

 private:
  int peek(size_t ahead = 0) const {
    return m_position + ahead < m_length ? static_cast<unsigned char>(m_buffer[m_position + ahead]) : -1;
  }
  int column() const { return int(m_position - m_lineStart); }
  void advance() {
    if (m_buffer[m_position++] == '\n') {
      ++m_line;
      m_lineStart = m_position;
    }
  }
  // Skips blanks and comments; a comment that ends the input leaves the cursor at the end.
  inline void skipBlanksAndComments();
  // Skips the comment at the cursor.
  void skipLineComment();
  void skipBlockComment();
  int scanNumber(TokenValue* value, const TokenLocation& location);
  int scanPlainDecimal(TokenValue* value);
  int scanIdentifier(TokenValue* value);
  int scanString(TokenValue* value, const TokenLocation& location);
  int scanOperator();
  void appendText(char c);

  const char* m_buffer = nullptr;  // m_buffer[m_length] is 0
  size_t m_length = 0;
  size_t m_position = 0;
  bool m_ownsBuffer = false;
  eString m_fileName;
  const char* m_locationFileName;  // interned: token locations outlive the scanner
  int m_line = 1;
  size_t m_lineStart = 0;  // the current line's first character; the column counts from it
  char* m_text = nullptr;
  size_t m_textCapacity = 0;
  size_t m_textLength = 0;
  ScriptSymbols& m_symbols;
};
