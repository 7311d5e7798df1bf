#pragma once
// Stencil shadows: the caster gadget that builds a volume for its actor, the manager node that draws every
// visible caster's volume between a begin and an end pass node, and the volume nodes themselves.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/geometry/GeoSet.h"
#include "engine/model/ShadowVolumeData.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Gadget.h"

class Actor;
class eMaterial;
class eModel;
class eModelCache;
class eModifier;
class eTriMesh;

// The node draws a fixed test volume through the two stencil passes; the base of the mesh volumes.
class eSimpleShadow : public eNode {
  E_DECLARE_CLASS(eSimpleShadow)
 public:
  static constexpr float BOUND_RADIUS = 1000000;
  static constexpr int TEST_VOLUME_POINTS = 17;

  eSimpleShadow();

  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;

  // One triangle strip over a convex polygon: with flag 0, n-1, 1, n-2, ...; without n-1, 0, n-2, 1, ...
  virtual void drawConvexCap(const ePoint3* points, int n, bool flag);
  virtual void drawVolume(eDrawContext& ctx);
  virtual void beginDraw(eDrawContext&) {}
  virtual void endDraw(eDrawContext&) {}
};

// The volume of one shadow mesh: its silhouette and open edges extruded away from the light, clipped to the
// guard frustum and closed with near and far caps.
class eShadowVolume : public eSimpleShadow, public eTriAction {
  E_DECLARE_CLASS(eShadowVolume)
 public:
  static constexpr float VOLUME_BOUND_RADIUS = 1000000000;
  // The far point of an extrusion that no plane clips.
  static constexpr float EXTRUSION_LENGTH = 4;

  // An empty volume (archive loading) that draws nothing.
  eShadowVolume() = default;
  // The volume of a mesh node; its data is built here and owned by the node.
  explicit eShadowVolume(eTriMesh* mesh);
  // The volume of an actor's model set, drawn from the current model's shadow mesh.
  explicit eShadowVolume(eModelCache* cache);
  ~eShadowVolume() override;

  void computeBound() override;
  void drawVolume(eDrawContext& ctx) override;
  void beginDraw(eDrawContext& ctx) override;
  void endDraw(eDrawContext& ctx) override;
  // All-edges mode: every lit triangle becomes its own closed prism.
  void visitTriangle(eGeoSet* set, const ePoint4* p0, const ePoint4* p1, const ePoint4* p2) override;

  // The near and far ends of the extrusion of v away from the light, clipped to the guard planes of the
  // frame's observer; false when nothing of it is inside.
  bool clipExtrusion(ePoint3* nearOut, ePoint3* farOut, const ePoint3* vertex, const ePoint3* light) const;

  eTriMesh* meshNode() const { return m_mesh; }
  const VolumeTri* volumeData() const { return m_tris; }
  const eMatrix4& eyeTransform() const { return m_eye; }
  void setEyeTransform(const eMatrix4& m) { m_eye = m; }
  void setGeoSet(eGeoSet* set, const VolumeTri* tris) {
    m_geoSet = set;
    m_tris = const_cast<VolumeTri*>(tris);
  }

 private:
  void drawSilhouetteVolume();
  void drawOpenEdges();
  void drawEdgeQuad(const ePoint3& p, const ePoint3& q, const ePoint3& s, const ePoint3& t, int neighbour, int i,
                    bool lit);
  ePoint3 eyePoint(int vertex) const;

  eModelCache* m_cache = nullptr;  // not counted: the actor's
  eTriMesh* m_mesh = nullptr;      // not counted: a node of the scene
  eGeoSet* m_geoSet = nullptr;
  eModifier* m_modifier = nullptr;
  VolumeTri* m_tris = nullptr;
  bool m_ownsTris = false;
  eMatrix4 m_eye = eMatrix4::identity();
  const eDrawContext* m_ctx = nullptr;
};

// The begin or the end pass node of the shadow pass.
class eShadowCtrl : public eNode {
  E_DECLARE_CLASS(eShadowCtrl)
 public:
  static constexpr float BOUND_RADIUS = 1000000;

  // The end pass node; a begin pass node with begin set.
  explicit eShadowCtrl(bool begin = false);
  ~eShadowCtrl() override;

  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;

  bool isBegin() const { return m_begin != 0; }
  eMaterial* material() const { return m_material.get(); }

