/*
 * Reads and writes graphs of objects through one set of serialize calls, where the mode decides
 * whether bytes are copied out of the buffer or into it. A load runs Open, LoadOpen, the serialize
 * calls, then LoadClose; a save runs SaveOpen, the same calls, SaveClose, then WriteFile. Objects
 * and string buffers share one numbering by order of first appearance, and a repeat is stored as
 * its number, so both directions must enter references in the same order. Input that cannot be
 * read as expected ends in eFatal.
 */
#include "core/io/Archive.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/io/FS.h"
#include "core/platform/Log.h"

namespace {
constexpr char MAGIC[4] = {'v', 'e', 'l', 'm'};
constexpr const char* UNTITLED = "<untitled>";
constexpr const char* MEMORY_BLOCK_NAME = "<memory block>";
constexpr int32_t VERSION6_COUNTED_LENGTH = 150;
constexpr int32_t FIRST_COUNTED_VERSION = 11;
constexpr int32_t SAVE_GROWTH_EXTRA = 65536;
// The entry count follows the 4 magic bytes and the 4 version bytes, hence 8.
constexpr int32_t COUNT_OFFSET = 8;
// The stored entry count only sizes the first block of the load table; the table grows past it.
constexpr int32_t MAX_PRESIZED_LOAD_ENTRIES = 4096;

// A tag of 2 or more is a table index plus 2: tag 5 names entry 3.
enum ObjectTag : int32_t { TAG_NEW = 0, TAG_NULL = 1, TAG_FIRST_INDEX = 2 };

char* copyText(const char* s) {
  size_t n = strlen(s) + 1;
  char* p = static_cast<char*>(memAllocChecked(n));
  memcpy(p, s, n);
  return p;
}

// The shift drops the low three bits, which are alike for pointers aligned to 8 bytes: address
// 4096 gives slot 512.
size_t saveSlotOf(const void* p) {
  return size_t((reinterpret_cast<uintptr_t>(p) >> 3) % uintptr_t(Archive::SAVE_TABLE_SLOTS));
}
}  // namespace

Archive::Archive() : m_name(copyText(UNTITLED)) {}

Archive::~Archive() {
  if (m_file != -1) eFS::closeFile(m_file);
  // Must run before m_saveTable is freed, because it writes to the slots in use. Objects of a load
  // that was not closed lose the table's reference here.
  clearTables();
  freeBuffer();
  free(m_saveTable);
  free(m_name);
}

// Open leaves the name null for a memory source only.
const char* Archive::name() const { return m_name ? m_name : MEMORY_BLOCK_NAME; }

// The buffer may belong to the caller or to the file stream, so it is freed only when owned. A
// capacity of 0 makes the next write allocate.
void Archive::freeBuffer() {
  if (m_ownsBuffer) free(m_buffer);
  m_buffer = nullptr;
  m_ownsBuffer = false;
  m_capacity = 0;
}

void Archive::clearTables() {
  releaseLoadTable(false);
  for (int32_t slot : m_usedSaveSlots) m_saveTable[slot] = SaveSlot{nullptr, 0};
  m_usedSaveSlots.clear();
  m_refCount = 0;
}

// Newest first, so that a record cut short dies before the records it was loaded into. Without keepTaken (a
// load that failed) every object made goes with its last reference; with it, an object taken as a plain pointer
// outlives its counted holders and is handed over uncounted.
void Archive::releaseLoadTable(bool keepTaken) {
  eArray<LoadEntry> table = std::move(m_loadTable);
  for (int32_t i = table.count() - 1; i >= 0; --i) {
    const LoadEntry& e = table[i];
    if (e.kind == RefKind::StringBuffer)
      eString::unrefBuffer(static_cast<eStringBuffer<char>*>(e.pointer));
    else if (e.counted && !(keepTaken && e.kept))
      static_cast<eRefCounter*>(e.pointer)->unref();
  }
  // Second pass: the first one left the table's reference on kept objects, so a holder dying there
  // could not delete them. Now that reference goes without a delete, even if the count reaches
  // zero.
  if (!keepTaken) return;
  for (const LoadEntry& e : table)
    if (e.kind == RefKind::Object && e.counted && e.kept) static_cast<eRefCounter*>(e.pointer)->unrefNoDelete();
}

