// The session packets: the client's input packet, the server's frame packet with its reliable block, actor
// records and replication frames, and the actor states they carry. Everything read from a peer is bound-checked;
// the first violation is a protocol break.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Script.h"
#include "net/InputHistory.h"
#include "net/NetDump.h"
#include "net/NetFrame.h"
#include "net/driver/Socket.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr char FRAME_MAGIC[4] = {'f', 'r', 'm', '!'};
// Magic 4, ack 4, server frame time 8, scene time 4, flags 2 and body count 2 make these 24 bytes.
// recvPacketFromServer stops its loop on anything shorter.
constexpr int FRAME_HEADER = 24;
// Ack 4, flags 1, padding 3 and the 16 bytes of eNetInput. The player record and the text block
// follow only when their flag bits are set.
constexpr int INPUT_HEADER = 24;
// The low ten bits of the frame flags count the actor records, up to 1023, and the six bits above
// them announce optional blocks. MAX_ACTORS is 450, so the count cannot spill into the flags.
constexpr uint16_t F_COUNT_MASK = 0x3FF;
constexpr uint16_t F_PLAYERS_MASK = 0x400;
constexpr uint16_t F_CLIENT_BLOCK = 0x800;
constexpr uint16_t F_WEAPONS = 0x1000;
constexpr uint16_t F_OWN_BIT = 0x2000;
constexpr uint16_t F_CRC = 0x4000;
constexpr uint16_t F_RELIABLE = 0x8000;
// An actor record's header holds the actor's index in nine bits, 0 to 511, and one bit for each
// optional field in the seven bits above. Actor 5 with a new position and rotation gives 0x0005 |
// 0x1000 | 0x2000 = 0x3005.
constexpr uint16_t R_INDEX_MASK = 0x1FF;
constexpr uint16_t R_MVB = 0x200, R_TID = 0x400, R_SNE = 0x800, R_POSITION = 0x1000, R_ROTATION = 0x2000,
                   R_SCALE = 0x4000, R_ANIMATION = 0x8000;
constexpr uint16_t RELIABLE_PLAYERS = 0x000F;
// Marks the start of each body record in its top four bits, with the body index in the low twelve:
// body 3 is tagged 0xF003. The reader uses it to notice that it has lost its place in the packet.
constexpr uint16_t BODY_TAG = 0xF000;
constexpr int DUMP_PACKET_KEY = 105;
constexpr const char* DUMP_DASH_LINE = "// ---------------------------------------------------------------------------";
// A replication client's private bytes in the client block.
constexpr int MAX_CLIENT_BYTES = 255;
constexpr uint32_t ALL_CHANGES = 0xFF;
constexpr float MICROSECONDS_PER_SECOND = 1000000;
// A latency outside 0 .. this many ticks is taken as none.
constexpr float MAX_LATENCY_TICKS = 10;
// The first unconfirmed input is replayed over the gap to it only when the gap exceeds these (one entry, more).
constexpr float SINGLE_GAP_TICKS = 0.001f;
constexpr float GAP_TICKS = 0.1f;
const eSRP IDENTITY_SRP = eSRP::identity();
constexpr uint16_t RELIABLE_NET_DATA = 0x400;
// Bits 0 and 1 belong to the packet itself. The bits from 0x4 up are the channel's dirty bits
// copied in as they are, so IN_TEXT must stay equal to eNetMgr::CL_TEXT, and a new client dirty
// bit must not use 0x1 or 0x2.
constexpr uint8_t IN_OWN_BIT = 0x1, IN_RECORD = 0x2, IN_TEXT = 0x4;
constexpr float ROTATION_SCALE = 32767;
constexpr float STICK_SCALE = 127;
// Every machine reads its own player into the pad record of pad player 0, the one the local hero reads.
constexpr int LOCAL_PAD_PLAYER = 0;
constexpr float ANIM_TIME_TOLERANCE = 0.01f;
constexpr int MAX_WEAPONS = 20;
constexpr int MAX_MODELS = 4;
// Layout of stateWord: bits 0-2 the animation slot count, bit 3 SRP inheritance, bits 4-12 the
// script state index, bits 13-15 updatable, shown and enabled. Two slots in state 5, shown and
// enabled, give 0x2 | 0x50 | 0x4000 | 0x8000 = 0xC052.
constexpr uint32_t STATE_SLOTS = 0x7, STATE_I = 0x8, STATE_U = 0x2000, STATE_V = 0x4000, STATE_E = 0x8000;
constexpr int STATE_INDEX_SHIFT = 4;
constexpr uint32_t STATE_INDEX_MASK = 0x1FF;
// A jump longer than 500 units between two packets snaps instead of moving.
constexpr float SNAP_DISTANCE_SQUARED = 250000;
// A scene time step between packets that is negative or longer than this is replaced by 1 tick in
// applyFramePacket, so that a clock that jumped does not give a senseless velocity.
constexpr float MAX_PACKET_GAP_TICKS = 30;
// Remote actors move on with their last velocity for at most one second without packets.
constexpr float MAX_EXTRAPOLATION_TICKS = 30;

// The network's pages of the debug graph, both with the same curves.
constexpr int NET_GRAPH_FIRST_PAGE = 11;
constexpr int NET_GRAPH_LAST_PAGE = 12;
// The values index NET_GRAPH_LABELS and the probe values, so the order here must match the order
// of the labels.
enum NetGraphChannel { GRAPH_SV2CL_RELIABLE, GRAPH_SV_BYTES, GRAPH_SV_PACKETS, GRAPH_CL_BYTES, GRAPH_CL_PACKETS,
                       GRAPH_MOVES, GRAPH_DATA_SIZE };
const char* const NET_GRAPH_LABELS[] = {" sv2cl: rb",       " sv: nbytes recv", " sv: packets", " cl: nbytes recv",
                                        " cl: numPackets", "numMoves * 5.f + 70.f", "dataSize / 4"};
static_assert(sizeof NET_GRAPH_LABELS / sizeof *NET_GRAPH_LABELS <= STATISTICS_PROBE_VALUES);

bool netGraphShown() {
  const int page = debugGraphPage();
  return page >= NET_GRAPH_FIRST_PAGE && page <= NET_GRAPH_LAST_PAGE;
}

void setNetGraph(NetGraphChannel channel, float value) {
  if (netGraphShown()) setDebugGraphChannel(channel, NET_GRAPH_LABELS[channel], value);
}

// Counts of a frame add up until the overlay samples them.
void addToNetGraph(NetGraphChannel channel, float value) {
  if (netGraphShown()) setDebugGraphChannel(channel, NET_GRAPH_LABELS[channel], statisticsProbeValues[channel] + value);
}

// Bounded writing into a packet buffer; an overrun is fatal with the section's name.
struct Writer {
  uint8_t* data;
  int capacity;
  int position = 0;
  // Writing past the end is fatal here, while Reader only reports failure: what is written is the
  // program's own data, what is read comes from a peer.
  void put(const void* bytes, int n, const char* section) {
    if (position + n > capacity) eFatal("%s", section);
    memcpy(data + position, bytes, size_t(n));
    position += n;
  }
  // Copies the value's memory as it is, so both ends must agree on byte order and layout. An array
  // argument is written whole: a float[3] puts 12 bytes.
  template <class T>
  void put(const T& v, const char* section) {
    put(&v, int(sizeof v), section);
  }
};

// Bounded reading of a received packet.
struct Reader {
  const uint8_t* data;
  int length;
  int position = 0;
  bool ok = true;
  bool take(void* out, int n) {
    // Comparing the remaining length with n avoids a sum that could overflow. The first failure
    // sticks in ok, so a caller may do several takes and test ok once. A failed take leaves its
    // target unchanged.
    if (!ok || n < 0 || length - position < n) return ok = false;
    memcpy(out, data + position, size_t(n));
    position += n;
    return true;
  }
  template <class T>
  bool take(T& v) {
    return take(&v, int(sizeof v));
  }
};

// A thrower id is a slot of the thrower table, none, or returned to the factory.
bool validThrowerId(int16_t tid) { return tid >= Actor::RETURNED_TO_FACTORY && tid < ActorThrowerTable::MAX_THROWERS; }

// The thrower table's side of a new thrower id: the thrower named takes the actor; a return to the factory makes
// the old thrower let it go. A thrower that does not hold the actor is left alone.
void applyThrowerId(Actor* actor, int16_t tid) {
  const int16_t old = actor->throwerIndex();
  if (tid >= 0) {
    if (eActorThrower* t = theActorThrowerTable.at(tid); t && t->holdsActor(actor)) t->throwActor(actor);
  } else if (tid == Actor::RETURNED_TO_FACTORY && old >= 0) {
    if (eActorThrower* t = theActorThrowerTable.at(old); t && t->holdsActor(actor)) t->returnActor(actor);
  }
  // Set last, because the step above still needs the old index, and set even when no thrower
  // acted, so that the actor ends with the server's id in every case.
  actor->setThrowerIndex(tid);
}

