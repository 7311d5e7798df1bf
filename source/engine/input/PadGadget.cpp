/*
 * Each update() reads the selected controller into two stick vectors and one flag word, and
 * setFlags() keeps the previous word so that presses and releases show up as bit differences.
 * begin() has to run first: it scans the state tree for the event names its handlers use, and the
 * resulting mask gates what sendEvents() sends. Scripts can also poll through status() and give
 * orders through classHandler(), which switches steering and takes property changes. The stick is
 * stored with y pointing down, and the heading methods combine it with the camera vectors copied
 * in update().
 */
#include "engine/input/PadGadget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(ePadGadget, ePadGadget, &ePadGadget::classHandler)

namespace {
constexpr float DEGREES_PER_RADIAN = 57.295776f;
constexpr float ANGLE16_PER_DEGREE = 65536.0f / 360.0f;
// The first weight belongs to the current sample, the others to the remembered ones from newest to
// oldest. They add up to 1, so a stick held steady comes out unchanged.
constexpr float SMOOTHING_WEIGHTS[1 + ePadGadget::SMOOTHING_SAMPLES] = {0.3f, 0.2f, 0.15f, 0.15f, 0.1f, 0.1f};
constexpr uint32_t LOW_BYTE = 0xFF;
constexpr uint32_t LATCHES = ePadGadget::CROSS | ePadGadget::CIRCLE;
constexpr const char* OBSERVER_NAME = "$observer";

// Event names of handlers, tested in this order; the first one a handler's name contains selects its bit.
constexpr struct {
  // The match is a substring, so "cross" and "crossUp" both select CROSS, and a handler for either
  // edge makes sendEvents() watch the button. START has no row, so a handler named after it ends
  // in the finder's eFatal().
  const char* name;
  uint32_t bit;
} HANDLER_NAMES[] = {
    {"cross", ePadGadget::CROSS},         {"circle", ePadGadget::CIRCLE},     {"tri", ePadGadget::TRI},
    {"quad", ePadGadget::QUAD},           {"L2", ePadGadget::L2},             {"R1", ePadGadget::R1},
    {"R2", ePadGadget::R2},               {"L1", ePadGadget::L1},             {"select", ePadGadget::SELECT},
    {"stickLeft", ePadGadget::STICK_LEFT}, {"stickRight", ePadGadget::STICK_RIGHT},
    {"stickUp", ePadGadget::STICK_UP},    {"stickDown", ePadGadget::STICK_DOWN}, {"jump", ePadGadget::JUMP},
    {"action", ePadGadget::ACTION},       {"shoot", ePadGadget::SHOOT},       {"reload", ePadGadget::RELOAD},
    {"drag", ePadGadget::DRAG},           {"draw", ePadGadget::DRAW},         {"leftHand", ePadGadget::LEFT_HAND},
    {"rightHand", ePadGadget::RIGHT_HAND},
};

// Flags held while the action is.
constexpr struct {
  uint32_t bit;
  // KF_JUMP stands in two rows, so this one action raises CROSS and JUMP together.
  int action;
} BUTTON_FLAGS[] = {
    {ePadGadget::CROSS, KF_JUMP},         {ePadGadget::CIRCLE, KF_PUNCH},      {ePadGadget::QUAD, KF_ROLL},
    {ePadGadget::TRI, KF_THROW},          {ePadGadget::L2, KF_L2},             {ePadGadget::R2, KF_STRAFE},
    {ePadGadget::START, KF_START},        {ePadGadget::SELECT, KF_SELECT},     {ePadGadget::JUMP, KF_JUMP},
    {ePadGadget::ACTION, KF_ACTION},      {ePadGadget::SHOOT, KF_SHOOT},       {ePadGadget::RELOAD, KF_RELOAD},
    {ePadGadget::DRAG, KF_DRAG},          {ePadGadget::DRAW, KF_DRAW},         {ePadGadget::LEFT_HAND, KF_LEFT_HAND},
};

// Events sent in both modes, in this order.
constexpr struct {
  uint32_t bit;
  const char* press;
  const char* release;
} COMMON_EVENTS[] = {
    {ePadGadget::L2, "L2", "L2Up"},
    {ePadGadget::R1, "R1", "R1Up"},
    {ePadGadget::R2, "R2", "R2Up"},
    {ePadGadget::L1, "L1", "L1Up"},
    {ePadGadget::SELECT, "select", "selectUp"},
    {ePadGadget::JUMP, "jump", "jumpUp"},
    {ePadGadget::RELOAD, "reload", "reloadUp"},
    {ePadGadget::DRAG, "drag", "dragUp"},
    {ePadGadget::DRAW, "draw", "drawUp"},
    {ePadGadget::ACTION, "action", "actionUp"},
    {ePadGadget::SHOOT, "shoot", "shootUp"},
    {ePadGadget::LEFT_HAND, "leftHand", "leftHandUp"},
    {ePadGadget::RIGHT_HAND, "rightHand", "rightHandUp"},
};

// Statuses that answer their bit of the current flags.
constexpr struct {
  const char* name;
  uint32_t bit;
} FLAG_STATUSES[] = {
    {"stick", ePadGadget::STICK},       {"stickRight", ePadGadget::STICK_RIGHT}, {"stickLeft", ePadGadget::STICK_LEFT},
    {"stickUp", ePadGadget::STICK_UP},  {"stickDown", ePadGadget::STICK_DOWN},   {"circle", ePadGadget::CIRCLE},
    {"tri", ePadGadget::TRI},           {"quad", ePadGadget::QUAD},              {"L1", ePadGadget::L1},
    {"L2", ePadGadget::L2},             {"R1", ePadGadget::R1},                  {"R2", ePadGadget::R2},
    {"start", ePadGadget::START},       {"jump", ePadGadget::JUMP},              {"action", ePadGadget::ACTION},
    {"shoot", ePadGadget::SHOOT},       {"reload", ePadGadget::RELOAD},          {"drag", ePadGadget::DRAG},
    {"draw", ePadGadget::DRAW},         {"leftHand", ePadGadget::LEFT_HAND},     {"rightHand", ePadGadget::RIGHT_HAND},
};

constexpr const char* PLAIN_STATUSES[] = {"jumpContinous", "punchContinous", "stickLength0", "stickLength1",
                                          "noStick"};
// Statuses status() answers that scripts cannot name.
constexpr uint32_t UNDECLARED_FLAG_STATUSES = ePadGadget::CIRCLE | ePadGadget::TRI | ePadGadget::QUAD;
constexpr const char* FLOAT_STATUSES[] = {"absleftXLt",  "absleftYLt", "absrightXLt", "absrightYLt",  "rightXGt",
                                          "rightXLt",    "leftXGt",    "leftXLt",     "leftLengthGT", "inDeadZoneTimeGT"};
constexpr const char* EVENTS[] = {
    "stickRight", "stickLeft", "stickUp",  "stickDown", "select", "selectUp", "L1",        "L1Up",
    "L2",         "L2Up",      "R1",       "R1Up",      "R2",     "R2Up",     "jump",      "jumpUp",
    "action",     "actionUp",  "shoot",    "shootUp",   "reload", "reloadUp", "drag",      "dragUp",
    "draw",       "drawUp",    "leftHand", "leftHandUp", "rightHand", "rightHandUp",
    // sent by the gadget like the others, so scripts can handle them
    "cross",      "crossUp",   "circle",   "circleUp",  "tri",    "triUp",    "quad",      "quadUp",
};

bool floatArgument(eRefCounter* argument, float* out) {
  if (!argument || !argument->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(argument)->value;
  return true;
}

float frameStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// Converts degrees to units of 65536 to the full turn, so a quarter turn is about 16384; the cast
// cuts toward zero.
eQuat rotationAboutZ(float degrees) {
  return eQuat().setAxisAngle16(ePoint3{0, 0, 1}, int32_t(degrees * ANGLE16_PER_DEGREE));
}

ePadGadget* padOf(eObject* object) {
  return object && object->isKindOf<ePadGadget>() ? static_cast<ePadGadget*>(object) : nullptr;
}

ScriptCell nativeGlobalEnable(eObject*, ScriptCell value) {
  ePadGadget::padGadgetsEnabled = cellToInt(value) != 0 ? 1 : 0;
  return 0;
}
ScriptCell nativeCursorX(eObject* o, ScriptCell) { return cellFromFloat(padOf(o)->cursor()[0]); }
ScriptCell nativeCursorY(eObject* o, ScriptCell) { return cellFromFloat(padOf(o)->cursor()[1]); }
ScriptCell nativeCursorPixelsX(eObject* o, ScriptCell) {
  return cellFromFloat(padOf(o)->cursor()[0] * float(getViewportWidth()));
}
ScriptCell nativeCursorPixelsY(eObject* o, ScriptCell) {
  return cellFromFloat(padOf(o)->cursor()[1] * float(getViewportHeight()));
}
}  // namespace

// Learns which pad events the handlers of a state tree listen for.
class ePadButtonFinder : public StateAction {
 public:
  ePadButtonFinder(ePadGadget* gadget, int slot, const Script* script) : m_gadget(gadget), m_slot(slot), m_script(script) {}