bool Archive::Open(const Source& source) {
  free(m_name);
  m_name = nullptr;
  if (m_file != -1) eFS::closeFile(m_file);
  m_file = -1;
  freeBuffer();
  m_cursor = 0;
  m_bytesRead = 0;
  if (source.path) {
    m_name = copyText(source.path);
    // With a stream open no buffer is allocated; refill points m_buffer at the stream's own data
    // instead.
    if (!eFS::isStreamOpen()) {
      m_buffer = static_cast<uint8_t*>(memAllocChecked(FILE_BUFFER_SIZE));
      m_ownsBuffer = true;
      m_capacity = FILE_BUFFER_SIZE;
    }
    // An empty buffer makes the first read call refill.
    m_length = 0;
    m_file = eFS::openFile(source.path);
    m_fileSize = eFS::getFileSize(m_file);
  } else {
    // The const_cast is only for the shared member: loading just reads the block, and SaveOpen
    // lets go of it before writing.
    m_buffer = static_cast<uint8_t*>(const_cast<void*>(source.data));
    m_length = m_fileSize = source.size;
  }
  return true;
}

void Archive::LoadOpen(int32_t minVersion, int32_t currentVersion, bool stateOnly) {
  clearTables();
  m_mode = LOAD;
  m_stateOnly = stateOnly;
  m_cursor = 0;
  m_nesting = 0;
  m_openRecord = -1;
  m_holderDepth = 0;
  // Holds the raw bytes, which are compared with memcmp, so the byte order of the integer does not
  // matter.
  uint32_t magic = 0;
  SerializeBytes(&magic, 4);
  serializeInt(m_version);
  int32_t entries = DEFAULT_LOAD_ENTRIES;
  // Other archives have no count in their header, and their first object starts right after the
  // version. At this point m_length is the size of the memory block or of the chunk buffered so
  // far.
  if (m_version >= FIRST_COUNTED_VERSION || (m_version == 6 && m_length == VERSION6_COUNTED_LENGTH))
    serializeInt(entries);
  // A count of 0 or -1 reserves 1 entry, 300 reserves 300, and the default of 100000 is cut to
  // 4096.
  m_loadTable.setCapacity(entries < 1 ? 1 : entries > MAX_PRESIZED_LOAD_ENTRIES ? MAX_PRESIZED_LOAD_ENTRIES : entries);
  if (memcmp(&magic, MAGIC, 4) != 0) eFatal("%s: invalid archive magic [0x%08X].", name(), magic);
  if (m_version < minVersion)
    eFatal("%s: invalid archive version %i (versions: current: %i, minimum: %i).", name(), m_version,
           currentVersion, minVersion);
  if (m_version > currentVersion)
    eFatal("%s: invalid archive version %i (versions: required: %i, current: %i, minimum: %i).", name(),
           m_version, m_version, currentVersion, minVersion);
}

void Archive::LoadClose() {
  // Has to come before clearTables, which would release the table as for a failed load and delete
  // objects taken as plain pointers.
  releaseLoadTable(true);
  clearTables();
  m_mode = IDLE;
  if (m_file != -1) {
    eFS::Handle file = m_file;
    m_file = -1;
    eFS::closeFile(file);
  }
}

void Archive::SaveOpen(int32_t version, bool stateOnly) {
  clearTables();
  // Zeroed slots count as free. The table is kept for later saves and goes with the archive.
  if (!m_saveTable) {
    m_saveTable = static_cast<SaveSlot*>(calloc(SAVE_TABLE_SLOTS, sizeof(SaveSlot)));
    if (!m_saveTable) memAllocFailed(SAVE_TABLE_SLOTS * sizeof(SaveSlot));
  }
  m_mode = SAVE;
  m_stateOnly = stateOnly;
  m_nesting = 0;
  // Also detaches a caller's memory block left from a load, so that the save cannot write into it.
  freeBuffer();
  free(m_name);
  m_name = copyText(UNTITLED);
  m_version = version;
  m_length = m_cursor = 0;
  // Placeholder for the entry count, which is known only when SaveClose patches it in.
  int32_t noCount = -1;
  writeBytes(reinterpret_cast<const uint8_t*>(MAGIC), 4);
  serializeInt(m_version);
  serializeInt(noCount);
}

void Archive::SaveClose() {
  // The count must be stored before clearTables resets it to 0. WriteFile relies on the m_length
  // set below, so it has to follow this call.
  memcpy(m_buffer + COUNT_OFFSET, &m_refCount, 4);
  clearTables();
  m_mode = IDLE;
  m_length = m_cursor;
}

bool Archive::WriteFile(const char* path) { return writeFile(path, m_buffer, m_length); }
bool Archive::WriteFileOrWarn(const char* path) { return writeFileOrWarn(path, m_buffer, m_length); }

// In IDLE mode nothing is copied and the value keeps its content.
void Archive::SerializeBytes(void* address, int32_t n) {
  if (m_mode == LOAD)
    readBytes(static_cast<uint8_t*>(address), n);
  else if (m_mode == SAVE)
    writeBytes(static_cast<const uint8_t*>(address), n);
}

