/*
 * Collects compile diagnostics in one shared list until a stage ends. Positioned messages are
 * given their directory, line and column, then are either printed and counted or, while a caller's
 * list is set, only appended to it. A generic syntax message can wait in a single slot for a more
 * specific one. The stage summary turns a nonzero count into a fatal report or a process exit.
 */
#include "core/scanner/ErrorList.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/io/Paths.h"
#include "core/platform/Log.h"

namespace {
constexpr int MESSAGE_WORK_AREA = 2048;

struct PendingSyntaxError {
  bool held = false;
  eString message;
  eString fileName;
  int line = 0;
  int column = 0;
};

struct ErrorList {
  int count = 0;
  eString collected;
  int columnOffset = 0;
  bool exitMode = false;
  PendingSyntaxError pending;
  std::vector<eString>* held = nullptr;
};
ErrorList s_errors;

void printDiagnostic(const char* fileName, int line, int column, const char* message) {
  // The column offset is added when the text is built, so a pending message gets the offset in
  // force when it is flushed.
  eString text = getGameDirectory() + fileName + eString::format("(%i,%i):  ", line, column + s_errors.columnOffset) +
                 message;
  // Held texts do not raise the count, so stageSummary does not see them.
  if (s_errors.held)
    s_errors.held->push_back(std::move(text));
  else
    reportDiagnosticText(text);
}
}  // namespace

void reportDiagnosticText(const eString& text) {
  consoleColorLightRed();
  printf("%s\n", text.c_str());
  restoreConsoleColor();
  addDiagnostic(text);
}

void vreportAtPosition(const char* fileName, int line, int column, const char* fmt, va_list args) {
  char message[MESSAGE_WORK_AREA];
  vsnprintf(message, sizeof message, fmt, args);
  printDiagnostic(fileName, line, column, message);
}

void reportAtPosition(const char* fileName, int line, int column, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vreportAtPosition(fileName, line, column, fmt, ap);
  va_end(ap);
}

void reportAt(const SourcePosition& position, const char* fmt, ...) {
  if (s_errors.pending.held && s_errors.pending.line != position.line) flushPendingSyntaxError();
  s_errors.pending.held = false;
  va_list ap;
  va_start(ap, fmt);
  vreportAtPosition(position.fileName, position.line, position.column, fmt, ap);
  va_end(ap);
}

void holdDiagnostics(std::vector<eString>* list) { s_errors.held = list; }

void reportFatal(const char* sourceFile, int sourceLine, const char* text) {
  // Thrown before the log is touched, so a parse that is only being tried leaves no output.
  if (s_errors.held) throw DeferredFatal{};
  eLogf_SetLocation(sourceFile, sourceLine);
  eLogf_Error("%s", text);
}

void addDiagnostic(const eString& text) {
  // Of 25 diagnostics, 19 are kept as text, the 20th adds the "more" marker and the rest only
  // raise the count.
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

void setPendingSyntaxError(const char* message, const SourcePosition& position) {
  // There is one slot, so an older message is reported before it is overwritten.
  flushPendingSyntaxError();
  PendingSyntaxError& p = s_errors.pending;
  p.held = true;
  p.message = message;
  p.fileName = position.fileName ? position.fileName : "";
  p.line = position.line;
  p.column = position.column;
}

void flushPendingSyntaxError() {
  PendingSyntaxError& p = s_errors.pending;
  if (!p.held) return;
  p.held = false;
  printDiagnostic(p.fileName.c_str(), p.line, p.column, p.message.c_str());
}

void stageSummary(const char* stage, const char* fileName) {
  // A pending message is not counted yet; it has to be flushed before this call to take part in
  // the summary.
  if (s_errors.count == 0) return;
  if (s_errors.exitMode) {
    printf("%i error(s) in %s\n", s_errors.count, stage);
    fflush(stdout);
    exit(1);
  }
  const eString report = s_errors.collected + "\n\n" + stage + eString::format(" - %i error(s)", s_errors.count) +
                         "\n\nwhile compiling '" + fileName + "'";
  // The list is emptied after the report text is built but before the fatal call, which does not
  // return. A caller that catches the exception can then compile again from a count of zero.
  discardDiagnostics();
  eLogf_SetLocation("errmgr", __LINE__);
  eLogf_Error("%s", report.c_str());
}

int diagnosticCount() { return s_errors.count; }

// The column offset, exit mode and caller's list are settings and stay as they are.
void discardDiagnostics() {
  s_errors.count = 0;
  s_errors.collected.clear();
  s_errors.pending.held = false;
}

void setErrorColumnOffset(int offset) { s_errors.columnOffset = offset; }
int errorColumnOffset() { return s_errors.columnOffset; }
void setErrorExitMode(bool on) { s_errors.exitMode = on; }
bool errorExitMode() { return s_errors.exitMode; }
