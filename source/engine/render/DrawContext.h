#pragma once
// eDrawContext: the one context every frame is drawn through. It caches the GL state (material and
// layer, texture, blending, alpha test, culling, texture matrix, material colours, fog, the loaded
// transform), carries what a node needs to know of the frame, counts the frame's statistics, answers
// view tests and batches one display list under many matrices.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/MatrixStack.h"
#include "engine/material/MaterialContext.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/Observer.h"

class eDrawContext;
class eEnvironment;
class eFogEnv;
class eGeoSet;
class eMaterial;
class eMaterialState;
class eScene;
class eTexture;
class eTexTransform;
class eTransform;

// The display categories the Display Options window toggles, one bit each: 0x01 actors, 0x02 multi-transforms
// (grass), 0x04 proxies, 0x08 particles, 0x10 shadow volumes, 0x20 effect sprites, 0x40 external references,
// 0x100 portals, 0x200 localizers, 0x400 the portal walk's cells and 0x800 its portal outlines.
inline uint32_t renderFeatureMask = 0x7F;
constexpr uint32_t RENDER_FEATURE_ACTORS = 0x01;
constexpr uint32_t RENDER_FEATURE_SHADOW_VOLUMES = 0x10;
constexpr uint32_t RENDER_FEATURE_PORTALS = 0x100;
constexpr uint32_t RENDER_FEATURE_VIS_2D_VIEW = 0x400;
constexpr uint32_t RENDER_FEATURE_VIS_2D_PORTAL = 0x800;

// The night fog colour and factor that fogs blend towards, written by the light controls.
inline float nightFogColor[3] = {0, 0, 0};
inline float nightFogFactor = 0;
// The depth mask that an opaque material restores; depthless drawing clears it while it draws.
inline bool opaqueDepthWrite = true;

// One slot of the multi-transform buffer: one display list under up to MAX_MATRICES matrices.
struct eMXBatch {
  static constexpr int MAX_MATRICES = 40;
  // Element 11 of a queued matrix (zero in an affine one) holds the draw alpha it was queued with.
  static constexpr int ALPHA_ELEMENT = 11;

  // Draws the queued matrices; release also frees the slot.
  void flush(eDrawContext& ctx, bool release);
  bool isEmpty() const { return !geoSet; }

  float matrices[MAX_MATRICES][16];
  eMaterial* material = nullptr;
  eGeoSet* geoSet = nullptr;
  eEnvironment* environment = nullptr;
  int32_t count = 0;
};

// Counters of the frame, zeroed by eDrawContext::resetCounters.
struct eDrawStatistics {
  int32_t bindRequests = 0;
  int32_t materialChanges = 0;
  int32_t visibleObjects = 0;
  int32_t opaqueTriangles = 0;
  int32_t blendedTriangles = 0;
  int32_t strips = 0;
  int32_t vertices = 0;
  int32_t indices = 0;
  int32_t environments = 0;
  int32_t lights = 0;
  int32_t fogs = 0;
  int32_t animatedParticleSets = 0;
};

class eDrawContext : public eRefCounter, public eMaterialContext {
 public:
  static constexpr int MAX_MX_BATCHES = 64;
  // The pass bits every frame starts with: the opaque and the blended pass.
  static constexpr uint32_t FRAME_PASS_FLAGS = 0x30000000;
  static constexpr uint32_t NO_MATERIAL_FLAGS = 0x10;
  static constexpr uint32_t INITIAL_APPLIED_FLAGS = 0x30;
  static constexpr int32_t DEFAULT_TEXTURE_PARAMS = 4;
  // GL faces, as glCullFace takes them.
  static constexpr uint32_t FACE_FRONT = 0x0404;
  static constexpr uint32_t FACE_BACK = 0x0405;
  // The statistics lines' place on the screen.
  static constexpr int STATISTICS_X = 300;
  static constexpr int STATISTICS_Y = 40;
  static constexpr int STATISTICS_LINE_HEIGHT = 20;

  eDrawContext();
  ~eDrawContext() override;
  eDrawContext(const eDrawContext&) = delete;
  eDrawContext& operator=(const eDrawContext&) = delete;

  // The context registered by the last construction, or null.
  static eDrawContext* global() { return s_global; }

  void beginFrame(eObserver* frameObserver);
  void endFrame();
  void resetCounters();
  void printStatistics();

  // Materials and colours.
  void setMaterial(eMaterial* material, int layer);
  // Binds no material: before drawing that changes GL state itself.
  virtual void unbindMaterial();
  void endDebugDraw() {}
  void forgetMaterial(eMaterial* material) override;
  void setMaterialState(eMaterialState* state);
  bool isLightingEnabled() const;
  // The state whose lighting GL holds. After a drawing restored GL's lighting state behind the context's back,
  // noteMaterialStateRestored names the state it holds again, and the next bind of any material applies its own.
  eMaterialState* materialState() const { return m_state.get(); }
  void noteMaterialStateRestored(eMaterialState* state);
  void setAmbientColor(const float rgba[4]);
  const float* ambientColor() const { return m_ambient; }
  // Answers the draw alpha before the call; blending is forced while it is below 1.
  virtual float multiplyAlpha(float factor);
  virtual void restoreAlpha(float alpha);
  void setForceBlend(bool on);
  eMaterial* currentMaterial() const { return m_material; }
  int currentLayer() const { return m_layer; }
  uint32_t appliedFlags() const { return m_appliedFlags; }

