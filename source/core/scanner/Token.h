#pragma once
// Token codes, values, locations and records of the brul scanner.
#include <cstdint>

#include "core/lang/String.h"

struct SymbolEntry;

// Characters stand for themselves; named tokens start at 258; 0 ends the input.
enum TokenCode : int {
  END_OF_INPUT = 0,
  TOK_IMPORT = 258,
  TOK_ACTOR,
  TOK_EXTENDS,
  TOK_STATE,
  TOK_AUTO,
  TOK_CLASS,
  TOK_GADGET,
  TOK_PROP,
  TOK_ENTER,
  TOK_UPDATE,
  TOK_LEAVE,
  TOK_BEGIN_SESSION,
  TOK_END_SESSION,
  TOK_RESTART_SESSION,
  vreturn,
  areturn,
  TOK_AND_AND,
  TOK_OR_OR,
  TOK_SHL,
  TOK_SHR,
  TOK_USHR,
  TOK_EQ,
  TOK_NE,
  TOK_LE,
  TOK_GE,
  TOK_LT,
  TOK_GT,
  TOK_IF,
  TOK_ELSE,
  TOK_TRUE,
  TOK_FALSE,
  TOK_NULL,
  TOK_VOID,
  TOK_WHILE,
  TOK_FOR,
  TOK_DEFAULT,
  TOK_TERMINAL,
  TOK_PERSISTENT,
  TOK_SIMULATED,
  TOK_EDITABLE,
  TOK_OVERRIDDEN,
  TOK_FINAL,
  TOK_LATENT,
  TOK_SESSION,
  TOK_SHIFT,
  TOK_SUCC_OF,
  TOK_PRED_OF,
  TOK_YIELD,
  TOK_OWNER,
  TOK_NODE,
  TOK_MODEL_NODE,
  TOK_AFTER,
  TOK_SUPER,
  TOK_WHEN,
  TOK_HANDLE,
  TOK_SIGNAL,
  TOK_SEND,
  TOK_INITIAL,
  TOK_DEC,
  TOK_INC,
  TOK_NEW,
  TOK_FUNCTION,
  FLOAT_LITERAL,
  INT_LITERAL,
  STRING_LITERAL,
  IDENTIFIER,
  TYPE_NAME,
};
static_assert(FLOAT_LITERAL == 320 && TYPE_NAME == 324);

constexpr int FIRST_NAMED_TOKEN = TOK_IMPORT;
constexpr bool isCharToken(int code) { return code > 0 && code < 256; }

// Identifiers and type names carry their symbol entry, literals their value.
union TokenValue {
  int32_t intValue;
  float floatValue;
  SymbolEntry* symbol;
  const char* string;
};

struct TokenLocation {
  int32_t reserved;
  int32_t firstLine;
  int32_t firstColumn;
  int32_t lastLine;
  int32_t lastColumn;
  const char* fileName;
  const char* text;  // the token's first character in the source buffer

  bool operator==(const TokenLocation&) const = default;
};

// Where a construct starts, as the parser and the syntax tree keep it.
struct SourcePosition {
  SourcePosition() = default;
  SourcePosition(const TokenLocation& at) : fileName(at.fileName), line(at.firstLine), column(at.firstColumn) {}
  // The parser generator's initial value: first line and column, then last line and column.
  constexpr SourcePosition(int firstLine, int firstColumn, int, int)
      : fileName(nullptr), line(firstLine), column(firstColumn) {}

  const char* fileName;
  int32_t line;
  int32_t column;
};

// A stored token; two records are equal when their codes and locations are.
struct TokenRecord {
  TokenValue value;
  TokenLocation location;
  int code;

  bool operator==(const TokenRecord& o) const { return code == o.code && location == o.location; }
};
// Nine words: 36 bytes where pointers are 32-bit.
static_assert(sizeof(void*) != 4 || sizeof(TokenRecord) == 36);

// The text of a token for diagnostics: operators, keywords, literal values, names.
eString tokenToText(int code, const TokenValue& value);
