/*
 * Tracks fixed-function GL state for the scene traversal, so that binding a material sends GL only
 * what differs from the last one. Between beginFrame and endFrame, drawing code loads transforms
 * from the matrix stack, tests bounds against the observer's view planes and binds materials,
 * while repeated geometry is queued by addMultiXform and drawn later by flushMultiXforms.
 * Blending, fog colour, forced blending and global alpha depend on one another and meet in
 * setMaterial. Code that changes tracked GL state directly must report it through the note
 * methods, or a later bind may skip a change that is needed.
 */
#include "engine/render/DrawContext.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoSet.h"
#include "engine/material/Material.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Environment.h"
#include "port/gl/GL.h"

namespace {
// Debug keys read while binding: textures off; plain minification unless the filter key is on; fog calls off.
constexpr int KEY_UNTEXTURED = 'A';
constexpr int KEY_PLAIN_MIN_FILTER = 'M';
constexpr int KEY_MIPMAP_FILTER = 'F';
constexpr int KEY_NO_FOG = 'f';

constexpr uint32_t TWO_SIDED = eMaterial::TWO_SIDED;
constexpr uint32_t BLEND_MASK = eMaterial::BLEND_MASK;
constexpr uint32_t ALPHA_TEST = eMaterial::ALPHA_TEST;
constexpr uint32_t NO_TEXTURE = eMaterial::NO_TEXTURE;
// The material flags that map to GL switches here; other bits are masked off so they cannot show
// up as changes.
constexpr uint32_t MATERIAL_FLAG_BITS = TWO_SIDED | BLEND_MASK | ALPHA_TEST | NO_TEXTURE;
constexpr uint32_t BLEND_ALPHA = 1;
constexpr uint32_t BLEND_ADDITIVE = 2;
// Lights that the lit switch of a material state turns on and off.
constexpr int MAX_SWITCHED_LIGHTS = eEnvironment::MAX_INFINITE_LIGHTS;

// 0 means opaque, 1 alpha blending and 2 additive blending.
uint32_t blendModeOf(uint32_t flags) { return (flags & BLEND_MASK) >> eMaterial::BLEND_SHIFT; }

// Lit vertices take their alpha from the diffuse material, so this is how a fade reaches the
// screen. The diffuse colour becomes white.
void setFrontDiffuseAlpha(float alpha) {
  const float diffuse[4] = {1, 1, 1, alpha};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}
}  // namespace

// Issues GL calls, so a GL context must already be current. The newest instance becomes the global
// one.
eDrawContext::eDrawContext() {
  s_global = this;
  eMaterialContext::setGlobal(this);
  glCullFace(GL_BACK);
  // Transforms can carry a scale, which would otherwise change the length of normals and the
  // lighting.
  glEnable(GL_NORMALIZE);
  setTextureParams(DEFAULT_TEXTURE_PARAMS);
}

eDrawContext::~eDrawContext() {
  // Cleared only if still this instance, so destroying an older context does not unregister a
  // newer one.
  if (s_global == this) s_global = nullptr;
  if (eMaterialContext::global() == this) eMaterialContext::setGlobal(nullptr);
}

// ---- frame ----

void eDrawContext::beginFrame(eObserver* frameObserver) {
  matrixStack.begin();
  matrixStack.loadIdentity();
  ++frameNumber;
  cullState = eObserver::VF_ISECT;
  passFilter = FRAME_PASS_FLAGS;
  // Dropping the texture transform also makes its next use evaluate the offsets at the new frame's
  // time.
  setTexTransform(nullptr);
  setMaterial(nullptr, 0);
  observer = frameObserver;
  glDisable(GL_LIGHTING);
  lightingOn = false;
  if (observer) observer->prepareForDrawing(*this);
  // Taken after the observer has prepared the stack, so its top is kept as the view matrix.
  m_view = matrixStack.top().matrix;
  // Both are null, so loadTransform does nothing until a transform has been made current.
  currentTransform = nullptr;
  m_loadedTransform = nullptr;
  setCullFace(FACE_BACK);
  // Comes after the resets above, so their material bind is not counted in the frame's statistics.
  resetCounters();
  // Forgetting the threshold and the texture makes the first material that needs them send them to
  // GL again.
  m_alphaRef = -1;
  m_texture = nullptr;
}

