/*
 * Implements the out-of-line part of the string classes: buffer allocation, searching, case
 * changes, formatting, conversion between bytes and 16-bit units, and archiving. Code that changes
 * text first calls reserve to get a buffer no other string uses, then writes the characters, and
 * the length and terminator where these change. Empty strings normally share one static buffer per
 * character size whose text must stay empty, so the in-place edits return early on empty text.
 */
#include "core/lang/String.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "core/io/Archive.h"
#include "core/platform/Log.h"

namespace {
// Formatted text is cut to 1023 characters, as vsnprintf needs the last byte for the terminator.
constexpr int FORMAT_WORK_AREA = 1024;

template <typename Char>
struct EmptyBuffer {
  // Count 0, length 0, capacity 1. The text member has to follow the header directly, because
  // chars() looks right behind it.
  eStringBuffer<Char> header{0, 0, 1};
  Char text[1] = {0};
};
EmptyBuffer<char> s_empty8;
EmptyBuffer<char16_t> s_empty16;
}  // namespace

template <typename D, typename C>
typename eStringCore<D, C>::Buffer* eStringCore<D, C>::emptyBuffer() {
  if constexpr (sizeof(C) == 1)
    return &s_empty8.header;
  else
    return &s_empty16.header;
}

template <typename D, typename C>
typename eStringCore<D, C>::Buffer* eStringCore<D, C>::newBuffer(size_t n) {
  size_t bytes = sizeof(Buffer) + (n + 1) * sizeof(C);
  // Length and capacity are int32_t, so n + 1 has to fit. For n = 5 a char buffer takes 12 + 6
  // bytes and a char16_t buffer 12 + 12.
  if (n >= size_t(INT32_MAX) - 1) memAllocFailed(bytes);
  auto* b = static_cast<Buffer*>(memAllocChecked(bytes));
  b->refCount = 1;
  b->length = 0;
  b->capacity = int32_t(n + 1);
  b->chars()[0] = 0;
  return b;
}

template <typename D, typename C>
void eStringCore<D, C>::unrefBuffer(Buffer* b) {
  // The empty buffer is static storage and must not reach free, whatever its count says.
  if (--b->refCount <= 0 && b != emptyBuffer()) free(b);
}

template <typename D, typename C>
void eStringCore<D, C>::copyChars(C* dst, const C* src, size_t n) {
  memmove(dst, src, n * sizeof(C));
}

template <typename D, typename C>
bool eStringCore<D, C>::charsEqual(const C* a, const C* b, size_t n) {
  return memcmp(a, b, n * sizeof(C)) == 0;
}

// Leaves the string as sole owner of its buffer, except that an empty string asked for no room
// stays on the shared empty one. Growth is exact: at length 5 and capacity 6, n = 0 keeps the
// buffer, while n = 1 fails 5 + 1 < 6 and moves the text to a buffer of capacity 7. Appending
// single characters therefore reallocates each time unless the room was reserved beforehand.
template <typename D, typename C>
void eStringCore<D, C>::reserve(int n) {
  Buffer* old = m_buf;
  if (old == emptyBuffer()) {
    if (n <= 0) return;
    --old->refCount;
    m_buf = newBuffer(size_t(n));
    return;
  }
  if (old->refCount < 2 && old->length + n < old->capacity) return;
  Buffer* b = newBuffer(size_t(old->length) + size_t(n > 0 ? n : 0));
  // The extra character is the terminator.
  copyChars(b->chars(), old->chars(), size_t(old->length) + 1);
  b->length = old->length;
  unrefBuffer(old);
  m_buf = b;
}

template <typename D, typename C>
int eStringCore<D, C>::replaceChar(C from, C to) {
  if (from == to || isEmpty()) return 0;
  // Detaches from strings that share the buffer, so their text does not change with this one.
  reserve(0);
  int count = 0;
  C* s = m_buf->chars();
  for (int i = 0; i < m_buf->length; ++i)
    if (s[i] == from) {
      s[i] = to;
      ++count;
    }
  return count;
}

template <typename D, typename C>
int eStringCore<D, C>::find(C c, int start) const {
  if (start < 0) start = 0;
  for (int i = start; i < length(); ++i)
    if (c_str()[i] == c) return i;
  return -1;
}

template <typename D, typename C>
int eStringCore<D, C>::findString(const D& s) const {
  int n = s.length();
  // An empty s matches at 0. In "abcd" a two-character s is tried at 0, 1 and 2.
  for (int i = 0; i + n <= length(); ++i)
    if (charsEqual(c_str() + i, s.c_str(), size_t(n))) return i;
  return -1;
}

