#pragma once
// The check driver: creates the class's Script and runs the declaration and expression checks.
#include "core/lang/String.h"

class Script;
class ScriptCompileContext;
struct SyntaxNode;

// Answers the new Script (also the context's); a failed phase ends in the stage summary's fatal report.
Script* checkSemantic(ScriptCompileContext& ctx, SyntaxNode* tree, SyntaxNode* classDecl, Script* base,
                      const eString& key);
