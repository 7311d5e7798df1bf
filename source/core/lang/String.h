/*
 * Stores text in buffers that strings share until one of them changes it. Copying or assigning a
 * string only raises a buffer's count, and the appending methods go through reserve, which
 * detaches the string before the write. The core holds the one buffer pointer and the common logic
 * and returns results as the derived type, while the two string classes add what depends on the
 * character size. The pointer is not null even for an empty string, which normally uses a static
 * buffer that is counted like the others but not freed. The counts are plain integers without
 * locking.
 */
#pragma once
// eString / eWString: shared, reference-counted, copy-on-write text buffers.
#include <cstdint>
#include <cstddef>
#include <iosfwd>

class Archive;

// Header and text form one block: the characters begin right behind the three fields. length
// leaves out the terminator, capacity includes it.
template <typename Char>
struct eStringBuffer {
  int32_t refCount;
  int32_t length;
  int32_t capacity;  // characters including the terminator
  Char* chars() { return reinterpret_cast<Char*>(this + 1); }
  const Char* chars() const { return reinterpret_cast<const Char*>(this + 1); }
};

template <typename Char>
size_t eStringLength(const Char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Shared core of both string kinds; Derived is eString or eWString.
template <typename Derived, typename Char>
class eStringCore {
 public:
  using Buffer = eStringBuffer<Char>;

  eStringCore() : m_buf(emptyBuffer()) { ++m_buf->refCount; }
  // A null text gives an empty string.
  eStringCore(const Char* text) : eStringCore(text, text ? eStringLength(text) : 0) {}
  // The length comes from n, so data needs no terminator and may contain null characters.
  eStringCore(const Char* data, size_t n) : m_buf(n ? newBuffer(n) : emptyBuffer()) {
    if (n) {
      copyChars(m_buf->chars(), data, n);
      m_buf->chars()[n] = 0;
      m_buf->length = int32_t(n);
    } else {
      // newBuffer already returns a count of 1, but the shared empty buffer has to be counted
      // here.
      ++m_buf->refCount;
    }
  }
  eStringCore(const eStringCore& o) : m_buf(o.m_buf) { ++m_buf->refCount; }
  ~eStringCore() { release(); }

  eStringCore& operator=(const eStringCore& o) {
    assign(static_cast<const Derived&>(o));
    return *this;
  }

  void assign(const Derived& o) {
    // Covers self-assignment as well as two strings that already share a buffer.
    if (o.m_buf == m_buf) return;
    ++o.m_buf->refCount;
    release();
    m_buf = o.m_buf;
  }
  // The new string is complete before the old buffer is released, so text may point into this
  // string.
  void assignChars(const Char* text) { *this = eStringCore(text); }
  // Other strings on the old buffer keep their text; this one gives up its capacity too.
  void clear() {
    release();
    m_buf = emptyBuffer();
    ++m_buf->refCount;
  }

  const Char* c_str() const { return m_buf->chars(); }
  int length() const { return m_buf->length; }
  bool isEmpty() const { return m_buf->length == 0; }
  // The index is not checked; length() itself reads the terminator.
  Char operator[](int i) const { return m_buf->chars()[i]; }

  // Makes room for n more characters and owns the buffer alone (copy on write).
  void reserve(int n);

  // data must not point into this string's own buffer, because reserve may free that buffer before
  // the copy. Use append to add a string to itself.
  void appendData(const Char* data, int n) {
    reserve(n);
    if (n <= 0) return;
    copyChars(m_buf->chars() + m_buf->length, data, size_t(n));
    m_buf->length += n;
    m_buf->chars()[m_buf->length] = 0;
  }
  void append(const Derived& o) {
    // In that case the second count makes reserve copy to a new buffer and keeps the old
    // characters alive while they are read.
    Derived keep(static_cast<const Derived&>(o));  // o may be *this
    appendData(keep.c_str(), keep.length());
  }
  void appendChars(const Char* text) { appendData(text, int(eStringLength(text))); }
  void appendChar(Char c) { appendData(&c, 1); }

  int replaceChar(Char from, Char to);
  int find(Char c, int start = 0) const;
  int findString(const Derived& s) const;

  Derived left(int n) const { return mid(0, n); }
  Derived mid(int pos, int n) const;
  Derived right(int n) const {
    // Too large an n gives an empty string, not the whole text: right(10) of "hello" is "", while
    // left(10) is "hello".
    if (n > length() || n <= 0) return Derived();
    return Derived(c_str() + length() - n, size_t(n));
  }

  bool sharesBufferWith(const eStringCore& o) const { return m_buf == o.m_buf; }
  int bufferRefCount() const { return m_buf->refCount; }
  int bufferCapacity() const { return m_buf->capacity; }

  friend bool operator==(const Derived& a, const Derived& b) {
    // Strings on one buffer are equal without reading the text. Otherwise lengths must match
    // first, so null characters inside the text count as well.
    return a.m_buf == b.m_buf ||
           (a.length() == b.length() && charsEqual(a.c_str(), b.c_str(), size_t(a.length())));
  }

  // Raw buffer access for the archive's reference scheme.
  Buffer* rawBuffer() const { return m_buf; }
  void adoptBuffer(Buffer* b) {  // takes one reference on b
    // Counted before the release, so adopting the buffer already held cannot free it. b must not
    // be null.
    ++b->refCount;
    release();
    m_buf = b;
  }
  static Buffer* newBuffer(size_t n);  // capacity n + 1, count 1, length 0
  static Buffer* emptyBuffer();
  static void unrefBuffer(Buffer* b);

 protected:
  // m_buf may point at freed memory afterwards, so assign, clear and adoptBuffer set it anew at
  // once.
  void release() { unrefBuffer(m_buf); }
  static void copyChars(Char* dst, const Char* src, size_t n);
  static bool charsEqual(const Char* a, const Char* b, size_t n);

  Buffer* m_buf;
};

class eWString;

class eString : public eStringCore<eString, char> {
 public:
  using eStringCore::eStringCore;
  eString() = default;
  // Declaring the copy operations rules out implicit moves: returning or moving an eString raises
  // the count, and the source keeps its text.
  eString(const eString&) = default;
  eString& operator=(const eString&) = default;
  eString& operator=(const char* text) {
    assignChars(text);
    return *this;
  }

  static eString eStringFromBuffer(const void* bytes, size_t n) {
    return eString(static_cast<const char*>(bytes), n);
  }
  static eString eStringFromInt(int v);
  static eString eStringFill(char c, int n);
  static eString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  bool equals(const char* text) const;
  bool startsWith(const char* text) const;
  bool startsWith(const eString& s) const { return startsWith(s.c_str()); }
  bool startsWithNoCase(const char* text) const;
  bool startsWithNoCase(const eString& s) const { return startsWithNoCase(s.c_str()); }
  void toLower();
  void toUpper();

  eString& operator+=(const eString& o) {
    append(o);
    return *this;
  }
  eString& operator+=(const char* o) {
    appendChars(o);
    return *this;
  }
  eString& operator+=(char c) {
    appendChar(c);
    return *this;
  }
};

eString operator+(const eString& a, const eString& b);
eString operator+(const eString& a, const char* b);
eString operator+(const eString& a, char b);
eString operator+(const char* a, const eString& b);
eString operator+(char a, const eString& b);
inline bool operator==(const eString& a, const char* b) { return a.equals(b); }
std::ostream& operator<<(std::ostream& os, const eString& s);

// Stores or loads the string through the archive's reference table.
void serializeString(Archive& ar, eString& s);

class eWString : public eStringCore<eWString, char16_t> {
 public:
  using eStringCore::eStringCore;
  eWString() = default;
  eWString(const eWString&) = default;
  eWString& operator=(const eWString&) = default;

  // n counts 16-bit units, not bytes.
  static eWString eWStringFromBuffer(const char16_t* units, size_t n) { return eWString(units, n); }
  static eWString eWStringFromChars(const char* text);
  static eWString eWStringFromString(const eString& s) { return eWStringFromChars(s.c_str()); }
  static eWString eWStringFromInt(int v);
  static eWString eWStringFill(char16_t c, int n);
  static eWString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  eString toString() const;
  void toLower();
  void toUpper();
  bool startsWith(const char16_t* text) const;
  // Compares up to the first null character of s, since only its pointer is passed on.
  bool startsWithString(const eWString& s) const { return startsWith(s.c_str()); }

  eWString& operator+=(const eWString& o) {
    append(o);
    return *this;
  }
  eWString& operator+=(char16_t c) {
    appendChar(c);
    return *this;
  }
};

eWString operator+(const eWString& a, const eWString& b);
eWString operator+(const eWString& a, const char16_t* b);
eWString operator+(const eWString& a, char16_t b);
eWString operator+(const char16_t* a, const eWString& b);
eWString operator+(char16_t a, const eWString& b);

// Byte-to-unit conversions; bytes are sign-extended when widened.
void widenString(char16_t* dst, const char* src);
void widenStringN(char16_t* dst, const char* src, int n);
void narrowString(char* dst, const char16_t* src);
// The result is negative, zero or positive as with strncmp; it looks at no more than n characters
// and stops early where both texts end.
int compareWideNarrowN(const char16_t* wide, const char* narrow, int n);

// Keeps other source files from instantiating the core themselves; they link to the one copy in
// String.cpp.
extern template class eStringCore<eString, char>;
extern template class eStringCore<eWString, char16_t>;
