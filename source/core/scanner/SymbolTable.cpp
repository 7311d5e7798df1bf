/*
 * Hashes names into chained buckets and carves entries and their text out of blocks that live
 * until the table is cleared. A new entry goes to the head of its chain, so a lookup meets the
 * newest entry of a name first, and growing keeps that order. Entry pointers survive growth, since
 * only links and the bucket array change. The identifier table is filled with type names and then
 * keywords up front; string literals and clashing pasted names go into separate tables.
 */
#include "core/scanner/SymbolTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "core/scanner/Token.h"

namespace {
// Value type names by type code, from 1 ("void") to 22 ("quatf").
constexpr const char* TYPE_NAMES[] = {
    "void", "bool",  "byte",  "short", "int",  "float", "gadget", "node",  "actor",  "object", "char",
    "wchar", "str",  "wstr",  "vec2f", "vec3f", "vec4f", "pt2f",  "pt3f",  "planef", "linef",  "quatf",
};
constexpr int FIRST_TYPE_CODE = 1;

struct Keyword {
  const char* name;
  int tokenCode;
};
// In token-code order, entered after the type names, so "void", "gadget", "node" and "actor" scan as keywords.
constexpr Keyword KEYWORDS[] = {
    {"import", TOK_IMPORT}, {"actor", TOK_ACTOR}, {"extends", TOK_EXTENDS},
    {"state", TOK_STATE}, {"auto", TOK_AUTO}, {"class", TOK_CLASS},
    {"gadget", TOK_GADGET}, {"prop", TOK_PROP}, {"enter", TOK_ENTER},
    {"update", TOK_UPDATE}, {"leave", TOK_LEAVE}, {"beginSession", TOK_BEGIN_SESSION},
    {"endSession", TOK_END_SESSION}, {"restartSession", TOK_RESTART_SESSION}, {"if", TOK_IF},
    {"else", TOK_ELSE}, {"true", TOK_TRUE}, {"false", TOK_FALSE},
    {"null", TOK_NULL}, {"void", TOK_VOID}, {"while", TOK_WHILE},
    {"for", TOK_FOR}, {"default", TOK_DEFAULT}, {"terminal", TOK_TERMINAL},
    {"persistent", TOK_PERSISTENT}, {"simulated", TOK_SIMULATED}, {"editable", TOK_EDITABLE},
    {"overridden", TOK_OVERRIDDEN}, {"final", TOK_FINAL}, {"latent", TOK_LATENT},
    {"session", TOK_SESSION}, {"shift", TOK_SHIFT}, {"succ_of", TOK_SUCC_OF},
    {"pred_of", TOK_PRED_OF}, {"yield", TOK_YIELD}, {"owner", TOK_OWNER},
    {"node", TOK_NODE}, {"model_node", TOK_MODEL_NODE}, {"after", TOK_AFTER},
    {"super", TOK_SUPER}, {"when", TOK_WHEN}, {"handle", TOK_HANDLE},
    {"signal", TOK_SIGNAL}, {"send", TOK_SEND}, {"initial", TOK_INITIAL},
    {"new", TOK_NEW}, {"function", TOK_FUNCTION},
};

// The entries every identifier table starts with, in the order they are added, with their lengths and hashes.
struct InitialEntry {
  const char* name;
  uint32_t length;
  uint32_t hash;
  int tokenCode;
  int data;
};
constexpr int INITIAL_ENTRY_COUNT = int(std::size(TYPE_NAMES) + 1 + std::size(KEYWORDS));
// Built as a constant, so setting up a ScriptSymbols copies and links these names without
// measuring or hashing them again.
constexpr struct InitialEntries {
  InitialEntry of[INITIAL_ENTRY_COUNT] = {};
  constexpr InitialEntries() {
    int n = 0;
    int typeCode = FIRST_TYPE_CODE;
    // The code follows the position in TYPE_NAMES: "int" is fifth and gets 5, so reordering the
    // names renumbers the types.
    for (const char* name : TYPE_NAMES) of[n++] = entry(name, TYPE_NAME, typeCode++);
    of[n++] = entry("return", areturn, 0);
    for (const Keyword& k : KEYWORDS) of[n++] = entry(k.name, k.tokenCode, 0);
  }
  static constexpr InitialEntry entry(const char* name, int tokenCode, int data) {
    InitialEntry e{name, 0, 0, tokenCode, data};
    for (const char* p = name; *p; ++p, ++e.length) e.hash = SymbolTable::hashStep(e.hash, *p);
    return e;
  }
} INITIAL_ENTRIES;
}  // namespace

uint32_t SymbolTable::hash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p; ++p) h = hashStep(h, *p);
  return h;
}

SymbolEntry* SymbolTable::find(const char* name) const {
  // For "if" the hash steps give 105, then 105 * 31 + 102 = 3357; with 256 buckets the mask 255
  // leaves bucket 29.
  for (SymbolEntry* e = m_buckets[hash(name) & (m_bucketCount - 1)]; e; e = e->next)
    if (strcmp(e->name, name) == 0) return e;
  return nullptr;
}