void eDrawContext::endFrame() {
  // Draws batches of all environments that are still queued, before the observer and the matrix
  // stack are given up.
  flushMultiXforms(nullptr);
  observer = nullptr;
  matrixStack.end();
}

void eDrawContext::resetCounters() {
  stats = eDrawStatistics{};
  // The bind count is kept by eBitmap outside the statistics struct, so it needs its own reset.
  eBitmap::resetBindCount();
  srpApplicationCount = 0;
  srpLoadCount = 0;
  multiLoadCount = 0;
}

void eDrawContext::printStatistics() {
  int y = STATISTICS_Y;
  printfAt(STATISTICS_X, y, " - %4i visible objects,  %4i texture binds, %4i mtl chgs, %i active mtl chgs, ",
           stats.visibleObjects, eBitmap::bindCount(), stats.bindRequests, stats.materialChanges);
  y += STATISTICS_LINE_HEIGHT;
  printfAt(STATISTICS_X, y, " - %i loadXforms, %i multXforms, %i multi load xforms", srpApplicationCount,
           srpLoadCount, multiLoadCount);
  y += STATISTICS_LINE_HEIGHT;
  printfAt(STATISTICS_X, y, " - %i traversed environments of %i total, %i lights, %i fogs", stats.environments,
           eEnvironment::liveCount(), stats.lights, stats.fogs);
}

// ---- materials and colours ----

void eDrawContext::setMaterial(eMaterial* material, int layer) {
  ++stats.bindRequests;
  // Compares pointer and layer only: flags edited on the bound material take effect at a later
  // bind that gets past this test.
  if (material == m_material && layer == m_layer) return;
  ++stats.materialChanges;

  // NO_MATERIAL_FLAGS must not contain ALPHA_TEST, because the alpha steps below read the material
  // without a null check.
  uint32_t flags = NO_MATERIAL_FLAGS;
  if (material) {
    flags = material->flags() & MATERIAL_FLAG_BITS;
    // A layer out of range, or one without a texture, is drawn untextured.
    eTexture* texture = layer >= 0 && layer < material->layerCount() ? material->layer(layer) : nullptr;
    if (texture) {
      // Materials that share a texture do not apply it again.
      if (texture != m_texture) texture->apply(*this);
      m_texture = texture;
    } else {
      flags |= NO_TEXTURE;
      m_texture = nullptr;
    }
  }
  if (isKeyToggled(KEY_UNTEXTURED)) flags |= NO_TEXTURE;
  // Layers above the first, and everything while blending is forced, blend over what lies below.
  if ((layer > 0 || m_forceBlend) && blendModeOf(flags) == 0)
    flags = (flags & ~(BLEND_MASK | ALPHA_TEST)) | (BLEND_ALPHA << eMaterial::BLEND_SHIFT);

  // The exclusive or leaves the bits that differ: going from two-sided opaque to one-sided opaque
  // touches culling alone.
  uint32_t changed = flags ^ m_appliedFlags;
  // Two alpha-tested materials have the same flag bit, so a different threshold has to be marked
  // as a change by itself.
  if ((flags & ALPHA_TEST) && material->alphaRef() != m_alphaRef) changed |= ALPHA_TEST;

  if (changed & TWO_SIDED) {
    if (flags & TWO_SIDED)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  }
  if (changed & ALPHA_TEST) {
    if (flags & ALPHA_TEST) {
      glEnable(GL_ALPHA_TEST);
      if (material->alphaRef() != m_alphaRef) {
        m_alphaRef = material->alphaRef();
        glAlphaFunc(GL_GREATER, m_alphaRef);
      }
    } else {
      glDisable(GL_ALPHA_TEST);
    }
  }
  if (changed & NO_TEXTURE) {
    if (flags & NO_TEXTURE)
      glDisable(GL_TEXTURE_2D);
    else
      glEnable(GL_TEXTURE_2D);
  }
  if (changed & BLEND_MASK) {
    uint32_t mode = blendModeOf(flags);
    if (blendModeOf(m_appliedFlags) == 0) {
      glEnable(GL_BLEND);
      // Blended surfaces do not write depth, so they cannot hide blended geometry that is drawn
      // behind them later.
      glDepthMask(GL_FALSE);
      applyBlendMode(mode);
    } else if (mode == 0) {
      glDisable(GL_BLEND);
      glDepthMask(opaqueDepthWrite ? GL_TRUE : GL_FALSE);
      // Additive blending may have left the fog black; opaque drawing needs the real colour back.
      applyFogColor(m_fogColor);
      glBlendFunc(GL_ONE, GL_ZERO);
    } else {
      applyBlendMode(mode);
    }
  }
  m_appliedFlags = flags;

  setMaterialState(material ? material->state() : nullptr);
  m_material = material;
  m_layer = layer;
}

