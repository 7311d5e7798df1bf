/*
 * Packs script message sends into length-prefixed frames and, at the receiving end, unpacks them
 * and repeats each send on the actor and target it names. The send hook passes qualifying sends to
 * putMsg, which writes into the buffer attached by eRplWriter::begin() and does nothing without
 * one. Writer and reader both remember the last state, actor and node, and a message carries just
 * those that changed, so a frame must be decoded from its start and in order. Checking, replaying
 * and dumping share readMessage, so putMsg and readMessage have to change together.
 */
#include "net/Replicator.h"

#include <cstring>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"
#include "net/NetDump.h"
#include "net/NetMgr.h"

namespace {
// These numbers travel in the flag byte, so both ends must agree on them. The three float kinds
// must stay consecutive, because readMessage computes the float count as type - RPL_PARAM_FLOAT +
// 1: a triple gives 5 - 3 + 1 = 3.
enum ParamType : int {
  RPL_PARAM_NONE = 0,
  RPL_PARAM_OBJECT = 1,
  RPL_PARAM_STRING = 2,
  RPL_PARAM_FLOAT = 3,
  RPL_PARAM_PAIR = 4,
  RPL_PARAM_TRIPLE = 5
};
// In the flag byte, bit 0 marks a direct call, bits 1 to 3 hold the parameter type and bits 5 to 7
// tell which indices follow. A float message that names a new actor has 3 << 1 | 0x40 = 0x46.
constexpr uint8_t FLAG_DIRECT = 0x01;
constexpr uint8_t FLAG_STATE = 0x20;
constexpr uint8_t FLAG_ACTOR = 0x40;
constexpr uint8_t FLAG_NODE = 0x80;
constexpr int RPL_PARAM_SHIFT = 1;
constexpr int RPL_PARAM_MASK = 7;
constexpr uint16_t NOT_LISTED = 0xFFFF;
// Entries 0 and 1 of a message table ("disable", "enable") do not travel to nodes.
constexpr int FIRST_NODE_MESSAGE = 2;

// The tag test comes before the class tests, so a listed object travels as its index even if it is
// a string or a float; unlisted values travel by content. A parameter that fits neither way has no
// form in a frame and ends in eFatal.
int parameterType(eRefCounter* p) {
  if (!p) return RPL_PARAM_NONE;
  if (p->tag() != NOT_LISTED) return RPL_PARAM_OBJECT;
  if (p->isKindOf<eString2>()) return RPL_PARAM_STRING;
  if (p->isKindOf<eFloat>()) return RPL_PARAM_FLOAT;
  if (p->isKindOf<eFloatPair>()) return RPL_PARAM_PAIR;
  if (p->isKindOf<eFloatTriple>()) return RPL_PARAM_TRIPLE;
  eFatal("Unknown param type: %s.", p->getTypeInfo()->name);
}

// A null target, or one without an eRefCounter base, fails the cast and yields NOT_LISTED.
uint16_t objectIndex(eObject* o) {
  eRefCounter* r = dynamic_cast<eRefCounter*>(o);
  return r ? r->tag() : NOT_LISTED;
}

// The script machine hands each delivered send over when a frame is open.
const bool s_sendHookInstalled = (replicateSendHook = [](Actor* actor, eObject* target, int nameIndex,
                                                         eRefCounter* parameter) {
  // The assignment runs while this constant is initialised, so no function has to install the
  // hook. With no open frame there is nowhere to write, and the hook leaves at once.
  if (!theRplWriter().target() || !actor->hasNonSimulatedScript()) return;
  eRefCounter* counted = dynamic_cast<eRefCounter*>(target);
  if (!counted || !counted->queryFlag()) return;
  if (target->isKindOf<eNode>() && nameIndex < FIRST_NODE_MESSAGE) return;
  // The false marks a send by name: the reader looks nameIndex up in the script's string constants
  // instead of calling a gadget directly.
  eRplBuffer::putMsg(actor, target, nameIndex, parameter, false);
}, true);
}  // namespace

// One writer serves the whole process, so the hook and putMsg see the same open frame and the same
// last indices.
eRplWriter& theRplWriter() {
  static eRplWriter s_writer;
  return s_writer;
}

