#pragma once
// The script parser: the token stream of one script file (through the preprocessor) to the syntax tree.
#include "engine/script/compiler/SyntaxNode.h"

class ScriptCompileContext;

// Parser stack depth (states and values) before "parser stack overflow".
constexpr int PARSER_INITIAL_STACK = 200;
constexpr int PARSER_MAX_STACK = 10000;
// Nesting of the finished tree ("nesting too deep"); the later passes walk it recursively.
constexpr int MAX_TREE_DEPTH = 1000;

// Parses one script (a file path, or inline source beginning with '?') with the current compile context and
// returns the root list: the import nodes followed by the actor node. Diagnostics end in the "parse" stage
// summary (a fatal report).
SyntaxNode* parseScript(const char* fileName);
// The node of the optional class declaration of the last parse (kept aside, owned by the parser until the
// next parse).
SyntaxNode* parsedClassNode();

void setCompileContext(ScriptCompileContext* context);
ScriptCompileContext* compileContext();
// The name shown in "while compiling '%s'".
void setCompiledFileName(const char* name);
const char* compiledFileName();
// Changes the token code of the symbol entry "return" (vreturn or areturn).
void setReturnToken(int tokenCode);
