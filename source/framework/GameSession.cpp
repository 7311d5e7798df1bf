/*
 * Keeps the pointer to the session in use and implements the plain level list that serves while
 * none is set. Loading turns the lines of the level file into entries of the single-player or the
 * multiplayer list, and the calls by index then work on whichever list the multiplayer switch
 * selects. Options have to be parsed before loading, because the one that shares names between the
 * lists is read as a line is added.
 */
#include "framework/GameSession.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/app/theLang.h"

namespace {
ePlainLevelList s_plainList;
eGameSession* s_session = nullptr;

// Cuts after the last slash, then after the last backslash in what remains, so mixed separators
// work: "a\b/mp_x" gives "mp_x". The result points into the given line.
const char* fileNamePart(const char* line) {
  const char* slash = strrchr(line, '/');
  const char* part = slash ? slash + 1 : line;
  const char* backslash = strrchr(part, '\\');
  return backslash ? backslash + 1 : part;
}
}  // namespace

eGameSession& theGameSession() { return s_session ? *s_session : s_plainList; }
void setGameSession(eGameSession* session) { s_session = session; }

void ePlainLevelList::load() {
  TextFileReader reader(LEVEL_FILE, false);
  char line[MAX_LINE];
  while (reader.readLine(line, MAX_LINE))
    if (strncmp(line, "chapter", 7) != 0) addLevelLine(line);
  if (levelCount() == 0) eFatal("%s: No levels.", LEVEL_FILE);
}

void ePlainLevelList::addLevelLine(const char* line) {
  // Tested before "mp:" is cut off, since that prefix itself counts: "mp:arena" is multiplayer and
  // is stored as "arena".
  const bool multiplayer = strncmp(fileNamePart(line), "mp", 2) == 0;
  if (strncmp(line, "mp:", 3) == 0) line += 3;
  // The file name is the line's first token; the rest holds the level's parameters.
  const char* end = line + strcspn(line, " \t[");
  Level level;
  level.name = eString(line, size_t(end - line));
  if (multiplayer) {
    m_mpLevels.append(level);
    return;
  }
  m_spLevels.append(level);
  // The two lists hold separate entries, so opening the level in one leaves it shut in the other.
  if (m_sameNamesForMP) m_mpLevels.append(level);
}

bool ePlainLevelList::parseOption(const char* option) {
  if (strcmp(option, "-usethesamelevelnamesformp") != 0) return false;
  m_sameNamesForMP = true;
  return true;
}

eString ePlainLevelList::levelName(int index) const {
  return index >= 0 && index < levelCount() ? list()[index].name : eString();
}

eWString ePlainLevelList::displayName(int index) const {
  char key[32];
  // Tags count from 1: index 0 asks for "level_1", or "mp_level_1" in multiplayer. Without the tag
  // the file name is shown.
  snprintf(key, sizeof key, "%slevel_%i", m_multiplayer ? "mp_" : "", index + 1);
  return theLang.hasTag(key) ? theLang.convertText(key) : eWString::eWStringFromString(levelName(index));
}

bool ePlainLevelList::isLevelOpen(int index) const { return index >= 0 && index < levelCount() && list()[index].open; }

void ePlainLevelList::setLevelOpen(int index, bool open) {
  if (index >= 0 && index < levelCount()) list()[index].open = open;
}

void ePlainLevelList::unlockAll() {
  for (int i = 0; i < levelCount(); ++i) list()[i].open = true;
}

// Ignores case; of duplicate names the lowest index wins.
int ePlainLevelList::findLevel(const char* name) const {
  for (int i = 0; i < levelCount(); ++i)
    if (strcasecmp(list()[i].name.c_str(), name) == 0) return i;
  return -1;
}

// An id outside the table is dropped here and reads back as 0.
void ePlainLevelList::setPersistentFloat(int id, float value) {
  if (id >= 0 && id < PERSISTENT_FLOATS) m_floats[id] = value;
}

float ePlainLevelList::getPersistentFloat(int id) const { return id >= 0 && id < PERSISTENT_FLOATS ? m_floats[id] : 0; }

void ePlainLevelList::enablePersistentBool(int id) {
  if (id >= 0 && id < PERSISTENT_BOOLS) m_bools[id] = true;
}

bool ePlainLevelList::getPersistentBool(int id) const { return id >= 0 && id < PERSISTENT_BOOLS && m_bools[id]; }

void ePlainLevelList::resetProgress() {
  // Touches the selected list only: its first entry ends open, the others shut.
  for (int i = 0; i < levelCount(); ++i) list()[i].open = i == 0;
  m_currentLevel = 0;
}

void ePlainLevelList::endSession() { printf("theGame.endSession()\n"); }
void ePlainLevelList::abandonGame() { printf("theGame.abandonGame()\n"); }

void ePlainLevelList::printItemReport(const char* label) {
  printf("------------------------------------------------------------------\n");
  printf("BGN: %s\n", label);
  for (int i = 0; i < levelCount(); ++i) printf("%2i: %s\n", i, list()[i].name.c_str());
}
