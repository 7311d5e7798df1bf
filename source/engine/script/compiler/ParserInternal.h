#pragma once
// What the grammar's actions and the hand-written parser share with the parse entry.
#include "engine/script/compiler/SyntaxNode.h"

class Scanner;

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

// The hand-written parser: the same trees as the grammar for valid input, without any diagnostic. It reads a source
// without preprocessor directives straight from its scanner. False when the input is not valid, needs a
// diagnostic, nests deeper than the parser follows or reading a token failed; then the trees built are garbage of
// the node arena.
bool parseByDescent(Scanner& source, SyntaxNode** root, SyntaxNode** classNode);

// Whether parseScript tries the hand-written parser first (on by default; off, the generated parser parses
// alone), and whether the hand-written parser built the last parse's trees. Sources with preprocessor
// directives go to the generated parser alone: opening an include may end the compile with a report that cannot
// be held back.
void setDescentParsing(bool on);
bool lastParseByDescent();
