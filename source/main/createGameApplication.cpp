// The application factory: the title's application, after the modules' static gadgets are registered.
#include "engine/app/Application.h"
#include "main/ModuleLink.h"
#include "title/VimboGamelet.h"

eApplication* createGameApplication() {
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  linkUIModule();
  linkEffectsModule();
  return new eVimboGamelet;
}
