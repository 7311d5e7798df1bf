#pragma once
// Archive: the .ar serialiser; one serialize operation per class reads and writes both directions.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"

class Archive {
 public:
  enum Mode : int32_t { IDLE = 0, LOAD = 1, SAVE = 2 };
  enum class RefKind : uint8_t { Object, StringBuffer };

  static constexpr int32_t FILE_BUFFER_SIZE = 262144;
  static constexpr int32_t SAVE_TABLE_SLOTS = 711573;
  static constexpr int32_t DEFAULT_LOAD_ENTRIES = 100000;
  static constexpr int32_t SCENE_VERSION = 149;
  static constexpr int32_t SCENE_MIN_VERSION = 139;
  // Records nest by recursion: deeper nesting would exhaust the stack.
  static constexpr int32_t MAX_OBJECT_NESTING = 8192;

  // A load source: a file path, or a memory block (data, size) that the archive does not own.
  struct Source {
    const char* path = nullptr;
    const void* data = nullptr;
    int32_t size = 0;
    static Source file(const char* p) { return Source{p, nullptr, 0}; }
    static Source memory(const void* d, int32_t n) { return Source{nullptr, d, n}; }
  };

  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool Open(const Source& source);
  void LoadOpen(int32_t minVersion, int32_t currentVersion, bool stateOnly = false);
  void LoadClose();
  void SaveOpen(int32_t version, bool stateOnly = false);
  void SaveClose();
  // The buffer as a whole file (writeFile: a failure is fatal).
  bool WriteFile(const char* path);
  // The same for a file the game can do without: a failure is a warning, answered false.
  bool WriteFileOrWarn(const char* path);

  void SerializeBytes(void* address, int32_t n);
  // Stores or loads an object reference. The load table holds a counted reference on every loaded object until
  // the load closes; an object that the caller takes as a plain pointer (this call, serializePtr, the root)
  // then stays alive uncounted, while one that only counted holders took lives as long as they hold it.
  void SerializeObject(eObject** address);
  // As SerializeObject, but a loaded object that is not of the expected class is fatal.
  void SerializeObject(eObject** address, const eTypeInfo* expected);
  // A kept counted reference: fatal when it names a record still being read that holds the reading record
  // through counted references, which would then hold itself.
  template <typename T>
  void serializeRef(eRefPtr<T>& ref) {
    eObject* object = ref.get();
    serializeObject(&object, T::staticTypeInfo(), Hold::Counted);
    if (isLoading()) ref = static_cast<T*>(object);
  }
  // As serializeRef, for a reference that the reader drops once the record is read: it holds nothing, so it may
  // name any record still being read.
  template <typename T>
  void serializeDroppedRef(eRefPtr<T>& ref) {
    eObject* object = ref.get();
    serializeObject(&object, T::staticTypeInfo(), Hold::Dropped);
    if (isLoading()) ref = static_cast<T*>(object);
  }
  template <typename T>
  void serializePtr(T*& ptr) {
    eObject* object = ptr;
    serializeObject(&object, T::staticTypeInfo(), Hold::Plain);
    if (isLoading()) ptr = static_cast<T*>(object);
  }
  // Before the first object of a load, pre-enters an existing object (kept alive uncounted, like a root);
  // inside a record, enters an object that the record has made.
  void AddReference(eObject* object);
  eObject* GetLoadedObject(int32_t i) const;

  void serializeInt(int32_t& v) { SerializeBytes(&v, 4); }
  void serializeUInt(uint32_t& v) { SerializeBytes(&v, 4); }
  void serializeFloat(float& v) { SerializeBytes(&v, 4); }
  void serializeBool(bool& v);
  void serializeByte(uint8_t& v) { SerializeBytes(&v, 1); }
  void serializeShort(int16_t& v) { SerializeBytes(&v, 2); }
  void serializeUShort(uint16_t& v) { SerializeBytes(&v, 2); }
  // A count read from the archive: fatal when negative or larger than the bytes left could hold.
  void serializeCount(int32_t& count, int32_t bytesPerElement);

  Mode mode() const { return m_mode; }
  bool isLoading() const { return m_mode == LOAD; }
  bool isSaving() const { return m_mode == SAVE; }
  int32_t version() const { return m_version; }
  bool stateOnly() const { return m_stateOnly; }
  const char* name() const;
  int32_t length() const { return m_length; }
  const uint8_t* buffer() const { return m_buffer; }
  int32_t referenceCount() const { return m_refCount; }

  // The reference table, shared by objects and string buffers.
  int32_t findSavedReference(const void* p) const;  // index, or -1
  void addSavedReference(const void* p);
  void addLoadedReference(void* p, RefKind kind);
  void* loadedReference(int32_t index, RefKind kind) const;  // fatal when absent or of another kind
  // Fatal when fewer than n bytes remain to be read.
  void checkRemaining(int64_t n) const;
  [[noreturn]] void failRead() const;

 private:
  // How the taker of a loaded object holds it: by counted reference, by one dropped after the record, or as a
  // plain pointer that the load table keeps valid once the load closes.
  enum class Hold : uint8_t { Counted, Dropped, Plain };
  struct SaveSlot {
    const void* object;
    int32_t index;
  };
  struct LoadEntry {
    void* pointer;
    RefKind kind;
    bool counted;  // an eRefCounter, on which the table holds a reference
    bool kept;     // taken as a plain pointer: survives the close uncounted
    int32_t openDepth;  // while its record is read, its nesting depth; else 0
  };

  void serializeObject(eObject** address, const eTypeInfo* expected, Hold hold);
  void addLoadedObject(eObject* object, Hold hold);
  void keepLoadedObject(int32_t index);
  void releaseLoadTable(bool keepTaken);
  void serializeNested(eObject* object);
  void serializeNewRecord(eObject* object, int32_t index, Hold hold);
  const char* openRecordClass() const;  // of the innermost record being read
  void readBytes(uint8_t* dst, int32_t n);
  void writeBytes(const uint8_t* src, int32_t n);
  void refill();
  int64_t bytesRemaining() const;
  void freeBuffer();
  void clearTables();

  Mode m_mode = IDLE;
  int32_t m_length = 0;
  int32_t m_cursor = 0;
  int32_t m_capacity = 0;
  uint8_t* m_buffer = nullptr;
  bool m_ownsBuffer = false;
  int32_t m_version = 0;
  bool m_stateOnly = false;
  SaveSlot* m_saveTable = nullptr;
  eArray<int32_t> m_usedSaveSlots;  // cleared per save instead of the whole table
  eArray<LoadEntry> m_loadTable;
  int32_t m_refCount = 0;
  char* m_name = nullptr;
  int32_t m_file = -1;
  int32_t m_fileSize = -1;
  int32_t m_bytesRead = 0;
  int32_t m_nesting = 0;
  int32_t m_openRecord = -1;  // load table index of the innermost record being read
  // The records open from this depth down hold the innermost one through counted references.
  int32_t m_holderDepth = 0;
};

void serializeRange(Archive& ar, int32_t range[2]);
void saveArchive(const char* path, eObject* root, int32_t version, bool stateOnly = false);
eObject* loadArchive(const Archive::Source& source, int32_t minVersion, int32_t currentVersion);
// Takes a loaded root: held when it is a counted object, else deleted at once (and null is given).
eRefPtr<eRefCounter> ownLoaded(eObject* loaded);