  // Counts handlers that wait for a gadget message from this slot. The message number is an index
  // into the script's string constants; without a script, or with an index out of range, the
  // handler is skipped.
  void visitState(State* state) override {
    for (const eRefPtr<When>& when : state->handlers()) {
      if (!when->isKindOf<WhenGadget>() || when->sender() != m_slot) continue;
      const int message = when->message();
      if (!m_script || message < 0 || message >= m_script->stringConstCount()) continue;
      const char* name = m_script->stringConst(message).c_str();
      uint32_t bit = 0;
      for (const auto& h : HANDLER_NAMES) {
        if (strstr(name, h.name)) {
          bit = h.bit;
          break;
        }
      }
      if (!bit) eFatal("unknown when '%s.%s()'", m_gadget->name().c_str(), name);
      mask |= bit;
      // The counter goes on past the limit while the list stops at three entries, which is how
      // begin() learns that the list is incomplete. A state with both a "cross" and a "crossUp"
      // handler counts twice.
      if (bit == ePadGadget::CROSS && ++crossHandlers <= ePadGadget::MAX_CROSS_STATES)
        m_gadget->m_crossStates.append(state);
    }
  }

  uint32_t mask = 0;
  int crossHandlers = 0;

 private:
  ePadGadget* m_gadget;
  int m_slot;
  const Script* m_script;
};

ePadGadget::ePadGadget() { setName("pad"); }

int ePadGadget::onSubjectiveView(eObject* receiver, eMsg* msg) {
  ePadGadget* pad = padOf(receiver);
  if (!pad) return -1;
  pad->m_subjectiveView = msg->is("beginSubjectiveView") ? 1 : 0;
  return -1;  // the actor's other receivers and its script hear the view's events too
}

// The cross list is cleared before the traversal because the finder appends to it directly. With a
// null state the event mask stays 0, and no event is sent.
void ePadGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(this, &onSubjectiveView, "beginSubjectiveView", nullptr);
  actor->registerMsgHandler(this, &onSubjectiveView, "endSubjectiveView", nullptr);
  m_deadZoneTime = 0;
  m_crossOnly = false;
  m_crossStates.clear();
  int slot = -1;
  for (int i = 0; i < actor->gadgets.count(); ++i)
    if (actor->gadgets[i].get() == this) slot = i;
  ePadButtonFinder finder(this, slot, actor->script());
  if (state) state->traverse(finder);
  m_usedEvents = finder.mask;
  // If all handlers wait for cross, in at most three places, update() can skip events while none
  // of their states is active. One more bit in the mask, say CROSS | JUMP, turns this off.
  m_crossOnly = finder.crossHandlers <= MAX_CROSS_STATES && m_usedEvents == CROSS;
  m_crossStateActive = false;
  eScene* scene = eScene::current();
  m_uiNode = scene ? scene->findByName(UI_NODE_NAME) : nullptr;
  updatePlayerIndex();
}