// NONE (255) passes for model and avatar, since a player may not have chosen yet; isComplete()
// tells such a record apart. Everything else must be a usable index, because the records are later
// used to look up models and heroes.
bool validPlayerRecord(const eNetPlayerRecord& r) {
  const bool modelOk = r.model == eNetPlayerRecord::NONE || r.model < MAX_MODELS;
  const bool avatarOk = r.avatar == eNetPlayerRecord::NONE || r.avatar < theMPGame().actorCount();
  return modelOk && avatarOk && r.color < 7;
}

}  // namespace

// ---- records ----

void packRotation(int16_t out[3], float x, float y, float z, float w) {
  // Only x, y and z travel. A quaternion and its negative are the same rotation, so the sign is
  // flipped where w is negative and the reader can take w as positive. With x = 0.5 and w =
  // -0.866, x is sent as -16383 and comes back as about -0.5 with w = +0.866.
  const float s = w < 0 ? -ROTATION_SCALE : ROTATION_SCALE;
  out[0] = int16_t(x * s), out[1] = int16_t(y * s), out[2] = int16_t(z * s);
}

void unpackRotation(const int16_t in[3], float* x, float* y, float* z, float* w) {
  *x = float(in[0]) / ROTATION_SCALE, *y = float(in[1]) / ROTATION_SCALE, *z = float(in[2]) / ROTATION_SCALE;
  // The quaternion has unit length, so w follows from the other three. Rounding can push their
  // squares slightly above 1, and then w is 0 instead of the root of a negative number.
  const float r = 1 - *x * *x - *y * *y - *z * *z;
  *w = r > 0 ? std::sqrt(r) : 0;
}

// Stores the blend time in half units, with 0 kept for "none" (negative). 3.7 becomes 1 + 7 = 8,
// which decodeBlend turns into 3.5. From 127 up the code stays at 255, which decodes to 127.
uint8_t encodeBlend(float blendTime) {
  if (blendTime < 0) return 0;
  const float code = 1 + std::trunc(2 * blendTime);
  return code > 255 ? 255 : uint8_t(code);
}

float decodeBlend(uint8_t code) { return code == 0 ? -1 : float(code - 1) / 2; }

// The client's animation runs on by itself, so a time counts as changed only when it departs from
// the base time plus the time elapsed. From 10.0 with 2.0 elapsed, 12.005 is not sent and 12.5 is.
// A track that restarts is therefore sent too.
bool animTimeChanged(float baseTime, float currentTime, float elapsed) {
  return std::fabs(currentTime - (baseTime + elapsed)) >= ANIM_TIME_TOLERANCE;
}

void eNetMgr::captureActorRecord(eActorState& r, Actor* actor) const {
  // Fields that are not filled below must be zero: diffActorRecord compares records field by
  // field, and the local hero's record goes out as raw bytes.
  memset(&r, 0, sizeof r);
  const eSRP& srp = actor->local();
  r.pos[0] = srp.pos.x, r.pos[1] = srp.pos.y, r.pos[2] = srp.pos.z;
  packRotation(r.rot, srp.rot.x, srp.rot.y, srp.rot.z, srp.rot.w);
  r.scale = srp.scale;
  r.tid = actor->throwerIndex();
  if (const eActorMovementController* m = actor->movementController()) r.mvb = m->movementStateBits();
  const eAnimate& anim = actor->anim();
  // No more than four slots fit the record. An actor without tracks reports none, which also keeps
  // its track, time and blend fields at zero.
  int slots = anim.trackCount() > 0 ? anim.activeSlotCount() : 0;
  if (slots > eActorState::MAX_SLOTS) slots = eActorState::MAX_SLOTS;
  for (int i = 0; i < slots; ++i) {
    const eBlendSlot& slot = anim.slotByAge(i);
    r.track[i] = uint8_t(slot.trackIndex);
    r.time[i] = slot.time;
    r.blend[i] = encodeBlend(slot.blendTime);
  }
  const uint32_t flags = actor->flags();
  r.stateWord = uint16_t(uint32_t(slots) | (flags & ePivot::SRP_INHERITANCE ? STATE_I : 0) |
                         (uint32_t(getActiveStateIndex(actor)) & STATE_INDEX_MASK) << STATE_INDEX_SHIFT |
                         (flags & eNode::UPDATABLE ? STATE_U : 0) | (flags & eNode::SHOWN ? STATE_V : 0) |
                         (flags & eNode::ENABLED ? STATE_E : 0));
  // Node k takes bit k - 1, so nodes 1 to 32 fill the 32 bits. Node 0 and nodes above 32 are not
  // carried.
  for (int k = 1; k < actor->nodes.count() && k <= 32; ++k)
    if (actor->nodes[k] && actor->nodes[k]->hasFlags(eNode::ENABLED)) r.sne |= 1u << (k - 1);
}

// Answers which fields of c the peer cannot work out from b, the frame it confirmed. The result
// decides both whether an actor gets a record at all and which optional fields that record holds.
uint32_t eNetMgr::diffActorRecord(const eActorState& b, const eActorState& c, float elapsed, const Actor* actor) const {
  uint32_t bits = 0;
  if (b.stateWord != c.stateWord) bits |= eActorChange::STATE;
  if (b.tid != c.tid) bits |= eActorChange::TID;
  if (b.sne != c.sne) bits |= eActorChange::SNE;
  // A comparison of bytes, not of distance: the smallest movement counts as a change.
  if (memcmp(b.pos, c.pos, sizeof b.pos)) bits |= eActorChange::POSITION;
  if (memcmp(b.rot, c.rot, sizeof b.rot)) bits |= eActorChange::ROTATION;
  if (b.scale != c.scale) bits |= eActorChange::SCALE;
  if (b.mvb != c.mvb) bits |= eActorChange::MVB;
  // An actor that is disabled, paused or returned to its factory does not advance its animation,
  // so its times are expected to stand still and are compared without the elapsed time.
  const bool advancing = actor && actor->hasFlags(eNode::UPDATABLE | eNode::ENABLED) &&
                         c.tid != Actor::RETURNED_TO_FACTORY && !actor->anim().isPaused();
  const float e = advancing ? elapsed : 0;
  const int slots = c.stateWord & STATE_SLOTS;
  if ((b.stateWord & STATE_SLOTS) != uint32_t(slots)) {
    bits |= eActorChange::ANIMATION;
  } else {
    for (int i = 0; i < slots; ++i)
      if (b.track[i] != c.track[i] || b.blend[i] != c.blend[i] || animTimeChanged(b.time[i], c.time[i], e))
        bits |= eActorChange::ANIMATION;
  }
  return bits;
}

// Serves both the records of remote actors and, with all change bits set, the local hero's state.
// The flags say which fields of r hold data; the others may be zero and must not be applied. The
// state word is the exception, as each record carries it.
void eNetMgr::applyActorRecord(Actor* actor, const eActorState& r, uint32_t flags) {
  // Starting from the present transform keeps the parts the record leaves out, and setSRP is then
  // called once for position, rotation and scale together.
  eSRP srp = actor->local();
  if (flags & eActorChange::POSITION) srp.pos = ePoint3{r.pos[0], r.pos[1], r.pos[2]};
  if (flags & eActorChange::ROTATION) unpackRotation(r.rot, &srp.rot.x, &srp.rot.y, &srp.rot.z, &srp.rot.w);
  if (flags & eActorChange::SCALE) srp.scale = r.scale;
  if (flags & (eActorChange::POSITION | eActorChange::ROTATION | eActorChange::SCALE)) actor->setSRP(srp);
  const int slots = r.stateWord & STATE_SLOTS;
  // Slot 0 is started with -1 in place of a blend time, which is why buildFramePacket does not
  // send blend[0]. The other slots follow in the order they were captured.
  if (flags & eActorChange::ANIMATION && slots > 0)
    for (int i = 0; i < slots && i < eActorState::MAX_SLOTS; ++i)
      actor->anim().playTrack(r.track[i], i == 0 ? -1 : decodeBlend(r.blend[i]), r.time[i], 0);
  auto setFlag = [actor](uint32_t flag, bool on) { on ? actor->setFlags(flag) : actor->clearFlags(flag); };
  setFlag(eNode::UPDATABLE, r.stateWord & STATE_U);
  setFlag(eNode::SHOWN, r.stateWord & STATE_V);
  setFlag(eNode::ENABLED, r.stateWord & STATE_E);
  // The local hero's state is left alone here, because applyActorState has already switched it
  // before calling this method.
  if (actor != m_localHero) switchActorToState(actor, int(r.stateWord >> STATE_INDEX_SHIFT & STATE_INDEX_MASK));
  if (flags & eActorChange::TID && r.tid != actor->throwerIndex()) applyThrowerId(actor, r.tid);
  // Comes after the state switch and the thrower step, so the server's bit stands whatever those
  // did to the flag.
  setFlag(ePivot::SRP_INHERITANCE, r.stateWord & STATE_I);
  if (flags & eActorChange::SNE)
    for (int k = 1; k < actor->nodes.count() && k <= 32; ++k)
      if (eNode* n = actor->nodes[k]) (r.sne >> (k - 1) & 1) ? n->setFlags(eNode::ENABLED) : n->clearFlags(eNode::ENABLED);
  if (flags & eActorChange::MVB)
    if (eActorMovementController* m = actor->movementController()) m->setMovementStateBits(r.mvb);
}