void Archive::serializeBool(bool& v) {
  uint8_t b = v ? 1 : 0;
  SerializeBytes(&b, 1);
  // Any non-zero byte loads as true.
  v = b != 0;
}

void Archive::serializeCount(int32_t& count, int32_t bytesPerElement) {
  serializeInt(count);
  if (m_mode == LOAD && count < 0) failRead();
  // Multiplied in 64 bits so that a huge count cannot wrap: 1000 elements of 12 bytes need 12000
  // unread bytes. This lets callers size their storage after the check.
  if (m_mode == LOAD) checkRemaining(int64_t(count) * bytesPerElement);
}

void Archive::readBytes(uint8_t* dst, int32_t n) {
  if (n < 0) failRead();
  // A value may straddle two buffer fills: with 4 bytes left, a read of 10 takes 4, refills, then
  // takes 6.
  while (n > 0) {
    int32_t available = m_length - m_cursor;
    if (available <= 0) {
      refill();
      continue;
    }
    int32_t take = n < available ? n : available;
    memcpy(dst, m_buffer + m_cursor, size_t(take));
    m_cursor += take;
    dst += take;
    n -= take;
  }
}

void Archive::refill() {
  // A memory source has no file behind it, so running past its end is fatal.
  if (m_file == -1) failRead();
  int32_t left = m_fileSize - m_bytesRead;
  if (left <= 0) failRead();
  int32_t got = 0;
  if (!m_ownsBuffer) {
    const uint8_t* data = nullptr;
    // Starts as all bytes left and is afterwards taken as the size of the chunk obtained, which
    // may be smaller; a later refill asks for the rest.
    got = left;
    eFS::grabStreamData(m_file, &data, &got);
    if (got <= 0 || !data) failRead();
    m_buffer = const_cast<uint8_t*>(data);
  } else {
    int32_t want = left < FILE_BUFFER_SIZE ? left : FILE_BUFFER_SIZE;
    got = eFS::readFile(m_file, m_buffer, want);
    if (got != want) failRead();
  }
  m_bytesRead += got;
  m_length = got;
  m_cursor = 0;
}

// Unread bytes in the buffer plus those not yet fetched. For a 300000 byte file after a first fill
// of 262144, with the cursor at 100: 262044 + 37856 = 299900.
int64_t Archive::bytesRemaining() const {
  int64_t inBuffer = int64_t(m_length) - m_cursor;
  int64_t inFile = m_file != -1 ? int64_t(m_fileSize) - m_bytesRead : 0;
  return inBuffer + inFile;
}

void Archive::checkRemaining(int64_t n) const {
  if (n < 0 || n > bytesRemaining()) failRead();
}

void Archive::failRead() const { eFatal("archive %s failed to read.", name()); }

void Archive::writeBytes(const uint8_t* src, int32_t n) {
  int64_t needed = int64_t(m_cursor) + n;
  if (needed > m_capacity) {
    // Doubling keeps reallocations rare: a first write of 4 bytes allocates 65544. Sizes are kept
    // in 32 bits, so growth is capped at INT32_MAX, and only a need beyond that is fatal.
    int64_t grown = 2 * needed + SAVE_GROWTH_EXTRA;
    if (grown > INT32_MAX) grown = INT32_MAX;
    if (needed > grown) eFatal("%s: archive larger than 2 GB.", name());
    auto* b = static_cast<uint8_t*>(realloc(m_ownsBuffer ? m_buffer : nullptr, size_t(grown)));
    if (!b) memAllocFailed(size_t(grown));
    m_buffer = b;
    m_ownsBuffer = true;
    m_capacity = int32_t(grown);
  }
  memcpy(m_buffer + m_cursor, src, size_t(n));
  m_cursor += n;
}

// ---- reference table ----

int32_t Archive::findSavedReference(const void* p) const {
  // Linear probing from the pointer's own slot, wrapping from the last slot to 0. The search ends
  // at a free slot, so the table must never be full.
  for (size_t i = saveSlotOf(p);; i = i + 1 == size_t(SAVE_TABLE_SLOTS) ? 0 : i + 1) {
    const SaveSlot& slot = m_saveTable[i];
    if (!slot.object) return -1;
    if (slot.object == p) return slot.index;
  }
}

