#pragma once
// eOdeWorld: the one rigid-body world shared by every physics gadget. It exists while at least one gadget is
// active; creating it converts the current scene's static meshes into physics triangle meshes. ODE runs in double
// precision: values cross into it through the converters here, the engine keeps its floats.
#include <cstddef>
#include <cstdint>

#include <ode/ode.h>

#include "core/lang/Array.h"
#include "core/math/Maths.h"

class ePhysicable;
struct SweptPair;
class eTriMesh;
class eNode;

// Replicated bodies the network sends the state of.
constexpr int MAX_ODE_BODIES = 32;
// Contact words: this many per chariot, for this many chariots.
constexpr int ODE_CONTACT_WORDS_PER_CHARIOT = 8;
constexpr int ODE_MAX_CHARIOTS = 4;
constexpr int ODE_CONTACT_WORD_COUNT = ODE_CONTACT_WORDS_PER_CHARIOT * ODE_MAX_CHARIOTS;
// Contacts built for one pair of geometries.
constexpr int MAX_PAIR_CONTACTS = 12;
// Coulomb friction of every contact, a share of its normal force: the chariot's grip comes from its tyre law.
constexpr double ODE_CONTACT_FRICTION = 1.0e-5;
// A body state beyond this distance or speed is refused before it reaches the library.
constexpr float ODE_MAX_SANE_COORDINATE = 1.0e7f;

class eOdeWorld {
 public:
  // Geometry data word.
  static constexpr uint32_t OWNER_MASK = 0xff;
  static constexpr uint32_t SOUND_SAND = 0x100, SOUND_GRASS = 0x200, SOUND_WOOD = 0x1000, SOUND_METAL = 0x2000,
                            SOUND_STONE = 0x4000, SOUND_SNOW = 0x8000;
  static constexpr uint32_t RESPONSE_MASK = 0x1f0000;
  static constexpr uint32_t RESPONSE_DEFAULT = 0x10000, RESPONSE_PASS_THROUGH = 0x20000,
                            RESPONSE_HURT = 0x40000, RESPONSE_SWAMP_SLOW = 0x100000;
  // Set in a chariot's contact word whenever its part touches anything.
  static constexpr uint32_t CONTACT_TOUCHED = 1;
  static constexpr uint16_t PASS_THROUGH_COLLISION_BIT = 8;

  struct Body {
    dBodyID body;
    dGeomID a;
    dGeomID b;
  };

  bool exists() const { return m_world != nullptr; }
  dWorldID world() const { return m_world; }
  dSpaceID topSpace() const { return m_topSpace; }
  dSpaceID staticSpace() const { return m_staticSpace; }
  int userCount() const { return m_users.count(); }
  int bodyCount() const { return m_bodyCount; }
  const Body& body(int i) const { return m_bodies[i]; }
  uint32_t contactWord(int i) const { return m_contactWords[i]; }
  // Contacts built by the last collision pass.
  int stepContactCount() const { return m_stepContacts; }
  // Seconds of the step running or run last.
  float stepSeconds() const { return m_stepSeconds; }
  int triMeshCount() const { return m_meshes.count(); }

  void acquire(ePhysicable* user);
  void release(ePhysicable* user);
  void step(float dt);
  void collide();
  void prepareBodies();
  void syncBodies();
  // Fatal past MAX_ODE_BODIES.
  void addBody(dBodyID body, dGeomID a, dGeomID b);
  void convertSceneMeshes();
  void convertTriMesh(eTriMesh* mesh);

  static void setGeomOwnerByte(dGeomID geom, uint32_t byte);
  static void setGeomSurfaceBits(dGeomID geom, uint32_t bits);
  static uint32_t geomWord(dGeomID geom) { return uint32_t(reinterpret_cast<uintptr_t>(dGeomGetData(geom))); }
  static uint32_t surfaceSoundBit(int soundKind);
  static uint32_t surfaceResponseBits(int32_t surfaceCode);
  // Triangles of a strip list: (b, c, d) per further index, alternating which of b and c is replaced so that
  // the winding stays. Appends three indices a triangle.
  static void unrollStrips(const uint16_t* indices, const uint16_t* lengths, int stripCount, eArray<uint32_t>& out);

  // False, with a warning, when a value is not finite or absurdly large; the body keeps its state then.
  static bool setBodyState(dBodyID body, const ePoint3& position, const eQuat& rotation, const ePoint3& velocity,
                           const ePoint3& angularVelocity);
  static bool isSaneState(const ePoint3& position, const eQuat& rotation, const ePoint3& velocity,
                          const ePoint3& angularVelocity);

 private:
  struct TriMesh {
    dTriMeshDataID data;
    uint32_t* indices;
    int32_t triangles;
  };

  static void nearCallback(void* data, dGeomID o1, dGeomID o2);
  // The contacts of two geometries that are not spaces, with their bodies (null for none), in the world (data).
  static inline void collidePair(void* data, dGeomID o1, dBodyID body1, dGeomID o2, dBodyID body2);
  // collidePair of each pair in turn.
  static void collidePairs(void* data, const SweptPair* pairs, size_t count);
  // A chariot part's word (own) collects its touches and the response bits of what it touches (other).
  void markContact(uint32_t ownWord, uint32_t otherWord);
  void destroy();

  dWorldID m_world = nullptr;
  dSpaceID m_topSpace = nullptr;
  dSpaceID m_staticSpace = nullptr;
  dJointGroupID m_contacts = nullptr;
  eArray<ePhysicable*> m_users;
  int m_bodyCount = 0;
  Body m_bodies[MAX_ODE_BODIES] = {};
  uint32_t m_contactWords[ODE_CONTACT_WORD_COUNT] = {};
  int m_stepContacts = 0;
  // The records dCollide fills with a pair's contacts; their surfaces are set when the world is created, and
  // dCollide writes only the contact geometry.
  dContact m_pairContacts[MAX_PAIR_CONTACTS] = {};
  float m_stepSeconds = 0;
  eArray<TriMesh> m_meshes;
};

extern eOdeWorld theOdeWorld;

// Engine to library and back.
inline ePoint3 fromOde(const dReal* v) { return {float(v[0]), float(v[1]), float(v[2])}; }
// The library's (w, x, y, z) as the scene's quaternion (x, y, z, -w).
inline eQuat quatFromOde(const dReal* q) { return {float(q[1]), float(q[2]), float(q[3]), -float(q[0])}; }
inline void quatToOde(const eQuat& q, dQuaternion out) {
  out[0] = -dReal(q.w), out[1] = q.x, out[2] = q.y, out[3] = q.z;
}
