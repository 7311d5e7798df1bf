#pragma once
// Small components that change how actors look: an image list played on a mesh (eIflWrapper), an actor shown
// only near the camera (eDegradateActor), a modifier that paints vertex colours (eVertexColorModyfier) and the
// sky's colour and cloud effect built on it (eSkyColorModyfier).
#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eIfl;
class eTransform;
class eTriMesh;

class eIflWrapper : public Gadget {
  E_DECLARE_CLASS(eIflWrapper)
 public:
  eIflWrapper();
  ~eIflWrapper() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override { localTime = 0; }

  int getLength() const;
  int getCurrentFrame() const;
  eTriMesh* mesh() const { return m_mesh; }

  eString nameBegining = "<unspecified .nameBegining>";
  bool useLocalSearch = true;
  bool useLocalTime = true;
  float localTime = 0;

 private:
  eRefPtr<eIfl> m_ifl;
  eTriMesh* m_mesh = nullptr;  // not counted: a node below the actor or the scene
};

class eDegradateActor : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eDegradateActor)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override { enabled = true; }
  void postUpdate() override;

  float distant = 5000;
  bool enabled = true;
  bool useVisible = false;
};

class eVertexColorModyfier : public eModifier {
  E_DECLARE_CLASS(eVertexColorModyfier)
 public:
  eVertexColorModyfier() = default;
  eVertexColorModyfier(const eVertexColorModyfier* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eVertexColorModyfier(this, cloner); }

  // Paints every visible vertex colour with the colour, once per change of it.
  void apply(eGeoSet* set, eDrawContext& ctx) override;

  ePoint4 colour{1, 1, 1, 0.5f};
  ePoint4 lastApplied{0, 0, 0, 0};
};

class eSkyColorModyfier : public Gadget {
  E_DECLARE_CLASS(eSkyColorModyfier)
 public:
  // Frames over which the effect fades in and out.
  static constexpr float FADE_FRAMES = 20;
  // Degrees per frame the layers turn at full effect.
  static constexpr float TURN_RATE = 3.5f;

  eSkyColorModyfier();
  ~eSkyColorModyfier() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  eVertexColorModyfier* cloudModifier() const { return m_cloudModifier.get(); }
  eVertexColorModyfier* skyModifier() const { return m_skyModifier.get(); }
  float angle() const { return m_angle; }
  bool isRunning() const { return m_running; }

 private:
  void setColours(const ePoint4& a, const ePoint4& b, const ePoint4& c, const ePoint4& d);

  eRefPtr<eTransform> m_cloudsTransform;
  eRefPtr<eTransform> m_skyTransform;
  eRefPtr<eVertexColorModyfier> m_cloudModifier;
  eRefPtr<eVertexColorModyfier> m_skyModifier;
  ePoint4 m_a, m_b, m_c, m_d;
  float m_fade = 0;
  float m_angle = 0;
  bool m_effectOn = true;
  bool m_running = false;
};
