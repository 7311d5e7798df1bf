#pragma once
// eRemapEventSysTargets: a scene walk that collects the action tables of zones and touch sensors, so that the
// actions aimed at replaced nodes can be given the replacements as targets afterwards.
#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "engine/scene/Node.h"

class eAction;
class eActionTable;

class eRemapEventSysTargets : public eTraverseAction {
 public:
  // Touch sensors carry this many tables; they are reached through tableOf.
  static constexpr int TOUCH_SENSOR_TABLES = 4;

  eRemapEventSysTargets() = default;
  eRemapEventSysTargets(const eRemapEventSysTargets&) = delete;
  eRemapEventSysTargets& operator=(const eRemapEventSysTargets&) = delete;
  ~eRemapEventSysTargets() override = default;

  // Collects the tables of a zone or a touch sensor; answers 0.
  int visit(eNode* node) override;
  // Records a replacement; both are held until the action is destroyed.
  void addMapping(eRefCounter* newObject, eNode* oldNode);
  void remapTargets();
  // The new object for the action's target, or null when it was not replaced.
  eRefCounter* findReplacement(const eAction& action) const;

  int mappingCount() const { return m_oldNodes.count(); }
  int tableCount() const { return m_tables.count(); }

  // The i-th action table of a touch sensor (0 .. TOUCH_SENSOR_TABLES - 1); the touch sensor's class installs it.
  static inline eActionTable* (*touchSensorTable)(eNode* sensor, int i) = nullptr;

 private:
  eArray<eRefPtr<eNode>> m_oldNodes;
  eArray<eRefPtr<eRefCounter>> m_newObjects;  // same indexes as m_oldNodes
  eArray<eActionTable*> m_tables;     // not counted: the walked tree holds them
};