// Stores the total length, header included, in the two bytes that open() left free: an empty frame
// holds 2, one with a single 3-byte message holds 5. The length is in the machine's byte order,
// unlike the indices, and readU16 matches that. Position -1 is what isOpen() takes as closed.
void eRplBuffer::close() {
  m_length = m_position;
  const uint16_t n = uint16_t(m_position);
  memcpy(m_data, &n, 2);
  m_position = -1;
}

// The other put functions end here, so this one test guards the buffer's end. Filling it exactly
// is allowed: at position 4090, 6 bytes fit and 7 end in eFatal. The buffer must be open, since
// the position is the write offset.
void eRplBuffer::put(const void* bytes, int n) {
  if (m_position + n > E_MAX_RPL_BUFFER_SIZE)
    eFatal("eRplBuffer::put: buffer overrun (E_MAX_RPL_BUFFER_SIZE = %i).", E_MAX_RPL_BUFFER_SIZE);
  memcpy(m_data + m_position, bytes, size_t(n));
  m_position += n;
}

void eRplBuffer::putU16BE(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  put(b, 2);
}

// The length has one byte, so text of 300 bytes is cut to its first 255. No terminator is written.
void eRplBuffer::putString(const char* text, int length) {
  if (length > 255) length = 255;
  putU8(uint8_t(length));
  put(text, length);
}

void eRplWriter::begin(eRplBuffer* buffer) {
  m_target = buffer;
  buffer->open();
  // Matches the zeros in a fresh RawMessage. Without this reset a frame would depend on the one
  // before it, and the reader, which starts each frame from zero, would pick wrong indices.
  m_lastState = m_lastActor = m_lastNode = 0;
}

void eRplWriter::end() {
  if (m_target) m_target->close();
  m_target = nullptr;
}

// Writes flags, message index, changed indices and parameter in the order readMessage expects. If
// a frame's first message goes from actor 2 in state 0 to node 7 without a parameter, the flags
// are 0x40 | 0x80 = 0xC0, followed by the message index, 00 02 and 00 07. The same send repeated
// takes just 3 bytes.
void eRplBuffer::putMsg(Actor* sender, eObject* target, int messageIndex, eRefCounter* parameter, bool directCall) {
  eRplWriter& w = theRplWriter();
  if (!w.m_target) return;
  const int actorIndex = findReplicatedActorIndex(sender);
  // Leaving before the first byte is written keeps the frame whole and the last indices in step
  // with it.
  if (actorIndex < 0) return;
  const int type = parameterType(parameter);
  const uint16_t state = uint16_t(getActiveStateIndex(sender));
  const uint16_t node = objectIndex(target);
  uint8_t flags = uint8_t(type << RPL_PARAM_SHIFT | (directCall ? FLAG_DIRECT : 0));
  if (state != w.m_lastState) flags |= FLAG_STATE;
  if (actorIndex != w.m_lastActor) flags |= FLAG_ACTOR;
  if (node != w.m_lastNode) flags |= FLAG_NODE;
  eRplBuffer& b = *w.m_target;
  b.putU8(flags);
  b.putU16BE(uint16_t(messageIndex));
  if (flags & FLAG_STATE) b.putU16BE(state);
  if (flags & FLAG_ACTOR) b.putU16BE(uint16_t(actorIndex));
  if (flags & FLAG_NODE) b.putU16BE(node);
  // The reader carries the same three values from message to message, so they must follow each
  // message written.
  w.m_lastState = state;
  w.m_lastActor = uint16_t(actorIndex);
  w.m_lastNode = node;
  switch (type) {
    case RPL_PARAM_OBJECT:
      b.putU16BE(parameter->tag());
      break;
    case RPL_PARAM_STRING: {
      // The local object keeps the characters valid while putString copies them.
      const eString s = static_cast<eString2*>(parameter)->getValue();
      b.putString(s.c_str(), s.length());
      break;
    }
    case RPL_PARAM_FLOAT:
      b.putFloat(static_cast<eFloat*>(parameter)->value);
      break;
    case RPL_PARAM_PAIR:
      b.putFloat(static_cast<eFloatPair*>(parameter)->first);
      b.putFloat(static_cast<eFloatPair*>(parameter)->second);
      break;
    case RPL_PARAM_TRIPLE: {
      const ePoint3& v = static_cast<eFloatTriple*>(parameter)->value;
      b.putFloat(v.x), b.putFloat(v.y), b.putFloat(v.z);
      break;
    }
    default:
      break;
  }
}

