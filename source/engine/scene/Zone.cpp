/*
 * Detects actors entering and leaving a volume in two stages. The sensor box gathers overlapping
 * actors of the wanted script class; update then tests one point of each against the exact volume
 * and compares the result with the list of those inside to fire enter and leave actions. The box
 * has to be placed again whenever the parent moves or the first stage misses actors. Both lists
 * hold plain pointers, so a node that goes away must be reported through forgetNode.
 */
#include "engine/scene/Zone.h"

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"

E_IMPLEMENT_TABLE_CLASS(eALZoneSensor, eALZoneSensor, &defaultClassHandler)
E_IMPLEMENT_TABLE_ABSTRACT(eZone, eZone, &eZone::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eBoxZone, eBoxZone, nullptr)

// ---- eALZoneSensor ----

eALZoneSensor::eALZoneSensor(const eALZoneSensor* source, Cloner& cloner)
    : eALBox(source, cloner), m_className(source->m_className) {}

// The actor test comes first because the cast depends on it. Without the script class hook no node
// is tracked, and zones stay silent.
bool eALZoneSensor::tracks(const eALBox* other) const {
  eNode* node = other->owner();
  return isActor(node) && theActorHooks.hasScriptClass &&
         theActorHooks.hasScriptClass(static_cast<const ePivot*>(node), m_className);
}

void eALZoneSensor::overlapBegin(eALBox* other) {
  if (tracks(other)) m_colliders.append(other->owner());
}

void eALZoneSensor::overlapEnd(eALBox* other) {
  if (!tracks(other)) return;
  int i = m_colliders.indexOf(other->owner());
  if (i >= 0) m_colliders.removeSwap(i);
}

// Removes every entry of the node, where overlapEnd removes one per call. The zone is told as
// well, since its inside list would otherwise keep a dangling pointer.
void eALZoneSensor::forgetNode(eNode* node) {
  int i;
  while ((i = m_colliders.indexOf(node)) >= 0) m_colliders.removeSwap(i);
  if (m_owner && m_owner->isKindOf<eZone>()) static_cast<eZone*>(m_owner)->forgetActor(node);
}

void eALZoneSensor::serialize(Archive& ar) {
  eALBox::serialize(ar);
  // The class of the tracked nodes is always Actor; a stored one is read and not kept.
  const eTypeInfo* actorClass = &eClassTable::record(eClassRow::Actor);
  serializeTypeInfo(ar, actorClass);
  // Colliders are not saved: a zero is written, and any other count in a stream is fatal.
  int32_t colliders = 0;
  ar.serializeInt(colliders);
  if (colliders != 0) eFatal("eALZoneSensor: nonzero number of colliders in stream.");
  // A version 116 archive holds no name and yields "Hero"; from 117 on the name is read.
  if (ar.version() >= VERSION_CLASS_NAME)
    serializeString(ar, m_className);
  else if (ar.isLoading())
    m_className = "Hero";
}

// ---- eZone ----

eZone::eZone() {
  ++s_liveCount;
  setName("Zone");
  setFlags(DRAW_PASS_D3);
  auto* sensor = new eALZoneSensor;
  // A placeholder box: placeBox is still pure virtual during this constructor, so the real size
  // comes with the first update or restart that places it.
  sensor->bindToNode(this, eALBoxCoords{{0, 0, 0, 1, 1, 1}});
}

// The inside list is not copied, so the copy fires its own enter actions for actors already
// standing in it.
eZone::eZone(const eZone* source, Cloner& cloner) : eNode(source, cloner) {
  ++s_liveCount;
  m_enterActions.copyFrom(source->m_enterActions);
  m_leaveActions.copyFrom(source->m_leaveActions);
}

eZone::~eZone() { --s_liveCount; }

eALZoneSensor* eZone::getSensor() const {
  eALBox* box = getALBox();
  return box && box->isKindOf<eALZoneSensor>() ? static_cast<eALZoneSensor*>(box) : nullptr;
}

