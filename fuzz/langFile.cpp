// Feeds arbitrary bytes to the UTF-16 language-file reader as the language file and the extra file of a
// language, then looks up, replaces and prints what it read; every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/theLang.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("lang");

// One entry of the extra file, so that a tag of the input may clash with it.
constexpr char16_t EXTRA_FILE[] = u"\xFEFF" u"menu_ok, 0, \"OK\"\r\n";

void lookUp(const eString& tag, const eWString& text, void* user) {
  const eLang& lang = *static_cast<const eLang*>(user);
  bool audio = false;
  if (!lang.find(tag.c_str(), &audio)) abort();
  lang.convertAndReplace(tag.c_str(), text.left(2), eWString(u"%s"));
  lang.convertAndReplaceNumber(tag.c_str(), eWString(u"%d"), -12);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_folder.write("localization/lang_extra.ini", EXTRA_FILE, sizeof EXTRA_FILE - sizeof(char16_t));
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write("localization/de/lang_de.ini", data, size);
  eLang lang;
  lang.setLanguage("de");
  try {
    lang.load();
    lang.forEach(&lookUp, &lang);
    lang.print();
  } catch (const eException&) {
  }
  return 0;
}