// Does no bounds check, so the caller must have tested the two bytes with has().
uint16_t eRplReader::readU16BE() {
  const uint16_t v = uint16_t(m_read[0] << 8 | m_read[1]);
  m_read += 2;
  return v;
}

// Uses the machine's byte order, as close() does. memcpy is needed because the address within the
// packet may be odd.
uint16_t eRplReader::readU16() {
  uint16_t v;
  memcpy(&v, m_read, 2);
  m_read += 2;
  return v;
}

float eRplReader::readFloat() {
  float v;
  memcpy(&v, m_read, 4);
  m_read += 4;
  return v;
}

// Replays nothing, so a packet can be rejected before it changes an actor. Message layout and
// parameter object indices are tested here; actor, target, state and message name are looked up
// during replay.
bool eRplReader::checkFrames(int count) {
  for (int i = 0; i < count; ++i) {
    if (!has(eRplBuffer::FRAME_HEADER, m_end)) return fail("rpl: frame header beyond the packet");
    const uint8_t* start = m_read;
    const uint16_t length = readU16();
    // The length counts the header, so it is measured from start and not from m_read, which is
    // already two bytes further.
    if (length < eRplBuffer::FRAME_HEADER || length > eRplBuffer::E_MAX_RPL_BUFFER_SIZE || m_end - start < length)
      return fail("rpl: frame length beyond the packet");
    if (!readFrame(start + length, false, nullptr)) return false;
  }
  return true;
}

// Failures leave through break instead of return, so the replay flag is cleared on every path.
// With skipCount 2 and applyCount 3, frames 0 and 1 are parsed and 2 to 4 replayed; a malformed
// skipped frame stops the call as well. Messages replayed before an error stay applied.
bool eRplReader::applyFrames(int skipCount, int applyCount, const Actor* localHero) {
  isReplayingNetMessages = true;
  bool ok = true;
  for (int i = 0; ok && i < skipCount + applyCount; ++i) {
    if (!has(eRplBuffer::FRAME_HEADER, m_end)) {
      ok = fail("rpl: frame header beyond the packet");
      break;
    }
    const uint8_t* start = m_read;
    const uint16_t length = readU16();
    if (length < eRplBuffer::FRAME_HEADER || length > eRplBuffer::E_MAX_RPL_BUFFER_SIZE || m_end - start < length) {
      ok = fail("rpl: frame length beyond the packet");
      break;
    }
    ok = readFrame(start + length, i >= skipCount, localHero);
  }
  isReplayingNetMessages = false;
  return ok;
}

// The caller must pass the same m for a whole frame, because an index whose flag is clear is left
// as the previous message set it. Each part is measured before it is read, so a cut message fails
// instead of running into the next frame.
bool eRplReader::readMessage(const uint8_t* frameEnd, RawMessage& m) {
  if (!has(3, frameEnd)) return fail("rpl: message beyond its frame");
  m.flags = readU8();
  m.messageIndex = readU16BE();
  const int need = (m.flags & FLAG_STATE ? 2 : 0) + (m.flags & FLAG_ACTOR ? 2 : 0) + (m.flags & FLAG_NODE ? 2 : 0);
  if (!has(need, frameEnd)) return fail("rpl: message beyond its frame");
  if (m.flags & FLAG_STATE) m.stateIndex = readU16BE();
  if (m.flags & FLAG_ACTOR) m.actorIndex = readU16BE();
  if (m.flags & FLAG_NODE) m.nodeIndex = readU16BE();
  // The shift binds tighter than the mask: 0x46 >> 1 is 0x23, and 0x23 & 7 is 3, a float.
  m.type = m.flags >> RPL_PARAM_SHIFT & RPL_PARAM_MASK;
  switch (m.type) {
    case RPL_PARAM_NONE:
      return true;
    case RPL_PARAM_OBJECT:
      if (!has(2, frameEnd)) return fail("rpl: parameter beyond its frame");
      m.objectIndex = readU16BE();
      return true;
    case RPL_PARAM_STRING:
      if (!has(1, frameEnd)) return fail("rpl: parameter beyond its frame");
      m.textLength = readU8();
      if (!has(m.textLength, frameEnd)) return fail("rpl: string beyond its frame");
      // Points into the packet without a terminator, so it is usable with textLength and while the
      // packet exists.
      m.text = m_read;
      m_read += m.textLength;
      return true;
    case RPL_PARAM_FLOAT:
    case RPL_PARAM_PAIR:
    case RPL_PARAM_TRIPLE: {
      const int floats = m.type - RPL_PARAM_FLOAT + 1;
      if (!has(4 * floats, frameEnd)) return fail("rpl: parameter beyond its frame");
      for (int k = 0; k < floats; ++k) m.floats[k] = readFloat();
      return true;
    }
    // Types 6 and 7 fit the three bits but have no known size, so the next message could not be
    // found.
    default:
      return fail("Unknown param type.");
  }
}

