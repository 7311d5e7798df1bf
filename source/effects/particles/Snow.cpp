/*
 * Draws a field of flakes that surrounds the camera and repeats endlessly, without simulating any
 * flake. setupParticles gives each flake a random place and phase once, and buildFrame computes
 * its position from scene time alone. update only notes the step; innerDraw uses it to fade the
 * alpha and then rebuilds the quads. Derived classes change the look through setParameters,
 * clusterOffset, setupParticles and the default material, and setupParticles has to run after the
 * parameters change.
 */
#include "effects/particles/Snow.h"

#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/particleCtrls.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/ImageFiles.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/ScriptOptions.h"

E_IMPLEMENT_TABLE_CLASS(eSnow, eSnow, &eSnow::classHandler)

namespace {
constexpr float SNOW_SWAY = 80;
constexpr float WRAP_SHIFT = 10;
constexpr float BASE_SIZE = 8;
constexpr float SIZE_GROWTH = 4;
constexpr float CORNER_SPREAD = 0.1f;
constexpr uint32_t NODE_FLAG_0X20 = 0x20;
}  // namespace

eSnow::eSnow() : m_flakes(new eGeoArray<ePoint4>) { setFlags(NEVER_CULLED); }

eSnow::eSnow(const eSnow* source, Cloner& cloner)
    : eParticleGeometry(source, cloner), m_flakes(new eGeoArray<ePoint4>) {
  setFlags(NEVER_CULLED);
}

eObject* eSnow::clone(Cloner& cloner) {
  auto* copy = new eSnow(this, cloner);
  // The copy constructor leaves the new flake array empty; this fills it.
  copy->eSnow::setupParticles(0);
  return copy;
}

int eSnow::classHandler(eObject* object, eMsg* msg) {
  // A null object means the message is for the class: either a request to list its messages or a
  // command-line option.
  if (eEnumMsg* e = object ? nullptr : enumRequest(msg)) {
    e->enumMessage("showSystem", nullptr);
    e->enumMessage("hideSystem", nullptr);
    return eNode::classHandler(object, msg);
  }
  if (const char* option = optionText(object, msg)) {
    if (std::strcmp(option, "-lqae") != 0) return eNode::classHandler(object, msg);
    lowQualityEffects = 1;
    return 1;
  }
  auto* snow = static_cast<eSnow*>(object);
  if (!snow) return eNode::classHandler(object, msg);
  if (msg->is("showSystem")) {
    snow->showSystem();
    return 1;
  }
  if (msg->is("hideSystem")) {
    snow->hideSystem();
    return 1;
  }
  return eNode::handleNodeMsg(snow, msg);
}

void eSnow::showSystem() {
  // innerDraw clears this flag once the system has faded out, so showing must set it again.
  setFlags(ENABLED);
  m_targetAlpha = 1;
}

void eSnow::setParameters(int32_t flakes, int32_t cluster, float period, float gravity, float box, float heightOffset,
                          float wrap, float spread) {
  m_flakeCount = flakes, m_clusterSize = cluster, m_period = period, m_gravity = gravity, m_boxSize = box;
  m_heightOffset = heightOffset, m_wrapFactor = wrap, m_fallSpread = spread;
  setFlags(NEVER_CULLED);
}

void eSnow::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  // Flakes don't pass through the archive; new random ones are drawn. The call is virtual, so a
  // derived class applies its own values.
  setupParticles(0);
}

void eSnow::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  // Kept for innerDraw, which isn't given a step.
  m_sceneStep = step;
  eParticleGeometry::update(anim, step, time, parentWorld, moved);
}

void eSnow::clusterOffset(ePoint3& out, float time, int cluster) {
  out = {SNOW_SWAY * sineDegrees16(16.0f * float(cluster) + 2 * time),
         SNOW_SWAY * cosineDegrees16(10.0f * float(cluster) + 1.4f * time), 0};
}

void eSnow::setupParticles(int) {
  m_liveCount = 0;
  // The flag makes this happen once per object; otherwise each further setup would halve again,
  // 500 to 250 to 125.
  if (lowQualityEffects && !m_halved) {
    m_flakeCount /= 2;
    m_halved = true;
  }
  const int n = particleCount();
  resize(n);
  m_liveCount = n;
  m_flakes->resize(m_flakeCount);
  for (int i = 0; i < m_flakeCount; ++i) {
    ePoint4& f = (*m_flakes)[i];
    f.x = randomFloat01();
    f.y = randomFloat01();
    // The distance this flake falls in one period, matching the formula in buildFrame, so each
    // fall ends at the same height. With period 60, gravity 0.00072 and i = 0 it is 0.00036 * 3600
    // = 1.296.
    f.z = m_gravity / 2 * m_period * m_period +
          m_period * (float(i) / float(m_flakeCount + 1)) * m_fallSpread;
    f.w = randomFloat01();
  }
  const float s45 = std::sin(float(M_PI) / 4), c45 = std::cos(float(M_PI) / 4);
  for (int j = 0; j < n; ++j) {
    colours()[j] = {1, 1, 1, 0};
    rotations()[j] = {0, 0, s45, c45};
    positions()[j] = {1, 1, 1, BASE_SIZE + SIZE_GROWTH * float(j) / float(n + 1)};
  }
  // The flakes follow the camera while the bound stays at the origin, so culling by it would hide
  // them wrongly.
  setFlags(NEVER_CULLED | NODE_FLAG_0X20);
  setBound(eSphere{{0, 0, 0}, BOUND_RADIUS});
  setName(NODE_NAME);
}

