/*
 * Owns the ODE world shared by all registered users: the first acquire builds it and converts the
 * scene's meshes to static geoms, and the last release tears it down. A step finds contacts, lets
 * the users prepare their bodies, integrates, and drops the contact joints. Each geom carries a
 * data word with an owner in its low bits and surface bits above, and collidePair uses these words
 * to record in m_contactWords what each owner touched. syncBodies is not part of step and has to
 * be called separately.
 */
#include "engine/physics/OdeWorld.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/physics/Physicable.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/physics/sweepSpace.h"
#include "engine/scene/Scene.h"

eOdeWorld theOdeWorld;

namespace {
#define odeWorldFatal(...) (eLogf_SetLocation("OdeWorld", __LINE__), eLogf_Error(__VA_ARGS__))

constexpr dReal WORLD_GRAVITY_Z = dReal(-981.00006f);
constexpr dReal WORLD_ERP = dReal(0.986f);
constexpr dReal WORLD_CFM = dReal(0.000103f);
constexpr uint32_t NO_OWNER_WORD = 0x10000;

void* stepAlloc(dsizeint size) { return odeScratchAlloc(size); }

// The block is shrunk in place, so ODE gets the same address back.
void* stepShrink(void* block, dsizeint current, dsizeint smaller) {
  odeScratchShrink(block, current, smaller);
  return block;
}

void stepFree(void* block, dsizeint) { odeScratchFree(block); }

const dWorldStepMemoryFunctionsInfo s_stepMemory = {sizeof(dWorldStepMemoryFunctionsInfo), &stepAlloc, &stepShrink,
                                                    &stepFree};

// Skips actors and animated pivots with their subtrees; converts the collidable meshes elsewhere.
struct ConvertToOdeTriMeshes : eTraverseAction {
  int meshes = 0;
  int visit(eNode* node) override {
    // The walk starts at the scene, so the exception keeps the scene itself from ending it at
    // once.
    if (node->isKindOf<ePivot>() && !node->isKindOf<eScene>()) return SKIP_CHILDREN;
    if (node->isKindOf<eTriMesh>() && node->isCollidable()) {
      ++meshes;
      theOdeWorld.convertTriMesh(static_cast<eTriMesh*>(node));
    }
    return CONTINUE;
  }
};

// The bound also refuses values that are finite but absurdly large. NaN fails the first test.
bool finite(float v) { return std::isfinite(v) && std::fabs(v) < ODE_MAX_SANE_COORDINATE; }
bool finite(const ePoint3& p) { return finite(p.x) && finite(p.y) && finite(p.z); }
}  // namespace

void eOdeWorld::acquire(ePhysicable* user) {
  if (m_users.isEmpty()) {
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    m_world = dWorldCreate();
    m_topSpace = dSimpleSpaceCreate(nullptr);
    // Nested in the top space, so destroying that one frees the static geoms too.
    m_staticSpace = dSimpleSpaceCreate(m_topSpace);
    m_contacts = dJointGroupCreate(0);
    dWorldSetGravity(m_world, 0, 0, WORLD_GRAVITY_Z);
    dWorldSetERP(m_world, WORLD_ERP);
    dWorldSetCFM(m_world, WORLD_CFM);
    dWorldSetStepMemoryManager(m_world, &s_stepMemory);
    for (dContact& contact : m_pairContacts) {
      contact = dContact{};
      // Friction bounded by the contact's own normal force: a bound of a fixed force leaves the friction rows of a
      // resting contact degenerate, and the big-matrix solver fails on them.
      contact.surface.mode = dContactApprox1;
      contact.surface.mu = ODE_CONTACT_FRICTION;
    }
    m_bodyCount = 0;
    std::memset(m_bodies, 0, sizeof m_bodies);
    // The user is appended only after the conversion succeeds. If it throws, the list is still
    // empty and the next acquire builds the world afresh.
    try {
      convertSceneMeshes();
    } catch (...) {
      destroy();
      throw;
    }
  }
  m_users.append(user);
}

// Removes one entry per call, so a user that acquired twice must release twice. An unknown user is
// ignored.
void eOdeWorld::release(ePhysicable* user) {
  const int i = m_users.indexOf(user);
  if (i < 0) return;
  m_users.removeOrdered(i);
  if (m_users.isEmpty()) destroy();
}