bool eRplReader::readFrame(const uint8_t* frameEnd, bool replay, const Actor* localHero) {
  RawMessage m;
  while (m_read < frameEnd) {
    if (!readMessage(frameEnd, m)) return false;
    const uint8_t flags = m.flags;
    const uint16_t messageIndex = m.messageIndex;
    const uint16_t stateIndex = m.stateIndex, actorIndex = m.actorIndex, nodeIndex = m.nodeIndex;
    // Made anew for each message, so the parameter is held until its message has been handled and
    // is then released.
    eRefPtr<eRefCounter> parameter;
    switch (m.type) {
      case RPL_PARAM_OBJECT:
        // A slot within range can still be empty, hence the second test.
        if (m.objectIndex >= theObjects::count() || !theObjects::at(m.objectIndex))
          return fail("rpl: parameter object index out of range");
        parameter = theObjects::at(m.objectIndex);
        break;
      case RPL_PARAM_STRING:
        parameter = new eString2(eString::eStringFromBuffer(m.text, size_t(m.textLength)));
        break;
      case RPL_PARAM_FLOAT:
        parameter = new eFloat(m.floats[0]);
        break;
      case RPL_PARAM_PAIR:
        parameter = new eFloatPair(m.floats[0], m.floats[1]);
        break;
      case RPL_PARAM_TRIPLE:
        parameter = eFloatTriple::eFloatTripleXYZ(m.floats[0], m.floats[1], m.floats[2]);
        break;
    }
    if (!replay) continue;
    if (actorIndex >= theActors.count()) return fail("rpl: actor index out of range");
    Actor* actor = theActors[actorIndex];
    if (nodeIndex >= theObjects::count() || !theObjects::at(nodeIndex)) return fail("rpl: node index out of range");
    eRefCounter* target = theObjects::at(nodeIndex);
    const Script* script = actor->script();
    if (!script || stateIndex >= script->stateCount()) return fail("rpl: state index out of range");
    // The message was sent from this state, so the actor must be in it before the send is
    // repeated. The local hero keeps its own state but still gets the message.
    if (actor != localHero) switchActorToState(actor, stateIndex);
    // Here messageIndex is a number for the gadget and not a string constant, so it goes on before
    // the range test below. A target that is no Gadget is passed over without an error.
    if (flags & FLAG_DIRECT) {
      if (Gadget* gadget = dynamic_cast<Gadget*>(target)) gadget->replicatedCall(messageIndex, parameter.get());
      continue;
    }
    if (messageIndex >= script->stringConstCount()) return fail("rpl: message index out of range");
    const eString& name = script->stringConst(messageIndex);
    if (parameter) {
      eRefMsg msg(name, parameter.get());
      // The message is a local object; a reference of its own keeps the count above zero while
      // receivers take and drop theirs.
      msg.ref();
      actor->sendMsg(target, &msg);
    } else {
      eMsg msg(name);
      msg.ref();
      actor->sendMsg(target, &msg);
    }
  }
  return true;
}

