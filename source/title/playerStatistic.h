#pragma once
// The player slots' profiles and statistics: ePlayerProfile holds a player's name; ePlayerStatistic a table of
// named values that a minigame's scripts register, raise and read; ePlayerStatisticGadget is the scripts' door to
// the statistic of the player who owns its actor.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class ePlayerProfile : public eRefCounter {
  E_DECLARE_CLASS(ePlayerProfile)
 public:
  const eWString& name() const { return m_name; }
  void setName(const eWString& name) { m_name = name; }
  void clearName() { m_name = eWString(); }

 private:
  eWString m_name;
};

class eOneStatItem : public eRefCounter {
 public:
  enum Type : int32_t { TAG_TYPE_TIME = 0, TAG_TYPE_INT = 1, TAG_TYPE_PERCENT = 2 };

  eOneStatItem(const eString& tag, int32_t type) : tag(tag), type(type) {}

  eString tag;
  float value = 0;
  int32_t type;
};

class ePlayerStatistic : public eRefCounter {
 public:
  // The item's index; -1 when no item has the tag (exact compare).
  int find(const eString& tag) const;
  // An existing tag keeps its type and value.
  void addTag(const eString& tag, int32_t type);
  // Fatal for a tag never added.
  float getValue(const eString& tag) const;
  void setValue(const eString& tag, float value);
  void reset();
  void clear() { m_items.clear(); }

  int count() const { return m_items.count(); }
  const eOneStatItem& item(int i) const { return *m_items[i]; }

 private:
  eArray<eRefPtr<eOneStatItem>> m_items;
};

class ePlayerStatisticGadget : public Gadget {
  E_DECLARE_CLASS(ePlayerStatisticGadget)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  // Clears the statistics of the players of the running game.
  void begin(Actor* actor, State* state) override;

  void addTag(const eString& tag, int32_t type);
  void incrementValue(const eString& tag, float delta);
  void setValue(const eString& tag, float value);
  float getValue(const eString& tag);
  void resetStatistic();

  bool force2ndPlayer = false;

 private:
  // The statistic the operations work on; fatal without one, naming the operation's line and text.
  ePlayerStatistic* chooseStatistic(int line, const char* what);
};