// The geoms go with their space before the triangle data they refer to is freed, and dCloseODE
// comes after every other ODE call.
void eOdeWorld::destroy() {
  dJointGroupDestroy(m_contacts);
  dSpaceDestroy(m_topSpace);
  dWorldDestroy(m_world);
  for (TriMesh& mesh : m_meshes) {
    dGeomTriMeshDataDestroy(mesh.data);
    delete[] mesh.indices;
  }
  m_meshes.freeStorage();
  dCloseODE();
  m_world = nullptr;
  m_topSpace = m_staticSpace = nullptr;
  m_contacts = nullptr;
  m_bodyCount = 0;
  std::memset(m_bodies, 0, sizeof m_bodies);
  m_users.freeStorage();
  odeScratchRelease();
}

// The order matters: contacts must exist before dWorldStep solves them, and prepareStep runs when
// this step's contact words are already filled. The joints last for one step, while the contact
// words stay readable until the next collide.
void eOdeWorld::step(float dt) {
  m_stepSeconds = dt;
  collide();
  prepareBodies();
  dWorldStep(m_world, dt);
  dJointGroupEmpty(m_contacts);
}

void eOdeWorld::collide() {
  std::memset(m_contactWords, 0, sizeof m_contactWords);
  m_stepContacts = 0;
  sweepSpace(m_topSpace, m_staticSpace, this, &nearCallback, &collidePairs);
}

void eOdeWorld::prepareBodies() {
  for (int i = 0; i < m_users.count(); ++i) m_users[i]->prepareStep();
}

void eOdeWorld::syncBodies() {
  for (int i = 0; i < m_users.count(); ++i) m_users[i]->syncFromNetwork();
}

// The limit is checked before either geom is attached. The second geom is optional and may be
// null.
void eOdeWorld::addBody(dBodyID body, dGeomID a, dGeomID b) {
  if (m_bodyCount >= MAX_ODE_BODIES)
    odeWorldFatal("Too many bodies (%i, max MAX_ODE_BODIES=%i).", m_bodyCount + 1, MAX_ODE_BODIES);
  dGeomSetBody(a, body);
  if (b) dGeomSetBody(b, body);
  m_bodies[m_bodyCount++] = Body{body, a, b};
}

void eOdeWorld::nearCallback(void* data, dGeomID o1, dGeomID o2) {
  auto* world = static_cast<eOdeWorld*>(data);
  const bool space1 = dGeomIsSpace(o1), space2 = dGeomIsSpace(o2);
  if (!space1 && !space2) {
    collidePair(data, o1, dGeomGetBody(o1), o2, dGeomGetBody(o2));
    return;
  }
  // This call tests the two sides only against each other, so pairs inside a space need the calls
  // below. The static space is left out there, since its meshes need no contacts among themselves.
  dSpaceCollide2(o1, o2, data, &nearCallback);
  if (space1 && dSpaceID(o1) != world->m_staticSpace) dSpaceCollide(dSpaceID(o1), data, &nearCallback);
  if (space2 && dSpaceID(o2) != world->m_staticSpace) dSpaceCollide(dSpaceID(o2), data, &nearCallback);
}

inline void eOdeWorld::collidePair(void* data, dGeomID o1, dBodyID body1, dGeomID o2, dBodyID body2) {
  auto* world = static_cast<eOdeWorld*>(data);
  dContact* contacts = world->m_pairContacts;
  // The stride of a whole dContact makes dCollide fill only the geom part of each entry, so the
  // surface settings made once in acquire stay in place for every pair.
  const int n = dCollide(o1, o2, MAX_PAIR_CONTACTS, &contacts[0].geom, sizeof(dContact));
  if (n <= 0) return;
  world->m_stepContacts += n;
  const uint32_t word1 = geomWord(o1), word2 = geomWord(o2);
  // Both directions are recorded, so each owner receives the other geom's response bits. Two geoms
  // without an owner have nothing to record.
  if ((word1 | word2) & OWNER_MASK) {
    world->markContact(word1, word2);
    world->markContact(word2, word1);
  }
  for (int i = 0; i < n; ++i)
    dJointAttach(dJointCreateContact(world->m_world, world->m_contacts, &contacts[i]), body1, body2);
}