void ePadGadget::updatePlayerIndex() {
  m_playerIndex = padPlayerHooks.playerIndex ? padPlayerHooks.playerIndex(owner()) : 0;
}

bool ePadGadget::isLocalHero() const { return padPlayerHooks.isLocalHero && padPlayerHooks.isLocalHero(owner()); }

// Pad numbers start at 1: index 0 reads pad 1, index 1 reads pad 2, and -1 comes out as 0. The
// local hero reads pad 1 whatever its index is.
int ePadGadget::padNumber() const { return isLocalHero() ? 1 : m_playerIndex + 1; }

// The camera vectors of the player's view, else of the scene's observer; without either the last ones stay.
void ePadGadget::copyCameraVectors() {
  const eObserver* view = padPlayerHooks.playerCamera ? padPlayerHooks.playerCamera(owner()) : nullptr;
  if (!view)
    if (eScene* scene = eScene::current()) {
      eNode* node = scene->findByName(OBSERVER_NAME);
      view = node && node->isKindOf<eObserver>() ? static_cast<const eObserver*>(node) : nullptr;
    }
  if (view) setCameraVectors(view->right(), view->look(), view->up());
}

void ePadGadget::enterState(State* state) {
  for (State* s : m_crossStates)
    if (s == state) m_crossStateActive = true;
}

