/*
 * Reads and writes a zone packet through one routine with a fixed field order.
 */
#include "camera/CameraZonePacket.h"

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eCameraZonePacket, eCameraZonePacket, &defaultClassHandler)

void eCameraZonePacket::serialize(Archive& ar) {
  ar.serializeFloat(optimalH);
  ar.serializeFloat(optimalR);
  if (ar.version() <= VERSION_DIRECTION) {
    // Old archives carry no mode, so loading clears whatever the packet held.
    if (ar.isLoading()) directionMode = NO_DIRECTION;
    return;
  }
  ar.serializeInt(directionMode);
  if (directionMode == NO_DIRECTION) return;
  ar.serializeFloat(point.x);
  ar.serializeFloat(point.y);
  ar.serializeFloat(point.z);
}
