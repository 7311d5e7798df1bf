#pragma once
// SymbolTable: the hashed name table of the script compiler; ScriptSymbols: one compile's tables.
#include <cstdint>

struct SymbolEntry {
  char* name;     // owned by the table
  int tokenCode;
  int data;       // the type code of a type name
  SymbolEntry* next;
};

class SymbolTable {
 public:
  static constexpr int BUCKET_COUNT = 256;

  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;
  ~SymbolTable() { clear(); }

  static uint32_t hash(const char* name);
  // The newest entry of the name, or null.
  SymbolEntry* find(const char* name) const;
  // Puts a new entry at the head of its bucket, shadowing older entries of the same name.
  SymbolEntry* add(const char* name, int tokenCode, int data = 0);
  void clear();

 private:
  SymbolEntry* m_buckets[BUCKET_COUNT] = {};
};

// The identifier table (type names, keywords, identifiers) and the string-literal table.
class ScriptSymbols {
 public:
  ScriptSymbols() { initKeywords(); }

  SymbolEntry* findIdentifier(const char* name) const { return m_identifiers.find(name); }
  SymbolEntry* addIdentifier(const char* name, int tokenCode) { return m_identifiers.add(name, tokenCode); }
  // The table's copy of a string literal's text.
  const char* internString(const char* text);

 private:
  void initKeywords();

  SymbolTable m_identifiers;
  SymbolTable m_strings;
};
