/*
 * Holds the one installed gadget host and falls back to an empty one, so theGadgetHost can return
 * a reference without a null check. Installing a host also points the hero and observer finders at
 * it, and passing null clears them together.
 */
#include "engine/gadgets/GadgetHost.h"

#include "engine/physics/CurrentHero.h"
#include "engine/render/DrawContext.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"

namespace {
class EmptyHost final : public eGadgetHost {};
EmptyHost s_emptyHost;
eGadgetHost* s_host = &s_emptyHost;
}  // namespace

eGadgetHost& theGadgetHost() { return *s_host; }
void setGadgetHost(eGadgetHost* host) {
  s_host = host ? host : &s_emptyHost;
  // The queries below the gadgets reach the hero through the host too.
  currentHeroFinder = host ? +[] { return theGadgetHost().getHero(); } : nullptr;
  currentObserverFinder = host ? +[] { return theGadgetHost().getObserverNode(); } : nullptr;
  Gadget::applicationHero = host ? +[]() -> eTransform* { return theGadgetHost().getHero(); } : nullptr;
}

// Hosts that do not override this share one static array, which starts at zero and keeps what is
// written.
float* eGadgetHost::committedFloatCells() {
  static float emptyGameCells[COMMITTED_FLOATS] = {};
  return emptyGameCells;
}

bool eGadgetHost::getViewProjection(eMatrix4* out) const {
  const eDrawContext* ctx = eDrawContext::global();
  if (!ctx) return false;
  *out = ctx->viewMatrix() * ctx->projection();
  return true;
}
