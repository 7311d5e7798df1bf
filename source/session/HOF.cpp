/*
 * Keeps a fixed table of ranked results for each level, mirrors it to disk and offers it to
 * scripts. A new result enters through record(), which picks the current level's block, inserts in
 * order and saves at once. load() and loadImage() both place bytes in the stream that
 * theSaveGameStream() returns and then hand over to readStream(). That stream is also the one
 * save() fills, so its image lasts only until the next save or load.
 */
#include "session/HOF.h"

#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "session/LevelList.h"
#include "session/SaveGame.h"
#include "session/SaveStore.h"

E_IMPLEMENT_TABLE_CLASS(eHOF, eHOF, &eHOF::classHandler)

namespace {
const char16_t EMPTY_NAME[] = u"------";
const char16_t FILE_DESCRIPTION[] = u"HighScore";

eHOF* self(eObject* object) { return static_cast<eHOF*>(object); }

// A wide string cell refers to the text's buffer without holding a count on it.
eWString wideArgument(ScriptCell cell) {
  eWString text;
  if (cell) text.adoptBuffer(reinterpret_cast<eWString::Buffer*>(cell));
  return text;
}

ScriptCell* nativeSaveRecordPoints(eObject* object, ScriptCell* top) {
  const eWString name = wideArgument(top[-2]);
  self(object)->record(top[-2] ? &name : nullptr, eHOF::KIND_POINTS, float(cellToInt(top[-1])), false);
  return top - 2;
}
ScriptCell* nativeSaveRecordSeconds(eObject* object, ScriptCell* top) {
  const eWString name = wideArgument(top[-2]);
  self(object)->record(top[-2] ? &name : nullptr, eHOF::KIND_SECONDS, cellToFloat(top[-1]), true);
  return top - 2;
}
ScriptCell nativeIsDirty(eObject* object, ScriptCell) { return cellFromInt(self(object)->isDirty()); }
}  // namespace

eHOF::eHOF() {
  setName(GADGET_NAME);
  clear();
}

void eHOF::clear() {
  // Zeroing first gives the marks and reserved bytes a fixed value in the file. The records still
  // need the loop, because kind 0 is KIND_SECONDS and not an empty slot.
  memset(m_table, 0, sizeof m_table);
  for (LevelBlock& block : m_table)
    for (Record& r : block.records) {
      r.kind = KIND_EMPTY;
      r.value = 0;
      memcpy(r.name, EMPTY_NAME, sizeof EMPTY_NAME);
    }
  m_dirty = 0;
}

eHOF::LevelBlock* eHOF::levelBlock(int index) { return index >= 0 && index < MAX_LEVELS ? &m_table[index] : nullptr; }
eHOF::LevelBlock* eHOF::levelBlock() { return levelBlock(theGame().currentLevel()); }

void eHOF::record(const eWString* name, Kind kind, float value, bool lowerIsBetter) {
  LevelBlock* block = levelBlock();
  if (!name || !block) return;
  // An empty slot loses to any result. Otherwise the comparison is strict, so a tie ranks below
  // the earlier result: 70 points entered into 90, 70, 50 lands at index 2 and gives 90, 70, 70,
  // 50. The stored kind is not compared, so a level has to keep to one kind.
  const auto worse = [&](const Record& r) {
    return r.kind == KIND_EMPTY || (lowerIsBetter ? r.value > value : r.value < value);
  };
  // The last slot is the worst one, so failing to beat it ends the call. Passing this test also
  // guarantees that the search below stops inside the block.
  if (!worse(block->records[RECORDS_PER_LEVEL - 1])) return;
  int i = 0;
  while (!worse(block->records[i])) ++i;
  for (int k = RECORDS_PER_LEVEL - 1; k > i; --k) block->records[k] = block->records[k - 1];
  Record& r = block->records[i];
  r.kind = kind;
  r.value = value;
  memset(r.name, 0, sizeof r.name);
  // A name of 8 or more units fills the field without a terminator, so readers must stop at
  // NAME_UNITS.
  for (int k = 0; k < NAME_UNITS && k < name->length(); ++k) r.name[k] = (*name)[k];
  m_dirty = 1;
  save();
}

void eHOF::swapTable(eSaveGame& stream) { stream.swap(m_table, TABLE_SIZE); }

void eHOF::save() {
  eSaveGame& stream = theSaveGameStream();
  stream.beginSave();
  swapTable(stream);
  stream.endSave();
  // Without a store the image is built but not written. m_dirty stays set after saving;
  // clearDirty() or clear() resets it.
  if (eSaveStore* store = theSaveStore()) store->saveFile(FILE_NAME, eWString(FILE_DESCRIPTION), stream);
}

bool eHOF::readStream(int32_t n) {
  eSaveGame& stream = theSaveGameStream();
  stream.setLoadSource(FILE_NAME, eSaveGame::HALL_OF_FAME_KIND);
  // Reading into a local table means m_table is replaced only after endLoad() accepts the stream.
  LevelBlock loaded[MAX_LEVELS];
  if (!stream.beginLoad(n)) {
    clear();
    return false;
  }
  stream.swap(loaded, TABLE_SIZE);
  if (!stream.endLoad()) {
    clear();
    return false;
  }
  memcpy(m_table, loaded, sizeof m_table);
  return true;
}

bool eHOF::loadImage(const void* bytes, int32_t n) {
  if (n <= 0 || n > eSaveGame::MAX_SIZE) {
    clear();
    return false;
  }
  memcpy(theSaveGameStream().image(), bytes, size_t(n));
  return readStream(n);
}

void eHOF::load() {
  eSaveStore* store = theSaveStore();
  // With no store n is -1, and the n <= 0 test further down leaves before store is used.
  const int32_t n = store ? store->fileSize(FILE_NAME) : -1;
  eSaveGame& stream = theSaveGameStream();
  stream.setLoadSource(FILE_NAME, eSaveGame::HALL_OF_FAME_KIND);
  // An empty or oversized file is named as a torn one is, and the table starts anew.
  if (n == 0) stream.printLoadWarning("invalid %s: empty: replaced by the defaults.", eSaveGame::HALL_OF_FAME_KIND);
  if (n > eSaveGame::MAX_SIZE)
    stream.printLoadWarning("invalid %s: %i bytes, larger than a save (%i): replaced by the defaults.",
                            eSaveGame::HALL_OF_FAME_KIND, int(n), int(eSaveGame::MAX_SIZE));
  if (n <= 0 || n > eSaveGame::MAX_SIZE || !store->readFile(FILE_NAME, stream.image(), n)) {
    clear();
    return;
  }
  readStream(n);
}

void eHOF::markLevel(int level, bool saveNow) {
  LevelBlock* block = levelBlock(level);
  if (!block || block->mark) return;
  block->mark = 1;
  // With saveNow false the mark stays in memory until something else saves the table.
  if (!saveNow) return;
  m_dirty = 1;
  save();
}

int eHOF::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumStackProc("saveRecordPoints", &nativeSaveRecordPoints, type,
                     nativeSignature(TYPE_VOID, TYPE_WSTR, TYPE_INT));
    e->enumStackProc("saveRecordSeconds", &nativeSaveRecordSeconds, type,
                     nativeSignature(TYPE_VOID, TYPE_WSTR, TYPE_FLOAT));
    e->enumSimpleProc("isDirty", &nativeIsDirty, type, nativeSignature(TYPE_BOOL));
  }
  return defaultClassHandler(object, msg);
}

eHOF& theHOF() {
  static eHOF* s_hof = [] {
    auto* h = new eHOF;
    h->ref();
    return h;
  }();
  return *s_hof;
}