void eDrawContext::unbindMaterial() { setMaterial(nullptr, 0); }

// For callers that switched the alpha test on themselves: the recorded bit lets the next material
// without the test switch it off, and layer -1 makes sure the next ordinary bind is not skipped.
void eDrawContext::noteAlphaTestOn() {
  m_appliedFlags |= ALPHA_TEST;
  m_material = nullptr;
  m_layer = -1;
}

// Records a state that GL already holds without sending it, and forces the next material to be
// bound in full.
void eDrawContext::noteMaterialStateRestored(eMaterialState* state) {
  m_state = state;
  m_material = nullptr;
  m_layer = -1;
}

// Sets the blend function together with the fog colour that suits it; enabling blending is left to
// setMaterial.
void eDrawContext::applyBlendMode(uint32_t mode) {
  static const float black[3] = {0, 0, 0};
  if (mode == BLEND_ALPHA) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    applyFogColor(m_fogColor);
  } else if (mode == BLEND_ADDITIVE) {
    // Additive geometry fades to nothing in fog.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    applyFogColor(black);
  } else {
    applyFogColor(m_fogColor);
    glBlendFunc(GL_ONE, GL_ZERO);
  }
}

void eDrawContext::applyFogColor(const float rgb[3]) {
  // Without a current fog nothing is sent; setFog chooses the colour when one is set.
  if (!currentFog) return;
  const float colour[4] = {rgb[0], rgb[1], rgb[2], 1};
  glFogfv(GL_FOG_COLOR, colour);
}

void eDrawContext::forgetMaterial(eMaterial* material) {
  // Binds no material instead, so the cache does not keep pointing at this one.
  if (material && material == m_material) setMaterial(nullptr, 0);
}

bool eDrawContext::isLightingEnabled() const { return m_state && m_state->isLit(); }

void eDrawContext::switchLights(bool on) {
  // Covers only as many lights as the environment has in use, and at most MAX_SWITCHED_LIGHTS.
  int n = std::min(eEnvironment::infiniteLightCount(), MAX_SWITCHED_LIGHTS);
  for (int i = 0; i < n; ++i) {
    if (on)
      glEnable(GLenum(GL_LIGHT0 + i));
    else
      glDisable(GLenum(GL_LIGHT0 + i));
  }
}

void eDrawContext::setMaterialState(eMaterialState* state) {
  if (state == m_state.get()) return;
  // Must be read before m_state is replaced, since isLightingEnabled looks at the current state.
  bool wasLit = isLightingEnabled();
  m_state = state;
  if (state) {
    // GL reads four floats from here, so specular must hold four in a row.
    glMaterialfv(GL_FRONT, GL_SPECULAR, &state->specular.x);
    glMaterialf(GL_FRONT, GL_SHININESS, state->shininess);
    // Lights and ambient are touched only when lit changes to unlit or back. With the switched
    // lights off and ambient zero, emission is what remains of their lighting.
    if (state->isLit() != wasLit) {
      static const float unlitAmbient[4] = {0, 0, 0, 0};
      switchLights(state->isLit());
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, state->isLit() ? m_ambient : unlitAmbient);
    }
  } else {
    static const float noSpecular[4] = {0, 0, 0, 0};
    static const float noStateAmbient[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, noSpecular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    if (wasLit) {
      switchLights(false);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noStateAmbient);
    }
  }
}