// The last entered state is the active one. With none entered the script itself serves as the
// state, so null comes back only when the actor has no script either.
State* getActiveState(const Actor* actor) {
  if (actor->activeDepth > 0 && actor->activePath[actor->activeDepth - 1]) return actor->activePath[actor->activeDepth - 1];
  return actor->script();
}

int getActiveStateIndex(const Actor* actor) {
  const State* s = getActiveState(actor);
  return s ? s->index() : 0;
}

// For each state from b upward the whole chain of a is searched, so the first match is the
// innermost shared one. If a encloses b, the result is a itself.
State* findCommonParentState(const Script* script, State* a, State* b) {
  if (a == b) return a ? a->getParentState(script) : nullptr;
  for (State* s = b; s; s = s->getParentState(script))
    for (State* t = a; t; t = t->getParentState(script))
      if (s == t) return s;
  return nullptr;
}

// The shared ancestor is neither left nor entered. Going from root/A/B to root/A/C leaves B and
// enters C; going from root/A/B to root/A just leaves B. If the actor is already there, nothing
// runs and the result is true.
bool switchActorToState(Actor* actor, int stateIndex) {
  const Script* script = actor->script();
  State* target = script ? script->stateAt(stateIndex) : nullptr;
  if (!target) return false;
  State* current = getActiveState(actor);
  if (current == target) return true;
  State* ancestor = nullptr;
  // Climbing from the target makes the first match the nearest. With no match ancestor stays null,
  // and both walks below run to the top of their chains.
  for (State* s = target; s && !ancestor; s = s->getParentState(script))
    for (State* t = current; t; t = t->getParentState(script))
      if (s == t) {
        ancestor = s;
        break;
      }
  State* entering[Actor::MAX_STATE_LEVELS];
  int count = 0;
  // Collected from the target upward and entered in reverse, so an outer state is entered before
  // the ones inside it.
  for (State* s = target; s && s != ancestor && count < Actor::MAX_STATE_LEVELS; s = s->getParentState(script))
    entering[count++] = s;
  int left = 0;
  for (State* s = current; s && s != ancestor && left < Actor::MAX_STATE_LEVELS; s = s->getParentState(script), ++left)
    s->leave(actor);
  while (count > 0) entering[--count]->enter(actor);
  return true;
}

namespace {
constexpr int DUMP_HEX_COLUMNS = 8;
constexpr const char* DUMP_DASH_LINE = "// ---------------------------------------------------------------------------";

const char* objectName(uint16_t index) {
  if (index >= theObjects::count() || !theObjects::at(index)) return "?";
  if (const eNode* node = dynamic_cast<const eNode*>(theObjects::at(index))) return node->name().c_str();
  return theObjects::at(index)->getTypeInfo()->name;
}
// A node parameter as the dump names it: the sending actor itself, a gadget of that actor or of another one, a
// node, or any other object by its class.
void describeObject(char* out, size_t size, uint16_t index, uint16_t actorIndex) {
  // A bad index becomes null here, and a null object fails both casts below and prints as "object
  // ?".
  const eObject* object = index < theObjects::count() ? theObjects::at(index) : nullptr;
  const Actor* sender = actorIndex < theActors.count() ? theActors[actorIndex] : nullptr;
  // The null test keeps two failed lookups from comparing equal and printing as "me".
  if (object && object == sender) {
    snprintf(out, size, "me");
  } else if (const auto* gadget = dynamic_cast<const Gadget*>(object)) {
    const Actor* owner = gadget->owner();
    if (owner && owner != sender)
      snprintf(out, size, "actor/gadget %s/%s", owner->name().c_str(), gadget->name().c_str());
    else
      snprintf(out, size, "gadget %s", gadget->name().c_str());
  } else if (dynamic_cast<const eNode*>(object)) {
    snprintf(out, size, "node %s", objectName(index));
  } else {
    snprintf(out, size, "object %s", objectName(index));
  }
}
}  // namespace