void eOdeWorld::collidePairs(void* data, const SweptPair* pairs, size_t count) {
  for (const SweptPair* p = pairs; p < pairs + count; ++p) collidePair(data, p->o1, p->body1, p->o2, p->body2);
}

void eOdeWorld::markContact(uint32_t ownWord, uint32_t otherWord) {
  const uint32_t owner = ownWord & OWNER_MASK;
  // Owner 0 means none. Multiples of the words per chariot are refused as well, and the range
  // check keeps the index inside m_contactWords.
  if (owner == 0 || owner >= uint32_t(ODE_CONTACT_WORD_COUNT) || owner % ODE_CONTACT_WORDS_PER_CHARIOT == 0) return;
  // Bits accumulate over the step, so an owner touching several surfaces ends up with the
  // responses of all of them.
  m_contactWords[owner] |= CONTACT_TOUCHED | (otherWord & RESPONSE_MASK);
}

void eOdeWorld::convertSceneMeshes() {
  eScene* scene = eScene::current();
  if (!scene) return;
  const auto t0 = std::chrono::steady_clock::now();
  ConvertToOdeTriMeshes convert;
  scene->accept(convert);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("ConvertToOdeTriMeshes: %i mesh(es), %6.3f s\n", convert.meshes, seconds);
}

// Turns strips into separate triangles with a consistent winding. The strip 10, 11, 12, 13, 14
// gives (10, 11, 12), (12, 11, 13) and (12, 13, 14), because the newest index replaces b and c in
// turn.
void eOdeWorld::unrollStrips(const uint16_t* indices, const uint16_t* lengths, int stripCount,
                             eArray<uint32_t>& out) {
  int read = 0;
  for (int s = 0; s < stripCount; ++s) {
    const int length = lengths[s];
    if (length < 3) {
      // A strip too short for a triangle still takes up its indices, and skipping them keeps the
      // next strip aligned.
      read += length;
      continue;
    }
    uint32_t b = indices[read++];
    uint32_t c = indices[read++];
    for (int l = 2; l < length; ++l) {
      const uint32_t d = indices[read++];
      out.append(b);
      out.append(c);
      out.append(d);
      (l % 2 == 0 ? b : c) = d;
    }
  }
}

void eOdeWorld::convertTriMesh(eTriMesh* mesh) {
  eGeoSet* set = mesh->geoSet();
  if (!set || !set->indices() || !set->strips() || !set->positions())
    odeWorldFatal("%s: need IndexedTriStrips.", mesh->name().c_str());
  const eIndexArray& strips = *set->strips();
  // Summed in 64 bits so that large lengths cannot wrap past the check. unrollStrips has no bounds
  // test of its own and relies on this one.
  int64_t stripIndices = 0;
  for (int s = 0; s < strips.count(); ++s) stripIndices += strips[s];
  if (stripIndices > set->indices()->count())
    odeWorldFatal("%s: strips need %lld indices, the mesh has %i.", mesh->name().c_str(), (long long)stripIndices,
                  set->indices()->count());
  const int32_t vertices = set->positions()->count();
  for (int32_t e = 0; e < set->indices()->count(); ++e)
    if ((*set->indices())[e] >= vertices)
      odeWorldFatal("%s: index %i names vertex %i of %i.", mesh->name().c_str(), e, (*set->indices())[e], vertices);

  eArray<uint32_t> unrolled;
  unrollStrips(set->indices()->data(), strips.data(), strips.count(), unrolled);
  const int32_t triangles = unrolled.count() / 3;
  // The extra element keeps the allocation non-empty for a mesh without triangles.
  auto* indices = new uint32_t[size_t(unrolled.count()) + 1];
  std::memcpy(indices, unrolled.data(), sizeof(uint32_t) * size_t(unrolled.count()));

  dTriMeshDataID data = dGeomTriMeshDataCreate();
  // ODE keeps both pointers instead of copying. The indices therefore belong to m_meshes until
  // destroy, and the set's positions must stay alive and in place as long as the geom does. The
  // ePoint4 stride steps over w.
  dGeomTriMeshDataBuildSingle(data, set->positions()->data(), int(sizeof(ePoint4)), vertices, indices,
                              triangles * 3, int(3 * sizeof(uint32_t)));
  dGeomID geom = dCreateTriMesh(m_staticSpace, data, nullptr, nullptr, nullptr);
  m_meshes.append(TriMesh{data, indices, triangles});

  const eMaterial* material = mesh->material();
  if (!material) return;
  const uint32_t response = surfaceResponseBits(material->surface().word);
  setGeomSurfaceBits(geom, surfaceSoundBit(material->surface().soundKind) | response);
  // The mask bit lets queries that exclude it pass through the mesh as well, since
  // eIsectAction::rejectNode compares the same mask.
  if (response & RESPONSE_PASS_THROUGH)
    mesh->setCollisionMask(uint16_t(mesh->collisionMask() | PASS_THROUGH_COLLISION_BIT));
}

