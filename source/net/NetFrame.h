#pragma once
// eNetFrame: one frame of the server as the packets compare it: its replicated messages, the players' weapons
// and mask, and the state of every actor of theActors.
#include <cstdint>
#include <vector>

#include "net/NetMgr.h"
#include "net/Replicator.h"

// A rigid body's state: position, quaternion (w, x, y, z), linear and angular velocity.
struct eBodyRecord {
  float pos[3];
  float quat[4];
  float linearVelocity[3];
  float angularVelocity[3];
};
static_assert(sizeof(eBodyRecord) == 52);

// The rigid bodies of the physics world that the frames carry; none while the world does not exist.
int netBodyCount();

struct eNetFrame {
  eRplBuffer rpl;
  uint8_t weapons[eNetMgr::MAX_NET_PLAYERS] = {};
  uint8_t playersMask = 0;
  std::vector<eActorState> actors;
  std::vector<eBodyRecord> bodies;
};

// Rotation of a unit quaternion in three 16-bit values, and back.
void packRotation(int16_t out[3], float x, float y, float z, float w);
void unpackRotation(const int16_t in[3], float* x, float* y, float* z, float* w);
uint8_t encodeBlend(float blendTime);
float decodeBlend(uint8_t code);
bool animTimeChanged(float baseTime, float currentTime, float elapsed);
