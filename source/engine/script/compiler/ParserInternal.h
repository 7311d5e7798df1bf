#pragma once
// What the grammar's actions share with the parse entry.
#include "engine/script/compiler/SyntaxNode.h"

// A list under construction: first and last node of a sibling chain.
struct NodeList {
  SyntaxNode* first;
  SyntaxNode* last;
};
NodeList listAppend(NodeList list, SyntaxNode* node);

// Declaration modifiers while they are read: the bits, and the bits given twice.
struct ModifierSet {
  uint16_t bits;
  uint16_t duplicates;
};
// Reports duplicates and the bits outside allowed at the token after the modifiers; returns the bits.
uint16_t takeModifiers(const SourcePosition& at, ModifierSet set, uint16_t allowed, const char* what);
// Reports duplicates and any modifier at all ("modifier not allowed.").
void refuseModifiers(const SourcePosition& at, ModifierSet set);

int parserNextToken();
void parserSyntaxError(const char* message);
// A specific syntax diagnostic; it replaces a pending "parse error" of the same line.
void parserReportAt(const SourcePosition& at, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void parserSetRoot(SyntaxNode* root, SyntaxNode* classNode);
const char* parserIntern(const char* text);
// Syntax errors counted by the last parse.
int parserErrorCount();
void parserResetErrorCount();