// Replaces the owner and keeps existing surface bits. A word without any gets the default instead:
// byte 5 on a word of 0 gives 0x10005.
void eOdeWorld::setGeomOwnerByte(dGeomID geom, uint32_t byte) {
  const uint32_t old = geomWord(geom);
  const uint32_t word = byte | (old > OWNER_MASK ? old & ~OWNER_MASK : NO_OWNER_WORD);
  dGeomSetData(geom, reinterpret_cast<void*>(uintptr_t(word)));
}

// Replaces the middle 16 bits and keeps the owner byte: bits 0xa0000 on 0x10005 give 0xa0005.
void eOdeWorld::setGeomSurfaceBits(dGeomID geom, uint32_t bits) {
  const uint32_t word = bits | (geomWord(geom) & 0xff0000ffu);
  dGeomSetData(geom, reinterpret_cast<void*>(uintptr_t(word)));
}

uint32_t eOdeWorld::surfaceSoundBit(int soundKind) {
  if (soundKind == 0) return SOUND_GRASS;
  if (soundKind == 1) return SOUND_SAND;
  return uint32_t(soundKind);
}

// The whole code has to match, so a code that differs in any bit gets the default response.
uint32_t eOdeWorld::surfaceResponseBits(int32_t surfaceCode) {
  switch (uint32_t(surfaceCode)) {
    case 0x1000000a:  // GIRAFFE_WATER
    case 0x20000010:  // HURT_NO_RESPONSE
      return 0xa0000;
    case 0x20000006:  // HURT_GROUND
    case 0x20000007:  // HURT_OBJECT
      return RESPONSE_HURT;
    case 0x30000009:  // KILL_WATER
      return 0x60000;
    case 0x4000000c:  // SWAMP_SLOW
      return RESPONSE_SWAMP_SLOW;
    default:
      return RESPONSE_DEFAULT;
  }
}

// The quaternion need not be of unit length, but one close to zero has no direction to normalise
// and is refused.
bool eOdeWorld::isSaneState(const ePoint3& position, const eQuat& rotation, const ePoint3& velocity,
                            const ePoint3& angularVelocity) {
  const float q = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
  return finite(position) && finite(velocity) && finite(angularVelocity) && std::isfinite(q) && q > 1e-6f;
}

// All or nothing: a refused state leaves the body as it was and answers false. One bad value
// written to a body would spread through the solver to the bodies in contact with it.
bool eOdeWorld::setBodyState(dBodyID body, const ePoint3& position, const eQuat& rotation, const ePoint3& velocity,
                             const ePoint3& angularVelocity) {
  if (!isSaneState(position, rotation, velocity, angularVelocity)) {
    printf("WARNING: body state refused (position %g %g %g, velocity %g %g %g).\n", double(position.x),
           double(position.y), double(position.z), double(velocity.x), double(velocity.y), double(velocity.z));
    return false;
  }
  dQuaternion q;
  quatToOde(rotation, q);
  dBodySetPosition(body, position.x, position.y, position.z);
  dBodySetQuaternion(body, q);
  dBodySetLinearVel(body, velocity.x, velocity.y, velocity.z);
  dBodySetAngularVel(body, angularVelocity.x, angularVelocity.y, angularVelocity.z);
  return true;
}
