/*
 * Cuts the text of one file, or inline source after a '?', into tokens with their values and
 * locations. nextToken skips blanks and comments, notes where the token starts and lets its first
 * character choose the scan for names, numbers, strings or operators; the distance the cursor
 * moved then gives the last column. The scans share the cursor m_position, and string contents
 * gather in the reused buffer m_text before they are interned. After reset the same buffer can be
 * read again from the start.
 */
#include "core/scanner/Scanner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/SymbolTable.h"

namespace {
const char* const POSITION_SEPARATOR =
    " // ---------------------------------------------------------------------------";

// Character classes by byte; bytes above 0x7F count as letters, so 8-bit names stay one identifier.
enum CharClass : uint8_t { CHAR_LETTER = 1, CHAR_DIGIT = 2, CHAR_BLANK = 4 };
constexpr struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      // '@' and '_' count as letters. The line break and the zero byte are in no class, which is
      // what stops the loops over blanks and names.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@' || c == '_' || c >= 0x80) of[c] = CHAR_LETTER;
      if (c >= '0' && c <= '9') of[c] = CHAR_DIGIT;
      if (c == ' ' || c == '\t' || c == '\r') of[c] = CHAR_BLANK;
    }
  }
} CHAR_CLASSES;

// -1 (the end) belongs to no class.
bool hasClass(int c, uint8_t classes) { return c >= 0 && (CHAR_CLASSES.of[c] & classes); }
bool isDigit(int c) { return hasClass(c, CHAR_DIGIT); }
bool isIdentifierStart(int c) { return hasClass(c, CHAR_LETTER); }

int32_t decimalToInt(const char* digits) {
  int64_t v = 0;
  // Stops as soon as the value passes INT32_MAX, so 64 bits suffice for digits of any length:
  // 99999999999 ends at 9999999999 and gives INT32_MAX.
  for (const char* p = digits; *p && v <= INT32_MAX; ++p) v = v * 10 + (*p - '0');
  return v > INT32_MAX ? INT32_MAX : int32_t(v);
}
}  // namespace

