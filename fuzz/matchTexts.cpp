// Feeds arbitrary peer input to the match: each line as a received text of the vote (chat lines and the server's
// "/cmd:" answers to the character selection), and the bytes as the power-up manager's ammunition block and
// replicated state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "match/Chat.h"
#include "match/PowerUpMP.h"
#include "net/NetMgr.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
ePowerUpManagerMP* s_manager = nullptr;
FILE* s_sink = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  s_sink = fopen("/dev/null", "w");
  s_manager = new ePowerUpManagerMP;
  s_manager->ref();
  theNetMgr().startTestSession(false, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    theVote().addMessage(text.substr(start, end - start).c_str());
    start = end + 1;
  }
  uint8_t ammo[ePowerUpManagerMP::MAX_WEAPONS] = {};
  memcpy(ammo, data, size < sizeof ammo ? size : sizeof ammo);
  s_manager->apply(s_manager->ammo, ammo, int(sizeof ammo));
  s_manager->read(data, int(size));
  s_manager->dump(s_sink, data, int(size));
  return 0;
}
