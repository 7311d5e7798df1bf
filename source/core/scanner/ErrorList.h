#pragma once
// The script compiler's diagnostic list: every diagnostic is printed at once (or held back while a parse is
// tried) and collected; a stage summary turns the collected ones into one fatal report.
#include <cstdarg>
#include <vector>

#include "core/lang/String.h"
#include "core/scanner/Token.h"

// Diagnostics collected in the summary text; later ones are only counted.
constexpr int MAX_COLLECTED_DIAGNOSTICS = 19;

// Reports "%s%s(%i,%i):  %s" (game directory, file, line, column) at the location's start; a pending
// syntax message of another line is reported first, one of the same line is dropped.
void reportAt(const SourcePosition& position, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints and collects one diagnostic at a position; leaves the pending syntax message alone.
void reportAtPosition(const char* fileName, int line, int column, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void vreportAtPosition(const char* fileName, int line, int column, const char* fmt, va_list args);
// Prints a formatted diagnostic in the error colour and collects it.
void reportDiagnosticText(const eString& text);
void addDiagnostic(const eString& text);

// The parser's generic message, held back until it is known whether a specific one of the same line follows.
void setPendingSyntaxError(const char* message, const SourcePosition& position);
inline void setPendingSyntaxError(const SourcePosition& location, const char* message) {
  setPendingSyntaxError(message, location);
}
void flushPendingSyntaxError();

// With diagnostics pending: fatal report naming the stage, the count and the file being compiled.
// In exit mode the count is printed and the process ends with exit code 1.
void stageSummary(const char* stage, const char* fileName);
int diagnosticCount();
// Drops the collected diagnostics (and a pending syntax message) of a stage that a fatal error has already ended.
void discardDiagnostics();

// While a list is given, diagnostics go to it as their printed texts instead of being printed and collected (no
// syntax message may be pending then), and fatal reports throw DeferredFatal instead of being made.
void holdDiagnostics(std::vector<eString>* list);

// Thrown in place of a fatal report while diagnostics are held.
struct DeferredFatal {};
// The fatal report of the log (source location and text), or DeferredFatal while diagnostics are held.
[[noreturn]] void reportFatal(const char* sourceFile, int sourceLine, const char* text);

// Added to every printed column.
void setErrorColumnOffset(int offset);
int errorColumnOffset();
void setErrorExitMode(bool on);
bool errorExitMode();