// Names that cannot be looked up print as "?", so just malformed bytes end the dump. With invented
// names, a line reads "1. C0 00 05 00 02 00 07 : [hero]/door.open(<null>) - STATE = idle".
bool eRplReader::dumpFrame(FILE* stream, const uint8_t* frameEnd) {
  RawMessage m;
  for (int number = 1; m_read < frameEnd; ++number) {
    const uint8_t* start = m_read;
    if (!readMessage(frameEnd, m)) return false;
    const uint8_t flags = m.flags;
    const uint16_t messageIndex = m.messageIndex;
    const uint16_t stateIndex = m.stateIndex, actorIndex = m.actorIndex, nodeIndex = m.nodeIndex;
    const float* f = m.floats;
    // Stays "<null>" for a message without a parameter. Longer descriptions are cut to 95
    // characters.
    char parameter[96] = "<null>";
    switch (m.type) {
      case RPL_PARAM_OBJECT:
        describeObject(parameter, sizeof parameter, m.objectIndex, actorIndex);
        break;
      case RPL_PARAM_STRING:
        snprintf(parameter, sizeof parameter, "string '%.*s'", m.textLength, reinterpret_cast<const char*>(m.text));
        break;
      case RPL_PARAM_FLOAT:
        snprintf(parameter, sizeof parameter, "float %.2f", double(f[0]));
        break;
      case RPL_PARAM_PAIR:
        snprintf(parameter, sizeof parameter, "float pair (%.2f, %.2f)", double(f[0]), double(f[1]));
        break;
      case RPL_PARAM_TRIPLE:
        snprintf(parameter, sizeof parameter, "float triple (%.2f, %.2f, %.2f)", double(f[0]), double(f[1]), double(f[2]));
        break;
    }
    fprintf(stream, "%i. ", number);
    const int n = int(m_read - start);
    for (int k = 0; k < n && k < DUMP_HEX_COLUMNS; ++k) fprintf(stream, "%02X ", start[k]);
    fprintf(stream, "%s: ", n > DUMP_HEX_COLUMNS ? "-" : "");
    const Actor* actor = actorIndex < theActors.count() ? theActors[actorIndex] : nullptr;
    // A frame starts from actor, node and state 0, which its first message need not name.
    const bool first = number == 1;
    if (first || flags & FLAG_ACTOR) fprintf(stream, "[%s]", actor ? actor->name().c_str() : "?");
    // A slash marks a target named by this message or the frame's first one, a backslash a target
    // carried over.
    fprintf(stream, "%s%s", first || flags & FLAG_NODE ? "/" : "\\", objectName(nodeIndex));
    const Script* script = actor ? actor->script() : nullptr;
    if (flags & FLAG_DIRECT)
      fprintf(stream, ".#%i", int(messageIndex));
    else
      fprintf(stream, ".%s", script && messageIndex < script->stringConstCount() ? script->stringConst(messageIndex).c_str() : "?");
    fprintf(stream, "(%s)", parameter);
    if (first || flags & FLAG_STATE) {
      const State* state = script ? script->stateAt(stateIndex) : nullptr;
      fprintf(stream, " - STATE = %s", state ? state->name().c_str() : "?");
    }
    fprintf(stream, "\n");
  }
  return true;
}

// Steps from frame to frame by each one's own length and stops without a word when a length does
// not fit the remaining bytes. Empty frames are not printed but still counted, so the number shown
// is the position among all frames.
void dumpRplFrames(FILE* stream, const uint8_t* frames, int length, int count) {
  const uint8_t* at = frames;
  for (int f = 0; f < count; ++f) {
    if (frames + length - at < eRplBuffer::FRAME_HEADER) return;
    uint16_t n;
    memcpy(&n, at, 2);
    if (n < eRplBuffer::FRAME_HEADER || frames + length - at < n) return;
    if (n > eRplBuffer::FRAME_HEADER) {
      fprintf(stream, "%s\nrpl frame #%i: %i bytes\n", DUMP_DASH_LINE, f, int(n));
      // dumpFrame expects to start behind the header, so the reader gets the frame's body alone.
      eRplReader frame(at + eRplBuffer::FRAME_HEADER, n - eRplBuffer::FRAME_HEADER);
      if (!frame.dumpFrame(stream, at + n)) {
        fprintf(stream, "%s\n", frame.error());
        return;
      }
    }
    at += n;
  }
}