// Clears the flag for any listed state, so a move between two listed states keeps events on only
// if leaveState() is called before enterState().
void ePadGadget::leaveState(State* state) {
  for (State* s : m_crossStates)
    if (s == state) m_crossStateActive = false;
}

// A subjective view stops steering only outside a network session; the other two switches stop it
// everywhere.
bool ePadGadget::steeringOff() const {
  const bool session = padPlayerHooks.viewPlayer && padPlayerHooks.viewPlayer() >= 0;
  return m_steeringDisabled || (m_subjectiveView && !session) || !padGadgetsEnabled;
}

void ePadGadget::setCameraVectors(const ePoint3& a, const ePoint3& b, const ePoint3& c) {
  m_cameraA = a;
  m_cameraB = b;
  m_cameraC = c;
}

void ePadGadget::update(eAnimate* anim) {
  Gadget::update(anim);
  updatePlayerIndex();
  const bool client = padPlayerHooks.isNetworkClient && padPlayerHooks.isNetworkClient();
  // On a client, an actor without a player keeps its flags as they are, so a word taken in by
  // read() is not overwritten with this machine's input.
  if (client && m_playerIndex < 0) return;
  const bool session = padPlayerHooks.viewPlayer && padPlayerHooks.viewPlayer() >= 0;
  const bool localHero = isLocalHero();
  setCurrentPad(padNumber());
  copyCameraVectors();
  // A client has the input of its own player only, and in a session no one steers an actor without a player.
  const bool off = steeringOff() || (client && !localHero) || (session && m_playerIndex < 0);
  uint32_t flags = 0;
  for (const auto& b : BUTTON_FLAGS)
    if (isPadButtonDown(b.action)) flags |= b.bit;

  float x = getPadLeftX(), y = getPadLeftY();
  if (m_reverseStick) x = -x, y = -y;
  // y is negated, so a pad reading of y = 1 is stored as -1 and raises STICK_UP further down.
  ePoint3 v{x, -y, 0};
  const float* a = getPadVector3A();
  const float* b = getPadVector3B();
  m_motionA = {a[0], a[1], a[2]};
  m_motionB = {b[0], b[1], b[2]};
  getPadCursorPos(m_cursor[0], m_cursor[1]);
  // Direction and length are split so that the dead zone acts on the length alone; applied to each
  // axis it would bend the direction.
  float l = v.normalizeGetLength();
  float deadened = applyDeadZone(l, m_deadZone);
  deadened = deadened < 0 ? 0 : deadened > 1 ? 1 : deadened;
  m_stick = v * deadened;
  m_stickLength = deadened;
  const bool onePlayer = (!padPlayerHooks.playerCount || padPlayerHooks.playerCount() <= 1) &&
                         (!padPlayerHooks.viewPlayer || padPlayerHooks.viewPlayer() == -1);
  if (deadened > 0 && (localHero || onePlayer)) noteControllerActivity();

  ePoint3 r{getPadRightX(), -getPadRightY(), 0};
  l = r.normalizeGetLength();
  deadened = applyDeadZone(l, m_deadZone);
  deadened = deadened < 0 ? 0 : deadened > 1 ? 1 : deadened;
  m_rightStick = r * deadened;

  // The idle time is settled before steering is cut below, so a stick held while steering is off
  // still keeps it at 0.
  if (m_stickLength > 0) {
    m_deadZoneTime = 0;
  } else {
    m_stick = {0, 0, 0};
    m_stickLength = 0;
    m_deadZoneTime += frameStep();
  }
  if (off) {
    // With steering off the frame looks like an idle pad, and sendEvents() is skipped. A button
    // held at that moment therefore sends no release, and if it is still down when steering
    // returns, its bit counts as a new press.
    m_stick = m_rightStick = {0, 0, 0};
    m_stickLength = 0;
    flags = 0;
  } else if (isPadButtonDown(KF_RIGHT_HAND)) {
    flags |= RIGHT_HAND;
  }
  statisticsProbePairs[PROBE_PAIR_PAD_GADGET][0] = m_stick.x;
  statisticsProbePairs[PROBE_PAIR_PAD_GADGET][1] = -m_stick.y;
  if (m_stickLength <= 0) {
    flags |= NO_STICK;
  } else if (!off) {
    flags |= STICK;
    // There is no threshold per axis, so a slight slant sets two directions: a stick of (0.9,
    // -0.1) raises STICK_RIGHT and STICK_UP.
    if (m_stick.y > 0) flags |= STICK_DOWN;
    if (m_stick.y < 0) flags |= STICK_UP;
    if (m_stick.x < 0) flags |= STICK_LEFT;
    if (m_stick.x > 0) flags |= STICK_RIGHT;
  }
  setFlags(flags);
  // Outside its cross states a cross-only pad sends nothing, but setFlags() has already run, so a
  // button pressed in an earlier frame is not reported as new once the state is entered.
  if (!off && (!m_crossOnly || m_crossStateActive) && (!client || localHero)) sendEvents();
  // Goes back to pad 0 so that the choice made above does not carry over to code that runs later.
  setCurrentPad(0);
}

