#pragma once
// Zones: trigger volumes that fire their enter and leave actions when an actor of a chosen script class enters or leaves.
#include "engine/scene/ALBox.h"
#include "engine/scene/Node.h"
#include "engine/script/events/EventSys.h"

class ePivot;
class eZone;

// The zone's collision box; its colliders are the actors of its class that overlap it.
class eALZoneSensor : public eALBox {
  E_DECLARE_CLASS(eALZoneSensor)
 public:
  // Archives from this version on store the class name.
  static constexpr int32_t VERSION_CLASS_NAME = 117;

  eALZoneSensor() = default;
  eALZoneSensor(const eALZoneSensor* source, Cloner& cloner);

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eALZoneSensor(this, cloner); }
  void overlapBegin(eALBox* other) override;
  void overlapEnd(eALBox* other) override;
  void forgetNode(eNode* node) override;
  bool forgetsNodes() const override { return true; }

  const eString& className() const { return m_className; }
  void setClassName(const eString& name) { m_className = name; }

 private:
  bool tracks(const eALBox* other) const;

  eString m_className = "Hero";
};

class eZone : public eNode {
  E_DECLARE_CLASS(eZone)
 public:
  // The test point lies this far above the actor's origin.
  static constexpr float TEST_POINT_HEIGHT = 50;
  static constexpr int DEBUG_DRAW_KEY = 38;
  static constexpr float DEBUG_AXES_LENGTH = 60;

  struct Inside {
    ePivot* actor;  // not counted
    uint8_t seen;
  };

  eZone();
  eZone(const eZone* source, Cloner& cloner);
  ~eZone() override;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void restart(eAnimate* anim) override;
  // Fits the collision box to the volume.
  virtual void placeBox(const eSRP& parentWorld) = 0;
  // The exact test, in the zone's parent space.
  virtual bool containsPoint(const ePoint3& p) const = 0;

  static int handleClassMsg(eObject* object, eMsg* msg);

  eALZoneSensor* getSensor() const;
  void addEnterAction(const eAction& action) { m_enterActions.append(action); }
  void addLeaveAction(const eAction& action) { m_leaveActions.append(action); }
  eActionTable& enterActions() { return m_enterActions; }
  eActionTable& leaveActions() { return m_leaveActions; }
  const eArray<Inside>& insideList() const { return m_inside; }
  // Drops an actor that left the scene, without leave actions.
  void forgetActor(const eNode* actor);

  static int liveCount() { return s_liveCount; }

 private:
  static int handleZoneMsg(eZone* zone, eMsg* msg);
  void setActorClass(const eString& name);

  eActionTable m_enterActions;
  eActionTable m_leaveActions;
  eArray<Inside> m_inside;

  static inline int s_liveCount = 0;
};

// A zone whose volume is an axis-aligned box in its parent's space.
class eBoxZone : public eZone {
  E_DECLARE_CLASS(eBoxZone)
 public:
  eBoxZone() = default;
  eBoxZone(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
      : m_box{{minX, minY, minZ}, {maxX, maxY, maxZ}} {}
  eBoxZone(const eBoxZone* source, Cloner& cloner) : eZone(source, cloner), m_box(source->m_box) {}

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eBoxZone(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void placeBox(const eSRP& parentWorld) override;
  bool containsPoint(const ePoint3& p) const override { return m_box.containsPoint(p); }

  const eBox3& box() const { return m_box; }
  void setBox(const eBox3& box) { m_box = box; }

 private:
  eBox3 m_box{{0, 0, 0}, {0, 0, 0}};
};
