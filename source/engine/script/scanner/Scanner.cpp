/*
 * Cuts script text into tokens. nextToken skips blanks and comments, notes where the token starts
 * and picks a scan method by the first character; that method moves the cursor and fills the
 * value. Behind the cursor (m_position, m_line, m_column) trails the pair m_lastLine and
 * m_lastColumn, which gives the token's end. Identifiers and strings are gathered in the shared
 * buffer m_text, which the next one overwrites, so what leaves the scanner is a symbol entry or an
 * interned copy.
 */
#include "engine/script/scanner/Scanner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "engine/script/scanner/ErrorList.h"
#include "engine/script/scanner/SymbolTable.h"

namespace {
const char* const POSITION_SEPARATOR =
    " // ---------------------------------------------------------------------------";

bool isDigit(int c) { return c >= '0' && c <= '9'; }
// Bytes above 0x7F count as letters, so 8-bit names stay one identifier.
bool isIdentifierStart(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@' || c == '_' || c >= 0x80;
}
bool isIdentifierChar(int c) { return isIdentifierStart(c) || isDigit(c); }

// Saturates: "2147483648" gives 2147483647. The loop stops once v passes that limit, so the 64-bit
// value cannot overflow however many digits follow.
int32_t decimalToInt(const char* digits) {
  int64_t v = 0;
  for (const char* p = digits; *p && v <= INT32_MAX; ++p) v = v * 10 + (*p - '0');
  return v > INT32_MAX ? INT32_MAX : int32_t(v);
}
}  // namespace

Scanner::Scanner(ScriptSymbols& symbols, const char* name)
    : m_fileName(name), m_locationFileName(symbols.internString(name)), m_symbols(symbols) {
  // Inline source is not copied: m_buffer points into name, so the caller must keep that text
  // alive as long as the scanner. A loaded file is owned and freed by the destructor.
  if (name[0] == '?') {
    m_buffer = name + 1;
    m_length = strlen(m_buffer);
  } else {
    int32_t size = 0;
    m_buffer = reinterpret_cast<const char*>(eFS::loadFile(name, &size, false));
    m_length = size > 0 ? size_t(size) : 0;
    m_ownsBuffer = true;
  }
  m_textCapacity = INITIAL_TEXT_CAPACITY;
  m_text = new char[m_textCapacity];
  reset();
}

Scanner::~Scanner() {
  if (m_ownsBuffer) eFS::freeBuffer(const_cast<char*>(m_buffer));
  delete[] m_text;
}

void Scanner::reset() {
  m_position = 0;
  m_line = 1;
  m_column = 0;
  m_lastLine = 1;
  m_lastColumn = 0;
}

void Scanner::printPosition(std::ostream& out) const {
  out << POSITION_SEPARATOR << "\n"
      << "Scanner: file: " << m_fileName.c_str() << "(" << m_line << ")." << "\n"
      << POSITION_SEPARATOR << "\n";
}