// Call it once a frame: a second call with the same word makes both words equal and hides the
// edges. A latch lives only while its button is held; with CROSS (0x40) latched, flags without
// 0x40 clear it.
void ePadGadget::setFlags(uint32_t flags) {
  m_latches &= flags | ~LATCHES;
  m_previousFlags = m_flags;
  m_flags = flags;
}

void ePadGadget::sendEdge(uint32_t bit, const char* press, const char* release) {
  if (wasPressed(bit)) sendMsgByName(owner(), press);
  if (wasReleased(bit)) sendMsgByName(owner(), release);
}

void ePadGadget::sendEvents() {
  const uint32_t low = m_usedEvents & LOW_BYTE;
  // In this mode the stick's directions send the action buttons' names: right is cross, up circle,
  // left tri, down quad. The four buttons themselves send nothing under those names.
  if (m_remapActionKeysToArrows) {
    if (low & STICK_RIGHT) sendEdge(STICK_RIGHT, "cross", "crossUp");
    if (low & STICK_UP) sendEdge(STICK_UP, "circle", "circleUp");
    if (low & STICK_LEFT) sendEdge(STICK_LEFT, "tri", "triUp");
    if (low & STICK_DOWN) sendEdge(STICK_DOWN, "quad", "quadUp");
  } else {
    if (low & CROSS) sendEdge(CROSS, "cross", "crossUp");
    if (m_stickUpIsCross && (low & (CROSS | STICK_UP))) sendEdge(STICK_UP, "cross", "crossUp");
    if (low & CIRCLE) sendEdge(CIRCLE, "circle", "circleUp");
    if (m_usedEvents & TRI) sendEdge(TRI, "tri", "triUp");
    if (m_usedEvents & QUAD) sendEdge(QUAD, "quad", "quadUp");
  }
  for (const auto& e : COMMON_EVENTS)
    if (m_usedEvents & e.bit) sendEdge(e.bit, e.press, e.release);
}