template <typename D, typename C>
D eStringCore<D, C>::mid(int pos, int n) const {
  // A negative pos moves to 0 without shortening n: mid(-2, 3) of "hello" is "hel". A count past
  // the end is cut: mid(3, 10) is "lo".
  if (pos < 0) pos = 0;
  if (pos >= length() || n <= 0) return D();
  if (n > length() - pos) n = length() - pos;
  return D(c_str() + pos, size_t(n));
}

// The core's out-of-line members are defined here, so a further character type would need its own
// line and its own empty buffer.
template class eStringCore<eString, char>;
template class eStringCore<eWString, char16_t>;

namespace {
// Concatenation: the result starts on the left operand's buffer and appends the right text.
template <typename S>
S joined(S left, const S& right) {
  // left still shares the operand's buffer here; the reserve inside append copies it, so the
  // operand keeps its text.
  left.append(right);
  return left;
}
template <typename S, typename C>
S joined(S left, const C* right) {
  left.appendChars(right);
  return left;
}
}  // namespace

// ---- eString ----

eString eString::eStringFromInt(int v) { return format("%i", v); }

eString eString::eStringFill(char c, int n) {
  eString s;
  if (n <= 0) return s;
  s.reserve(n);
  memset(s.m_buf->chars(), c, size_t(n));
  s.m_buf->length = n;
  s.m_buf->chars()[n] = 0;
  return s;
}

