/*
 * Declares a streak effect in two halves: a gadget that tracks its owner and times the effect, and
 * a modifier that holds the current shape and writes it into the mesh. The gadget pushes values
 * through the modifier's setters, and they reach the vertices when apply next runs. The timing
 * constants depend on each other and should be changed together.
 */
#pragma once
// eTrialEffectGadget: a short-lived streak of two crossed quads from where a flight started to its owner, which
// widens and darkens over eight time units; eEnemyBulletModyfier writes the quads from the two end points.
#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"
#include "engine/script/runtime/Gadget.h"

class eGeoSet;
class eGroup;
class eTriMesh;

class eEnemyBulletModyfier : public eModifier {
 public:
  // Two strips of STRIP_LENGTH vertices each; init and apply both index by this layout.
  static constexpr int VERTEX_COUNT = 8;
  static constexpr int STRIP_LENGTH = 4;

  void init(eTriMesh* mesh, float width, const ePoint4& start, const ePoint4& end, float brightness);
  void apply(eGeoSet* set, eDrawContext& ctx) override;

  void setHalfWidth(float w) { m_halfWidth = w; }
  void setStartPoint(const ePoint4& p) { m_startPoint = p; }
  void setEndPoint(const ePoint4& p) { m_endPoint = p; }
  void setBrightness(float b) { m_brightness = b; }
  float halfWidth() const { return m_halfWidth; }
  const ePoint4& startPoint() const { return m_startPoint; }
  const ePoint4& endPoint() const { return m_endPoint; }
  float brightness() const { return m_brightness; }

 private:
  // Half the width at the start of the streak; apply doubles it at the end.
  float m_halfWidth = 0;
  ePoint4 m_startPoint{0, 0, 0, 0};
  ePoint4 m_endPoint{0, 0, 0, 0};
  float m_brightness = 1;
};

class eTrialEffectGadget : public Gadget {
  E_DECLARE_CLASS(eTrialEffectGadget)
 public:
  static constexpr const char* GROUP_NAME = "$trialEffectGroup";
  static constexpr const char* MESH_NAME = "enemyBullets";
  // Holds only until the first active update, which replaces the width with one derived from the
  // elapsed time.
  static constexpr float INITIAL_WIDTH = 5;
  // The start is pulled this far toward the owner at the second update.
  static constexpr float START_PULL = 16;
  // This is 1 / LIFETIME, so brightness reaches zero just as the streak expires.
  static constexpr float FADE_RATE = 0.125f;
  static constexpr float PEAK_BRIGHTNESS = 0.6f;
  // Gives a half width of 0.75 * 8 = 6 at the end of the lifetime.
  static constexpr float WIDTH_RATE = 0.125f * 6;
  static constexpr float BOUND_MARGIN = 512;
  static constexpr float LIFETIME = 8;

  eTrialEffectGadget();
  ~eTrialEffectGadget() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }

  eTriMesh* mesh() const { return m_mesh.get(); }
  eEnemyBulletModyfier* modifier() const { return m_modifier.get(); }
  eGroup* trailGroup() const { return m_group.get(); }
  bool isActive() const { return m_active; }
  const ePoint3& trailStart() const { return m_start; }
  const ePoint3& trailEnd() const { return m_end; }
  float elapsed() const { return m_elapsed; }

  // Read when begin builds the material, so a later change does not alter the existing mesh.
  eString textureName = "\\particle\\TEXTURES\\crossboweffect.tga";

 private:
  void startTrail();

  eRefPtr<eEnemyBulletModyfier> m_modifier;
  eRefPtr<eTriMesh> m_mesh;
  ePoint3 m_start{0, 0, 0};
  ePoint3 m_end{0, 0, 0};
  // Gates update only; whether the mesh is shown depends on its own ENABLED flag.
  bool m_active = false;
  eRefPtr<eGroup> m_group;
  float m_elapsed = 0;
  // Updates since startTrail: 0 keeps the streak black and 1 triggers the start pull.
  int32_t m_frameCount = 0;
};