void eDrawContext::setAmbientColor(const float rgba[4]) {
  // Kept even while unlit; setMaterialState sends it when a lit state follows.
  std::memcpy(m_ambient, rgba, sizeof m_ambient);
  if (isLightingEnabled()) glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_ambient);
}

// Returns the old alpha for the matching restoreAlpha. Calls nest: two factors of 0.5 give 0.5 and
// then 0.25, restored as 0.5 and then 1. Only the step away from full alpha turns forced blending
// on, and only the return to it turns it off.
float eDrawContext::multiplyAlpha(float factor) {
  float previous = globalAlpha;
  if (previous >= 1) setForceBlend(true);
  globalAlpha = previous * factor;
  setFrontDiffuseAlpha(globalAlpha);
  return previous;
}

void eDrawContext::restoreAlpha(float alpha) {
  globalAlpha = alpha;
  setFrontDiffuseAlpha(alpha);
  if (alpha >= 1) setForceBlend(false);
}

void eDrawContext::setForceBlend(bool on) {
  if (on == m_forceBlend) return;
  m_forceBlend = on;
  bool blending = blendModeOf(m_appliedFlags) != 0;
  // If the bound material already blends as wanted, nothing needs binding again.
  if (blending != on) {
    int layer = m_layer;
    // An impossible layer gets the same material past setMaterial's early return, so its flags are
    // worked out again.
    m_layer = -1;
    setMaterial(m_material, layer);
  }
}

// ---- textures ----

void eDrawContext::setTextureParams(int32_t bits) {
  // Acts on the texture bound at the time, so the bind must come first.
  GLint mag = (bits & eTexture::LINEAR_MAG) ? GL_LINEAR : GL_NEAREST;
  // A texture marked NO_MIPMAPS stays plain whatever the keys say.
  bool plainMin = (bits & eTexture::NO_MIPMAPS) || (isKeyToggled(KEY_PLAIN_MIN_FILTER) && !isKeyToggled(KEY_MIPMAP_FILTER));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (bits & eTexture::CLAMP_S) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (bits & eTexture::CLAMP_T) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  // Without mipmaps, minification uses the magnification filter; otherwise it is trilinear even
  // for a texture magnified with GL_NEAREST.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, plainMin ? mag : GL_LINEAR_MIPMAP_LINEAR);
  m_textureParams = bits;
}

void eDrawContext::setTexTransform(eTexTransform* transform) {
  // Compares the pointer only, so an animated transform keeps the values of the moment it was set
  // until another, or none, replaces it.
  if (transform == m_texTransform) return;
  m_texTransform = transform;
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (transform) {
    float uOffset = transform->getUOffset(currentTime);
    float vOffset = transform->getVOffset(currentTime);
    // Scales act about the texture's centre; only the fraction of an offset counts.
    glTranslatef(0.5f, 0.5f, 0.5f);
    // GL applies the last call first: coordinates are shifted by the offset, then scaled about the
    // centre.
    glScalef(transform->getUScale(currentTime), transform->getVScale(currentTime), 1);
    glTranslatef(-0.5f, -0.5f, -0.5f);
    // The two offsets have opposite signs. A u offset of 2.25 shifts by -0.25, and a v offset of
    // -0.25 by 0.75, because floor rounds down to -1.
    glTranslatef(-(uOffset - std::floor(uOffset)), vOffset - std::floor(vOffset), 0);
  }
  // The rest of the class loads matrices without choosing a mode and relies on modelview being
  // selected.
  glMatrixMode(GL_MODELVIEW);
}

// ---- transforms and culling ----

