/*
 * Prints script diagnostics as they arrive and gathers their text for one closing report. reportAt
 * formats and prints a message, then hands it to addDiagnostic; stageSummary turns the gathered
 * text into a fatal report and empties the list. The count, the text and the column offset live in
 * one static object that the functions share.
 */
#include "engine/script/scanner/ErrorList.h"

#include <cstdarg>
#include <cstdio>

#include "core/io/Paths.h"
#include "core/platform/Log.h"

namespace {
constexpr int MESSAGE_WORK_AREA = 2048;

struct ErrorList {
  int count = 0;
  eString collected;
  int columnOffset = 0;
};
ErrorList s_errors;
}  // namespace

void reportAt(const TokenLocation& location, const char* fmt, ...) {
  char message[MESSAGE_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  // Cuts a message at 2047 characters, leaving room for the terminator.
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  const eString text = getGameDirectory() + location.fileName +
                       eString::format("(%i,%i):  ", location.firstLine, location.firstColumn + s_errors.columnOffset) +
                       message;
  consoleColorLightRed();
  printf("%s\n", text.c_str());
  restoreConsoleColor();
  addDiagnostic(text);
}

void addDiagnostic(const eString& text) {
  // Of 25 diagnostics, the first 19 are kept as text, the 20th adds the "more" line, and the last
  // five only raise the count.
  ++s_errors.count;
  if (s_errors.count == 1) {
    s_errors.collected = text;
  } else if (s_errors.count <= MAX_COLLECTED_DIAGNOSTICS) {
    s_errors.collected += "\n";
    s_errors.collected += text;
  } else if (s_errors.count == MAX_COLLECTED_DIAGNOSTICS + 1) {
    s_errors.collected += "\n  --- more --- ";
  }
}

void stageSummary(const char* stage, const char* fileName) {
  if (s_errors.count == 0) return;
  const eString report = s_errors.collected + "\n\n" + stage + eString::format(" - %i error(s)", s_errors.count) +
                         "\n\nwhile compiling '" + fileName + "'";
  // Must follow the building of the report, because it clears the text and the count used there.
  discardDiagnostics();
  eLogf_SetLocation("errmgr", __LINE__);
  eLogf_Error("%s", report.c_str());
}

int diagnosticCount() { return s_errors.count; }

// The column offset is left as it is; whoever set it has to set it back.
void discardDiagnostics() {
  s_errors.count = 0;
  s_errors.collected.clear();
}

void setErrorColumnOffset(int offset) { s_errors.columnOffset = offset; }
int errorColumnOffset() { return s_errors.columnOffset; }