// Does not look for an earlier entry of p; serializeObject asks findSavedReference first.
void Archive::addSavedReference(const void* p) {
  // One slot always stays free, which ends the probing loops.
  if (m_refCount >= SAVE_TABLE_SLOTS - 1)
    eFatal("%s: archive holds more than SAVE_TABLE_SLOTS (%i) objects and strings.", name(), SAVE_TABLE_SLOTS);
  size_t i = saveSlotOf(p);
  while (m_saveTable[i].object) i = i + 1 == size_t(SAVE_TABLE_SLOTS) ? 0 : i + 1;
  m_saveTable[i] = SaveSlot{p, m_refCount++};
  m_usedSaveSlots.append(int32_t(i));
}

// Takes no reference itself, yet releaseLoadTable unrefs a string buffer once for its entry, so
// the caller must supply that reference.
void Archive::addLoadedReference(void* p, RefKind kind) {
  m_loadTable.append(LoadEntry{p, kind, false, false, 0});
  m_refCount = m_loadTable.count();
}

// A null object still takes up an index. At nesting 0 no record surrounds the object, so it is
// kept like a root whatever the hold.
void Archive::addLoadedObject(eObject* object, Hold hold) {
  const bool counted = object && object->isKindOf<eRefCounter>();
  if (counted) static_cast<eRefCounter*>(object)->ref();
  m_loadTable.append(LoadEntry{object, RefKind::Object, counted, false, 0});
  m_refCount = m_loadTable.count();
  if (hold == Hold::Plain || m_nesting == 0) keepLoadedObject(m_loadTable.count() - 1);
}

void Archive::keepLoadedObject(int32_t index) { m_loadTable[index].kept = true; }

void* Archive::loadedReference(int32_t index, RefKind kind) const {
  // References point backwards only: an entry must have been made before it is named. The kind
  // check below protects the callers' casts.
  if (index < 0 || index >= m_loadTable.count())
    eFatal("%s: reference %i is not among the %i entries loaded so far.", name(), index, m_loadTable.count());
  const LoadEntry& e = m_loadTable[index];
  if (e.kind != kind)
    eFatal("%s: reference %i is %s, not %s.", name(), index, e.kind == RefKind::Object ? "an object" : "a string",
           kind == RefKind::Object ? "an object" : "a string");
  return e.pointer;
}

void Archive::AddReference(eObject* object) {
  if (m_mode == SAVE)
    addSavedReference(object);
  else
    addLoadedObject(object, Hold::Counted);
}

// Answers null for an index out of range or one that names a string, where loadedReference would
// be fatal.
eObject* Archive::GetLoadedObject(int32_t i) const {
  if (i < 0 || i >= m_loadTable.count() || m_loadTable[i].kind != RefKind::Object) return nullptr;
  return static_cast<eObject*>(m_loadTable[i].pointer);
}

void Archive::serializeNested(eObject* object) {
  if (++m_nesting > MAX_OBJECT_NESTING)
    eFatal("%s: objects nested deeper than MAX_OBJECT_NESTING (%i).", name(), MAX_OBJECT_NESTING);
  object->serialize(*this);
  --m_nesting;
}

// A record read for a counted reference is held by the record around it, and so by every record that holds that
// one; a counted reference from inside it back to any of them would make that record hold itself. A record read
// for a plain or dropped reference is held by none of the records around it.
void Archive::serializeNewRecord(eObject* object, int32_t index, Hold hold) {
  // The value m_nesting will have while serializeNested reads this record.
  const int32_t depth = m_nesting + 1;
  const int32_t outerRecord = m_openRecord, outerHolders = m_holderDepth;
  m_loadTable[index].openDepth = depth;
  m_openRecord = index;
  // Nothing outside holds this record by count, so the chain of holders starts anew at its depth.
  if (hold != Hold::Counted) m_holderDepth = depth;
  serializeNested(object);
  m_openRecord = outerRecord;
  m_holderDepth = outerHolders;
  // Looked up again by index, since the nested read may have appended entries and moved the table.
  m_loadTable[index].openDepth = 0;
}

// Needs an open record; the cycle check calls it only when the entry referred to is itself still
// being read.
const char* Archive::openRecordClass() const {
  return static_cast<eObject*>(m_loadTable[m_openRecord].pointer)->getTypeInfo()->name;
}

void Archive::SerializeObject(eObject** address) { serializeObject(address, nullptr, Hold::Plain); }

void Archive::SerializeObject(eObject** address, const eTypeInfo* expected) {
  serializeObject(address, expected, Hold::Plain);
}