void eDrawContext::loadTransform() {
  // Recognises the transform by its pointer, so a changed stack top under the same transform is
  // not sent to GL.
  if (currentTransform == m_loadedTransform) return;
  updateCullFace();
  glLoadMatrixf(matrixStack.top().matrix.m);
  m_loadedTransform = currentTransform;
}

// Always loads, and leaves the cull face and the record of the loaded transform alone.
void eDrawContext::loadMatrixStackTop() { glLoadMatrixf(matrixStack.top().matrix.m); }

void eDrawContext::setCullFace(uint32_t face) {
  if (face == m_cullFace) return;
  glCullFace(face);
  m_cullFace = face;
}

void eDrawContext::updateCullFace() {
  // A negative scale in a mirrored view cancels out and culls back faces again; just one of the
  // two culls front faces.
  uint32_t face = FACE_BACK;
  // A mirroring transform and a mirrored view each turn the faces round.
  if (currentTransform && (currentTransform->world().scale < 0) != m_mirrored) face = FACE_FRONT;
  setCullFace(face);
}

void eDrawContext::setMirrored(bool on) {
  m_mirrored = on;
  // Applied at once, because loadTransform returns early while the transform stays the same.
  updateCullFace();
}

void eDrawContext::setPerspective(float fovy, float aspect, float nearDistance, float farDistance) {
  ::setPerspective(fovy, aspect, nearDistance, farDistance, m_projection);
}

void eDrawContext::setOrtho(float left, float right, float bottom, float top, float nearDistance, float farDistance) {
  setOrthoProjection(left, right, bottom, top, nearDistance, farDistance, m_projection);
}

// ---- environment, lights and fog ----

void eDrawContext::setFog(eFogEnv* fog) {
  if (fog == currentFog) return;
  // With the key on, the fog is only recorded and GL keeps its present fog state.
  if (isKeyToggled(KEY_NO_FOG)) {
    currentFog = fog;
    return;
  }
  if (fog) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fog->start);
    glFogf(GL_FOG_END, fog->end);
    if (s_fogMaxUntested) {
      s_fogMaxUntested = false;
      if (fog->fogMax != 1.0f) printf("fogMax = %g is only supported on PS2.\n", double(fog->fogMax));
    }
    // Blends each channel towards the night colour: 0.8 with a night value of 0.2 and a factor of
    // 0.5 gives 0.5. This happens only when the fog changes.
    for (int i = 0; i < 3; ++i) m_fogColor[i] = lerpFloat(fog->color[i], nightFogColor[i], nightFogFactor);
    // Must come before applyFogColor, which sends nothing while there is no current fog.
    currentFog = fog;
    static const float black[3] = {0, 0, 0};
    applyFogColor(blendModeOf(m_appliedFlags) == BLEND_ADDITIVE ? black : m_fogColor);
  } else {
    glDisable(GL_FOG);
    currentFog = nullptr;
  }
}

void eDrawContext::setLighting(bool on) {
  if (on)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
}

void eDrawContext::enableLight(int slot, bool on) {
  if (on)
    glEnable(GLenum(GL_LIGHT0 + slot));
  else
    glDisable(GLenum(GL_LIGHT0 + slot));
}

// ---- view tests ----

int eDrawContext::testSphere(const ePoint3& centre, float radius) {
  // A negative radius stands for an empty sphere; signbit also catches -0, which a comparison with
  // 0 would miss.
  if (std::signbit(radius)) return eObserver::VF_OUTSIDE;
  if (!observer) return eObserver::VF_ISECT;
  const eMatrixStackEntry& top = matrixStack.top();
  // The scale is negative for mirroring transforms, hence fabs: a radius of 2 under a scale of -3
  // is tested as 6.
  return observer->classifySphere(top.matrix.transformPointCopy(centre), radius * std::fabs(top.scale));
}