// Works on local copies of the cursor and writes them back once at the end. A line feed leads to
// column 0 of the next line, while a carriage return counts as one column.
void Scanner::skipWhiteSpace() {
  size_t p = m_position;
  int line = m_line, column = m_column;
  int lastLine = m_lastLine, lastColumn = m_lastColumn;
  for (; p < m_length; ++p) {
    const char c = m_buffer[p];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    lastLine = line;
    lastColumn = column;
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  m_position = p;
  m_line = line;
  m_column = column;
  m_lastLine = lastLine;
  m_lastColumn = lastColumn;
}

bool Scanner::skipComment() {
  const int c = peek();
  // The line break that ends the comment is left in place for skipWhiteSpace, which counts the
  // line.
  if (c == ';' || (c == '/' && peek(1) == '/')) {
    while (peek() >= 0 && peek() != '\n') advance();
    return true;
  }
  if (c == '/' && peek(1) == '*') {
    advance();
    advance();
    while (peek() >= 0 && !(peek() == '*' && peek(1) == '/')) advance();
    if (peek() >= 0) {
      advance();
      advance();
    }
    return true;
  }
  return false;
}

void Scanner::appendText(char c) {
  // Grows while one byte is still spare, so the terminator written after each character has room.
  if (m_textLength + 1 >= m_textCapacity) {
    char* grown = new char[2 * m_textCapacity];
    memcpy(grown, m_text, m_textLength);
    delete[] m_text;
    m_text = grown;
    m_textCapacity *= 2;
  }
  m_text[m_textLength++] = c;
  m_text[m_textLength] = 0;
}

int Scanner::nextToken(TokenValue* value, TokenLocation* location) {
  value->intValue = 0;
  for (;;) {
    skipWhiteSpace();
    // Filled anew in each round, so the start recorded is that of the token and not of a comment
    // before it.
    location->reserved = 0;
    location->firstLine = m_line;
    location->firstColumn = m_column;
    location->fileName = m_locationFileName;
    location->text = m_buffer + m_position;
    const int c = peek();
    // A zero byte or '$' ends the input early. The cursor stays put, so a further call answers
    // END_OF_INPUT again.
    if (c <= 0 || c == '$') {
      location->lastLine = m_line;
      location->lastColumn = m_column;
      return END_OF_INPUT;
    }
    if (!skipComment()) break;
  }

  const int c = peek();
  int code;
  if (isDigit(c) || (c == '.' && isDigit(peek(1))))
    code = scanNumber(value, *location);
  else if (isIdentifierStart(c))
    code = scanIdentifier(value);
  else if (c == '"')
    code = scanString(value, *location);
  else
    code = scanOperator();
  location->lastLine = m_lastLine;
  location->lastColumn = m_lastColumn;
  return code;
}

int Scanner::scanNumber(TokenValue* value, const TokenLocation& location) {
  char text[MAX_NUMBER_LENGTH + 1];
  int n = 0;
  auto take = [&] {
    // Tested before the store, so the array's last byte stays free for the terminator.
    if (n == MAX_NUMBER_LENGTH)
      eFatal("%s(%i,%i): number too long (MAX_NUMBER_LENGTH = %i)", m_fileName.c_str(), location.firstLine,
             location.firstColumn + errorColumnOffset(), MAX_NUMBER_LENGTH);
    text[n++] = char(peek());
    advance();
  };

  bool isFloat = false;
  while (isDigit(peek())) take();
  if (peek() == '.') {
    isFloat = true;
    take();
    while (isDigit(peek())) take();
  }
  int factor = 1;
  // An exponent rules out a suffix: in "1e3s" the 's' is not taken as seconds but reported below
  // as a bad suffix.
  if (peek() == 'e' || peek() == 'E') {
    isFloat = true;
    take();
    while (isDigit(peek())) take();
  } else {
    switch (peek()) {
      case 'f': case 'F': factor = 1; advance(); break;
      // The time suffixes scale the value into ticks and keep its kind: "2m" is the integer 2 *
      // TICKS_PER_MINUTE, while "1.5s" is a float.
      case 's': case 'S': factor = TICKS_PER_SECOND; advance(); break;
      case 'm': case 'M': factor = TICKS_PER_MINUTE; advance(); break;
    }
  }
  text[n] = 0;
  // "12abc" reports 'a', drops it and still yields 12; "bc" then comes as the next token.
  if (isIdentifierStart(peek())) {
    reportAt(location, "bad suffix '%c'.", peek());
    advance();
  }

  if (isFloat) {
    const int savedErrno = errno;  // a range error is no cause of a later fatal report
    value->floatValue = float(strtod(text, nullptr)) * float(factor);
    errno = savedErrno;
    return FLOAT_LITERAL;
  }
  value->intValue = int32_t(int64_t(decimalToInt(text)) * factor);
  return INT_LITERAL;
}

// An identifier holds no line break: the cursor moves along its line.
int Scanner::scanIdentifier(TokenValue* value) {
  const size_t start = m_position;
  size_t end = start;
  while (end < m_length && isIdentifierChar(static_cast<unsigned char>(m_buffer[end]))) ++end;
  const size_t length = end - start;
  // The old text is dropped without a copy because the identifier replaces it. A length equal to
  // the capacity also grows the buffer, since the terminator needs a byte.
  if (length >= m_textCapacity) {
    size_t capacity = m_textCapacity;
    while (length >= capacity) capacity *= 2;
    delete[] m_text;
    m_text = new char[capacity];
    m_textCapacity = capacity;
  }
  memcpy(m_text, m_buffer + start, length);
  m_text[length] = 0;
  m_textLength = length;
  m_position = end;
  m_lastLine = m_line;
  // An identifier of 3 characters at column 4 ends at column 6 and leaves the cursor at column 7.
  m_lastColumn = m_column + int(length) - 1;
  m_column += int(length);
  // Keywords and type names are in the table from the start, so they answer their own token codes.
  // A new name is entered as IDENTIFIER, and later uses find the same entry.
  SymbolEntry* entry = m_symbols.findIdentifier(m_text);
  if (!entry) entry = m_symbols.addIdentifier(m_text, IDENTIFIER);
  value->symbol = entry;
  return entry->tokenCode;
}

int Scanner::scanString(TokenValue* value, const TokenLocation& location) {
  advance();
  // Cleared here so that an empty literal does not hand out the text of an earlier token.
  m_textLength = 0;
  m_text[0] = 0;
  for (;;) {
    const int c = peek();
    if (c < 0) {
      reportAt(location, "end-of-file while parsing string literal.");
      break;
    }
    if (c == '\r' || c == '\n') {  // left for the white-space skip, which counts the line
      reportAt(location, "end-of-line while parsing string literal.");
      break;
    }
    advance();
    if (c == '"') break;
    appendText(char(c));
  }
  // Reached after an error too: an unclosed literal still yields a string token with the
  // characters read so far.
  value->string = m_symbols.internString(m_text);
  return STRING_LITERAL;
}

// Tries the longer operators first: ">>>" is TOK_USHR, while ">>=" gives TOK_SHR and leaves the
// '=' for the next token. A character that starts no operator listed here is answered as its own
// code.
int Scanner::scanOperator() {
  const int c = peek();
  advance();
  auto follows = [&](int next) {
    if (peek() != next) return false;
    advance();
    return true;
  };
  auto either = [&](int next, int pair, int single) { return follows(next) ? pair : single; };
  switch (c) {
    case '!': return either('=', TOK_NE, '!');
    case '&': return either('&', TOK_AND_AND, '&');
    case '+': return either('+', TOK_INC, '+');
    case '-': return either('-', TOK_DEC, '-');
    case '=': return either('=', TOK_EQ, '=');
    case '|': return either('|', TOK_OR_OR, '|');
    case '<':
      if (follows('<')) return TOK_SHL;
      return either('=', TOK_LE, TOK_LT);
    case '>':
      if (follows('=')) return TOK_GE;
      if (follows('>')) return either('>', TOK_USHR, TOK_SHR);
      return TOK_GT;
  }
  return c;
}