void Archive::serializeObject(eObject** address, const eTypeInfo* expected, Hold hold) {
  if (m_mode == SAVE) {
    eObject* object = *address;
    int32_t tag = TAG_NULL;
    if (!object) {
      serializeInt(tag);
      return;
    }
    int32_t index = findSavedReference(object);
    if (index >= 0) {
      tag = index + TAG_FIRST_INDEX;
      serializeInt(tag);
      return;
    }
    // Entered before its fields are written, so that a reference back to it from inside becomes an
    // index instead of endless recursion.
    addSavedReference(object);
    tag = TAG_NEW;
    serializeInt(tag);
    uint32_t uid = object->getTypeInfo()->uid;
    serializeUInt(uid);
    serializeNested(object);
    return;
  }
  if (m_mode != LOAD) return;
  int32_t tag = 0;
  serializeInt(tag);
  eObject* object = nullptr;
  if (tag == TAG_NULL) {
    *address = nullptr;
    return;
  }
  if (tag >= TAG_FIRST_INDEX) {
    object = static_cast<eObject*>(loadedReference(tag - TAG_FIRST_INDEX, RefKind::Object));
    const int32_t openDepth = m_loadTable[tag - TAG_FIRST_INDEX].openDepth;
    // Example: root A is read at depth 1, setting m_holderDepth to 1, and holds B by count at
    // depth 2. A counted reference from B to A has 1 >= 1 and is fatal. Had A taken B as a plain
    // pointer, m_holderDepth would be 2, and 1 < 2 lets it pass.
    if (hold == Hold::Counted && openDepth > 0 && openDepth >= m_holderDepth)
      eFatal("%s: %s refers back to %s (reference %i), whose record holds it: a reference cycle.", name(),
             openRecordClass(), object->getTypeInfo()->name, tag - TAG_FIRST_INDEX);
    // An object first taken by counted holders becomes kept as soon as one plain pointer names it.
    if (hold == Hold::Plain || m_nesting == 0) keepLoadedObject(tag - TAG_FIRST_INDEX);
  } else if (tag == TAG_NEW) {
    uint32_t uid = 0;
    serializeUInt(uid);
    eTypeInfo* record = eTypeInfo::getTypeInfo(uid);
    // Checked before creation, so no instance of an unexpected class is made.
    if (expected && !record->isKindOf(expected))
      eFatal("%s: object of class %s where %s is expected.", name(), record->name, expected->name);
    object = record->createInstance();
    if (!object) eFatal("abstract object deserialization [TypeInfo: 0x%08X - %s].", uid, record->name);
    if (!object->isKindOf<eRefCounter>()) {
      delete object;
      eFatal("%s: object of class %s is not reference counted, so no archive can share it.", name(), record->name);
    }
    // Entered before its record is read, matching the order of saving: the first object gets index
    // 0, and references from inside its own record find it.
    addLoadedObject(object, hold);
    *address = object;
    serializeNewRecord(object, m_loadTable.count() - 1, hold);
    return;
  } else {
    eFatal("%s: invalid object tag %i.", name(), tag);
  }
  // Reached only for objects already in the table; new ones were checked by their record's class.
  if (expected && !object->isKindOf(expected))
    eFatal("%s: object of class %s where %s is expected.", name(), object->getTypeInfo()->name, expected->name);
  *address = object;
}

void serializeRange(Archive& ar, int32_t range[2]) {
  ar.serializeInt(range[0]);
  ar.serializeInt(range[1]);
}

void saveArchive(const char* path, eObject* root, int32_t version, bool stateOnly) {
  Archive ar;
  ar.SaveOpen(version, stateOnly);
  ar.SerializeObject(&root);
  ar.SaveClose();
  ar.WriteFile(path);
}

// The load leaves a kept root uncounted, so the pointer returned here takes the reference that
// keeps it alive. A null root gives a null pointer.
eRefPtr<eRefCounter> ownLoaded(eObject* loaded) {
  if (loaded && loaded->isKindOf<eRefCounter>()) return eRefPtr<eRefCounter>(static_cast<eRefCounter*>(loaded));
  delete loaded;
  return eRefPtr<eRefCounter>();
}

// The root is read at nesting 0 and so outlives the local archive uncounted; the caller must take
// it over, for example with ownLoaded.
eObject* loadArchive(const Archive::Source& source, int32_t minVersion, int32_t currentVersion) {
  Archive ar;
  ar.Open(source);
  ar.LoadOpen(minVersion, currentVersion, false);
  eObject* root = nullptr;
  ar.SerializeObject(&root);
  ar.LoadClose();
  return root;
}

void serializeTypeInfo(Archive& ar, const eTypeInfo*& record) {
  // A uid of 0 stands for no type in both directions.
  int32_t uid = record ? int32_t(record->uid) : 0;
  ar.serializeInt(uid);
  if (ar.isLoading()) record = uid == 0 ? nullptr : eTypeInfo::getTypeInfo(uint32_t(uid));
}