// ---- publicNetData ----

void eNetMgr::attachPublicNetData(eNetDataMutator* mutator, void* buffer, int size) {
  // Attaching a buffer again does nothing, so callers may repeat the call. The index an entry gets
  // here is the id sent in the packet, and sizes are not sent: server and clients must attach the
  // same buffers in the same order with the same sizes.
  for (int i = 0; i < m_publicNetDataCount; ++i)
    if (m_publicNetData[i].buffer == buffer) return;
  if (m_publicNetDataCount >= E_MAX_NET_DATA_BUFS)
    eFatal("Too many publicNetData buffers attached. E_MAX_NET_DATA_BUFS=%i.", E_MAX_NET_DATA_BUFS);
  // The limit covers all buffers together, because snapshots and the per-client copies are
  // 128-byte arrays. With 120 bytes attached, a buffer of 16 more ends the program.
  if (m_publicNetDataTotal + size > E_MAX_NET_DATA_SIZE)
    eFatal("Too many publicNetData bytes attached (%i B). E_MAX_NET_DATA_SIZE=%i.", m_publicNetDataTotal + size,
           E_MAX_NET_DATA_SIZE);
  m_publicNetData[m_publicNetDataCount++] = NetDataEntry{buffer, size, mutator};
  m_publicNetDataTotal += size;
}

// Lays the buffers end to end in the order of attachment, without gaps; buildFramePacket walks the
// same offsets. The snapshot must have room for all attached bytes, at most E_MAX_NET_DATA_SIZE.
// Answers the bytes written.
int eNetMgr::gatherPublicNetData(uint8_t* snapshot) const {
  int at = 0;
  for (int i = 0; i < m_publicNetDataCount; ++i) {
    memcpy(snapshot + at, m_publicNetData[i].buffer, size_t(m_publicNetData[i].size));
    at += m_publicNetData[i].size;
  }
  return at;
}

// ---- frames ----

void eNetMgr::allocateFrames() {
  freeFrames();
  // The extra frame after the ring stays all zero and is the base for a client that has confirmed
  // nothing usable. The sizes are taken from the present actors and bodies, so the frames must be
  // allocated again when a level brings a different set.
  m_frames = new eNetFrame[FRAME_RING + 1];
  for (int i = 0; i <= FRAME_RING; ++i) {
    m_frames[i].actors.assign(size_t(theActors.count()), eActorState{});
    m_frames[i].bodies.assign(size_t(netBodyCount()), eBodyRecord{});
  }
  m_smoothing.assign(size_t(theActors.count()), eActorSmoothing{});
}

void eNetMgr::freeFrames() {
  if (m_frames) {
    // The replication writer may still be writing into one of these frames. It is ended first, or
    // it would keep a pointer into freed memory.
    const eRplBuffer* target = theRplWriter().target();
    for (int i = 0; i <= FRAME_RING; ++i)
      if (target == &m_frames[i].rpl) theRplWriter().end();
  }
  delete[] m_frames;
  m_frames = nullptr;
}

// The mask works because FRAME_RING is a power of two: frame 70 lands in slot 70 & 63 = 6. A frame
// is overwritten 64 frames later, so callers must check its age first. The frames must be
// allocated.
eNetFrame& eNetMgr::ringFrame(int32_t frameId) { return m_frames[frameId & (FRAME_RING - 1)]; }

// ---- rigid bodies ----

int netBodyCount() { return theOdeWorld.exists() ? theOdeWorld.bodyCount() : 0; }

void eNetMgr::captureBodyRecord(eBodyRecord& r, dBodyID body) {
  const dReal* p = dBodyGetPosition(body);
  const dReal* q = dBodyGetQuaternion(body);
  const dReal* v = dBodyGetLinearVel(body);
  const dReal* w = dBodyGetAngularVel(body);
  for (int c = 0; c < 3; ++c) {
    r.pos[c] = float(p[c]);
    r.linearVelocity[c] = float(v[c]);
    r.angularVelocity[c] = float(w[c]);
  }
  for (int c = 0; c < 4; ++c) r.quat[c] = float(q[c]);
}

bool eNetMgr::applyBodyRecord(dBodyID body, const eBodyRecord& r) {
  // The physics library keeps w first, eQuat keeps it last, hence the order 1, 2, 3, 0. The whole
  // state is checked before the first setter, so a refused record leaves the body untouched.
  const eQuat rotation{r.quat[1], r.quat[2], r.quat[3], r.quat[0]};
  if (!eOdeWorld::isSaneState(ePoint3{r.pos[0], r.pos[1], r.pos[2]}, rotation,
                              ePoint3{r.linearVelocity[0], r.linearVelocity[1], r.linearVelocity[2]},
                              ePoint3{r.angularVelocity[0], r.angularVelocity[1], r.angularVelocity[2]}))
    return false;
  const dQuaternion q = {r.quat[0], r.quat[1], r.quat[2], r.quat[3]};
  dBodySetPosition(body, r.pos[0], r.pos[1], r.pos[2]);
  dBodySetQuaternion(body, q);
  dBodySetLinearVel(body, r.linearVelocity[0], r.linearVelocity[1], r.linearVelocity[2]);
  dBodySetAngularVel(body, r.angularVelocity[0], r.angularVelocity[1], r.angularVelocity[2]);
  return true;
}

void eNetMgr::captureFrame(eNetFrame& frame) {
  // The lists may have changed length since the frames were allocated. The smaller count keeps
  // both the frame's arrays and the live lists in range.
  const int n = theActors.count() < int(frame.actors.size()) ? theActors.count() : int(frame.actors.size());
  for (int i = 0; i < n; ++i) captureActorRecord(frame.actors[size_t(i)], theActors[i]);
  const int bodies = netBodyCount() < int(frame.bodies.size()) ? netBodyCount() : int(frame.bodies.size());
  for (int i = 0; i < bodies; ++i) captureBodyRecord(frame.bodies[size_t(i)], theOdeWorld.body(i).body);
  // Weapons and the players mask are kept per frame so that buildFramePacket can compare them with
  // the frame a client confirmed and send only what differs.
  for (int i = 0; i < MAX_NET_PLAYERS; ++i) frame.weapons[i] = i < theMPGame().playersInGame() ? m_cl[i].weapon : 0;
  frame.playersMask = m_hostInfo.playersMask;
}

// ---- input ----

void eNetMgr::captureInput(eNetInput& input, int player) const {
  // The weapon stays 0 here; sendPacketToServer fills it in. Without a pad or an observer, the
  // fields concerned stay 0 as well.
  memset(&input, 0, sizeof input);
  // Device 1 is the pad of LOCAL_PAD_PLAYER: applyInput maps pad player p to device p + 1.
  if (ePadDevice* pad = getPadDevice(1)) {
    for (int k = 0; k < eNetInput::BUTTONS; ++k)
      if (pad->current.actions[eNetInput::FIRST_BUTTON_ACTION + k]) input.buttons |= uint8_t(1 << k);
    // A player's record may hold the keys twice over (bound and arrow keys): the wire carries the stick's range.
    input.stickX = int8_t(std::clamp(pad->current.leftX, -1.0f, 1.0f) * STICK_SCALE);
    input.stickY = int8_t(std::clamp(pad->current.leftY, -1.0f, 1.0f) * STICK_SCALE);
  }
  if (player >= 0 && player < eMPGame::MAX_LOCAL_PLAYERS)
    if (eObserver* o = theMPGame().entry(player).observer.get()) {
      // Turns yaw and pitch from degrees into a unit direction. Yaw 0 and pitch 0 look along +y,
      // yaw 90 along +x, and a positive pitch points down the z axis.
      const float yaw = o->yaw() / ePivot::RADIANS_TO_DEGREES, pitch = o->pitch() / ePivot::RADIANS_TO_DEGREES;
      input.look[0] = std::sin(yaw) * std::cos(pitch);
      input.look[1] = std::cos(yaw) * std::cos(pitch);
      input.look[2] = -std::sin(pitch);
    }
}