Scanner::Scanner(ScriptSymbols& symbols, const char* name)
    : m_fileName(name), m_locationFileName(symbols.internString(name)), m_symbols(symbols) {
  if (name[0] == '?') {
    // Inline text is borrowed, not copied, so the name passed in must outlive the scanner.
    // m_ownsBuffer stays unset and the destructor leaves the text alone.
    m_buffer = name + 1;
    m_length = strlen(m_buffer);
  } else {
    int32_t size = 0;
    m_buffer = reinterpret_cast<const char*>(eFS::loadFile(name, &size, true));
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
  m_lineStart = 0;
}

bool Scanner::contains(char c) const { return m_length && memchr(m_buffer, c, m_length); }

void Scanner::printPosition(std::ostream& out) const {
  out << POSITION_SEPARATOR << "\n"
      << "Scanner: file: " << m_fileName.c_str() << "(" << m_line << ")." << "\n"
      << POSITION_SEPARATOR << "\n";
}

// Works on a local copy of the cursor for speed in the blank loop; it is stored before a comment
// is skipped and read back afterwards. A '/' followed by neither '/' nor '*' is left for
// scanOperator.
void Scanner::skipBlanksAndComments() {
  const char* const buffer = m_buffer;
  size_t p = m_position;
  for (;;) {
    for (;; ++p) {  // the zero after the text ends the loop
      const unsigned char c = static_cast<unsigned char>(buffer[p]);
      if (CHAR_CLASSES.of[c] & CHAR_BLANK) continue;
      if (c != '\n') break;
      ++m_line;
      m_lineStart = p + 1;
    }
    m_position = p;
    if (p >= m_length) return;
    const char c = buffer[p];
    if (c != ';' && c != '/') return;
    const char next = p + 1 < m_length ? buffer[p + 1] : 0;
    if (c == ';' || next == '/')
      skipLineComment();
    else if (next == '*')
      skipBlockComment();
    else
      return;
    p = m_position;
  }
}

void Scanner::skipLineComment() {
  const void* end = memchr(m_buffer + m_position, '\n', m_length - m_position);
  // The cursor stays on the line break, so that the blank loop counts the line.
  m_position = end ? size_t(static_cast<const char*>(end) - m_buffer) : m_length;
}

void Scanner::skipBlockComment() {
  // Both opening characters are passed first, so that their '*' cannot serve as part of the
  // closing pair as well. A comment that is never closed runs to the end of the text.
  m_position += 2;
  while (peek() >= 0 && !(peek() == '*' && peek(1) == '/')) advance();
  if (peek() >= 0) m_position += 2;
}

void Scanner::appendText(char c) {
  // Keeps room for the character and the closing zero: with capacity 4 and length 3 the buffer
  // grows to 8 before the character goes to index 3 and the zero to 4.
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

// An identifier holds no line break: the cursor moves along its line.
inline int Scanner::scanIdentifier(TokenValue* value) {
  const char* const start = m_buffer + m_position;
  const char* p = start;
  uint32_t hash = 0;
  // The loop has no length check and relies on the zero after the text. The cast keeps bytes above
  // 0x7F from becoming negative indexes. The hash is built in the same walk, and the name is
  // passed with its length because it is not terminated in the buffer.
  for (; CHAR_CLASSES.of[static_cast<unsigned char>(*p)] & (CHAR_LETTER | CHAR_DIGIT); ++p)
    hash = SymbolTable::hashStep(hash, *p);
  const size_t length = size_t(p - start);
  m_position += length;
  SymbolEntry* entry = m_symbols.scannedIdentifier(start, length, hash);
  value->symbol = entry;
  // The symbol's entry decides the code, so a name can come back as something other than
  // IDENTIFIER.
  return entry->tokenCode;
}

// A token never spans lines: its last character lies on its first line.
int Scanner::nextToken(TokenValue* value, TokenLocation* location) {
  value->intValue = 0;
  skipBlanksAndComments();
  location->reserved = 0;
  location->firstLine = m_line;
  location->firstColumn = column();
  location->fileName = m_locationFileName;
  location->text = m_buffer + m_position;
  location->lastLine = m_line;
  const int c = peek();
  // A zero byte or '$' ends the input before the end of the buffer. The cursor does not move, so
  // further calls give END_OF_INPUT again.
  if (c <= 0 || c == '$') {
    location->lastColumn = location->firstColumn;
    return END_OF_INPUT;
  }

  const size_t start = m_position;
  int code;
  if (isIdentifierStart(c))
    code = scanIdentifier(value);
  else if (isDigit(c) || (c == '.' && isDigit(peek(1))))
    code = scanNumber(value, *location);
  else if (c == '"')
    code = scanString(value, *location);
  else
    code = scanOperator();
  // The last column is inclusive: three characters from column 5 end at 5 + 3 - 1 = 7.
  location->lastColumn = location->firstColumn + int(m_position - start) - 1;
  return code;
}

namespace {
// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits whose value stays below 2^53, so that it is exact in a double.
constexpr int EXACT_DIGITS = 15;

// The value of digits with an optional point, without exponent, as strtod rounds it: an exact mantissa divided
// by an exact power of ten rounds once. False when the text does not have that form.
bool exactDecimal(const char* text, double* value) {
  // For 1.25 the mantissa is 125 and fraction is 2, so the result is 125 / 100.
  uint64_t mantissa = 0;
  int digits = 0, fraction = -1;
  for (const char* p = text; *p; ++p) {
    if (*p == '.') {
      fraction = 0;
      continue;
    }
    // The digit limit also keeps fraction within the table of powers. An exponent letter fails
    // here and leaves the text to strtod.
    if (*p < '0' || *p > '9' || ++digits > EXACT_DIGITS) return false;
    mantissa = mantissa * 10 + uint64_t(*p - '0');
    if (fraction >= 0) ++fraction;
  }
  *value = double(mantissa) / EXACT_POWERS_OF_TEN[fraction > 0 ? fraction : 0];
  return true;
}
}  // namespace

// Digits with at most one point, EXACT_DIGITS digits at most, followed by neither a letter, a digit nor a point:
// the value as the general way gives it; 0 (and the cursor left) for any other number.
int Scanner::scanPlainDecimal(TokenValue* value) {
  // The cursor is stored only on success, so that scanNumber can start over from the first digit.
  // 12.50 gives 1250 / 100, while 5s and 1.2.3 return 0 because of the character that follows.
  const char* const buffer = m_buffer;
  size_t p = m_position;
  uint64_t mantissa = 0;
  int digits = 0, fraction = -1;
  for (; p < m_length; ++p) {
    const char c = buffer[p];
    if (c >= '0' && c <= '9') {
      if (++digits > EXACT_DIGITS) return 0;
      mantissa = mantissa * 10 + uint64_t(c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  const int next = p < m_length ? static_cast<unsigned char>(buffer[p]) : -1;
  if (next == '.' || hasClass(next, CHAR_LETTER | CHAR_DIGIT)) return 0;
  m_position = p;
  if (fraction < 0) {
    // Saturates as decimalToInt does, so both ways give the same int for the same digits.
    value->intValue = mantissa > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(mantissa);
    return INT_LITERAL;
  }
  value->floatValue = float(double(mantissa) / EXACT_POWERS_OF_TEN[fraction]);
  return FLOAT_LITERAL;
}

int Scanner::scanNumber(TokenValue* value, const TokenLocation& location) {
  if (const int code = scanPlainDecimal(value)) return code;
  char text[MAX_NUMBER_LENGTH + 1];
  int n = 0;
  auto take = [&] {
    // The array has one place more than MAX_NUMBER_LENGTH, for the closing zero.
    if (n == MAX_NUMBER_LENGTH)
      reportFatal(__FILE__, __LINE__,
                  eString::format("%s(%i,%i): number too long (MAX_NUMBER_LENGTH = %i)", m_fileName.c_str(),
                                  location.firstLine, location.firstColumn + errorColumnOffset(), MAX_NUMBER_LENGTH)
                      .c_str());
    text[n++] = m_buffer[m_position++];
  };

  bool isFloat = false;
  while (isDigit(peek())) take();
  if (peek() == '.') {
    isFloat = true;
    take();
    while (isDigit(peek())) take();
  }
  int factor = 1;
  if (peek() == 'e' || peek() == 'E') {
    isFloat = true;
    take();
    while (isDigit(peek())) take();
  } else {
    // The suffix is passed without being copied, so the text holds just the number; 's' and 'm'
    // turn it into ticks.
    switch (peek()) {
      case 'f': case 'F': factor = 1; ++m_position; break;
      case 's': case 'S': factor = TICKS_PER_SECOND; ++m_position; break;
      case 'm': case 'M': factor = TICKS_PER_MINUTE; ++m_position; break;
    }
  }
  text[n] = 0;
  // One letter is reported and skipped: in 5sx the 's' is the suffix and 'x' is the bad one.
  if (isIdentifierStart(peek())) {
    reportAt(location, "bad suffix '%c'.", peek());
    ++m_position;
  }

  if (isFloat) {
    double exact;
    if (exactDecimal(text, &exact)) {
      value->floatValue = float(exact) * float(factor);
      return FLOAT_LITERAL;
    }
    const int savedErrno = errno;  // a range error is no cause of a later fatal report
    value->floatValue = float(strtod(text, nullptr)) * float(factor);
    errno = savedErrno;
    return FLOAT_LITERAL;
  }
  value->intValue = int32_t(int64_t(decimalToInt(text)) * factor);
  return INT_LITERAL;
}

// There are no escapes: a backslash is an ordinary character and the next '"' ends the string.
// After an error the text read so far is still returned as a literal.
int Scanner::scanString(TokenValue* value, const TokenLocation& location) {
  advance();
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
  // The text is interned because the next string overwrites m_text.
  value->string = m_symbols.internString(m_text);
  return STRING_LITERAL;
}

// Takes the longest operator that fits: ">>>" gives TOK_USHR, while ">>=" gives TOK_SHR and leaves
// '=' for the next call. Most single characters stand for themselves as their code, which is why
// callers can compare with '#' or '('; a lone '<' or '>' gives TOK_LT or TOK_GT instead.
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
