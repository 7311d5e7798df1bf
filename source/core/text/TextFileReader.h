#pragma once
// TextFileReader: a whole text file handed out line by line, without comments and surrounding
// white space.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"

class TextFileReader {
 public:
  // Work area of error messages.
  static constexpr int ERROR_WORK_AREA = 2048;

  TextFileReader(const char* fileName, bool keepEmptyLines);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;
  ~TextFileReader();

  // The next line, cut at ';' and "//" and trimmed; false at the end of the text or at a line
  // "$", which ends the reading. A line of maxSize characters or more is fatal.
  bool readLine(char* buffer, int maxSize);
  // Fatal "file(line): message".
  [[noreturn]] void error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  const eString& fileName() const { return m_fileName; }
  int lineNumber() const { return m_lineNumber; }

 private:
  eString m_fileName;
  int m_lineNumber = 0;
  char* m_text = nullptr;
  int32_t m_size = 0;
  int32_t m_cursor = 0;
  bool m_keepEmptyLines;
};

// Line buffer of readLinesFromFile; a line must be shorter.
constexpr int MAX_LIST_LINE = 1024;

// Appends every non-empty line of the file to the array.
void readLinesFromFile(eArray<eString>& lines, const char* fileName);
