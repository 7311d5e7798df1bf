/*
 * Builds declaration, name and list nodes for the parser, checking modifiers and string escapes on
 * the way. Errors go to reportAt and the work continues, so callers still get a node or text back.
 * Joined names and changed strings are kept by the compile context's symbols, so they outlive the
 * local buffers they are built in.
 */
#include "engine/script/compiler/parseActions.h"

#include <string>

#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ScriptCompileContext.h"

SyntaxNode* makeVarDecl(const SourcePosition& at, uint16_t modifiers, int typeCode, SyntaxNode* classIdent,
                        SyntaxNode* nameIdent) {
  const bool field = nameIdent->name && nameIdent->name[0] == '_';
  SyntaxNode* decl = initNode(at, field ? NODE_FIELD : NODE_LOCAL, typeCode, classIdent, nameIdent);
  decl->setModifiers(modifiers);
  // Rejected modifiers are reported but stay set on the node.
  checkModifiers(at, modifiers, field ? FIELD_MODIFIERS : 0, field ? "field" : "local");
  return decl;
}

SyntaxNode* joinDottedName(SyntaxNode* a, SyntaxNode* b) {
  const std::string joined = std::string(a->name ? a->name : "") + "." + (b->name ? b->name : "");
  ScriptCompileContext* context = compileContext();
  SymbolEntry* entry = context->symbols.findIdentifier(joined.c_str());
  if (!entry) entry = context->symbols.addIdentifier(joined.c_str(), IDENTIFIER);
  SyntaxNode* node = initNode(a->position(), NODE_IDENTIFIER, TYPE_VOID);
  node->name = entry->name;
  return node;
}

SyntaxNode* appendSibling(SyntaxNode* list, SyntaxNode* node) {
  if (!list) return node;
  lastSibling(list)->next = node;
  return list;
}

void checkModifiers(const SourcePosition& at, uint16_t modifiers, uint16_t allowed, const char* what) {
  if (!(modifiers & ~allowed)) return;
  for (int bit = 0; bit < MODIFIER_BIT_COUNT; ++bit)
    if ((modifiers & ~allowed) & (1u << bit)) reportAt(at, "invalid modifier '%s' for %s.", modifierNames[bit], what);
}

void rejectModifiers(const SourcePosition& at, uint16_t modifiers) {
  if (modifiers) reportAt(at, "modifier not allowed.");
}

const char* unescapeString(const SourcePosition& at, const char* text) {
  if (!text) return text;
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '\\') {
      out += *p;
      continue;
    }
    if (p[1] == 'n') {
      out += '\n';
    } else if (p[1] == '\\') {
      out += '\\';
    } else {
      // A lone backslash at the end lands here too, with the terminator as p[1], so the ++p below
      // cannot step past the end.
      reportAt(at, "unknown escape sequence \\'%c'.", p[1]);
      return text;
    }
    ++p;
  }
  // This compares contents: text without escapes keeps its own pointer.
  return out == text ? text : compileContext()->symbols.internString(out.c_str());
}

void moveBytes(void* dst, const void* src, size_t count) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  // The ascending order shows when the ranges overlap: with dst one byte above src, copying 1 2 3
  // leaves 1 1 1 in dst.
  for (size_t i = 0; i < count; ++i) d[i] = s[i];
}