// Moves the eight corners by the stack top and compares them with each view plane. The answer is
// conservative: a box outside the view but not wholly behind any single plane is not reported as
// outside.
int eDrawContext::testBox(const eBox3& box) {
  if (box.isEmpty()) return eObserver::VF_OUTSIDE;
  if (!observer) return int(cullState);
  constexpr int CORNERS = 8;
  ePoint3 corners[CORNERS];
  const eMatrix4& top = matrixStack.top().matrix;
  for (int i = 0; i < CORNERS; ++i) corners[i] = top.transformPointCopy(box.getCorner(i));
  // One bit for each plane that has corners on both sides.
  uint32_t crossing = 0;
  for (int p = 0; p < eObserver::VIEW_PLANE_COUNT; ++p) {
    const ePoint4& plane = observer->viewPlane(p);
    bool inFront = false, behind = false;
    for (int i = 0; i < CORNERS && !(inFront && behind); ++i) {
      if (planeDistance(plane, corners[i]) >= 0)
        inFront = true;
      else
        behind = true;
    }
    // All corners behind one plane is enough to rule the box out.
    if (!inFront) return eObserver::VF_OUTSIDE;
    if (behind) crossing |= 1u << p;
  }
  if (!crossing) return eObserver::VF_INSIDE;
  if (crossing & ((1u << eObserver::NEAR) | (1u << eObserver::FAR))) return eObserver::VF_ISECT;
  // Only side planes are crossed, so the result already held in cullState stands.
  return int(cullState);
}

// ---- multi-transform batches ----

void eDrawContext::addMultiXform(eGeoSet* geoSet, eMaterial* material) {
  // Queues the current matrix for a geo set and material, preferring a batch with the same
  // environment and free room, then an unused slot, then a recycled one.
  eMXBatch* slot = nullptr;
  for (int i = 0; i < m_usedBatches && !slot; ++i) {
    eMXBatch& b = m_batches[i];
    if (b.geoSet == geoSet && b.material == material && b.environment == environment &&
        b.count < eMXBatch::MAX_MATRICES)
      slot = &b;
  }
  if (!slot) {
    if (m_usedBatches < MAX_MX_BATCHES) {
      slot = &m_batches[m_usedBatches++];
    } else {
      for (int k = 0; k < MAX_MX_BATCHES && !slot; ++k) {
        // Starts at the cursor and wraps round, so recycling does not always hit the same slot.
        eMXBatch& b = m_batches[(m_batchCursor + k) % MAX_MX_BATCHES];
        if (b.isEmpty()) {
          slot = &b;
        } else if (b.environment == environment) {
          // Flushing draws with the lights and fog now in force, so only a batch of the current
          // environment may be drawn early. If all slots belong to others, the overflow is fatal.
          b.flush(*this, true);
          slot = &b;
        }
      }
      if (!slot) {
        printf("MX buffer overflow.\n");
        dumpMultiXformBuffer();
        eFatal("MX buffer overflow.");
      }
      m_batchCursor = (m_batchCursor + 1) % MAX_MX_BATCHES;
    }
    slot->geoSet = geoSet;
    slot->material = material;
    slot->environment = environment;
    slot->count = 0;
  }
  float* m = slot->matrices[slot->count++];
  std::memcpy(m, matrixStack.top().matrix.m, sizeof slot->matrices[0]);
  // The alpha travels in a matrix element that flush sets back to 0 before loading, so each
  // instance keeps the alpha it was queued with.
  m[eMXBatch::ALPHA_ELEMENT] = globalAlpha;
}

// Draws the batches of one environment, or of all when env is null.
void eDrawContext::flushMultiXforms(eEnvironment* env) {
  if (!m_usedBatches) return;
  eMXBatch* pending[MAX_MX_BATCHES];
  int n = 0;
  for (int i = 0; i < m_usedBatches; ++i) {
    eMXBatch& b = m_batches[i];
    if (!b.isEmpty() && (!env || b.environment == env)) pending[n++] = &b;
  }
  // Neighbours that share a material bind it once.
  std::stable_sort(pending, pending + n, [](const eMXBatch* a, const eMXBatch* b) {
    // std::less orders unrelated pointers reliably, which a plain < does not promise; the stable
    // sort keeps queue order within a material.
    return std::less<const eMaterial*>()(a->material, b->material);
  });
  for (int i = 0; i < n; ++i) pending[i]->flush(*this, true);
  if (!env) {
    m_usedBatches = 0;
    return;
  }
  // Gives back slots from the end only. With environments A, B, A, flushing A frees the last slot
  // and stops at B, leaving slot 0 empty but still counted until it is recycled.
  while (m_usedBatches > 0) {
    const eMXBatch& last = m_batches[m_usedBatches - 1];
    if (!last.isEmpty() && last.environment != env) break;
    --m_usedBatches;
  }
}

