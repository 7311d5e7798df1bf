#include "engine/app/Application.h"
#include "engine/app/precompileScripts.h"
#include "engine/app/runGame.h"

int main(int argc, char** argv) {
  if (hasScriptCheckRequest(argc, argv)) return runScriptCheck(argc, argv, &createGameApplication);
  return runGame(argc, argv);
}
