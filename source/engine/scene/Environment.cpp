/*
 * Lights a subtree, and fogs it while the fog flag is on, for as long as its children are drawn.
 * innerDraw claims light slots, sets the fog, lets eGroup draw the children and then hands both
 * back. The two slot counters are static, so an environment nested in another claims from what the
 * outer one left, and claiming and handing back must stay nested like the draw calls. Messages and
 * archive records extend those of eGroup.
 */
#include "engine/scene/Environment.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"

E_IMPLEMENT_TABLE_CLASS(eEnvironment, eEnvironment, &eEnvironment::classHandler)
E_IMPLEMENT_TABLE_CLASS(eFogEnv, eFogEnv, &defaultClassHandler)

namespace {
constexpr int KEY_TRACE = 94;        // '^'
constexpr int KEY_NO_LIGHTING = 40;  // '('
constexpr int PRINT_CLASS_WIDTH = 15;
// Static, so each warning is printed at most once per run, by the first environment that meets the
// case, and not again at every draw.
bool s_infiniteOverflowReported = false;
bool s_rangeCollisionReported = false;
}  // namespace

void eFogEnv::serialize(Archive& ar) {
  for (float& c : color) ar.serializeFloat(c);
  ar.serializeFloat(start);
  ar.serializeFloat(end);
  ar.serializeFloat(fogMax);
  // Only a loaded value is limited, so a stored 1.5 becomes 1; saving writes the value as it
  // stands.
  if (ar.isLoading()) fogMax = std::clamp(fogMax, 0.0f, 1.0f);
}

eEnvironment::eEnvironment(const eString& name) : eGroup(name, nullptr) { ++s_liveCount; }

eEnvironment::eEnvironment(const eEnvironment* source, Cloner& cloner) : eGroup(source, cloner) {
  ++s_liveCount;
  for (int i = 0; i < 4; ++i) m_emissive[i] = source->m_emissive[i];
  for (const eRefPtr<eLight>& l : source->m_lights) m_lights.append(cloner.cloneAs(l.get()));
}

eEnvironment::~eEnvironment() { --s_liveCount; }

void eEnvironment::addLight(eLight* light) { m_lights.append(light); }

void eEnvironment::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "* Environment" << toString() << "\n";
  for (int i = 0; i < m_lights.count(); ++i) {
    eLight* l = m_lights[i].get();
    os << std::string(size_t(indent), ' ') << "  #" << (i + 1) << ": " << std::left << std::setw(PRINT_CLASS_WIDTH)
       << l->getTypeInfo()->name << std::right << " - \"" << l->getFullName().c_str() << "\"\n";
  }
  // Writes a "+ Group" heading of its own before the children, so an environment prints two
  // headings.
  eGroup::print(os, indent);
}