 private:
  uint8_t m_begin = 0;
  eRefPtr<eMaterial> m_material;
};

class eShadowVolume;

class eShadowCaster : public Gadget {
  E_DECLARE_CLASS(eShadowCaster)
 public:
  static constexpr float LIGHT_HEIGHT = 160000;
  static constexpr int MIN_SIMPLE_VERTS = 3;
  static constexpr const char* MODEL_MESH = "model";
  static constexpr const char* SIMPLE_SHADOW_NAME = "$simpleShadow";
  static constexpr const char* CLONE_NAME = "#shadow caster";

  eShadowCaster();
  ~eShadowCaster() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;

  // The test of one frame and the draw of the volume when it passes.
  void drawVolume(eDrawContext& ctx);

  eShadowVolume* volume() const { return m_volume; }
  bool isPrepared() const { return m_prepared; }
  void setPrepared(bool on) { m_prepared = on; }
  bool isEnabled() const { return m_enabled; }
  eNode* visibilityAncestor() const { return m_visibilityAncestor; }
  void setVisibilityAncestor(eNode* node) { m_visibilityAncestor = node; }
  const ePoint3& lightPosition() const { return m_lightPosition; }

  // Script properties.
  bool hideMesh = false;
  eString mesh;
  float sbOffsetX = 0;
  float sbOffsetY = 50;
  float sbOffsetZ = 0;
  float sbRadius = 50;
  float secondSphereDist = 200;
  int32_t numSimpleVerts = 12;
  float simpleRadius = 32;
  float simpleOffset = 32;
  bool forceSimple = false;
  eString simpleRoot = ".";

 private:
  void makeSimpleShadow(Actor* actor);
  void makeModelVolume(Actor* actor);

  bool m_enabled = true;
  bool m_prepared = false;
  eShadowVolume* m_volume = nullptr;  // owned
  eNode* m_visibilityAncestor = nullptr;  // not counted
  // Whether the volume's mesh node was made here (a clone or a disc) and is detached at end.
  bool m_meshMadeHere = false;
  ePoint3 m_lightPosition{0, 0, LIGHT_HEIGHT};
};

class eShadowManager : public eNode {
  E_DECLARE_CLASS(eShadowManager)
 public:
  static constexpr const char* NODE_NAME = "$ShadowManager";

  eShadowManager();
  ~eShadowManager() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void innerDraw(eDrawContext& ctx) override;
  int cullTest(eDrawContext&) override;

  // Creates the manager on the first caster; answers the caster's index.
  static int addCaster(eShadowCaster* caster);
  static void removeCaster(eShadowCaster* caster);
  // Places the manager and the pass nodes in the current scene and gives every caster its visibility ancestor.
  void prepareScene();

  int casterCount() const { return m_casters.count(); }
  eShadowCaster* caster(int i) const { return m_casters[i].get(); }
  eShadowCtrl* beginPassNode() const { return m_begin.get(); }
  eShadowCtrl* endPassNode() const { return m_end.get(); }

 private:
  eRefPtr<eShadowCtrl> m_begin;
  eRefPtr<eShadowCtrl> m_end;
  eArray<eRefPtr<eShadowCaster>> m_casters;
};

inline eShadowManager* theShadowManager = nullptr;
// Set by "-nosv".
inline bool noShadowVolumes = false;
inline bool inShadowPass = false;
inline bool shadowVolumeDrawn = false;
// Extruded edges of the frame's last volume.
inline int _EdgeCount = 0;
// The light of the caster being drawn, in eye space.
inline ePoint3 shadowLightEye{0, 0, 0};

// The level pipeline's step after a level is loaded: the manager, when any, prepares the scene.
void prepareShadows();
// Attaches the node to the sibling's parent right after the sibling.
void attachAfterSibling(eNode* node, eNode* sibling);
// The debug mode of the shadow passes: the press count of 'Q' modulo 4.
int shadowDebugMode();
// The nearest ancestor named "VS-..." or "#vs...", else the top one.
eNode* findVisibilityAncestor(eNode* node);
// Name, visibility controller, shown, enabled and update flags and collision mask.
void copyNodeBasics(eNode* to, const eNode* from);
class eGroup;
// True when an actor of the list lies anywhere below the group.
bool containsCaster(eGroup* group, const eArray<Actor*>& pending);
