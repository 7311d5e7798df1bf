/*
 * Stores names in hashed buckets and fills a compile's identifier table with the words of the
 * script language. A bucket is a linked list with the newest entry in front, so find gives the
 * latest of several entries with one name. ScriptSymbols keeps identifiers and literal text in
 * separate tables, so a string never hides a keyword. Entries and their text belong to the table
 * and keep their address until clear.
 */
#include "engine/script/scanner/SymbolTable.h"

#include <cstring>

#include "engine/script/scanner/Token.h"

namespace {
// Value type names by type code, from 1 ("void") to 22 ("quatf").
const char* const TYPE_NAMES[] = {
    "void", "bool",  "byte",  "short", "int",  "float", "gadget", "node",  "actor",  "object", "char",
    "wchar", "str",  "wstr",  "vec2f", "vec3f", "vec4f", "pt2f",  "pt3f",  "planef", "linef",  "quatf",
};
// Codes start at 1, so the default data of 0 tells other entries from type names.
constexpr int FIRST_TYPE_CODE = 1;

struct Keyword {
  const char* name;
  int tokenCode;
};
// Entered after the type names, so "void", "gadget", "node" and "actor" scan as keywords.
const Keyword KEYWORDS[] = {
    {"gadget", TOK_GADGET},       {"actor", TOK_ACTOR},
    {"enter", TOK_ENTER},         {"update", TOK_UPDATE},
    {"leave", TOK_LEAVE},         {"if", TOK_IF},
    {"else", TOK_ELSE},           {"true", TOK_TRUE},
    {"false", TOK_FALSE},         {"void", TOK_VOID},
    {"while", TOK_WHILE},         {"for", TOK_FOR},
    {"state", TOK_STATE},         {"default", TOK_DEFAULT},
    {"terminal", TOK_TERMINAL},   {"persistent", TOK_PERSISTENT},
    {"simulated", TOK_SIMULATED}, {"editable", TOK_EDITABLE},
    {"shift", TOK_SHIFT},         {"succ_of", TOK_SUCC_OF},
    {"pred_of", TOK_PRED_OF},     {"yield", TOK_YIELD},
    {"owner", TOK_OWNER},         {"prop", TOK_PROP},
    {"node", TOK_NODE},           {"model_node", TOK_MODEL_NODE},
    {"extends", TOK_EXTENDS},     {"overridden", TOK_OVERRIDDEN},
    {"final", TOK_FINAL},         {"super", TOK_SUPER},
    {"after", TOK_AFTER},         {"when", TOK_WHEN},
    {"handle", TOK_HANDLE},       {"signal", TOK_SIGNAL},
    {"send", TOK_SEND},           {"auto", TOK_AUTO},
    {"initial", TOK_INITIAL},     {"latent", TOK_LATENT},
    {"new", TOK_NEW},             {"class", TOK_CLASS},
    {"null", TOK_NULL},           {"import", TOK_IMPORT},
    {"session", TOK_SESSION},     {"beginSession", TOK_BEGIN_SESSION},
    {"endSession", TOK_END_SESSION}, {"restartSession", TOK_RESTART_SESSION},
    {"function", TOK_FUNCTION},
};
}  // namespace

uint32_t SymbolTable::hash(const char* name) {
  uint32_t h = 0;
  // The signed cast gives bytes above 0x7F the same hash whether or not plain char is signed. "ab"
  // goes from 97 to 97 * 31 + 0 + 98 = 3105, which is bucket 33.
  for (const char* p = name; *p; ++p) h = h * 31 + h / 65536 + uint32_t(int32_t(static_cast<signed char>(*p)));
  return h;
}

SymbolEntry* SymbolTable::find(const char* name) const {
  for (SymbolEntry* e = m_buckets[hash(name) % BUCKET_COUNT]; e; e = e->next)
    if (strcmp(e->name, name) == 0) return e;
  return nullptr;
}

SymbolEntry* SymbolTable::add(const char* name, int tokenCode, int data) {
  const size_t n = strlen(name);
  char* copy = new char[n + 1];
  memcpy(copy, name, n + 1);
  SymbolEntry*& head = m_buckets[hash(name) % BUCKET_COUNT];
  // The old head is read as the new entry's next before head, a reference to the bucket, is
  // overwritten.
  head = new SymbolEntry{copy, tokenCode, data, head};
  return head;
}

void SymbolTable::clear() {
  for (SymbolEntry*& head : m_buckets) {
    while (head) {
      // Read before the entry is deleted. The loop leaves the bucket null, so the table can be
      // filled or cleared again.
      SymbolEntry* next = head->next;
      delete[] head->name;
      delete head;
      head = next;
    }
  }
}

// Equal texts share one copy, and its address outlasts the caller's buffer, which the scanner
// reuses for the next token.
const char* ScriptSymbols::internString(const char* text) {
  SymbolEntry* entry = m_strings.find(text);
  if (!entry) entry = m_strings.add(text, STRING_LITERAL);
  return entry->name;
}

void ScriptSymbols::initKeywords() {
  int typeCode = FIRST_TYPE_CODE;
  // The type code follows from the place in the list: "void" gets 1 and "int" gets 5, so moving a
  // name renumbers the ones after it.
  for (const char* name : TYPE_NAMES) m_identifiers.add(name, TYPE_NAME, typeCode++);
  m_identifiers.add("return", areturn);
  for (const Keyword& k : KEYWORDS) m_identifiers.add(k.name, k.tokenCode);
}