// Lower bounds are exclusive. With the defaults 0.1 and 0.6, a length of 0.05 gives 0, 0.4 gives 1
// and 0.8 gives 2. A length that rounding puts a hair above 0.6 stays in zone 1, because that test
// comes first.
int ePadGadget::getStickZone() const {
  if (m_deadZone < m_stickLength && m_stickLength <= m_firstRangeZone + ZONE_EPSILON) return 1;
  if (m_firstRangeZone < m_stickLength && m_stickLength <= 1 + ZONE_EPSILON) return 2;
  return 0;
}

// The comparisons with a number are tried only if the argument is an eFloat; without one, their
// names fall through to Gadget::status().
bool ePadGadget::status(const eString& name, eRefCounter* argument) {
  for (const auto& s : FLAG_STATUSES)
    if (name.equals(s.name)) return (m_flags & s.bit) != 0;
  if (name.equals("cross")) return (m_flags & (m_stickUpIsCross ? CROSS | STICK_UP : CROSS)) != 0;
  if (name.equals("noStick")) return m_stickLength <= 0;
  if (name.equals("stickLength0")) return getStickZone() == 1;
  if (name.equals("stickLength1")) return getStickZone() == 2;
  if (name.equals("jumpContinous")) return (m_latches & CROSS) != 0;
  if (name.equals("punchContinous")) return (m_latches & CIRCLE) != 0;
  float v = 0;
  if (floatArgument(argument, &v)) {
    if (name.equals("absleftXLt")) return v > std::fabs(m_stick.x);
    if (name.equals("absleftYLt")) return v > std::fabs(m_stick.y);
    if (name.equals("absrightXLt")) return v > std::fabs(m_rightStick.x);
    if (name.equals("absrightYLt")) return v > std::fabs(m_rightStick.y);
    if (name.equals("rightXGt")) return m_rightStick.x > v;
    if (name.equals("rightXLt")) return v > m_rightStick.x;
    if (name.equals("leftXGt")) return m_stick.x > v;
    if (name.equals("leftXLt")) return v > m_stick.x;
    if (name.equals("leftLengthGT")) return m_stickLength > v;
    // True at once while either switch has steering off, so a script waiting for an idle stick is
    // not held up; a subjective view does not count here.
    if (name.equals("inDeadZoneTimeGT")) return m_steeringDisabled || !padGadgetsEnabled || m_deadZoneTime > v;
  }
  return Gadget::status(name, argument);
}

// Setting resetJump or resetPunch to true removes the button from the current flags and latches
// it. If it is still held, the next setFlags() finds the old bit clear and the new one set, so the
// press is reported again while the latch marks it as continued. If it was let go, that call drops
// the latch.
void ePadGadget::propChanged(const char* property, bool value) {
  if (!value) return;
  const uint32_t bit = strcmp(property, "resetJump") == 0    ? uint32_t(CROSS)
                       : strcmp(property, "resetPunch") == 0 ? uint32_t(CIRCLE)
                                                             : 0u;
  m_flags &= ~bit;
  m_latches |= bit;
}

// Clears the input state but keeps what begin() found, such as the event mask and the cross
// states. A button still held afterwards counts as a new press.
void ePadGadget::restart() {
  m_deadZoneTime = 0;
  m_flags = m_previousFlags = m_latches = 0;
  m_steeringDisabled = m_subjectiveView = 0;
  m_reverseStick = 0;
  m_cameraA = m_cameraB = m_cameraC = {0, 0, 0};
  m_stick = m_rightStick = {0, 0, 0};
  m_stickLength = 0;
  for (ePoint3& h : m_history) h = {0, 0, 0};
  m_movementRate = 1;
  padGadgetsEnabled = 1;
}

