#pragma once
// The histories of the run-time dumpers' filters, kept from one run to the next in the registry file: the last
// MAX_ENTRIES texts of each, the most recent first, and the one selected.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"

struct portCombo;

class eDumperHistory {
 public:
  static constexpr int MAX_ENTRIES = 10;
  static constexpr int MAX_TEXT = 1024;
  static constexpr const char* REGISTRY_KEY = "SOFTWARE\\velm\\engine\\";

  explicit eDumperHistory(const char* name) : m_name(name) {}

  // Leaves the history as it is when its key is not in the registry.
  void load();
  void save() const;
  // A known text becomes the selected one where it stands; a new one goes to the front, the oldest dropped.
  void add(const eString& text);
  void clear();
  // The entries and the selection for a combo box of the dumper dialog.
  void fillCombo(portCombo& combo) const;

  int count() const { return m_entries.count(); }
  const eString& entry(int i) const { return m_entries[i]; }
  int lastSelected() const { return m_lastSelected; }
  void setLastSelected(int i) { m_lastSelected = i; }
  // The selected entry, empty when none.
  eString selectedText() const;
  const eString& name() const { return m_name; }

 private:
  eArray<eString> m_entries;
  int32_t m_lastSelected = -1;
  eString m_name;
};

// The histories of the message, state and animation dumpers.
struct eDumperHistories {
  enum Which { MESSAGE = 0, STATE = 1, ANIM = 2, COUNT = 3 };
  eDumperHistory histories[COUNT] = {eDumperHistory("msgDumperHistory"), eDumperHistory("stateDumperHistory"),
                                     eDumperHistory("animDumperHistory")};
  void loadAll();
};
eDumperHistories& theDumperHistories();

// Gives each dumper the selected filter of its history.
void applyDumperHistories();
// At the game's start: the histories are loaded, then applied.
void loadAndApplyDumperHistories();
