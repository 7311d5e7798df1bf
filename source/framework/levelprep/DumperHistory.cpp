/*
 * Keeps short lists of filter texts, newest first, stores them in the registry and hands the
 * selected ones to the dump manager. load and save move a list between memory and registry, while
 * add and clear change memory only, so changes last only after a save. The selection is an index
 * into the list, or -1 for none, and each change to the list sets it again.
 */
#include "framework/levelprep/DumperHistory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/vm/DumpMgr.h"
#include "port/dialogs/DeveloperDialogs.h"
#include "port/registry/Registry.h"

namespace {
constexpr const char* COUNT_VALUE = "numItemsInHistory";
constexpr const char* SELECTED_VALUE = "lastSelected";

std::string entryValue(int i) { return "str_" + std::to_string(i); }

// Succeeds only if the whole text is a decimal number, so "12x" fails. On failure the output keeps
// its value, which lets load preset its defaults.
bool readNumber(const std::string& key, const char* name, int32_t* out) {
  std::string text;
  if (!portRegistryRead(key, name, &text) || text.empty()) return false;
  char* end = nullptr;
  const long v = strtol(text.c_str(), &end, 10);
  if (*end) return false;
  *out = int32_t(v);
  return true;
}

bool isBlank(const eString& text) {
  for (int i = 0; i < text.length(); ++i)
    if (text[i] != ' ') return false;
  return true;
}
}  // namespace

void eDumperHistory::load() {
  const std::string key = std::string(REGISTRY_KEY) + m_name.c_str();
  int32_t n = 0, selected = -1;
  // Without a stored count the list in memory stays as it was.
  if (!readNumber(key, COUNT_VALUE, &n)) return;
  readNumber(key, SELECTED_VALUE, &selected);
  m_entries.freeStorage();
  m_lastSelected = -1;
  if (n > MAX_ENTRIES) n = MAX_ENTRIES;
  for (int i = 0; i < n; ++i) {
    std::string text;
    if (!portRegistryRead(key, entryValue(i), &text)) continue;
    if (text.size() > size_t(MAX_TEXT)) text.resize(MAX_TEXT);
    m_entries.append(eString(text.c_str()));
  }
  // Checked against the entries really read, since missing ones are skipped. If the count is 3 and
  // "str_1" is missing, two remain, and a stored selection of 2 becomes -1.
  m_lastSelected = selected >= -1 && selected < m_entries.count() ? selected : -1;
}

void eDumperHistory::save() const {
  const std::string key = std::string(REGISTRY_KEY) + m_name.c_str();
  // Writes every slot, with empty text past the end, so entries of a longer earlier list do not
  // linger.
  for (int i = 0; i < MAX_ENTRIES; ++i)
    portRegistryWrite(key, entryValue(i), i < m_entries.count() ? m_entries[i].c_str() : "");
  portRegistryWrite(key, SELECTED_VALUE, std::to_string(m_lastSelected));
  portRegistryWrite(key, COUNT_VALUE, std::to_string(m_entries.count()));
}

void eDumperHistory::add(const eString& given) {
  // A line break would end the registry file's line.
  std::string plain = isBlank(given) ? std::string() : std::string(given.c_str());
  for (char& c : plain)
    if (c == '\n' || c == '\r') c = ' ';
  const eString text(plain.c_str());
  // A text already in the list is selected where it stands, without being moved to the front.
  for (int i = 0; i < m_entries.count(); ++i)
    if (m_entries[i].length() == text.length() && m_entries[i] == text) {
      m_lastSelected = i;
      return;
    }
  if (m_entries.count() == MAX_ENTRIES) m_entries.removeOrdered(MAX_ENTRIES - 1);
  m_entries.append(text);
  // Carries the new entry to the front and keeps the order of the rest: A, B, C becomes A, C, B
  // and then C, A, B.
  for (int i = m_entries.count() - 1; i > 0; --i) std::swap(m_entries[i], m_entries[i - 1]);
  m_lastSelected = 0;
}

void eDumperHistory::clear() {
  m_entries.freeStorage();
  m_lastSelected = -1;
}

void eDumperHistory::fillCombo(portCombo& combo) const {
  combo.items.clear();
  for (const eString& e : m_entries) combo.items.push_back(e.c_str());
  combo.selected = m_lastSelected;
  printf(" _lastSelected %d \n", m_lastSelected);
  // With no selection the combo shows the first entry as its text, whereas selectedText returns an
  // empty string.
  combo.text = m_entries.count() == 0 ? "" : m_entries[m_lastSelected >= 0 ? m_lastSelected : 0].c_str();
}

eString eDumperHistory::selectedText() const {
  return m_lastSelected >= 0 && m_lastSelected < m_entries.count() ? m_entries[m_lastSelected] : eString();
}

void eDumperHistories::loadAll() {
  for (eDumperHistory& h : histories) h.load();
}

eDumperHistories& theDumperHistories() {
  static eDumperHistories histories;
  return histories;
}

void applyDumperHistories() {
  eDumperHistories& h = theDumperHistories();
  // selectedText returns a temporary, so the pointer passed is valid only until the call ends.
  theDumpMgr.setMsgDumperFilter(h.histories[eDumperHistories::MESSAGE].selectedText().c_str());
  theDumpMgr.setAnimDumperFilter(h.histories[eDumperHistories::ANIM].selectedText().c_str());
  theDumpMgr.setStateDumperFilter(h.histories[eDumperHistories::STATE].selectedText().c_str());
}

void loadAndApplyDumperHistories() {
  theDumperHistories().loadAll();
  applyDumperHistories();
}
