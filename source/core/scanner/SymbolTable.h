#pragma once
// SymbolTable: the hashed name table of the script compiler; ScriptSymbols: one compile's tables.
#include <cstddef>
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/scanner/Token.h"

struct SymbolEntry {
  char* name;     // owned by the table
  int tokenCode;
  int data;       // the type code of a type name
  SymbolEntry* next;
  uint32_t length;
  uint32_t hash;
};

class SymbolTable {
 public:
  // The buckets start at this many and grow fourfold when the entries outnumber them twice.
  static constexpr uint32_t FIRST_BUCKET_COUNT = 256;

  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;
  ~SymbolTable() { clear(); }

  static constexpr uint32_t hashStep(uint32_t hash, char c) {
    return hash * 31 + hash / 65536 + uint32_t(int32_t(static_cast<signed char>(c)));
  }
  static uint32_t hash(const char* name);
  // The newest entry of the name, or null.
  SymbolEntry* find(const char* name) const;
  // The same for a name of the given length (no zero byte in it) and hash.
  SymbolEntry* find(const char* name, size_t length, uint32_t hash) const {
    for (SymbolEntry* e = m_buckets[hash & (m_bucketCount - 1)]; e; e = e->next)
      if (e->hash == hash && e->length == length && sameText(e->name, name, length)) return e;
    return nullptr;
  }
  // Puts a new entry at the head of its bucket, shadowing older entries of the same name.
  SymbolEntry* add(const char* name, int tokenCode, int data = 0);
  SymbolEntry* add(const char* name, size_t length, uint32_t hash, int tokenCode, int data = 0);
  void clear();

 private:
  // Names are short: a plain loop beats a library call.
  static bool sameText(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  struct Block;
  static constexpr size_t BLOCK_SIZE = 4096;
  // Room for entries and names, freed together by clear.
  void* allocate(size_t bytes, size_t alignment);
  // Spreads the entries over four times the buckets, each name's entries in their order.
  void grow();

  SymbolEntry** m_buckets = m_firstBuckets;  // m_bucketCount of them, a power of two
  uint32_t m_bucketCount = FIRST_BUCKET_COUNT;
  uint32_t m_entryCount = 0;
  SymbolEntry* m_firstBuckets[FIRST_BUCKET_COUNT] = {};
  Block* m_blocks = nullptr;  // the newest first
  unsigned char* m_free = nullptr;  // the newest block's unused part
  unsigned char* m_end = nullptr;
};

// The identifier table (type names, keywords, identifiers), the string-literal table and the list of
// source files that the includes of one compile opened.
class ScriptSymbols {
 public:
  ScriptSymbols() { initKeywords(); }
  ScriptSymbols(const ScriptSymbols&) = delete;
  ScriptSymbols& operator=(const ScriptSymbols&) = delete;

  SymbolEntry* findIdentifier(const char* name) const { return m_identifiers.find(name); }
  SymbolEntry* addIdentifier(const char* name, int tokenCode) { return m_identifiers.add(name, tokenCode); }
  // The entry of a scanned name (of the length and hash, not zero-terminated); a new name is an IDENTIFIER.
  SymbolEntry* scannedIdentifier(const char* name, size_t length, uint32_t hash) {
    SymbolEntry* entry = m_identifiers.find(name, length, hash);
    return entry ? entry : m_identifiers.add(name, length, hash, IDENTIFIER);
  }
  // An IDENTIFIER entry for a name made by token pasting: the scanned one when the name is a plain
  // identifier; otherwise (a keyword or a type name) an entry that later scanning never finds.
  SymbolEntry* pastedIdentifier(const char* name);
  // The table's copy of a string literal's text.
  const char* internString(const char* text);

  // Files opened by #include, in opening order.
  const eArray<eString>& sourceFiles() const { return m_sourceFiles; }
  void addSourceFile(const eString& name) { m_sourceFiles.append(name); }

 private:
  void initKeywords();

  SymbolTable m_identifiers;
  SymbolTable m_strings;
  SymbolTable m_pasted;
  eArray<eString> m_sourceFiles;
};