// Writes a received or remembered input into a pad record as if the player had pressed it, so the
// game scripts read it like local input. The server uses pad i for client i; a client replaying
// its own moves uses LOCAL_PAD_PLAYER. All six buttons are written, so releases arrive too.
void eNetMgr::applyInput(const eNetInput& input, int player, int padPlayer) {
  if (ePadDevice* pad = getPadDevice(padPlayer + 1)) {
    for (int k = 0; k < eNetInput::BUTTONS; ++k)
      pad->current.actions[eNetInput::FIRST_BUTTON_ACTION + k] = uint8_t(input.buttons >> k & 1);
    pad->current.leftX = float(input.stickX) / STICK_SCALE;
    pad->current.leftY = float(input.stickY) / STICK_SCALE;
  }
  // A direction with an infinite or undefined component is dropped and the observer keeps its old
  // one.
  if (player >= 0 && player < eMPGame::MAX_LOCAL_PLAYERS && std::isfinite(input.look[0]) &&
      std::isfinite(input.look[1]) && std::isfinite(input.look[2]))
    if (eObserver* o = theMPGame().entry(player).observer.get())
      o->setLookDirection(ePoint3{input.look[0], input.look[1], input.look[2]});
}

bool eNetMgr::packetFail(const char* reason) {
  // The pointer is kept, not the text, so the reason must outlive this call: the receive methods
  // read it afterwards through m_packetError.
  m_packetError = reason;
  printf("%s\n", reason);
  return false;
}

void eNetMgr::sendPacketToServer() {
  m_sv.sendTimer -= SEND_INTERVAL;
  // The rest carried to the next send is capped at half an interval. After a frame of 0.1 s the
  // timer would hold 0.083 s and cause a burst of sends; it is cut to 0.0083 s.
  if (m_sv.sendTimer > SEND_REST_CAP) m_sv.sendTimer = SEND_REST_CAP;
  uint8_t buffer[PACKET_BUFFER];
  Writer w{buffer, PACKET_BUFFER};
  // The id of the last server frame received, -1 before the first. The server takes it as its ack
  // and builds the next frame packet against that frame.
  w.put(m_sv.remoteFrameID, "cl: cli buffer overrun.");
  uint8_t flags = uint8_t(m_sv.ownBit ? IN_OWN_BIT : 0);
  const uint8_t zero[3] = {};
  eNetInput input;
  captureInput(input, m_localIndex);
  input.weapon = m_localIndex >= 0 && m_localIndex < MAX_NET_PLAYERS ? m_cl[m_localIndex].weapon : 0;
  // The flags are known only after the optional blocks are written, so the byte's place is
  // remembered and patched before sending.
  const int flagsAt = w.position;
  w.put(flags, "cl: cli buffer overrun.");
  w.put(zero, 3, "cl: cli buffer overrun.");
  w.put(input, "cl: cli buffer overrun.");
  // The player's record is repeated in each packet until the server has acknowledged one, so
  // losing the first packets does no harm.
  if (m_sv.frameAck < 0) {
    flags |= IN_RECORD;
    w.put(m_localPlayer, "cl: cli buffer overrun.");
  }
  // Only one reliable block travels at a time. New content waits in dirty and pendingText until
  // the one in flight is settled.
  if (m_sv.inFlight == 0 && m_sv.dirty != 0) {
    flags |= uint8_t(m_sv.dirty & 0xFF);
    if (m_sv.dirty & CL_TEXT) {
      // The length travels as one byte, so a text block holds at most 255 bytes.
      const uint8_t n = uint8_t(m_sv.pendingTextLength);
      w.put(n, "cl: cli: textblk: buffer overrun.");
      w.put(m_sv.pendingText, n, "cl: cli: textblk: buffer overrun.");
    }
    m_sv.beginSend(m_frameID);
  }
  buffer[flagsAt] = flags;
  m_sv.frameTimes[m_frameID & (FRAME_RING - 1)] = m_sessionClock;
  // The frame id goes out beside the packet. The server stores it as remoteFrameID and returns it
  // as the ack of its next frame packet.
  m_driver->send(m_sv.netId, uint32_t(m_frameID), buffer, w.position);
  m_stats.bytesSent += uint32_t(w.position);
  ++m_stats.packetsSent;
  if (m_logPackets) printClientPacket(stdout, buffer, w.position, m_frameID);
}

// What a client's input packet says, read and checked before any of it is applied.
struct eNetMgr::InputPacket {
  int32_t ack = 0;
  uint8_t flags = 0;
  eNetInput input;
  eNetPlayerRecord record;
  uint8_t textLength = 0;
  // Any length a byte can hold fits these 256 bytes. The text is not terminated, so it must be
  // used together with textLength.
  char text[eBaseNetInfo::MAX_TEXT];
};

bool eNetMgr::readInputPacket(const uint8_t* packet, int length, InputPacket& p) {
  Reader r{packet, length};
  uint8_t pad[3];
  // Reads in the order sendPacketToServer writes. Nothing of the manager changes here except the
  // error text, so the same check can run before a connection owns a slot.
  if (!r.take(p.ack) || !r.take(p.flags) || !r.take(pad, 3) || !r.take(p.input))
    return packetFail("sv: input packet too short.");
  if (p.input.weapon >= MAX_WEAPONS) return packetFail("sv: weapon number out of range.");
  // The last frame sent is the one before this; a later ack would leave no frame to send.
  if (p.ack >= m_frameID || p.ack < -1) return packetFail("sv: ack problem.");
  // The name may arrive without a terminator; applyInputPacket sets one before the record is used.
  if (p.flags & IN_RECORD) {
    if (!r.take(p.record)) return packetFail("sv: player record beyond the packet.");
    if (!validPlayerRecord(p.record)) return packetFail("sv: player record out of range.");
  }
  if (p.flags & IN_TEXT) {
    if (!r.take(p.textLength) || !r.take(p.text, p.textLength)) return packetFail("sv: text block beyond the packet.");
  }
  return true;
}

bool eNetMgr::isValidInputPacket(const uint8_t* packet, int length) {
  InputPacket p;
  return readInputPacket(packet, length, p);
}

// The whole packet is read and checked first, so a malformed one changes nothing of the player.
// The caller drops the client on false.
bool eNetMgr::applyInputPacket(int i, const uint8_t* packet, int length, uint32_t value) {
  InputPacket p;
  if (!readInputPacket(packet, length, p)) return false;
  eBaseNetInfo& c = m_cl[i];
  // Sent back in the next frame packet, where it tells the client which of its frames arrived.
  c.remoteFrameID = int32_t(value);
  c.weapon = p.input.weapon;
  c.frameAck = p.ack;
  c.processAck(p.ack, p.flags & IN_OWN_BIT);
  // At frame 100 an ack of 94 adds 6 frames to the round-trip sum.
  m_stats.roundTripFrames += uint32_t(m_frameID - p.ack);
  applyInput(p.input, i, i);
  if (p.flags & IN_RECORD) {
    p.record.name[eNetPlayerRecord::NAME_UNITS - 1] = 0;
    m_hostInfo.players[i] = p.record;
    assignColor(i);
    // The record is marked for the players, the sender's own slot included: a client picks its
    // local hero in applyFramePacket when its own complete record comes back.
    markPlayersDirty(uint8_t(1 << i), -1);
    sendModelMsg(i);
    updateServerInfo();
  }
  // Any bit besides the own bit and the record bit means a reliable block. The bit is toggled once
  // for each block received; the next frame packet carries it as F_OWN_BIT, and that confirms the
  // block to the client.
  if (p.flags & 0xFC) {
    c.toggleRcBit();
    if (p.flags & IN_TEXT) processTextBlock(p.text, p.textLength, i);
  }
  return true;
}

void eNetMgr::recvPacketsFromClients() {
  uint8_t buffer[PACKET_BUFFER];
  int32_t from = 0;
  uint32_t value = 0;
  int n;
  while ((n = m_driver->receive(&from, &value, buffer, PACKET_BUFFER)) > 0) {
    // Packets too short for the fixed part are passed over without dropping their sender.
    if (n < INPUT_HEADER) continue;
    int i = findClientIndex(from);
    if (i < 0 && from != 0 && findPendingJoin(from) >= 0) {
      // A connection takes its slot with its first valid packet.
      if (!isValidInputPacket(buffer, n)) {
        closePendingJoin(from, m_packetError);
        continue;
      }
      // Another connection may have been offered the same slot and taken it first; then
      // joinPending answers -1 and this packet is discarded. Otherwise the packet goes on below
      // and is applied as the player's first input.
      i = joinPending(from);
      if (i < 0) continue;
    }
    if (i < 0 || from == 0) {
      printf("WARNING: sv: unknown client netID '%i'.\n", from);
      continue;
    }
    ++m_stats.packetsReceived;
    m_stats.bytesReceived += uint32_t(n);
    addToNetGraph(GRAPH_SV_BYTES, float(n));
    addToNetGraph(GRAPH_SV_PACKETS, 1);
    // Only a valid packet counts as a sign of life. A malformed one costs the client its
    // connection.
    if (applyInputPacket(i, buffer, n, value))
      m_cl[i].silentSeconds = 0;
    else
      m_driver->dropClient(from);
  }
}

