#pragma once
// The script compiler's diagnostic list: every diagnostic is printed at once and collected;
// a stage summary turns the collected ones into one fatal report.
#include "core/lang/String.h"
#include "engine/script/scanner/Token.h"

// Diagnostics collected in the summary text; later ones are only counted.
constexpr int MAX_COLLECTED_DIAGNOSTICS = 19;

// Reports "%s%s(%i,%i):  %s" (game directory, file, line, column) at the location's start.
void reportAt(const TokenLocation& location, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void addDiagnostic(const eString& text);
// With diagnostics pending: fatal report naming the stage, the count and the file being compiled.
void stageSummary(const char* stage, const char* fileName);
int diagnosticCount();
// Drops the collected diagnostics of a stage that a fatal error has already ended.
void discardDiagnostics();

// Added to every printed column.
void setErrorColumnOffset(int offset);
int errorColumnOffset();
