#pragma once
// The script compiler's diagnostic list: every diagnostic is printed at once and collected;
// a stage summary turns the collected ones into one fatal report.
#include <cstdarg>
#include <vector>

#include "core/lang/String.h"
#include "engine/script/scanner/Token.h"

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

// A diagnostic kept back instead of printed and collected.
struct HeldDiagnostic {
  eString text;
  int32_t line;      // the position's line, for the pending syntax message
  bool viaReportAt;  // reported by reportAt, which drops or flushes the pending syntax message
};
// While a list is given, diagnostics go to it instead of being printed and collected, and fatal reports throw
// DeferredFatal instead of being made.
void holdDiagnostics(std::vector<HeldDiagnostic>* list);
// Prints and collects a held diagnostic as if it were reported now.
void releaseDiagnostic(const HeldDiagnostic& held);

// Thrown in place of a fatal report while diagnostics are held.
struct DeferredFatal {};
// The fatal report of the log (source location and text), or DeferredFatal while diagnostics are held.
[[noreturn]] void reportFatal(const char* sourceFile, int sourceLine, const char* text);

// Added to every printed column.
void setErrorColumnOffset(int offset);
int errorColumnOffset();
void setErrorExitMode(bool on);
bool errorExitMode();