// Writes everything client i needs to get from the last frame it confirmed to the present one.
// Each packet stands on that confirmed frame and not on the packet before, so lost packets need no
// resending. The order of the blocks must match applyFramePacket exactly.
int eNetMgr::buildFramePacket(int i, uint8_t* buffer, int capacity) {
  eBaseNetInfo& c = m_cl[i];
  eNetFrame& current = ringFrame(m_frameID);
  eNetFrame* base = &m_frames[FRAME_RING];
  float baseTime = 0;
  // A confirmed frame serves as base only while the ring still holds it. At frame 100, ack 37 is
  // 63 frames old and usable; ack 36 is not, because 100 & 63 = 36 and the current frame has taken
  // its slot. The zero frame is used then, so all nonzero state is sent.
  if (c.frameAck >= 0 && m_frameID - c.frameAck < FRAME_RING) {
    base = &ringFrame(c.frameAck);
    // The times are kept per client. Animation times are expected to have advanced by the
    // difference between that moment and now.
    baseTime = c.frameTimes[c.frameAck & (FRAME_RING - 1)];
  }
  c.frameTimes[m_frameID & (FRAME_RING - 1)] = m_sessionClock;
  const float elapsed = m_sessionClock - baseTime;
  Writer w{buffer, capacity};
  w.put(FRAME_MAGIC, 4, "sv: pkt/nicks buffer overrun.");
  w.put(c.remoteFrameID, "sv: pkt/nicks buffer overrun.");
  w.put(frameStartTime, "sv: pkt/nicks buffer overrun.");
  const eScene* scene = eScene::current();
  w.put(scene ? scene->anim().outerTime() : 0.0f, "sv: pkt/nicks buffer overrun.");
  const int flagsAt = w.position;
  uint16_t flags = c.ownBit ? F_OWN_BIT : 0;
  const uint16_t bodies = uint16_t(current.bodies.size());
  w.put(flags, "sv: pkt/nicks buffer overrun.");
  w.put(bodies, "sv: pkt/nicks buffer overrun.");
  // The CRC is repeated until the client confirms a frame of the present level. It also tells the
  // client that the packet belongs to that level.
  if (c.frameAck < m_levelStartFrame) {
    flags |= F_CRC;
    w.put(m_replicatedCrc, "sv: pkt/nicks buffer overrun.");
  }
  const int netDataBytes = m_publicNetDataTotal;
  // The comparison is with the bytes the client confirmed, not the bytes last sent. Data that
  // changed and changed back needs no block, and a lost block is found again by the same test.
  if (c.inFlight == 0 && memcmp(m_netDataSnapshot, c.ackedNetData, size_t(netDataBytes)) != 0)
    c.dirty |= RELIABLE_NET_DATA;
  if (c.inFlight == 0 && c.dirty != 0) {
    const int reliableAt = w.position;
    flags |= F_RELIABLE;
    w.put(c.dirty, "sv: pkt/nicks buffer overrun.");
    for (int p = 0; p < MAX_NET_PLAYERS; ++p)
      if (c.dirty & (1 << p)) w.put(m_hostInfo.players[p], "sv: pkt/nicks buffer overrun.");
    if (c.dirty & SV_TEXT) {
      const uint8_t n = uint8_t(c.pendingTextLength);
      w.put(n, "sv: pkt: textblk: buffer overrun.");
      w.put(c.pendingText, n, "sv: pkt: textblk: buffer overrun.");
    }
    if (c.dirty & RELIABLE_NET_DATA) {
      const char* section = "sv: netData: netData: buffer overrun.";
      uint8_t changed = 0;
      // The increment adds the size of entry e before e moves on, so at is the offset of entry e
      // within the snapshot. The number of changed entries precedes them in the packet, which
      // takes this first pass.
      for (int e = 0, at = 0; e < m_publicNetDataCount; at += m_publicNetData[e++].size)
        if (memcmp(m_netDataSnapshot + at, c.ackedNetData + at, size_t(m_publicNetData[e].size))) ++changed;
      w.put(changed, section);
      for (int e = 0, at = 0; e < m_publicNetDataCount; at += m_publicNetData[e++].size)
        if (memcmp(m_netDataSnapshot + at, c.ackedNetData + at, size_t(m_publicNetData[e].size))) {
          w.put(uint8_t(e), section);
          w.put(m_netDataSnapshot + at, m_publicNetData[e].size, section);
        }
      // The whole snapshot is remembered, not just the changed entries, so that it can become the
      // confirmed state once the client echoes the block.
      memcpy(c.inFlightNetData, m_netDataSnapshot, size_t(netDataBytes));
      c.inFlightNetDataSize = netDataBytes;
    }
    c.beginSend(m_frameID);
    addToNetGraph(GRAPH_SV2CL_RELIABLE, float(w.position - reliableAt));
  }
  if (current.playersMask != base->playersMask) {
    flags |= F_PLAYERS_MASK;
    w.put(current.playersMask, "sv: pkt/playersMask buffer overrun.");
  }
  uint8_t weaponMask = 0;
  // A client's own weapon is left out: the client chooses it and reports it in its input, and an
  // older value from the server would undo a fresh change.
  for (int p = 0; p < MAX_NET_PLAYERS; ++p)
    if (p != i && current.weapons[p] != base->weapons[p]) weaponMask |= uint8_t(1 << p);
  if (weaponMask) {
    flags |= F_WEAPONS;
    w.put(weaponMask, "sv: pkt/weapon buffer overrun.");
    for (int p = 0; p < MAX_NET_PLAYERS; ++p)
      if (weaponMask & (1 << p)) w.put(current.weapons[p], "sv: pkt/weapon buffer overrun.");
  }
  const uint8_t avatar = m_hostInfo.players[i].avatar;
  // An avatar not yet chosen is 255 and fails the range test, so such a player gets no client
  // block.
  Actor* hero = avatar < MAX_NET_PLAYERS && m_replicationClients[avatar] ? theMPGame().entry(avatar).actor.get() : nullptr;
  if (hero) {
    const char* section = "sv: pkt/client buffer overrun.";
    flags |= F_CLIENT_BLOCK;
    w.put(m_lastTicks, section);
    eActorState heroState;
    // The hero's state is sent in full in each packet, not as a difference, because the client
    // sets its hero back to it and replays its newer inputs from there.
    captureActorRecord(heroState, hero);
    w.put(heroState, section);
    uint8_t bytes[MAX_CLIENT_BYTES];
    int n = m_replicationClients[avatar]->write(bytes);
    n = n < 0 ? 0 : n > MAX_CLIENT_BYTES ? MAX_CLIENT_BYTES : n;
    w.put(uint8_t(n), section);
    w.put(bytes, n, section);
  }
  int records = 0;
  const int actorsAt = w.position;
  const int actors = int(current.actors.size()) < theActors.count() ? int(current.actors.size()) : theActors.count();
  for (int a = 0; a < actors; ++a) {
    Actor* actor = theActors[a];
    if (!actor->hasNonSimulatedScript()) continue;
    const eActorState& s = current.actors[size_t(a)];
    const uint32_t bits = diffActorRecord(base->actors[size_t(a)], s, elapsed, actor);
    // No record means no difference from the base frame. When only the state word changed, the
    // record is just header and state word, 4 bytes.
    if (!bits) continue;
    const char* section = "sv: pkt/as buffer overrun.";
    uint16_t header = uint16_t(a) | (bits & eActorChange::MVB ? R_MVB : 0) | (bits & eActorChange::TID ? R_TID : 0) |
                      (bits & eActorChange::SNE ? R_SNE : 0) | (bits & eActorChange::POSITION ? R_POSITION : 0) |
                      (bits & eActorChange::ROTATION ? R_ROTATION : 0) | (bits & eActorChange::SCALE ? R_SCALE : 0) |
                      (bits & eActorChange::ANIMATION ? R_ANIMATION : 0);
    const int recordAt = w.position;
    w.put(header, section);
    w.put(s.stateWord, section);
    if (header & R_TID) w.put(s.tid, section);
    if (header & R_SNE) w.put(s.sne, section);
    if (header & R_POSITION) w.put(s.pos, section);
    if (header & R_ROTATION) w.put(s.rot, section);
    if (header & R_SCALE) w.put(s.scale, section);
    if (header & R_MVB) w.put(s.mvb, section);
    // The slot count needs no field of its own, since it is in the low bits of the state word.
    // With two slots the block takes 2 + 8 + 1 = 11 bytes, the blend of slot 0 being left out.
    if (header & R_ANIMATION) {
      const int n = s.stateWord & STATE_SLOTS;
      w.put(s.track, n, section);
      w.put(s.time, 4 * n, section);
      if (n > 1) w.put(s.blend + 1, n - 1, section);
    }
    ++records;
    if (m_dumping) {
      int consumed = 0;
      printActorRecord(stdout, buffer + recordAt, w.position - recordAt, records, &consumed);
    }
  }
  flags |= uint16_t(records);
  if (m_dumping)
    printf("dumpSvToClEndActorsBlock: %i dirty actors, %i bytes in actor blk.\n", records, w.position - actorsAt);
  // Bodies are sent whole for each packet, without comparison with the base.
  for (size_t b = 0; b < current.bodies.size(); ++b) {
    w.put(uint16_t(b | BODY_TAG), "sv: pkt/bs buffer overrun.");
    w.put(current.bodies[b], "sv: pkt/bs buffer overrun.");
  }
  // Carries the replication messages of all frames since the ack, so a lost packet loses none of
  // them. At frame 100 with ack 97 these are frames 98, 99 and 100; without an ack at frame 5 they
  // are 0 to 5. The ring's 64 frames are the upper limit.
  int n = c.frameAck == -1 ? m_frameID + 1 : m_frameID - c.frameAck;
  if (n <= 0) eFatal("sv: ack problem (local _frameID = %i, _frameAck = %i)", m_frameID, c.frameAck);
  if (n > FRAME_RING) n = FRAME_RING;
  w.put(uint8_t(n), "sv: pkt/rplh buffer overrun.");
  // Oldest first: the client skips the leading frames it already has and applies the rest in
  // order.
  for (int f = m_frameID - n + 1; f <= m_frameID; ++f) {
    const eRplBuffer& rpl = ringFrame(f).rpl;
    w.put(rpl.data(), rpl.length(), "sv: pkt/rpl buffer overrun.");
    if (m_dumping) printf("sending rpl frame #%i, size = %iB.\n", f & (FRAME_RING - 1), rpl.length());
  }
  // Now the flags and the record count are final and replace the placeholder in the header.
  memcpy(buffer + flagsAt, &flags, 2);
  m_stats.rplFramesSent += uint32_t(n);
  return w.position;
}