void eEnvironment::innerDraw(eDrawContext& ctx) {
  // Returns before any slot or counter is touched, so there is nothing to hand back.
  if (m_children.count() == 1 && !m_children[0]->hasFlags(ENABLED)) return;
  bool trace = isKeyToggled(KEY_TRACE);
  if (trace) {
    theIndentStream.write(eString::format("eEnvironment::outerDraw(): \"%s\", fog: %i, %i lights.", name().c_str(),
                                          isFogOn() ? 1 : 0, m_lights.count())
                              .c_str());
    theIndentStream.endLine();
    theIndentStream.indent();
  }
  ++ctx.stats.environments;
  eEnvironment* outer = ctx.getEnvironment();
  ctx.setEnvironment(this);
  // Only the outermost environment switches lighting on, and it alone switches it off below;
  // nested ones find it as it was left.
  if (!outer && !isKeyToggled(KEY_NO_LIGHTING)) {
    ctx.lightingOn = true;
    ctx.setLighting(true);
  }

  for (eRefPtr<eLight>& l : m_lights) {
    ++ctx.stats.lights;
    if (l->isInfinite()) {
      int slot = s_infiniteLights++;
      // Infinite lights count even when they get no slot. A fourth one is given slot 3 and raises
      // the counter to 4, which fails the test against 3; one in a slot that range lights already
      // hold fails the second test.
      if (s_infiniteLights <= MAX_INFINITE_LIGHTS && slot <= s_rangeSlot) {
        l->setup(ctx, slot);
        if (ctx.lightingOn) ctx.enableLight(slot, true);
      } else if (!s_infiniteOverflowReported) {
        s_infiniteOverflowReported = true;
        printf("more than %i infinity lights in hierarchy. env: %s\n", MAX_INFINITE_LIGHTS, getFullName().c_str());
      }
    } else if (s_rangeSlot >= s_infiniteLights) {
      ctx.enableLight(s_rangeSlot, true);
      l->setup(ctx, s_rangeSlot);
      --s_rangeSlot;
    } else if (!s_rangeCollisionReported) {
      s_rangeCollisionReported = true;
      printf("lights with range collide with infinity lights in hierarchy. env: %s\n", getFullName().c_str());
    }
  }

  bool fogOn = isFogOn();
  // Kept so that the fog of an enclosing environment returns after the children.
  eFogEnv* previousFog = ctx.currentFog;
  if (fogOn) {
    ++ctx.stats.fogs;
    ctx.setFog(m_fog.get());
  }
  eGroup::innerDraw(ctx);
  // Comes before the fog and lights are handed back, so what it flushes still meets this
  // environment's state.
  ctx.flushMultiXforms(this);
  if (fogOn) ctx.setFog(previousFog);

  for (eRefPtr<eLight>& l : m_lights) {
    if (l->isInfinite()) {
      --s_infiniteLights;
      // The counter is lowered first and then names the slot to switch off. After four infinite
      // lights it goes from 4 to 3, where no slot was given, then to 2, which is switched off.
      if (s_infiniteLights < MAX_INFINITE_LIGHTS && ctx.lightingOn) ctx.enableLight(s_infiniteLights, false);
    } else if (s_rangeSlot < LAST_LIGHT_SLOT) {
      ++s_rangeSlot;
      ctx.enableLight(s_rangeSlot, false);
    }
  }

  ctx.setEnvironment(outer);
  if (!outer) {
    ctx.lightingOn = false;
    ctx.setLighting(false);
  }
  if (trace) theIndentStream.outdent();
}

int eEnvironment::receiveMsg(eMsg* msg) { return handleEnvironmentMsg(this, msg); }

int eEnvironment::classHandler(eObject*, eMsg* msg) { return handleEnvironmentMsg(nullptr, msg); }

// Without an environment this answers for the class and only lists messages; with one it acts on
// them.
int eEnvironment::handleEnvironmentMsg(eEnvironment* env, eMsg* msg) {
  if (eEnumMsg* e = env ? nullptr : enumRequest(msg)) e->enumMessage("setEmissiveColor", eFloat::staticTypeInfo());
  if (env && msg->is("setEmissiveColor")) {
    eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
    if (value && value->isKindOf<eFloat>()) {
      float v = static_cast<eFloat*>(value)->value;
      env->m_emissive[0] = env->m_emissive[1] = env->m_emissive[2] = v;
      env->m_emissive[3] = 1;
    }
    // The message counts as handled even when its payload is no eFloat and the colour stays as it
    // was.
    return 1;
  }
  return handleGroupMsg(env, msg);
}

void eEnvironment::serialize(Archive& ar) {
  eGroup::serialize(ar);
  int32_t n = m_lights.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    m_lights.freeStorage();
    m_lights.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      eRefPtr<eLight> l;
      ar.serializeRef(l);
      // Empty references are dropped, so fewer lights than the stored count may remain.
      if (l) m_lights.append(l);
    }
  } else {
    ar.serializeInt(n);
    for (eRefPtr<eLight>& l : m_lights) ar.serializeRef(l);
  }
  for (float& c : m_emissive) ar.serializeFloat(c);
  // The flag alone decides whether a fog record follows, so it needs its final value before this
  // test, in saving and loading alike.
  if (isFogOn()) {
    if (ar.isLoading()) m_fog.release();
    ar.serializeRef(m_fog);
  } else if (ar.isLoading()) {
    m_fog.release();
  }
}