void eZone::forgetActor(const eNode* actor) {
  // removeSwap fills the gap with the last entry, so the index stays put after a removal to check
  // the entry moved in.
  for (int i = 0; i < m_inside.count();) {
    if (m_inside[i].actor == actor)
      m_inside.removeSwap(i);
    else
      ++i;
  }
}

void eZone::update(eAnimate*, float, float, const eSRP* parentWorld, bool moved) {
  const eSRP world = parentWorld ? *parentWorld : eSRP::identity();
  if (moved || hasFlags(WORLD_CHANGED)) {
    placeBox(world);
    clearFlags(WORLD_CHANGED);
  }
  eALZoneSensor* sensor = getSensor();
  // An empty collider list is not enough to stop: actors still listed as inside have to get their
  // leave actions.
  if ((!sensor || sensor->colliders().isEmpty()) && m_inside.isEmpty()) return;
  // Marks start at 0, and whoever is still 0 after the test has left. With A and B inside and B
  // and C now in the volume, B is marked, C fires enter and is appended as marked, and A fires
  // leave and is removed.
  for (Inside& e : m_inside) e.seen = 0;
  if (sensor) {
    eSRP toZone = world.inverse();
    for (int i = 0; i < sensor->colliders().count(); ++i) {
      auto* actor = static_cast<ePivot*>(sensor->colliders()[i]);
      ePoint3 p = actor->world().pos;
      // Raised in world space before the conversion. An actor at z 10 is tested at z 60, so under
      // an identity parent a box from z 0 to 40 does not hold it.
      p.z += TEST_POINT_HEIGHT;
      if (!containsPoint(toZone.transformPoint(p))) continue;
      int k = 0;
      while (k < m_inside.count() && m_inside[k].actor != actor) ++k;
      // Already inside, so just mark it. This also keeps an actor listed twice among the colliders
      // from entering twice.
      if (k < m_inside.count()) {
        m_inside[k].seen = 1;
        continue;
      }
      m_enterActions.fireAll(this, actor);
      m_inside.append(Inside{actor, 1});
    }
  }
  for (int i = 0; i < m_inside.count();) {
    if (m_inside[i].seen) {
      ++i;
      continue;
    }
    ePivot* actor = m_inside[i].actor;
    m_leaveActions.fireAll(this, actor);
    // The actions may have changed the list, for example through emptyInsideInfo, so the entry is
    // checked again before removal.
    if (i < m_inside.count() && m_inside[i].actor == actor) m_inside.removeSwap(i);
  }
}

void eZone::restart(eAnimate* anim) {
  // Empties the list without leave actions; actors still in the volume enter anew at a later
  // update.
  m_inside.freeStorage();
  eNode::restart(anim);
  m_leaveActions.restart();
  m_enterActions.restart();
  eTransform* above = getParentTransform();
  placeBox(above ? above->world() : eSRP::identity());
}

void eZone::setActorClass(const eString& name) {
  eGroup* p = parent();
  eALZoneSensor* sensor = getSensor();
  if (!p) {
    if (sensor) sensor->setClassName(name);
    return;
  }
  // Detaching may drop the last other reference to the zone, so this one keeps it alive until it
  // is attached again at its old index. The class name changes while detached: overlaps ended by
  // the removal are matched against the old name, those begun by the return against the new one.
  eRefPtr<eNode> hold(this);
  int index = p->indexOfChild(this);
  detach();
  if (sensor) sensor->setClassName(name);
  p->attachChild(this, index);
}

int eZone::receiveMsg(eMsg* msg) { return handleZoneMsg(this, msg); }

int eZone::handleClassMsg(eObject* object, eMsg* msg) {
  return handleZoneMsg(object && object->isKindOf<eZone>() ? static_cast<eZone*>(object) : nullptr, msg);
}

