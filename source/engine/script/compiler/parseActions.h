#pragma once
// Declaration actions that the parser runs while building the tree.
#include <cstddef>
#include <cstdint>

#include "engine/script/compiler/SyntaxNode.h"

// The modifiers a field allows.
constexpr uint16_t FIELD_MODIFIERS = MOD_PERSISTENT | MOD_EDITABLE | MOD_SESSION;

// A variable declaration: a "field" when the name begins with '_' (persistent, editable, session allowed),
// else a "local" (no modifier). The type is the type code's record, or the class identifier becomes c0.
SyntaxNode* makeVarDecl(const SourcePosition& at, uint16_t modifiers, int typeCode, SyntaxNode* classIdent,
                        SyntaxNode* nameIdent);
// One identifier named "a.b", positioned at a.
SyntaxNode* joinDottedName(SyntaxNode* a, SyntaxNode* b);
// Appends node to the list and returns the list (an empty list becomes the node).
SyntaxNode* appendSibling(SyntaxNode* list, SyntaxNode* node);
// "invalid modifier '%s' for %s." for each bit outside allowed, in bit order.
void checkModifiers(const SourcePosition& at, uint16_t modifiers, uint16_t allowed, const char* what);
// "modifier not allowed." when any modifier is set.
void rejectModifiers(const SourcePosition& at, uint16_t modifiers);
// Applies "\n" and "\\" in a string used as an expression; reports other escapes and keeps the text. The
// result is interned in the compile context.
const char* unescapeString(const SourcePosition& at, const char* text);
// Copies count bytes from src to dst, first byte first.
void moveBytes(void* dst, const void* src, size_t count);
