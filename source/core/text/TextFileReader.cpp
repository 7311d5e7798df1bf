/*
 * Loads a whole text file into memory in the constructor and hands it out line by line, with the
 * buffer freed in the destructor. The cursor and the line number only move forward, so a reader
 * serves one pass, and error reports the line read last.
 */
#include "core/text/TextFileReader.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/io/FS.h"
#include "core/platform/Log.h"

TextFileReader::TextFileReader(const char* fileName, bool keepEmptyLines)
    : m_fileName(fileName), m_keepEmptyLines(keepEmptyLines) {
  m_text = reinterpret_cast<char*>(eFS::loadFile(fileName, &m_size, true));
}

TextFileReader::~TextFileReader() { eFS::freeBuffer(m_text); }

void TextFileReader::error(const char* fmt, ...) {
  char message[ERROR_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  eFatal("%s(%i): %s", m_fileName.c_str(), m_lineNumber, message);
}

bool TextFileReader::readLine(char* buffer, int maxSize) {
  while (m_cursor < m_size) {
    ++m_lineNumber;
    int n = 0;
    while (m_cursor < m_size && m_text[m_cursor] != '\n') {
      // One place is kept for the terminator: with maxSize 4, "abc" fits and a fourth character is
      // fatal. Comments and white space count too, since they are cut later.
      if (n + 1 >= maxSize) error("buffer overflow (maxSize = %i)\n", maxSize);
      buffer[n++] = m_text[m_cursor++];
    }
    if (m_cursor < m_size) ++m_cursor;
    buffer[n] = 0;

    if (char* cut = strchr(buffer, ';')) *cut = 0;
    if (char* cut = strstr(buffer, "//")) *cut = 0;
    char* start = buffer;
    while (isspace(static_cast<unsigned char>(*start))) ++start;
    char* end = start + strlen(start);
    while (end > start && isspace(static_cast<unsigned char>(end[-1]))) --end;
    *end = 0;

    // Moving the cursor to the end makes later calls return false as well.
    if (strcmp(start, "$") == 0) {
      m_cursor = m_size;
      buffer[0] = 0;
      return false;
    }
    // The ranges can overlap, hence memmove; the extra byte carries the terminator.
    memmove(buffer, start, size_t(end - start) + 1);
    if (buffer[0] || m_keepEmptyLines) return true;
  }
  if (maxSize > 0) buffer[0] = 0;
  return false;
}

void readLinesFromFile(eArray<eString>& lines, const char* fileName) {
  TextFileReader reader(fileName, false);
  char line[MAX_LIST_LINE];
  while (reader.readLine(line, MAX_LIST_LINE)) lines.append(eString(line));
}
