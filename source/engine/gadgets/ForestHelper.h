#pragma once
// eForestHelper: a test gadget that grows a random forest of one tree model and circles three coloured lights
// around it.
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class eForest;

class eForestHelper : public Gadget {
  E_DECLARE_CLASS(eForestHelper)
 public:
  static constexpr const char* GADGET_NAME = "wind";
  static constexpr int MAX_TREES = 100;
  // Candidate positions drawn for one tree before a too-close one is kept anyway.
  static constexpr int MAX_PLACEMENT_TRIES = 64;

  eForestHelper();
  ~eForestHelper() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void build();
  eForest* forest() const { return m_forest.get(); }
  void setMesh(const eString& mesh) { m_mesh = mesh; }
  void setTreeCount(int32_t n) { m_n = n; }

 private:
  eRefPtr<eForest> m_forest;
  eString m_mesh = "palma_gesta.ar";
  bool m_doNotFlatten = false;
  int32_t m_n = 1;
  bool m_lights[3] = {true, true, true};
};
