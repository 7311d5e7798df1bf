/*
 * Turns four touch messages into the firing of matching action tables and loads, saves and copies
 * those tables with the group. The position of a table is its identity throughout: in the enum,
 * the message names and the archive.
 */
#include "engine/script/runtime/TouchSensor.h"

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/scene/RemapEventSysTargets.h"

E_IMPLEMENT_TABLE_CLASS(eTouchSensor, eTouchSensor, &eTouchSensor::classHandler)

namespace {
// Touch sensors' tables take part in the target remapping of external references.
const bool s_remapHook = (eRemapEventSysTargets::touchSensorTable = [](eNode* sensor, int i) {
  // The comma expression makes the assignment run during static initialisation; the constant
  // exists only to carry it.
  return &static_cast<eTouchSensor*>(sensor)->table(i);
}, true);

// The order must follow the Table enum, because the index of the matching name picks the table.
const char* const TABLE_MESSAGES[eTouchSensor::TABLE_COUNT] = {"touch", "untouch", "corbo_stepped_onto",
                                                               "corbo_stepped_out"};
}

eTouchSensor::eTouchSensor(const eTouchSensor* source, Cloner& cloner)
    : eGroup(source, cloner), m_active(source->m_active) {
  for (int i = 0; i < TABLE_COUNT; ++i) m_tables[i].copyFrom(source->m_tables[i], cloner);
}

int eTouchSensor::classHandler(eObject* object, eMsg* msg) { return eGroup::classHandler(object, msg); }

int eTouchSensor::receiveMsg(eMsg* msg) {
  if (m_active) {
    for (int i = 0; i < TABLE_COUNT; ++i) {
      if (msg->is(TABLE_MESSAGES[i])) {
        m_tables[i].fireAll(this, msg->sender());
        // A matched message stops here and does not reach the group; an inactive sensor passes it
        // on.
        return 1;
      }
    }
  }
  return eGroup::receiveMsg(msg);
}

void eTouchSensor::serialize(Archive& ar) {
  eGroup::serialize(ar);
  int32_t n = TABLE_COUNT;
  if (!ar.isLoading()) {
    ar.serializeInt(n);
    for (eActionTable& t : m_tables) t.serialize(ar);
    return;
  }
  // The stored count may differ from TABLE_COUNT. With 6, the last two tables are read and dropped
  // to keep the archive in step; with 2, tables 2 and 3 are cleared below.
  ar.serializeCount(n, 4);
  for (int i = 0; i < n; ++i) {
    if (i < TABLE_COUNT) {
      m_tables[i].serialize(ar);
    } else {
      eActionTable extra;
      extra.serialize(ar);
    }
  }
  for (int i = n; i < TABLE_COUNT; ++i) m_tables[i].clear();
}

void eTouchSensor::restart(eAnimate* anim) {
  eGroup::restart(anim);
  for (eActionTable& t : m_tables) t.enableAll();
}