int ePadGadget::write(uint8_t* out) {
  memcpy(out, &m_flags, 4);
  out[4] = m_reverseStick;
  return REPLICA_BYTES;
}

// Replaces the current word only. The previous one stays, so wasPressed() and wasReleased()
// compare the received flags with whatever setFlags() last stored there.
void ePadGadget::read(const uint8_t* bytes, int count) {
  if (count != REPLICA_BYTES) return;
  memcpy(&m_flags, bytes, 4);
  m_reverseStick = bytes[4];
}

void ePadGadget::dump(FILE* stream, const uint8_t* bytes, int count) {
  if (count != REPLICA_BYTES) return;
  uint32_t flags;
  memcpy(&flags, bytes, 4);
  fprintf(stream, "pad.padState      = %X\n", flags);
  fprintf(stream, "pad.reverseXStick = %c\n", bytes[4] ? 'T' : 'F');
}

void ePadGadget::vibrate(float power) { setPadVibration(padNumber(), 0, 0, power); }

// Takes the heading from look (B) or up (C), whichever is longer on the ground plane: a level
// camera has almost no up part there, one looking straight down no look part. The lengths must be
// compared before normalizing makes them equal. Look (1, 0, 0) with up (0, 0, 1) gives 0 degrees.
eQuat ePadGadget::getCameraYawRotation() const {
  ePoint2 c{m_cameraC.x, m_cameraC.y}, b{m_cameraB.x, m_cameraB.y};
  const bool useB = b.length() > c.length();
  if (c.length() > 0) c.normalize();
  if (b.length() > 0) b.normalize();
  const ePoint2& h = useB ? b : c;
  return rotationAboutZ(std::atan2(h.y, h.x) * DEGREES_PER_RADIAN);
}

// Measures the angle between the camera's turned y axis and the stick, then uses the stick's side
// to extend it to a full circle. With a yaw of 0, stick up (0, -1) has angle 0 and gives -90;
// right (1, 0) has 90 and gives 0; left (-1, 0) has 90, becomes 270 and gives 180.
eQuat ePadGadget::getStickRotationInCamera(float x, float y) const {
  const eQuat yaw = getCameraYawRotation();
  const ePoint3 forward = yaw.rotateVector(ePoint3{0, 1, 0});
  ePoint3 target{x, -y, 0};
  if (target.length() > 0) target.normalize();
  float cosine = forward.dot(target);
  // Rounding can push the product of two unit vectors slightly past 1, where acos() returns NaN.
  cosine = cosine < -1 ? -1 : cosine > 1 ? 1 : cosine;
  float a = std::acos(cosine) * DEGREES_PER_RADIAN;
  if (yaw.inverse().rotateVector(target).x < 0) a = 360 - a;
  return rotationAboutZ(a - 90);
}

eQuat ePadGadget::applyStickZoneTurn(const eQuat& rotation) const {
  if (!isStickDeflected()) return rotation;
  const float turn = getStickRotationInCamera(m_stick.x, m_stick.y).getHeading() - rotation.getHeading();
  // Adding 360 before fmod() keeps the angle from going negative: a turn of -90 degrees becomes
  // 270.
  eQuat q = rotation * rotationAboutZ(std::fmod(turn * DEGREES_PER_RADIAN + 360.0f, 360.0f));
  q.normalize();
  return q;
}