void eNetMgr::sendPacketToClient(int i) {
  const int64_t t0 = netTimerTicks();
  eBaseNetInfo& c = m_cl[i];
  c.sendTimer -= SEND_INTERVAL;
  if (c.sendTimer > SEND_REST_CAP) c.sendTimer = SEND_REST_CAP;
  uint8_t buffer[PACKET_BUFFER];
  // Each press of the debug key dumps one frame packet as it is written.
  m_dumping = isKeyToggled(DUMP_PACKET_KEY);
  if (m_dumping) printf("\n%s\n// svFrameID: %i, clFrameAck = %i\n", DUMP_DASH_LINE, m_frameID, c.frameAck);
  const int length = buildFramePacket(i, buffer, PACKET_BUFFER);
  if (m_dumping) {
    printf("\n%s\n", DUMP_DASH_LINE);
    setKeyPressCount(DUMP_PACKET_KEY, 0);
    m_dumping = false;
  }
  m_driver->send(c.netId, uint32_t(m_frameID), buffer, length);
  setNetGraph(GRAPH_DATA_SIZE, float(length) / 4);
  m_stats.bytesSent += uint32_t(length);
  ++m_stats.packetsSent;
  printNetProf("eNetMgr_sendPacketToClient", netSecondsSince(t0));
}

