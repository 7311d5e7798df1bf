#pragma once
// The declaration pass: declares the states, blocks, functions, gadgets, fields and when-handlers of a class.
class ScriptCompileContext;
struct SyntaxNode;

void declareClass(SyntaxNode* actor, ScriptCompileContext& ctx);