  // Textures.
  void setTextureParams(int32_t bits) override;
  void setTexTransform(eTexTransform* transform) override;
  int32_t textureParams() const { return m_textureParams; }
  // After a texture was bound behind the context's back: the next textured bind applies its texture.
  void forgetTexture() { m_texture = nullptr; }
  // After alpha testing was switched on behind the context's back: the next bind, of any material or none,
  // sets it as that material needs.
  void noteAlphaTestOn();

  // Transforms and culling.
  virtual void loadTransform();
  void invalidateLoadedTransform() { m_loadedTransform = nullptr; }
  void loadMatrixStackTop();
  const eMatrix4& currentMatrix() const { return matrixStack.top().matrix; }
  void setCullFace(uint32_t face);
  void updateCullFace();
  // Reflections and two-sided passes turn the culled face round through this.
  virtual void setMirrored(bool on);
  bool isMirrored() const { return m_mirrored; }
  uint32_t cullFace() const { return m_cullFace; }
  // The projection of the frame, kept for the full-screen effects.
  virtual void setPerspective(float fovy, float aspect, float nearDistance, float farDistance);
  virtual void setOrtho(float left, float right, float bottom, float top, float nearDistance, float farDistance);
  const eMatrix4& projection() const { return m_projection; }
  // The observer's view of the frame, from world to eye space.
  const eMatrix4& viewMatrix() const { return m_view; }

  // Environment, lights and fog.
  eEnvironment* getEnvironment() const { return environment; }
  void setEnvironment(eEnvironment* env) { environment = env; }
  virtual void setFog(eFogEnv* fog);
  virtual void setLighting(bool on);
  virtual void enableLight(int slot, bool on);

  // View tests in the current transform's space.
  virtual int testSphere(const ePoint3& centre, float radius);
  int testBox(const eBox3& box);

  // Multi-transform batches.
  void addMultiXform(eGeoSet* geoSet, eMaterial* material);
  virtual void flushMultiXforms(eEnvironment* env);
  void dumpMultiXformBuffer();
  int usedBatches() const { return m_usedBatches; }
  const eMXBatch& batch(int i) const { return m_batches[i]; }

  // Debug drawing under the current GL matrices.
  virtual void setColor(float r, float g, float b);
  virtual void setLineWidth(float width);
  virtual void drawDebugLine(const ePoint3& from, const ePoint3& to);
  virtual void drawDebugArrow(const ePoint3& from, const ePoint3& to);
  virtual void drawDebugBox(const eBox3& box, bool solid);
  virtual void drawDebugSphere(const ePoint3& centre, float radius, bool solid);
  virtual void drawDebugAxes(float length);
  virtual void drawBitmapText(const ePoint3& position, const char* text);

  // The frame: the node flags a child must all carry to be drawn, and the view test of the subtree.
  uint32_t passFilter = 0;
  uint32_t cullState = eObserver::VF_ISECT;
  eObserver* observer = nullptr;
  eTransform* currentTransform = nullptr;
  eScene* scene = nullptr;
  eEnvironment* environment = nullptr;
  eFogEnv* currentFog = nullptr;
  int32_t frameNumber = 0;
  // Simulated time since the launch in ticks of 1/30 s.
  float currentTime = 0;
  float globalAlpha = 1;
  // GL_LIGHTING as environment drawing left it; every frame starts with it off.
  bool lightingOn = true;
  // Debug switches.
  bool lightMarkers = false;
  bool wireframe = false;
  bool forestAxes = false;
  eMatrixStack matrixStack;
  eDrawStatistics stats;

 private:
  void applyFogColor(const float rgb[3]);
  void applyBlendMode(uint32_t mode);
  void switchLights(bool on);

  eMaterial* m_material = nullptr;
  int m_layer = -1;
  // None: no texture is taken as applied, so the next textured bind applies its texture.
  eTexture* m_texture = nullptr;
  uint32_t m_appliedFlags = INITIAL_APPLIED_FLAGS;
  float m_alphaRef = -1;
  // Held, so that a state freed while it is the applied one is never read.
  eRefPtr<eMaterialState> m_state;
  bool m_forceBlend = false;
  bool m_mirrored = false;
  uint32_t m_cullFace = FACE_BACK;
  eTransform* m_loadedTransform = nullptr;
  int32_t m_textureParams = DEFAULT_TEXTURE_PARAMS;
  eTexTransform* m_texTransform = nullptr;
  float m_ambient[4] = {0, 0, 0, 0};
  float m_fogColor[3] = {0, 0, 0};
  eMatrix4 m_projection = eMatrix4::identity();
  eMatrix4 m_view = eMatrix4::identity();
  int m_usedBatches = 0;
  int m_batchCursor = 0;
  eMXBatch m_batches[MAX_MX_BATCHES];

  static inline eDrawContext* s_global = nullptr;
  static inline bool s_fogMaxUntested = true;
};