eString eString::format(const char* fmt, ...) {
  char work[FORMAT_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(work, sizeof work, fmt, ap);
  va_end(ap);
  return eString(work);
}

// strcmp stops at the first null character, whereas operator== on two strings compares their full
// lengths.
bool eString::equals(const char* text) const { return strcmp(c_str(), text) == 0; }

bool eString::startsWith(const char* text) const {
  size_t n = strlen(text);
  // The length test keeps memcmp inside the text; an empty prefix matches.
  return n <= size_t(length()) && memcmp(c_str(), text, n) == 0;
}

bool eString::startsWithNoCase(const char* text) const {
  size_t n = strlen(text);
  return n <= size_t(length()) && strncasecmp(c_str(), text, n) == 0;
}

void eString::toLower() {
  if (isEmpty()) return;
  reserve(0);
  char* p = m_buf->chars();
  // Without the cast, bytes from 0x80 up could reach tolower as negative values, which it does not
  // accept.
  for (int i = 0; i < length(); ++i) p[i] = char(tolower((unsigned char)p[i]));
}

void eString::toUpper() {
  if (isEmpty()) return;
  reserve(0);
  char* p = m_buf->chars();
  for (int i = 0; i < length(); ++i) p[i] = char(toupper((unsigned char)p[i]));
}

eString operator+(const eString& a, const eString& b) { return joined(eString(a), b); }
eString operator+(const eString& a, const char* b) { return joined(eString(a), b); }
// &b has no terminator, hence the explicit length of 1.
eString operator+(const eString& a, char b) { return joined(eString(a), eString(&b, 1)); }
eString operator+(const char* a, const eString& b) { return joined(eString(a), b); }
eString operator+(char a, const eString& b) { return joined(eString(&a, 1), b); }

std::ostream& operator<<(std::ostream& os, const eString& s) {
  return os.write(s.c_str(), s.length());
}

void serializeString(Archive& ar, eString& s) {
  using Buffer = eStringBuffer<char>;
  if (ar.isSaving()) {
    Buffer* b = s.rawBuffer();
    int32_t index = ar.findSavedReference(b);
    if (index >= 0) {
      // Tags from 2 up name a buffer already written, so index 0 becomes tag 2. Two strings that
      // share a buffer when saved share one again after loading.
      int32_t tag = index + 2;
      ar.serializeInt(tag);
      return;
    }
    // Loading adds its buffers in this same order, which is what makes the saved indices fit.
    ar.addSavedReference(b);
    int32_t tag = 0, len = b->length;
    ar.serializeInt(tag);
    ar.serializeInt(len);
    ar.SerializeBytes(b->chars(), len);
    return;
  }
  int32_t tag = 0;
  ar.serializeInt(tag);
  // Loading accepts tag 1 as an empty string; the saving branch writes an empty string as tag 0
  // with length 0, or as a reference.
  if (tag == 1) {
    s.clear();
    return;
  }
  if (tag >= 2) {
    auto* b = static_cast<Buffer*>(ar.loadedReference(tag - 2, Archive::RefKind::StringBuffer));
    s.adoptBuffer(b);
    return;
  }
  if (tag != 0) ar.failRead();
  int32_t len = 0;
  ar.serializeInt(len);
  // The length comes from the archive, so it is checked before it sizes an allocation.
  ar.checkRemaining(int64_t(len));
  Buffer* b = eString::newBuffer(size_t(len));
  ar.SerializeBytes(b->chars(), len);
  b->chars()[len] = 0;
  b->length = len;
  // The table keeps the creation reference until the load closes.
  ar.addLoadedReference(b, Archive::RefKind::StringBuffer);
  // Raises the count from 1 to 2: one for the table and one for s.
  s.adoptBuffer(b);
}

// ---- eWString ----

eWString eWString::eWStringFromChars(const char* text) {
  size_t n = strlen(text);
  eWString s;
  if (!n) return s;
  s.reserve(int(n));
  // Fills n units plus the terminator, exactly the n + 1 that reserve provided.
  widenString(s.m_buf->chars(), text);
  s.m_buf->length = int32_t(n);
  return s;
}

eWString eWString::eWStringFromInt(int v) { return eWStringFromString(eString::eStringFromInt(v)); }

eWString eWString::eWStringFill(char16_t c, int n) {
  eWString s;
  if (n <= 0) return s;
  s.reserve(n);
  for (int i = 0; i < n; ++i) s.m_buf->chars()[i] = c;
  s.m_buf->length = n;
  s.m_buf->chars()[n] = 0;
  return s;
}

eWString eWString::format(const char* fmt, ...) {
  char work[FORMAT_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(work, sizeof work, fmt, ap);
  va_end(ap);
  // The text is formatted as bytes and widened afterwards, so %s takes narrow text.
  return eWStringFromChars(work);
}

eString eWString::toString() const {
  eString s;
  if (isEmpty()) return s;
  s.reserve(length());
  narrowString(const_cast<char*>(s.c_str()), c_str());
  // Each unit becomes one byte, so the length carries over.
  s.rawBuffer()->length = length();
  return s;
}

void eWString::toLower() {
  if (isEmpty()) return;
  reserve(0);
  char16_t* p = m_buf->chars();
  // Only ASCII units change: a widened byte such as 0xFFE9 lies outside the range tolower accepts.
  for (int i = 0; i < length(); ++i)
    if (p[i] < 0x80) p[i] = char16_t(tolower(p[i]));
}

void eWString::toUpper() {
  if (isEmpty()) return;
  reserve(0);
  char16_t* p = m_buf->chars();
  for (int i = 0; i < length(); ++i)
    if (p[i] < 0x80) p[i] = char16_t(toupper(p[i]));
}

bool eWString::startsWith(const char16_t* text) const {
  size_t n = eStringLength(text);
  return n <= size_t(length()) && charsEqual(c_str(), text, n);
}

eWString operator+(const eWString& a, const eWString& b) { return joined(eWString(a), b); }
eWString operator+(const eWString& a, const char16_t* b) { return joined(eWString(a), b); }
eWString operator+(const eWString& a, char16_t b) { return joined(eWString(a), eWString(&b, 1)); }
eWString operator+(const char16_t* a, const eWString& b) { return joined(eWString(a), b); }
eWString operator+(char16_t a, const eWString& b) { return joined(eWString(&a, 1), b); }

void widenString(char16_t* dst, const char* src) {
  // The terminator is copied too, so dst needs one unit more than the text. Byte 0xE9 becomes
  // 0xFFE9.
  do {
    *dst++ = char16_t(int16_t(static_cast<signed char>(*src)));
  } while (*src++);
}

// Adds no terminator of its own: "abc" with n = 2 leaves two units and no end mark.
void widenStringN(char16_t* dst, const char* src, int n) {
  for (int i = 0; i < n; ++i) {
    dst[i] = char16_t(int16_t(static_cast<signed char>(src[i])));
    if (!src[i]) break;
  }
}

// Keeping the low byte undoes the widening: 0xFFE9 gives 0xE9 again. The curly apostrophe 0x2019
// would turn into 0x19, so it is mapped to the plain one.
void narrowString(char* dst, const char16_t* src) {
  do {
    *dst++ = *src == 0x2019 ? '\'' : char(*src & 0xFF);
  } while (*src++);
}

int compareWideNarrowN(const char16_t* wide, const char* narrow, int n) {
  for (int i = 0; i < n; ++i) {
    int a = wide[i];
    // Widened as in widenString, so byte 0xE9 equals unit 0xFFE9.
    int b = char16_t(int16_t(static_cast<signed char>(narrow[i])));
    if (a != b) return a - b;
    if (!a) return 0;
  }
  return 0;
}
