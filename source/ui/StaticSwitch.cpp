/*
 * Picks the child by the global split-screen index: a negative index falls back to the whole
 * group, and one past the last child does nothing.
 */
#include "ui/StaticSwitch.h"

#include "core/lang/ClassTable.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/splitScreenView.h"

E_IMPLEMENT_TABLE_CLASS(eStaticSwitch, eStaticSwitch, nullptr)

namespace {
constexpr int KEY_SHOW_DISABLED = 118;  // 'v'
}  // namespace

void eStaticSwitch::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  const int view = splitScreenViewIndex;
  if (view < 0) return eGroup::update(anim, step, time, parentWorld, moved);
  if (view >= childCount()) return;
  eNode* c = child(view);
  // The key toggle lets a disabled child update, but never one that lacks UPDATABLE.
  if (c->hasFlags(UPDATABLE) && (c->hasFlags(ENABLED) || isKeyToggled(KEY_SHOW_DISABLED)))
    c->update(anim, step, time, parentWorld, moved);
}

void eStaticSwitch::innerDraw(eDrawContext& ctx) {
  const int view = splitScreenViewIndex;
  if (view < 0) return eGroup::innerDraw(ctx);
  if (view >= childCount()) return;
  eNode* c = child(view);
  // outerDraw is reached only if the child takes part in the current pass.
  if (c->hasFlags(ctx.passFilter)) c->outerDraw(ctx);
}