// A null zone means a question about the class: an enumeration request gets the message names,
// then the node handler adds its part. Names listed here must match the tests below.
int eZone::handleZoneMsg(eZone* zone, eMsg* msg) {
  if (eEnumMsg* e = zone ? nullptr : enumRequest(msg)) {
    for (const char* name : {"execEnterActions", "execLeaveActions", "emptyInsideInfo"}) e->enumMessage(name, nullptr);
    e->enumMessage("setActorClass", eString2::staticTypeInfo());
  }
  if (!zone) return handleNodeMsg(nullptr, msg);
  if (msg->is("execEnterActions")) {
    // Fired by message, the actions get a null actor.
    zone->m_enterActions.fireAll(zone, nullptr);
    return 1;
  }
  if (msg->is("execLeaveActions")) {
    zone->m_leaveActions.fireAll(zone, nullptr);
    return 1;
  }
  if (msg->is("emptyInsideInfo")) {
    zone->m_inside.freeStorage();
    return 1;
  }
  if (msg->is("setActorClass")) {
    eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
    // A value of another type leaves the class unchanged, yet the message counts as handled.
    if (value && value->isKindOf<eString2>()) zone->setActorClass(static_cast<eString2*>(value)->getValue());
    return 1;
  }
  return handleNodeMsg(zone, msg);
}

void eZone::serialize(Archive& ar) {
  eNode::serialize(ar);
  uint8_t reserved = 1;
  ar.serializeByte(reserved);
  const eTypeInfo* actorClass = &eClassTable::record(eClassRow::Actor);
  int32_t n = m_inside.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 5);
    m_inside.freeStorage();
    for (int i = 0; i < n; ++i) {
      eObject* actor = nullptr;
      ar.SerializeObject(&actor, actorClass);
      uint8_t seen = 0;
      ar.serializeByte(seen);
      // Actors that load as null are skipped, so update can use the pointers untested.
      if (actor) m_inside.append(Inside{static_cast<ePivot*>(actor), seen});
    }
  } else {
    ar.serializeInt(n);
    for (Inside& e : m_inside) {
      eObject* actor = e.actor;
      ar.SerializeObject(&actor, actorClass);
      ar.serializeByte(e.seen);
    }
  }
  m_enterActions.serialize(ar);
  m_leaveActions.serialize(ar);
  // Makes the next update place the box even if nothing has moved.
  if (ar.isLoading()) setFlags(WORLD_CHANGED);
}

// ---- eBoxZone ----

void eBoxZone::serialize(Archive& ar) {
  eZone::serialize(ar);
  for (float* v : {&m_box.min.x, &m_box.min.y, &m_box.min.z, &m_box.max.x, &m_box.max.y, &m_box.max.z})
    ar.serializeFloat(*v);
}

void eBoxZone::placeBox(const eSRP& parentWorld) {
  eALZoneSensor* sensor = getSensor();
  if (!sensor) return;
  // The result is aligned to the world axes and so can be larger than the volume: a box from -10
  // to 10 in x and y, turned 45 degrees about z, reaches about 14.1. That is why update still
  // needs containsPoint.
  eBox3 b = parentWorld.toMatrix().transformBox(m_box);
  sensor->setBoxCoords(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
}

void eBoxZone::innerDraw(eDrawContext& ctx) {
  if (!isKeyToggled(DEBUG_DRAW_KEY)) return;
  ctx.loadTransform();
  ctx.unbindMaterial();
  ctx.setLighting(false);
  // The low byte is red, so 0x0000FF draws red. Plain white counts as no colour chosen and draws
  // green.
  uint32_t rgb = colorMask() & 0xFFFFFF;
  if (rgb == 0xFFFFFF)
    ctx.setColor(0, 1, 0);
  else
    ctx.setColor(float(rgb & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float((rgb >> 16) & 0xFF) / 255);
  ctx.drawDebugBox(m_box, false);
  ctx.drawDebugAxes(DEBUG_AXES_LENGTH);
  ctx.setColor(1, 1, 1);
  ctx.drawBitmapText(m_box.getCenter(), name().c_str());
  // Returns lighting to the context's own setting, which may be off.
  ctx.setLighting(ctx.lightingOn);
}