bool eNetMgr::applyFramePacket(const uint8_t* packet, int length, uint32_t value) {
  Reader r{packet, length};
  char magic[4];
  int32_t ack;
  int64_t serverFrameTime;
  float sceneTime;
  uint16_t flags, bodies;
  // The header is taken in one chain; the first missing part or a wrong magic rejects the packet
  // before any state changes.
  if (!r.take(magic, 4) || memcmp(magic, FRAME_MAGIC, 4) || !r.take(ack) || !r.take(serverFrameTime) ||
      !r.take(sceneTime) || !r.take(flags) || !r.take(bodies))
    return packetFail("cl: frame packet header broken.");
  if (bodies > netBodyCount()) return packetFail("cl: body index out of range.");
  m_sv.remoteFrameID = int32_t(value);
  bool skip = false;
  if (flags & F_CRC) {
    uint32_t crc;
    if (!r.take(crc)) return packetFail("cl: CRC beyond the packet.");
    // Different checksums end the session. The answer is still true, since the packet was well
    // formed and the caller would otherwise end the session a second time.
    if (crc != m_replicatedCrc) {
      char text[96];
      snprintf(text, sizeof text, "CRC check failed: local crc: 0x%08X, server crc: 0x%08X.\n", m_replicatedCrc, crc);
      endSessionWith(text);
      return true;
    }
    // The first packet with a CRC after a level start synchronises the client: its scene time and
    // the server's frame time are noted as reference.
    if (m_needSync) {
      m_sv.lastValue = sceneTime;
      m_sv.syncFrameTime = serverFrameTime;
      m_needSync = false;
    } else {
      skip = isLevelChangePending();
    }
  } else {
    // While the client waits for synchronisation, a packet without a CRC does not belong to the
    // level it loaded. The reliable block, players mask and weapons are still taken; the world
    // state after them is ignored.
    skip = m_needSync;
  }
  m_sv.frameAck = ack;
  m_sv.processAck(ack, flags & F_OWN_BIT ? 1 : 0);
  if (flags & F_RELIABLE) {
    uint16_t dirty;
    if (!r.take(dirty)) return packetFail("cl: reliable block beyond the packet.");
    // An unknown bit would stand for a block whose length cannot be known, so the rest of the
    // packet could not be read.
    if (dirty & ~(RELIABLE_PLAYERS | SV_TEXT | RELIABLE_NET_DATA)) return packetFail("cl: reliable block broken.");
    // The reliable block is read and checked completely before any part of it is applied. A broken
    // block therefore leaves records, buffers and texts as they were.
    eNetPlayerRecord records[MAX_NET_PLAYERS];
    for (int p = 0; p < MAX_NET_PLAYERS; ++p)
      if (dirty & (1 << p)) {
        if (!r.take(records[p])) return packetFail("cl: player record beyond the packet.");
        if (!validPlayerRecord(records[p])) return packetFail("cl: player record out of range.");
      }
    uint8_t n = 0;
    char text[eBaseNetInfo::MAX_TEXT];
    if (dirty & SV_TEXT)
      if (!r.take(n) || !r.take(text, n)) return packetFail("cl: text block beyond the packet.");
    uint8_t netDataCount = 0;
    struct Received {
      int entry;
      const uint8_t* bytes;
    } received[E_MAX_NET_DATA_BUFS];
    if (dirty & RELIABLE_NET_DATA) {
      if (!r.take(netDataCount) || netDataCount > m_publicNetDataCount)
        return packetFail("cl: publicNetData entry out of range.");
      for (int k = 0; k < netDataCount; ++k) {
        uint8_t e;
        if (!r.take(e) || e >= m_publicNetDataCount) return packetFail("cl: publicNetData entry out of range.");
        // Points into the packet, which outlives this call; the take into skipped only checks the
        // bounds and moves on. The entry's length comes from the local table.
        received[k] = Received{e, r.data + r.position};
        uint8_t skipped[E_MAX_NET_DATA_SIZE];
        if (!r.take(skipped, m_publicNetData[e].size)) return packetFail("cl: publicNetData beyond the packet.");
      }
    }
    // Toggled once, after the block proved valid. The next input packet carries the bit and so
    // confirms the block to the server.
    m_sv.toggleRcBit();
    for (int k = 0; k < netDataCount; ++k) {
      const NetDataEntry& e = m_publicNetData[received[k].entry];
      if (e.mutator)
        e.mutator->apply(e.buffer, received[k].bytes, e.size);
      else
        memcpy(e.buffer, received[k].bytes, size_t(e.size));
    }
    for (int p = 0; p < MAX_NET_PLAYERS; ++p)
      if (dirty & (1 << p)) {
        records[p].name[eNetPlayerRecord::NAME_UNITS - 1] = 0;
        m_hostInfo.players[p] = records[p];
        sendModelMsg(p);
        updatePlayerEnable(p, records[p].isComplete());
        if (records[p].isComplete() && p == m_localIndex)
          setLocalHero(theMPGame().entry(records[p].avatar).actor.get());
      }
    // The text is handled after the rest of the block, since a command in it may end the session.
    // The test below then stops before anything more is applied.
    if (dirty & SV_TEXT) processTextBlock(text, n, -1);
    if (!m_sessionOn) return true;
  }
  if (flags & F_PLAYERS_MASK)
    if (!r.take(m_hostInfo.playersMask)) return packetFail("cl: playersMask beyond the packet.");
  if (flags & F_WEAPONS) {
    uint8_t mask;
    // Only the low four bits name players; any bit above them breaks the block.
    if (!r.take(mask) || mask >> MAX_NET_PLAYERS) return packetFail("cl: weapon block broken.");
    for (int p = 0; p < MAX_NET_PLAYERS; ++p)
      if (mask & (1 << p)) {
        uint8_t weapon;
        if (!r.take(weapon) || weapon >= MAX_WEAPONS) return packetFail("cl: weapon number out of range.");
        m_cl[p].weapon = weapon;
      }
  }
  if (skip) return true;
  if (flags & F_CLIENT_BLOCK) {
    float step;
    eActorState heroState;
    uint8_t n;
    uint8_t bytes[MAX_CLIENT_BYTES];
    if (!r.take(step) || !r.take(heroState) || !r.take(n) || !r.take(bytes, n))
      return packetFail("cl: client block beyond the packet.");
    eReplicationClient* client = getLocalReplicationClient();
    if (client && m_localHero) {
      const Script* script = m_localHero->script();
      const int state = int(heroState.stateWord >> STATE_INDEX_SHIFT & STATE_INDEX_MASK);
      const int slots = heroState.stateWord & STATE_SLOTS;
      // These values go straight to the state switch, the animation and the thrower table, so they
      // are checked first. The slot field has three bits and could say up to 7, while the arrays
      // hold 4.
      if (!script || state >= script->stateCount() || slots > eActorState::MAX_SLOTS || !validThrowerId(heroState.tid))
        return packetFail("cl: client block out of range.");
      for (int t = 0; t < slots; ++t)
        if (heroState.track[t] >= m_localHero->anim().trackCount()) return packetFail("cl: track index out of range.");
      if (!isWaitingForSync() && m_frameID - ack < FRAME_RING && theMPGame().actorCount() > 1) {
        // The time since the server began this frame, on its own clock, converted from
        // microseconds to ticks. The offset maps the local clock to the server's.
        float latency = float(frameStartTime - m_serverTimeOffset - serverFrameTime) *
                        eApplication::TICKS_PER_SECOND / MICROSECONDS_PER_SECOND;
        if (latency < 0 || latency > MAX_LATENCY_TICKS) latency = 0;
        // The last argument is the moment the server's state stands for on the local session
        // clock. Inputs before it count as contained in the state; later ones are replayed.
        const int moves = applyActorState(heroState, bytes, n, client, m_sessionClock - m_lastTicks - latency);
        setNetGraph(GRAPH_MOVES, float(moves) * 5 + 70);
        if (eScene* scene = eScene::current()) scene->anim().setSlotTime(sceneTime - latency);
      } else {
        // Without prediction only the replication client's own bytes are taken.
        client->read(bytes, n);
      }
    }
  }
  const int records = flags & F_COUNT_MASK;
  float dt = sceneTime - m_lastServerSceneTime;
  if (dt < 0 || dt > MAX_PACKET_GAP_TICKS) dt = 1;
  m_lastServerSceneTime = sceneTime;
  const bool synchronised = !isWaitingForSync();
  int previous = 0;
  for (int k = 0; k < records; ++k) {
    uint16_t header;
    // Fields the record leaves out stay zero, and bits notes which ones arrived. A missing thrower
    // id reads as 0 and passes the check below.
    eActorState s{};
    if (!r.take(header) || !r.take(s.stateWord)) return packetFail("cl: actor record beyond the packet.");
    const int a = header & R_INDEX_MASK;
    if (a >= theActors.count()) return packetFail("cl: actor index out of range.");
    uint32_t bits = eActorChange::STATE;
    // The results of these takes are not tested one by one; Reader keeps the first failure and
    // r.ok is tested after the last of them.
    if (header & R_TID) r.take(s.tid), bits |= eActorChange::TID;
    if (header & R_SNE) r.take(s.sne), bits |= eActorChange::SNE;
    if (header & R_POSITION) r.take(s.pos), bits |= eActorChange::POSITION;
    if (header & R_ROTATION) r.take(s.rot), bits |= eActorChange::ROTATION;
    if (header & R_SCALE) r.take(s.scale), bits |= eActorChange::SCALE;
    if (header & R_MVB) r.take(s.mvb), bits |= eActorChange::MVB;
    if (header & R_ANIMATION) {
      const int n = s.stateWord & STATE_SLOTS;
      if (n > eActorState::MAX_SLOTS) return packetFail("cl: animation slots out of range.");
      r.take(s.track, n);
      r.take(s.time, 4 * n);
      if (n > 1) r.take(s.blend + 1, n - 1);
      for (int t = 0; t < n; ++t)
        if (s.track[t] >= theActors[a]->anim().trackCount()) return packetFail("cl: track index out of range.");
      bits |= eActorChange::ANIMATION;
    }
    if (!r.ok) return packetFail("cl: actor record beyond the packet.");
    if (!validThrowerId(s.tid)) return packetFail("cl: thrower index out of range.");
    Actor* actor = theActors[a];
    const Script* script = actor->script();
    const int state = int(s.stateWord >> STATE_INDEX_SHIFT & STATE_INDEX_MASK);
    if (!script || state >= script->stateCount()) return packetFail("cl: state index out of range.");
    if (size_t(a) < m_smoothing.size()) {
      eActorSmoothing& m = m_smoothing[size_t(a)];
      const bool moved = bits & eActorChange::POSITION;
      // A velocity needs two positions from successive updates. 6 units over a dt of 2 ticks give
      // 3 units per tick. After missed updates the first new position only sets the place, and the
      // velocity starts with the next one.
      if (synchronised && m.missed <= 0 && moved && m_timeSinceServerPacket != 0 && dt != 0) {
        const float d[3] = {s.pos[0] - m.pos[0], s.pos[1] - m.pos[1], s.pos[2] - m.pos[2]};
        const bool snap = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > SNAP_DISTANCE_SQUARED;
        for (int c = 0; c < 3; ++c) m.velocity[c] = snap ? 0 : d[c] / dt;
      } else {
        for (float& v : m.velocity) v = 0;
        // Takes back any extrapolation by returning to the last received position. The
        // synchronised local hero is exempt, because prediction places it.
        if (actor != m_localHero || !synchronised) {
          eSRP srp = actor->local();
          srp.pos = ePoint3{m.pos[0], m.pos[1], m.pos[2]};
          actor->setSRP(srp);
        }
      }
      if (moved) {
        // The last received position is the origin from which extrapolateActors moves the actor.
        memcpy(m.pos, s.pos, sizeof m.pos);
        m.missed = 0;
      }
      if (bits & eActorChange::ROTATION) unpackRotation(s.rot, &m.rot[0], &m.rot[1], &m.rot[2], &m.rot[3]);
      // Records come in ascending order, so the actors between two of them have not changed: after
      // records 3 and 7 these are 4, 5 and 6. They stop and return to their last received
      // position.
      for (int b = previous + 1; b < a; ++b) {
        Actor* between = theActors[b];
        if (between == m_localHero || !between->hasNonSimulatedScript() || size_t(b) >= m_smoothing.size()) continue;
        eActorSmoothing& h = m_smoothing[size_t(b)];
        for (float& v : h.velocity) v = 0;
        ++h.missed;
        eSRP srp = between->local();
        srp.pos = ePoint3{h.pos[0], h.pos[1], h.pos[2]};
        between->setSRP(srp);
      }
      previous = a;
    }
    // A synchronised local hero gets its state from the client block; applying the record too
    // would undo the replayed inputs.
    if (actor != m_localHero || !synchronised) applyActorRecord(actor, s, bits);
  }
  for (int b = 0; b < bodies; ++b) {
    uint16_t tag;
    eBodyRecord record;
    if (!r.take(tag) || !r.take(record)) return packetFail("cl: body block beyond the packet.");
    if ((tag & BODY_TAG) != BODY_TAG || (tag & ~BODY_TAG) >= netBodyCount()) return packetFail("cl: body index out of range.");
    if (!applyBodyRecord(theOdeWorld.body(tag & ~BODY_TAG).body, record)) return packetFail("cl: body state out of range.");
  }
  // Called once, after all bodies have their new state.
  if (bodies) theOdeWorld.syncBodies();
  uint8_t frames;
  if (!r.take(frames) || frames > FRAME_RING) return packetFail("cl: replication frame count out of range.");
  // The first reader only checks all the frames and the second applies them, so a malformed frame
  // at the end does not leave the messages before it half applied.
  eRplReader check(packet + r.position, length - r.position);
  if (!check.checkFrames(frames)) return packetFail(check.error());
  int apply = frames;
  int skipFrames = 0;
  if (m_lastPktRemoteFrameID != -1) {
    // Each packet repeats unconfirmed frames, and their messages must take effect only once. If
    // the last packet was frame 97 and this one is frame 100 with 5 frames (96 to 100), d is 3:
    // two are skipped, and 98, 99 and 100 are applied.
    int d = m_sv.remoteFrameID - m_lastPktRemoteFrameID;
    if (d <= 0) return packetFail("cl: packet order problem.");
    if (d > frames) d = frames;
    skipFrames = frames - d;
    apply = d;
  }
  eRplReader reader(packet + r.position, length - r.position);
  if (!reader.applyFrames(skipFrames, apply, m_localHero)) return packetFail(reader.error());
  m_timeSinceServerPacket = 0;
  m_lastPktRemoteFrameID = m_sv.remoteFrameID;
  m_packetThisFrame = true;
  return true;
}

