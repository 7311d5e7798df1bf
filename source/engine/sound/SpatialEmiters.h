#pragma once
// The positional emitters: eSndEmiterOmni fades with distance between two radii, eSndEmiterBox between two
// boxes, eSndEmiterDir is an omni emitter with two further parameters; and the listener they are heard by.
#include "engine/sound/SndEmiter.h"

// The listener's orientation is the current observer's, its position the hero's (the observer's without one).
struct eSoundListener {
  eTransform* (*observer)() = nullptr;
  eTransform* (*hero)() = nullptr;
};
extern eSoundListener theSoundListener;
// Mono output: the positional emitters answer pan 0.
extern bool monoOutput;

// The listener's world position and rotation; false when there is no observer.
bool listenerPlacement(ePoint3* position, eQuat* rotation);
// The pan law's direction factor: the x of the normalised vector from the source to the listener in the
// listener's frame, cubed.
float listenerSideCubed(const ePoint3& source, const ePoint3& listener, const eQuat& rotation);

class eSndEmiterOmni : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterOmni)
 public:
  static constexpr float PAN_SCALE = 0.3f;
  static constexpr float NEAR_DISTANCE = 512;
  static constexpr int KEY_DRAW_RADII = 47;
  // The debug graph's page on which every omni sound plots its pan.
  static constexpr int PAN_GRAPH_PAGE = 7;

  eSndEmiterOmni() = default;
  eSndEmiterOmni(float inner, float outer) : m_inner(inner), m_outer(outer) {}
  eSndEmiterOmni(const eSndEmiterOmni* source, Cloner& cloner)
      : eSndEmiter(source, cloner), m_inner(source->m_inner), m_outer(source->m_outer) {}
  eObject* clone(Cloner& cloner) override { return new eSndEmiterOmni(this, cloner); }
  void serialize(Archive& ar) override;
  void innerDraw(eDrawContext& ctx) override;
  bool computeVolumeAndPan(eEmitterOutput& out, float step, eNode* positionNode) override;

  void setRadii(float inner, float outer) { m_inner = inner, m_outer = outer; }
  void getRadii(float* inner, float* outer) const { *inner = m_inner, *outer = m_outer; }

 protected:
  void serializeRadii(Archive& ar);

 private:
  float m_inner = 1;
  float m_outer = 1;
};

class eSndEmiterBox : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterBox)
 public:
  static constexpr float PAN_SCALE = 0.2f;

  eSndEmiterBox() = default;
  eSndEmiterBox(float ix, float iy, float iz, float ox, float oy, float oz) { setBox(ix, iy, iz, ox, oy, oz); }
  eSndEmiterBox(const eSndEmiterBox* source, Cloner& cloner)
      : eSndEmiter(source, cloner), m_inner(source->m_inner), m_outer(source->m_outer) {}
  eObject* clone(Cloner& cloner) override { return new eSndEmiterBox(this, cloner); }
  void serialize(Archive& ar) override;
  bool computeVolumeAndPan(eEmitterOutput& out, float step, eNode* positionNode) override;

  void setBox(float ix, float iy, float iz, float ox, float oy, float oz) {
    m_inner = ePoint3{ix, iy, iz};
    m_outer = ePoint3{ox, oy, oz};
  }

 private:
  ePoint3 m_inner{1, 1, 1};
  ePoint3 m_outer{2, 2, 2};
};

// The directional law is an omni law: its two further parameters are stored and copied only.
class eSndEmiterDir : public eSndEmiterOmni {
  E_DECLARE_CLASS(eSndEmiterDir)
 public:
  eSndEmiterDir() = default;
  eSndEmiterDir(float a, float b, float c, float d) : eSndEmiterOmni(a, c), m_dir0(b), m_dir1(d) {}
  eSndEmiterDir(const eSndEmiterDir* source, Cloner& cloner)
      : eSndEmiterOmni(source, cloner), m_dir0(source->m_dir0), m_dir1(source->m_dir1) {}
  eObject* clone(Cloner& cloner) override { return new eSndEmiterDir(this, cloner); }
  void serialize(Archive& ar) override;

  void setDirParams(float a, float b) { m_dir0 = a, m_dir1 = b; }
  void getDirParams(float* a, float* b) const { *a = m_dir0, *b = m_dir1; }

 private:
  float m_dir0 = 0;
  float m_dir1 = 0;
};
