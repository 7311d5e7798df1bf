#pragma once
// eCameraZonePacket: what a camera zone asks of the follow camera: an optimal distance and height and, with a
// direction mode, a point or a direction in the zone node's frame.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eCameraZonePacket : public eRefCounter {
  E_DECLARE_CLASS(eCameraZonePacket)
 public:
  enum Mode : int32_t { NO_DIRECTION = 0, SIDE_OF_POINT = 1, FAR_SIDE_OF_POINT = 2, FIXED_DIRECTION = 3 };
  // Archives after this version carry the direction mode.
  static constexpr int32_t VERSION_DIRECTION = 127;

  eCameraZonePacket() = default;
  eCameraZonePacket(const eCameraZonePacket* source, Cloner&) : eCameraZonePacket(*source) {}
  eObject* clone(Cloner& cloner) override { return new eCameraZonePacket(this, cloner); }
  void serialize(Archive& ar) override;

  int32_t directionMode = NO_DIRECTION;
  float optimalH = 180;
  float optimalR = 280;
  ePoint3 point{0, 0, 0};

 private:
  eCameraZonePacket(const eCameraZonePacket&) = default;
};
