// The application factory: the framework's game application, after the modules' static gadgets are registered.
#include "engine/app/Application.h"
#include "engine/modules/ModuleLink.h"
#include "quib2/quib2main.h"

eApplication* createGameApplication() {
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  linkUIModule();
  linkEffectsModule();
  return new eQuib2Gamelet;
}
