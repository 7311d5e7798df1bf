#pragma once
// eHOF: the program's "theHOF": the best five results of every level (points, more is better, or seconds, less
// is better) with the players' names, kept in "Hall Of Fame.PammaroHighScores" through the save-game stream.
#include <cstdint>

#include "engine/script/runtime/Gadget.h"

class eSaveGame;

class eHOF : public Gadget {
  E_DECLARE_CLASS(eHOF)
 public:
  static constexpr const char* GADGET_NAME = "theHOF";
  static constexpr const char* FILE_NAME = "Hall Of Fame.PammaroHighScores";
  static constexpr int MAX_LEVELS = 50;
  static constexpr int RECORDS_PER_LEVEL = 5;
  static constexpr int NAME_UNITS = 8;
  enum Kind : int32_t { KIND_SECONDS = 0, KIND_POINTS = 1, KIND_EMPTY = 3 };

  struct Record {
    int32_t kind;
    float value;
    char16_t name[NAME_UNITS];
    int32_t reserved;
  };
  struct LevelBlock {
    Record records[RECORDS_PER_LEVEL];
    uint8_t mark;
    uint8_t spare[3];
  };
  static_assert(sizeof(Record) == 28 && sizeof(LevelBlock) == 144, "the hall of fame's file layout");
  static constexpr int TABLE_SIZE = MAX_LEVELS * int(sizeof(LevelBlock));

  eHOF();
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  // Enters a result of the current level when it is among its best five; the name's first 8 units are kept.
  void record(const eWString* name, Kind kind, float value, bool lowerIsBetter);
  void clear();
  void save();
  // Reads the file; a missing, oversized, short or corrupt file clears the table.
  void load();
  // Reads a hall-of-fame image of n bytes; false (and the table cleared) when it is not one.
  bool loadImage(const void* bytes, int32_t n);
  void markLevel(int level, bool save);
  void clearDirty() { m_dirty = 0; }
  bool isDirty() const { return m_dirty != 0; }
  LevelBlock* levelBlock();
  LevelBlock* levelBlock(int index);

 private:
  void swapTable(eSaveGame& stream);
  // The image of n bytes in the shared stream; the table is cleared when it is not a hall of fame.
  bool readStream(int32_t n);

  LevelBlock m_table[MAX_LEVELS];
  uint8_t m_dirty = 0;
};

eHOF& theHOF();
