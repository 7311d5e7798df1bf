#pragma once
// ePseudoMesh: camouflages an actor in split-screen play: what a player's thrower produced looks like itself to
// that player and like another model to the other local players, unless they use their binoculars.
#include "engine/scene/Group.h"
#include "engine/script/runtime/Gadget.h"

class ePseudoMesh;

// The two-child switch that draws child 0 (the real content) or child 1 (the camouflage) per view.
class ePseudoMeshSwitch : public eGroup {
  E_DECLARE_CLASS(ePseudoMeshSwitch)
 public:
  ePseudoMeshSwitch() = default;
  explicit ePseudoMeshSwitch(ePseudoMesh* gadget) : m_gadget(gadget) {}

  void innerDraw(eDrawContext& ctx) override;
  void dropGadget() { m_gadget = nullptr; }

 private:
  ePseudoMesh* m_gadget = nullptr;  // cleared when the gadget goes
};

class ePseudoMesh : public Gadget {
  E_DECLARE_CLASS(ePseudoMesh)
 public:
  static constexpr const char* DEFAULT_MODEL = "trawka_maskujaca";

  ePseudoMesh();
  ~ePseudoMesh() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override { m_owningPlayer = -1; }

  // The child the view of the local player shows: 0 the real content, 1 the camouflage.
  int chooseChild(int viewPlayer);
  ePseudoMeshSwitch* switchNode() const { return m_switch.get(); }

  // Begun gadgets, and the slot of the binoculars gadget in the first local player's actor (-1 unknown).
  static inline int beganCount = 0;
  static inline int binocularsSlot = -1;
  // Whether a binoculars gadget has its view shown; the cameras install it.
  static inline bool (*isBinocularsInUse)(const Gadget* binoculars) = nullptr;
  // Whether the local player of that view looks through its binoculars.
  static bool viewUsesBinoculars(int viewPlayer);

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eString m_name = DEFAULT_MODEL;
  int32_t m_owningPlayer = -1;
  bool m_isActive = false;
  eRefPtr<ePseudoMeshSwitch> m_switch;  // told when this gadget goes
};