// Sets the hero back to the server's state and plays the later inputs over it, so that the hero
// answers the player at once and still follows the server.
int eNetMgr::applyActorState(const eActorState& heroState, const uint8_t* bytes, int count, eReplicationClient* client,
                             float time) {
  Actor* hero = m_localHero;
  if (!hero) return 0;
  isReplayingInput = true;
  eNetInput kept;
  // The replay overwrites the pad and the view direction with old inputs. The player's present
  // input is saved here and put back at the end.
  captureInput(kept, m_localIndex);
  // Must be done here, since applyActorRecord leaves the local hero's state alone.
  switchActorToState(hero, int(heroState.stateWord >> STATE_INDEX_SHIFT & STATE_INDEX_MASK));
  applyActorRecord(hero, heroState, ALL_CHANGES);
  if (client) client->read(bytes, count);
  eInputHistory& history = theInputHistory();
  history.dropOlderThan(time);
  int moves = 0;
  int c = history.count();
  if (c > 0) {
    const eInputHistory::Entry& first = history.at(0);
    // The state seldom falls exactly on a recorded input. With the state at 100.0 and the first of
    // three inputs at 100.4, that input is played for the 0.4 ticks between, then the other two
    // with their own steps.
    const float gap = first.time - time;
    const float threshold = c == 1 ? SINGLE_GAP_TICKS : GAP_TICKS;
    int next = 1;
    if (gap > threshold && c < MAX_REPLAYED_INPUTS) {
      replayMove(hero, first.input, time, gap);
      moves += first.step > 0 ? int(gap / first.step) : 1;
    } else if (gap <= threshold) {
      // An input this close to the state's time counts as contained in it: it is not replayed and
      // does not count toward the limit.
      --c;
    }
    // Eight inputs with the first one contained leave 7, which are replayed; nine leave 8, and the
    // history is cleared. This bounds the work of a frame after a long delay.
    if (c >= MAX_REPLAYED_INPUTS) {
      history.clear();
    } else {
      // The entries stay in the history after the replay, as the next packet may need them again;
      // dropOlderThan removes them once the server has caught up.
      for (int i = next; i < history.count(); ++i, ++moves) {
        const eInputHistory::Entry& e = history.at(i);
        replayMove(hero, e.input, e.time, e.step);
      }
    }
  }
  applyInput(kept, m_localIndex, LOCAL_PAD_PLAYER);
  isReplayingInput = false;
  return moves;
}

void eNetMgr::replayMove(Actor* hero, const eNetInput& input, float time, float step) {
  applyInput(input, m_localIndex, LOCAL_PAD_PLAYER);
  eScene* scene = eScene::current();
  if (!scene) return;
  eAnimate& anim = scene->anim();
  // The scene's clock is set to the time of the replayed move and restored afterwards, so a replay
  // does not advance the scene.
  const float savedTime = anim.outerTime(), savedStep = anim.lastStep();
  anim.setOuterTime(time);
  anim.setLastDelta(step);
  // The hero is updated relative to its nearest transform ancestor, or to the identity when it has
  // none.
  const eSRP* parentWorld = &IDENTITY_SRP;
  for (eNode* p = hero->parent(); p; p = p->parent())
    if (p->isKindOf<eTransform>()) {
      parentWorld = &static_cast<eTransform*>(p)->world();
      break;
    }
  // With rigid bodies the world moves first and the hero follows its bodies in its update.
  if (netBodyCount() > 0) {
    // The scratch memory is closed only if it was opened here, so that a caller who already holds
    // it open keeps it. The world step takes seconds, hence the division.
    const bool opened = !odeScratchIsOpen();
    if (opened) odeScratchBegin();
    invokeOdeWorldStep(step / eApplication::TICKS_PER_SECOND);
    if (opened) odeScratchEnd();
  }
  hero->update(&anim, step, time, parentWorld, false);
  anim.setOuterTime(savedTime);
  anim.setLastDelta(savedStep);
}

// Moves remote actors on in frames without a packet. The position is computed from the last
// received one and the whole time since, not added up, so repeated calls do not drift: 3 units per
// tick after 2 ticks is 6 units ahead.
void eNetMgr::extrapolateActors() {
  const float ticks = m_timeSinceServerPacket * eApplication::TICKS_PER_SECOND;
  // Beyond the limit the actors are not moved and stay where they were last placed.
  if (ticks >= MAX_EXTRAPOLATION_TICKS) return;
  const int n = theActors.count() < int(m_smoothing.size()) ? theActors.count() : int(m_smoothing.size());
  for (int a = 0; a < n; ++a) {
    Actor* actor = theActors[a];
    if (actor == m_localHero || !actor->hasNonSimulatedScript() || actor->throwerIndex() == Actor::RETURNED_TO_FACTORY)
      continue;
    const eActorSmoothing& m = m_smoothing[size_t(a)];
    eSRP srp = actor->local();
    srp.pos = ePoint3{m.pos[0] + m.velocity[0] * ticks, m.pos[1] + m.velocity[1] * ticks, m.pos[2] + m.velocity[2] * ticks};
    actor->setSRP(srp);
  }
}

void eNetMgr::updateClientView(float ticks) {
  for (int a = 0; a < theActors.count(); ++a) {
    Actor* actor = theActors[a];
    if (actor->throwerIndex() != Actor::RETURNED_TO_FACTORY && actor->hasNonSimulatedScript() && actor != m_localHero)
      actor->clearFlags(ePivot::CTRL_ON);
  }
  eScene* scene = eScene::current();
  // An index outside the local players gives no view, and the observer's update is skipped.
  eObserver* view = m_localIndex >= 0 && m_localIndex < eMPGame::MAX_LOCAL_PLAYERS
                        ? theMPGame().entry(m_localIndex).observer.get()
                        : nullptr;
  if (scene && view) {
    const eSRP* parentWorld = &IDENTITY_SRP;
    for (eNode* p = view->parent(); p; p = p->parent())
      if (p->isKindOf<eTransform>()) {
        parentWorld = &static_cast<eTransform*>(p)->world();
        break;
      }
    view->update(&scene->anim(), ticks, scene->anim().outerTime(), parentWorld, false);
  }
  // Previous and present transform of each hero are made equal, so the corrections of this frame
  // do not show up as movement between the two.
  for (int i = 0; i < theMPGame().actorCount(); ++i)
    if (Actor* hero = theMPGame().entry(i).actor.get()) hero->setPreviousWorldSRP(hero->world());
}

void eNetMgr::recvPacketFromServer(float) {
  m_packetThisFrame = false;
  uint8_t buffer[PACKET_BUFFER];
  int32_t from = 0;
  uint32_t value = 0;
  int n;
  // The session is tested before each packet, because the one before may have ended it.
  while (m_sessionOn && (n = m_driver->receive(&from, &value, buffer, PACKET_BUFFER)) >= FRAME_HEADER) {
    ++m_stats.packetsReceived;
    m_stats.bytesReceived += uint32_t(n);
    addToNetGraph(GRAPH_CL_BYTES, float(n));
    addToNetGraph(GRAPH_CL_PACKETS, 1);
    if (m_logPackets) printServerPacket(stdout, buffer, n, value);
    // A client has a single server and cannot go on from a half-applied packet, so a malformed one
    // ends the session with its reason.
    if (!applyFramePacket(buffer, n, value)) {
      endSessionWith(m_packetError);
      return;
    }
  }
  // The flag is set only by a packet applied to its end. Packets skipped while synchronising do
  // not count, and the actors are extrapolated.
  if (m_sessionOn && !m_packetThisFrame) extrapolateActors();
}