// Averages vectors instead of angles, so there is no jump at the full turn. Five samples of stick
// up (0, -1) and a new one to the right (1, 0) give (0.3, -0.7), about 23 degrees off up. With
// remember false the history stays as it is.
float ePadGadget::getSmoothedStickHeading(const ePoint3& v, bool remember) {
  ePoint3 s = v * SMOOTHING_WEIGHTS[0];
  for (int i = 0; i < SMOOTHING_SAMPLES; ++i) s += m_history[i] * SMOOTHING_WEIGHTS[i + 1];
  if (remember) {
    for (int i = SMOOTHING_SAMPLES - 1; i > 0; --i) m_history[i] = m_history[i - 1];
    m_history[0] = v;
  }
  eQuat q = getStickRotationInCamera(s.x, s.y);
  q.normalize();
  const ePoint3 d = q.rotateVector(ePoint3{0, -1, 0});
  return std::atan2(-d.x, -d.y) * DEGREES_PER_RADIAN;
}

eQuat ePadGadget::getSmoothedStickRotation(bool remember) {
  return rotationAboutZ(std::fmod(getSmoothedStickHeading(m_stick, remember), 360.0f));
}

int ePadGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // These two have no member behind them; a change arrives as the "propChanged" message handled
    // below and ends in propChanged().
    e->enumBoolProp("resetJump", Property::APPLY_BY_MESSAGE, false);
    e->enumBoolProp("resetPunch", Property::APPLY_BY_MESSAGE, false);
    e->enumFloatProp("firstRangeZone", offsetof(ePadGadget, m_firstRangeZone), 0.6f);
    e->enumFloatProp("deadZone", offsetof(ePadGadget, m_deadZone), 0.1f);
    e->enumBoolProp("remapActionKeysToArrows", offsetof(ePadGadget, m_remapActionKeysToArrows), false);
    e->enumBoolProp("stickUpIsCross", offsetof(ePadGadget, m_stickUpIsCross), false);
#pragma GCC diagnostic pop
    for (const char* s : PLAIN_STATUSES) e->enumStatus(s, nullptr);
    for (const auto& s : FLAG_STATUSES)
      if (!(s.bit & UNDECLARED_FLAG_STATUSES)) e->enumStatus(s.name, nullptr);
    for (const char* s : FLOAT_STATUSES) e->enumStatus(s, eFloat::staticTypeInfo());
    for (const char* event : EVENTS) e->enumEvent(event, nullptr);
    e->enumMessage("enableSteering", nullptr);
    e->enumMessage("disableSteering", nullptr);
    e->enumMessage("setMovementRate", eFloat::staticTypeInfo());
    e->enumSimpleProc("globalEnable", &nativeGlobalEnable, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("getCursorPosX", &nativeCursorX, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getCursorPosY", &nativeCursorY, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getCursorPosInPixelsX", &nativeCursorPixelsX, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getCursorPosInPixelsY", &nativeCursorPixelsY, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    return defaultClassHandler(object, msg);
  }
  ePadGadget* pad = padOf(object);
  if (!pad) return defaultClassHandler(object, msg);
  if (msg->is("setMovementRate") && msg->isKindOf<eRefMsg>()) {
    float rate = 0;
    if (!floatArgument(static_cast<eRefMsg*>(msg)->value.get(), &rate)) return -1;
    pad->m_movementRate = rate;
    return 1;
  }
  if (msg->is("enableSteering")) {
    theGadgetHost().sendToGameApplication(msg);
    pad->m_steeringDisabled = 0;
    if (pad->m_uiNode) pad->sendMsgByName(pad->m_uiNode, "enableUI");
    return -1;
  }
  if (msg->is("disableSteering")) {
    // Only the hero's pad informs the game application and the user interface; any other actor
    // just loses its own steering.
    if (pad->owner() && pad->owner() == theGadgetHost().getHero()) {
      theGadgetHost().sendToGameApplication(msg);
      if (pad->m_uiNode) pad->sendMsgByName(pad->m_uiNode, "disableUI");
    }
    pad->m_steeringDisabled = 1;
    return -1;
  }
  if (msg->is("propChanged") && msg->isKindOf<ePropChangedMsg>()) {
    const ePropChangedMsg* changed = static_cast<const ePropChangedMsg*>(msg);
    if (changed->propertyName && changed->property && changed->actor)
      pad->propChanged(changed->propertyName->c_str(), changed->property->getBool(changed->actor));
    return 1;
  }
  return -1;
}