SymbolEntry* SymbolTable::add(const char* name, int tokenCode, int data) {
  return add(name, strlen(name), hash(name), tokenCode, data);
}

struct SymbolTable::Block {
  Block* next;
};

void* SymbolTable::allocate(size_t bytes, size_t alignment) {
  // Rounds up to the alignment, which must be a power of two: 4101 aligned to 8 becomes (4101 + 7)
  // & ~7 = 4104.
  uintptr_t at = (reinterpret_cast<uintptr_t>(m_free) + alignment - 1) & ~uintptr_t(alignment - 1);
  if (!m_free || at + bytes > reinterpret_cast<uintptr_t>(m_end)) {
    // A request too big for BLOCK_SIZE gets a larger block, with slack for alignment padding. The
    // rest of the previous block stays unused until clear.
    const size_t size = std::max(BLOCK_SIZE, sizeof(Block) + bytes + alignof(std::max_align_t));
    Block* block = static_cast<Block*>(::operator new(size));
    block->next = m_blocks;
    m_blocks = block;
    m_free = reinterpret_cast<unsigned char*>(block + 1);
    m_end = reinterpret_cast<unsigned char*>(block) + size;
    at = (reinterpret_cast<uintptr_t>(m_free) + alignment - 1) & ~uintptr_t(alignment - 1);
  }
  m_free = reinterpret_cast<unsigned char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

// The hash must be what hashStep gives for these characters, because lookups compare it and grow
// redistributes by it.
SymbolEntry* SymbolTable::add(const char* name, size_t length, uint32_t hash, int tokenCode, int data) {
  char* copy = static_cast<char*>(allocate(length + 1, 1));
  memcpy(copy, name, length);
  copy[length] = 0;
  // Growth must come before the bucket is chosen, as it changes the mask. With 256 buckets the
  // 513th entry triggers it.
  if (++m_entryCount > 2 * m_bucketCount) grow();
  SymbolEntry*& head = m_buckets[hash & (m_bucketCount - 1)];
  head = new (allocate(sizeof(SymbolEntry), alignof(SymbolEntry)))
      SymbolEntry{copy, tokenCode, data, head, uint32_t(length), hash};
  return head;
}

void SymbolTable::grow() {
  const uint32_t count = 4 * m_bucketCount;
  auto** buckets = new SymbolEntry*[count]();
  std::vector<SymbolEntry**> tails(count);
  for (uint32_t i = 0; i < count; ++i) tails[i] = &buckets[i];
  for (uint32_t b = 0; b < m_bucketCount; ++b)
    for (SymbolEntry* e = m_buckets[b]; e;) {
      SymbolEntry* next = e->next;
      // When 256 buckets become 1024, the entries of bucket 29 spread over 29, 285, 541 and 797.
      // Appending at the tail keeps their order; pushing at the head would reverse it and bring
      // shadowed entries back.
      SymbolEntry**& tail = tails[e->hash & (count - 1)];
      e->next = nullptr;
      *tail = e;
      tail = &e->next;
      e = next;
    }
  if (m_buckets != m_firstBuckets) delete[] m_buckets;
  m_buckets = buckets;
  m_bucketCount = count;
}

// Invalidates every entry and name pointer the table handed out. The null m_free makes the next
// allocate start a new block, so the table can be filled again.
void SymbolTable::clear() {
  if (m_buckets != m_firstBuckets) delete[] m_buckets;
  m_buckets = m_firstBuckets;
  m_bucketCount = FIRST_BUCKET_COUNT;
  m_entryCount = 0;
  for (SymbolEntry*& head : m_firstBuckets) head = nullptr;
  while (m_blocks) ::operator delete(std::exchange(m_blocks, m_blocks->next));
  m_free = m_end = nullptr;
}

// Equal texts share one copy, so they get the same pointer, which stays valid as long as the
// string table keeps its entries.
const char* ScriptSymbols::internString(const char* text) {
  SymbolEntry* entry = m_strings.find(text);
  if (!entry) entry = m_strings.add(text, STRING_LITERAL);
  return entry->name;
}

SymbolEntry* ScriptSymbols::pastedIdentifier(const char* name) {
  SymbolEntry* entry = m_identifiers.find(name);
  if (entry && entry->tokenCode == IDENTIFIER) return entry;
  if (!entry) return m_identifiers.add(name, IDENTIFIER);
  // A pasted "if" meets the TOK_IF entry above and so gets its own IDENTIFIER here; pasting it
  // again returns that same entry.
  entry = m_pasted.find(name);
  return entry ? entry : m_pasted.add(name, IDENTIFIER);
}

void ScriptSymbols::initKeywords() {
  for (const InitialEntry& e : INITIAL_ENTRIES.of) m_identifiers.add(e.name, e.length, e.hash, e.tokenCode, e.data);
}