void eSnow::buildFrame(const ePoint3& c, const ePoint3& look, float sceneTime) {
  const int n = std::min(particleCount(), capacity());
  const float lookC = look.x * c.x + look.y * c.y + look.z * c.z;
  const float k = 1 / (m_wrapFactor * m_boxSize);
  float cx = c.x * k, cy = c.y * k;
  // fmod keeps the sign of its dividend, so f.x - cx must not be negative. A cx of 3.25 becomes
  // -9.75; with f.x = 0.5 the difference is 10.25, the fraction 0.25 and x = -0.5.
  if (cx > 0) cx = std::fmod(cx, 1.0f) - WRAP_SHIFT;
  if (cy > 0) cy = std::fmod(cy, 1.0f) - WRAP_SHIFT;
  const float zc = c.z - CAMERA_DROP;
  const float r = sceneTime / m_period;
  float acc = 0;
  const float dv = m_fallSpread / float(m_flakeCount + 1);
  // Only whole clusters are drawn, and a cluster size of zero draws none instead of dividing by
  // it.
  const int clusters = m_clusterSize > 0 ? n / m_clusterSize : 0;
  const int perCluster = m_clusterSize / PARTICLES_PER_FLAKE;
  ePoint4* pos = positions();
  ePoint4* col = colours();
  int slot = 0;
  int flakeIndex = 0;
  const float w10 = CORNER_SPREAD * m_boxSize;
  for (int cl = 0; cl < clusters; ++cl) {
    ePoint3 w;
    clusterOffset(w, sceneTime, cl);
    const ePoint3 b{c.x + w.x, c.y + w.y, zc + w.z};
    const ePoint3 e1{w10 - w.x, -w10 - w.y, w.z};
    const ePoint3 e2{w.x - w10, w.y - w10, -w.z};
    const ePoint3 e3{w10 + w.y, w10 - w.x, w.z};
    for (int m = 0; m < perCluster && flakeIndex < m_flakeCount; ++m, ++flakeIndex) {
      const ePoint4& f = (*m_flakes)[flakeIndex];
      // With period 60, f.w = 0.75 and time 30, the phase 1.25 wraps to 0.25, which is 15 ticks
      // into the fall.
      const float tau = std::fmod(f.w + r, 1.0f) * m_period;
      const float fall = tau * (acc + m_gravity / 2 * tau);
      acc += dv;
      const float x = 2 * std::fmod(f.x - cx, 1.0f) - 1;
      const float y = 2 * std::fmod(f.y - cy, 1.0f) - 1;
      const float z = f.z - m_heightOffset - fall;
      const float s = 2 * tau / m_period - 1;
      const float s2 = s * s;
      // Zero at the start and end of the fall and at the sides of the box, which hides the jump
      // when a flake wraps. At a quarter of the fall s is -0.5 and the first factor 0.9375.
      const float fade = (1 - s2 * s2) * (1 - x * x) * (1 - y * y);
      const ePoint3 q{b.x + x * m_boxSize, b.y + y * m_boxSize, b.z + z * m_boxSize / 2};
      if (slot + PARTICLES_PER_FLAKE > n) break;
      col[slot].w = fade;
      // A flake not in front of the camera doesn't advance slot, so the next one overwrites it and
      // the drawn quads stay packed.
      if (look.x * q.x + look.y * q.y + look.z * q.z - lookC <= 0) continue;
      const ePoint3 corners[PARTICLES_PER_FLAKE] = {q, q + e1, q + e2, q + e3};
      for (int p = 0; p < PARTICLES_PER_FLAKE; ++p) {
        pos[slot + p].x = corners[p].x, pos[slot + p].y = corners[p].y, pos[slot + p].z = corners[p].z;
        col[slot + p].w = fade * m_currentAlpha;
      }
      slot += PARTICLES_PER_FLAKE;
    }
  }
  m_liveCount = slot;
  buildQuads(m_liveCount);
}

void eSnow::innerDraw(eDrawContext& ctx) {
  // Tests the alpha left by the previous draw, before this draw's fade step. The min and max below
  // stop the fade exactly at its target.
  if (m_currentAlpha < OFF_ALPHA && m_targetAlpha < OFF_TARGET_ALPHA) clearFlags(ENABLED);
  if (m_currentAlpha > m_targetAlpha)
    m_currentAlpha = std::max(m_targetAlpha, m_currentAlpha - FADE_OUT_RATE * m_sceneStep);
  else if (m_currentAlpha < m_targetAlpha)
    m_currentAlpha = std::min(m_targetAlpha, m_currentAlpha + FADE_IN_RATE * m_sceneStep);
  // Without an observer the quads of the last built frame remain.
  if (ctx.observer) buildFrame(ctx.observer->world().pos, ctx.observer->look(), ctx.currentTime);
  ++ctx.stats.animatedParticleSets;
  eParticleGeometry::innerDraw(ctx);
}

void eSnow::setMaterialFromImage(const char* path, bool tga, bool additive) {
  eRefPtr<eBitmap> image = tga ? tgaLoad(path) : bmpLoad(path);
  // A missing image leaves the current material in place.
  if (!image) return;
  auto* mat = new eMaterial(image.get());
  uint8_t flags = mat->flags();
  // The two modes exclude each other: flags of 0x0E become 0x0C when additive and 0x02 otherwise.
  flags = additive ? uint8_t((flags & ~0x02) | 0x04) : uint8_t((flags | 0x02) & ~0x0C);
  mat->setFlags(flags);
  setMaterial(mat);
}

void eSnow::createDefaultMaterial() { setMaterialFromImage("misc/spark_zielony.tga", true, true); }
