/*
 * Works in two phases: a scene walk gathers pointers to action tables, and addMapping fills two
 * parallel arrays with old nodes and their replacements; remapTargets then rewrites the gathered
 * actions whose target is an old node. The walk and the mappings can come in either order, but
 * both must be done before remapTargets, and the walked tree must outlive that call.
 */
#include "engine/scene/RemapEventSysTargets.h"

#include "core/lang/ClassTable.h"
#include "engine/scene/Zone.h"
#include "engine/script/events/EventSys.h"

int eRemapEventSysTargets::visit(eNode* node) {
  if (node->isKindOf(&eClassTable::record(eClassRow::eZone))) {
    auto* zone = static_cast<eZone*>(node);
    m_tables.append(&zone->enterActions());
    m_tables.append(&zone->leaveActions());
  } else if (touchSensorTable && node->isKindOf(&eClassTable::record(eClassRow::eTouchSensor))) {
    for (int i = 0; i < TOUCH_SENSOR_TABLES; ++i)
      if (eActionTable* table = touchSensorTable(node, i)) m_tables.append(table);
  }
  return CONTINUE;
}

void eRemapEventSysTargets::addMapping(eRefCounter* newObject, eNode* oldNode) {
  m_oldNodes.append(eRefPtr<eNode>(oldNode));
  m_newObjects.append(eRefPtr<eRefCounter>(newObject));
}

eRefCounter* eRemapEventSysTargets::findReplacement(const eAction& action) const {
  const eRefCounter* target = action.target();
  if (!target) return nullptr;
  // With a node mapped twice, the replacement recorded first wins.
  for (int i = 0; i < m_oldNodes.count(); ++i)
    if (m_oldNodes[i].get() == target) return m_newObjects[i].get();
  return nullptr;
}

void eRemapEventSysTargets::remapTargets() {
  for (int t = 0; t < m_tables.count(); ++t) {
    eActionTable* table = m_tables[t];
    for (int i = 0; i < table->count(); ++i)
      if (eRefCounter* replacement = findReplacement(table->at(i))) table->at(i).setTargetNode(replacement);
  }
}
