#include "title/VimboGamelet.h"

#include "core/lang/ClassTable.h"
#include "title/GameShellLinks.h"

E_IMPLEMENT_TABLE_CLASS(eVimboGamelet, eVimboGamelet, nullptr)

eVimboGamelet::eVimboGamelet() { linkGameShell(); }

bool eVimboGamelet::parseOption(const char* text) { return eQuib2Gamelet::parseOption(text); }

void eVimboGamelet::onProfileSaved() {
  eQuib2Gamelet::onProfileSaved();
  if (!m_singlePlayerPending) return;
  m_singlePlayerPending = false;
  postCommand(CMD_PLAY);
}