void eMXBatch::flush(eDrawContext& ctx, bool release) {
  if (isEmpty()) return;
  ctx.setMaterial(material, 0);
  // Geometry without its own colours would otherwise take whatever colour was drawn last.
  if (!geoSet->colours()) {
    static const float black[3] = {0, 0, 0};
    const eMaterialState* state = material ? material->state() : nullptr;
    glColor3fv(state ? &state->emissive.x : black);
  }
  if (count > 0) {
    glPushMatrix();
    float savedDiffuse[4];
    // Saved because each instance overwrites the diffuse material to set its alpha.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, savedDiffuse);
    for (int i = 0; i < count; ++i) {
      float* m = matrices[i];
      float alpha = m[ALPHA_ELEMENT];
      m[ALPHA_ELEMENT] = 0;
      setFrontDiffuseAlpha(alpha);
      // Replaces rather than multiplies, since the stored matrix is a complete stack top. The
      // surrounding push and pop bring back the matrix that loadTransform believes is loaded.
      glLoadMatrixf(m);
      glCallList(geoSet->displayListBase());
    }
    glMaterialfv(GL_FRONT, GL_DIFFUSE, savedDiffuse);
    glPopMatrix();
    count = 0;
  }
  // Without release the batch keeps its geo set and can be filled again.
  if (release) geoSet = nullptr;
}

void eDrawContext::dumpMultiXformBuffer() {
  printf("BGN: MX dump.\n");
  for (int i = 0; i < m_usedBatches; ++i) {
    const eMXBatch& b = m_batches[i];
    // Prints a heading whenever the environment differs from that of the slot before.
    if (i == 0 || b.environment != m_batches[i - 1].environment) {
      if (b.environment)
        printf("env changed: 0x%08" PRIxPTR ": %s\n", uintptr_t(b.environment), b.environment->getFullName().c_str());
      else
        printf("no env\n");
    }
    if (b.isEmpty())
      printf("%3i: empty.\n", i);
    else
      printf("%3i: [gs:0x%08" PRIxPTR "][mtl:0x%08" PRIxPTR "]/%3i tris, mtx#: %i, rc: %i \n", i,
             uintptr_t(b.geoSet), uintptr_t(b.material), b.geoSet->getNumTriangles(), b.count,
             int(b.geoSet->refCount()));
  }
  printf("END: MX dump.\n");
}

// ---- debug drawing ----

void eDrawContext::setColor(float r, float g, float b) { glColor3f(r, g, b); }
void eDrawContext::setLineWidth(float width) { glLineWidth(width); }
// The leading :: selects the free function; without it the method would call itself for ever.
void eDrawContext::drawDebugLine(const ePoint3& from, const ePoint3& to) { ::drawDebugLine(from, to); }
void eDrawContext::drawDebugArrow(const ePoint3& from, const ePoint3& to) { ::drawDebugArrow(from, to); }
void eDrawContext::drawDebugBox(const eBox3& box, bool solid) { ::drawDebugBox(box, solid); }
void eDrawContext::drawDebugSphere(const ePoint3& centre, float radius, bool solid) {
  ::drawDebugSphere(centre, radius, solid);
}
void eDrawContext::drawDebugAxes(float length) { ::drawDebugAxes(length); }
void eDrawContext::drawBitmapText(const ePoint3& position, const char* text) { ::drawBitmapText(position, text); }
