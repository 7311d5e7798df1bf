/*
 * Turns a token code and its value back into text, for messages and for the ini readers, which
 * build keys and values from it. Literals and names take their text from the value, named tokens
 * from a table indexed by code, and characters from the code itself.
 */
#include "core/scanner/Token.h"

#include "core/scanner/SymbolTable.h"

namespace {
// Texts of the named tokens from TOK_IMPORT up to TOK_FUNCTION.
const char* const NAMED_TOKEN_TEXTS[] = {
    "import",   "actor",      "extends",   "state",      "auto",     "class",    "gadget",
    "prop",     "enter",      "update",    "leave",      "beginSession", "endSession",
    "restartSession", "vreturn", "areturn", "&&",        "||",       "<<",       ">>",
    ">>>",      "==",         "!=",        "<=",         ">=",       "<",        ">",
    "if",       "else",       "true",      "false",      "null",     "void",     "while",
    "for",      "default",    "terminal",  "persistent", "simulated", "editable", "overridden",
    "final",    "latent",     "session",   "shift",      "succ_of",  "pred_of",  "yield",
    "owner",    "node",       "model_node", "after",     "super",    "when",     "handle",
    "signal",   "send",       "initial",   "--",         "++",       "new",      "function",
};
// Checks the count, 320 - 258 = 62, but not the order: a text in the wrong place still compiles,
// so keep the table in step with TokenCode.
static_assert(sizeof NAMED_TOKEN_TEXTS / sizeof NAMED_TOKEN_TEXTS[0] == FLOAT_LITERAL - FIRST_NAMED_TOKEN);
}  // namespace

eString tokenToText(int code, const TokenValue& value) {
  switch (code) {
    case END_OF_INPUT:
      return eString();
    case FLOAT_LITERAL:
      return eString::format("%f", double(value.floatValue));
    case INT_LITERAL:
      return eString::format("%i", value.intValue);
    case STRING_LITERAL:
      return eString(value.string);
    case IDENTIFIER:
    case TYPE_NAME:
      return eString(value.symbol->name);
  }
  if (isCharToken(code)) return eString::format("%c", code);
  // TOK_STATE is 261, so index 3 gives "state".
  if (code >= FIRST_NAMED_TOKEN && code < FLOAT_LITERAL) return eString(NAMED_TOKEN_TEXTS[code - FIRST_NAMED_TOKEN]);
  return eString();
}
