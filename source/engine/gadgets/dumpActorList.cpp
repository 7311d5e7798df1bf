/*
 * Formats one line per actor, sorts the lines and prints each distinct one with its count. The
 * report goes both to stdout and to std::clog, and both are flushed at the end.
 */
#include "engine/gadgets/dumpActorList.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/io/Paths.h"
#include "engine/gadgets/Anim.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

namespace {
const char* const LOG_RULE = "// ----------------------------------------------------------------------------";
constexpr int MODEL_NAME_CHARS = 15;

eString actorModelName(const Actor* actor) {
  const Script* script = actor->script();
  if (!script) return eString();
  eString model = script->getStringProp("model", eString());
  // An empty "model" falls back to "mesh"; the result is cut to the width of its column.
  if (model.length() == 0) model = script->getStringProp("mesh", eString());
  return model.left(MODEL_NAME_CHARS);
}

eString actorFirstAnimName(const Actor* actor) {
  // Only the first gadget is examined; an actor whose first gadget is not an Anim gets an empty
  // prefix, even if a later one is.
  Gadget* first = actor->gadgets.count() > 0 ? actor->gadgets[0].get() : nullptr;
  if (!first || !first->isKindOf<Anim>()) return eString();
  const eString& prefix = static_cast<Anim*>(first)->prefix();
  return prefix.equals("Enm_Jet_Pak_") ? eString("jet_") : prefix;
}
}  // namespace

void dumpActorList() {
  printf("%s\ntheActors.length() = %i\n", LOG_RULE, theActors.count());
  std::clog << LOG_RULE << "\ntheActors.length() = " << theActors.count() << "\n";
  std::vector<std::string> lines;
  for (const Actor* a : theActors) {
    eString className = normalizePath(a->getScriptName(true), 2);
    lines.push_back(eString::format("%15s|%-4s - %s", actorModelName(a).c_str(), actorFirstAnimName(a).c_str(),
                                    className.c_str())
                        .c_str());
  }
  // Sorting puts equal lines next to each other, which the counting below relies on.
  std::sort(lines.begin(), lines.end());
  for (size_t i = 0; i < lines.size();) {
    // Finds the end of the run of equal lines: sorted A, A, B prints A with 2, then B with 1. The
    // run holds at least line i itself, so the loop always advances.
    size_t j = i;
    while (j < lines.size() && lines[j] == lines[i]) ++j;
    const eString line = eString::format("%3i x %s\n", int(j - i), lines[i].c_str());
    printf("%s", line.c_str());
    std::clog << line.c_str();
    i = j;
  }
  std::clog << LOG_RULE << "\n";
  printf("%s\n", LOG_RULE);
  std::clog.flush();
  fflush(stdout);
}
