/*
 * Strips animation data that no script state of a level's actors selects. Actors are collected by
 * mesh name through a hook of Anim, and runTrackOptimizer later works through the registry and
 * empties it. For each mesh, processEntry first marks unused tracks and clears their controllers,
 * then detaches unneeded meshes, and last replaces multi-controllers that a fixed value or a
 * single sub-controller can stand for. One track index links a state's animIndex, the usage array
 * and the sub-controllers, so slots are emptied but not removed.
 */
#include "engine/levelcompile/trackOptimizer.h"

#include <cmath>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/Anim.h"
#include "engine/geometry/TriMesh.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

#define trackFatal(...) (eLogf_SetLocation("trackOptimizer", __LINE__), eLogf_Error(__VA_ARGS__))

namespace trackOptimizer {
namespace {
constexpr float SAME_POSITION = 0.1f;
constexpr float SAME_SCALE = 0.1f;
constexpr float SAME_AXIS = 0.1f;
constexpr int32_t SAME_ANGLE16 = 2;
constexpr float SAME_FLOAT = 0.001f;
constexpr float SHOWN_ALPHA = 0.5f;
constexpr const char* SHARED_PREFIX = "com_";

// Filled by registerActorByMesh and released at the end of runTrackOptimizer; until then its
// references keep the actors alive.
eArray<eRefPtr<Entry>> s_registry;

struct Totals {
  int32_t ctrlsKilled = 0, nodesKilled = 0, tracksRemoved = 0, ctrlsUnplugged = 0;
};

class UsedTracks : public StateAction {
 public:
  explicit UsedTracks(eArray<uint8_t>& used) : m_used(used) {}
  void visitState(State* state) override {
    // A state whose index lies outside the actor's tracks, such as -1, marks nothing.
    const int a = state->animIndex();
    if (a >= 0 && a < m_used.count()) m_used[a] = 1;
  }

 private:
  eArray<uint8_t>& m_used;
};

bool sameValue(float a, float b) { return std::fabs(a - b) <= SAME_FLOAT; }

// The angles are compared as integers with a strict test, so a difference of 1 passes and 2 does
// not.
bool sameValue(const eSRP& a, const eSRP& b) {
  const eAxisAngle16 ra = axisAngleFromQuat(a.rot), rb = axisAngleFromQuat(b.rot);
  return (a.pos - b.pos).length() <= SAME_POSITION && std::fabs(a.scale - b.scale) <= SAME_SCALE &&
         (ra.axis - rb.axis).length() <= SAME_AXIS && std::abs(ra.angle - rb.angle) < SAME_ANGLE16;
}

// Gives the multi-controller only when it has exactly one slot per track, since the callers index
// its slots by track; anything else yields null and is left as it is.
template <typename T>
eMultiCtrl<T>* perTrack(eCtrlBase* ctrl, int tracks) {
  if (!ctrl || !ctrl->isKindOf(eMultiCtrl<T>::staticTypeInfo())) return nullptr;
  auto* multi = static_cast<eMultiCtrl<T>*>(ctrl);
  return multi->subCtrls.count() == tracks ? multi : nullptr;
}

// The walks of one actor: they leave nested actors and other pivots to themselves.
class ActorWalk : public eTraverseAction {
 public:
  // The usage array and the counter are held by reference, so both must outlive the walk; the
  // counts add up across the actors of an entry.
  ActorWalk(Actor* actor, const eArray<uint8_t>& used, int32_t& counter)
      : m_actor(actor), m_used(used), m_counter(counter) {}

 protected:
  // The actor itself is excepted, because the walk starts at it and must go on to its children.
  bool isForeignPivot(const eNode* node) const { return node != m_actor && node->isKindOf<ePivot>(); }
  int tracks() const { return m_used.count(); }

  template <typename T>
  void kill(eCtrlBase* ctrl) {
    eMultiCtrl<T>* multi = perTrack<T>(ctrl, tracks());
    if (!multi) return;
    for (int t = 0; t < tracks(); ++t)
      if (!m_used[t] && multi->subCtrls[t]) {
        // The slot is set to null, not removed, so the later tracks keep their index.
        multi->subCtrls[t] = nullptr;
        ++m_counter;
      }
  }

  Actor* m_actor;
  const eArray<uint8_t>& m_used;
  int32_t& m_counter;
};

class KillSomeCtrls : public ActorWalk {
 public:
  using ActorWalk::ActorWalk;
  int visit(eNode* node) override {
    if (isForeignPivot(node)) return SKIP_CHILDREN;
    kill<float>(node->visibilityCtrl());
    if (node->isKindOf<eTransform>()) kill<eSRP>(static_cast<eTransform*>(node)->getCtrl());
    return CONTINUE;
  }
};

class KillSomeNodes : public ActorWalk {
 public:
  KillSomeNodes(Actor* actor, const eArray<uint8_t>& used, int32_t& counter, const Anim* anim)
      : ActorWalk(actor, used, counter), m_anim(anim) {}
  int visit(eNode* node) override {
    if (isForeignPivot(node)) return SKIP_CHILDREN;
    if (!node->isKindOf<eTriMesh>() || keeps(node)) return CONTINUE;
    ++m_counter;
    return DETACH;
  }

 private:
  // A mesh stays when its name starts with either prefix of the Anim gadget or with the shared
  // one, or when the actor's node list refers to it, whatever its name.
  bool keeps(const eNode* mesh) const {
    const eString& name = mesh->name();
    const eString prefix = m_anim ? m_anim->prefix() : eString();
    const eString alt = m_anim ? m_anim->altGeoPrefix() : eString();
    if (name.startsWith(prefix) || name.startsWith(alt) || name.startsWith(SHARED_PREFIX)) return true;
    for (eNode* referenced : m_actor->nodes)
      if (referenced == mesh) return true;
    return false;
  }
  const Anim* m_anim;
};

class UnplugCtrls : public ActorWalk {
 public:
  using ActorWalk::ActorWalk;
  int visit(eNode* node) override {
    if (isForeignPivot(node)) return SKIP_CHILDREN;
    if (eMultiCtrl<float>* vis = perTrack<float>(node->visibilityCtrl(), tracks())) {
      float value = 0;
      if (constantValue(vis, &value)) {
        node->setAlpha(value);
        // A constant of 0.4 gives alpha 0.4 and hides the node; from 0.5 upwards it is shown.
        if (value >= SHOWN_ALPHA)
          node->setFlags(eNode::SHOWN);
        else
          node->clearFlags(eNode::SHOWN);
        node->setVisibilityCtrl(nullptr);
        ++m_counter;
      } else if (eCtrl<float>* shared = sharedEntry(vis)) {
        node->setVisibilityCtrl(shared);
        ++m_counter;
      }
    }
    if (!node->isKindOf<eTransform>()) return CONTINUE;
    auto* t = static_cast<eTransform*>(node);
    if (eMultiCtrl<eSRP>* srp = perTrack<eSRP>(t->getCtrl(), tracks())) {
      eSRP value = eSRP::identity();
      if (constantValue(srp, &value)) {
        t->setSRP(value);
        t->invalidateBound();
        t->setCtrl(nullptr);
        ++m_counter;
      } else if (eCtrl<eSRP>* shared = sharedEntry(srp)) {
        // setCtrl replaces the multi-controller, which may hold the last other reference to this
        // sub-controller; keep carries it over the change.
        eRefPtr<eCtrl<eSRP>> keep(shared);
        t->setCtrl(shared);
        ++m_counter;
      }
    }
    return CONTINUE;
  }

 private:
  // True when each used track has an unanimated sub-controller whose value lies near that of the
  // first used track. Comparing with the first stops a slow drift: the floats 0, 0.0008 and 0.0016
  // fail, as 0.0016 exceeds the tolerance of 0.001, though neighbours are close. The value may be
  // written even when the result is false.
  template <typename T>
  bool constantValue(eMultiCtrl<T>* multi, T* value) const {
    bool first = true;
    for (int t = 0; t < tracks(); ++t) {
      if (!m_used[t]) continue;
      const eCtrl<T>* sub = multi->subCtrls[t].get();
      if (!sub || sub->isAnimated()) return false;
      // Time 0 will do, because an unanimated controller does not change with time.
      const T v = sub->evaluate(0);
      if (first)
        *value = v, first = false;
      else if (!sameValue(*value, v))
        return false;
    }
    return !first;
  }
  // Finds one sub-controller to stand for the used tracks, animated or not: the first, provided
  // the others equal it. A missing one, or no used track, gives null.
  template <typename T>
  eCtrl<T>* sharedEntry(eMultiCtrl<T>* multi) const {
    eCtrl<T>* shared = nullptr;
    for (int t = 0; t < tracks(); ++t) {
      if (!m_used[t]) continue;
      eCtrl<T>* sub = multi->subCtrls[t].get();
      if (!sub) return nullptr;
      if (!shared)
        shared = sub;
      else if (!ctrlEquals(shared, sub))
        return nullptr;
    }
    return shared;
  }
};

const Anim* animOf(const Actor* actor) {
  for (const eRefPtr<Gadget>& g : actor->gadgets)
    if (g && g->isKindOf<Anim>()) return static_cast<const Anim*>(g.get());
  return nullptr;
}

// Usage is merged across actors by track index, so an index must mean the same track in each of
// them.
void checkTracks(const Entry& entry, Actor* first, Actor* other) {
  const eTrackPtrArray& a = first->anim().tracks();
  const eTrackPtrArray& b = other->anim().tracks();
  const eString firstName = first->getFullName(), otherName = other->getFullName();
  if (a.count() != b.count())
    trackFatal("%s: [%s [%s] (%i) vs %s [%s] (%i)] numTracks does not match.", entry.meshName.c_str(),
               firstName.c_str(), first->getScriptName(false).c_str(), a.count(), otherName.c_str(),
               other->getScriptName(false).c_str(), b.count());
  for (int i = 0; i < a.count(); ++i) {
    const eTrack& ta = *a[i];
    const eTrack& tb = *b[i];
    if (!(ta.name == tb.name))
      trackFatal("%s: [%s/%s vs %s/%s] track %i name does match.", entry.meshName.c_str(), firstName.c_str(),
                 ta.name.c_str(), otherName.c_str(), tb.name.c_str(), i);
    if (ta.start != tb.start || ta.end != tb.end)
      trackFatal("%s: [%s/%s vs %s/%s] track %i inverval does match.", entry.meshName.c_str(), firstName.c_str(),
                 ta.name.c_str(), otherName.c_str(), tb.name.c_str(), i);
    if (ta.loopType != tb.loopType)
      trackFatal("%s: [%s/%s/%i vs %s/%s/%i] track %i looptype does match.", entry.meshName.c_str(),
                 firstName.c_str(), ta.name.c_str(), int(ta.loopType), otherName.c_str(), tb.name.c_str(),
                 int(tb.loopType), i);
  }
}
}  // namespace

eArray<uint8_t> trackUsage(Actor* actor) {
  eArray<uint8_t> used;
  for (int i = 0; i < actor->anim().trackCount(); ++i) used.append(0);
  // Track 0 counts as used even without a script, so only an actor without tracks ends up with
  // nothing marked.
  if (used.count() > 0) used[0] = 1;
  if (Script* script = actor->script()) {
    UsedTracks collect(used);
    script->traverse(collect);
  }
  return used;
}

// The first step works with the union of the actors' usage, the last with each actor's own. Say
// one actor uses tracks 0 and 1 and another 0 and 2: no track is removed, yet a controller of the
// first that is constant over 0 and 1 is replaced, whatever its slot 2 holds.
void processEntry(Entry& entry) {
  if (entry.actors.count() == 0) return;
  Actor* first = static_cast<Actor*>(entry.actors[0].get());
  for (int i = 1; i < entry.actors.count(); ++i) checkTracks(entry, first, static_cast<Actor*>(entry.actors[i].get()));
  eArray<uint8_t> all;
  for (int t = 0; t < first->anim().trackCount(); ++t) all.append(0);
  bool anyUsed = false;
  for (const eRefPtr<eNode>& node : entry.actors) {
    const eArray<uint8_t> used = trackUsage(static_cast<Actor*>(node.get()));
    for (int t = 0; t < all.count() && t < used.count(); ++t) all[t] = uint8_t(all[t] | used[t]);
  }
  for (uint8_t u : all) anyUsed = anyUsed || u;
  if (anyUsed) {
    for (const eRefPtr<eNode>& node : entry.actors) {
      auto* actor = static_cast<Actor*>(node.get());
      eTrackPtrArray& tracks = actor->anim().tracks();
      for (int t = 0; t < tracks.count() && t < all.count(); ++t)
        if (!all[t] && tracks[t]) {
          // Renaming leaves the track in its array, so the animIndex of the states stays valid.
          tracks[t]->name = REMOVED_TRACK_NAME;
          ++entry.tracksRemoved;
        }
      KillSomeCtrls kill(actor, all, entry.ctrlsKilled);
      actor->accept(kill);
    }
  }
  for (const eRefPtr<eNode>& node : entry.actors) {
    auto* actor = static_cast<Actor*>(node.get());
    const eArray<uint8_t> used = trackUsage(actor);
    KillSomeNodes kill(actor, used, entry.nodesKilled, animOf(actor));
    actor->accept(kill);
  }
  // The slots emptied above belong to tracks this actor does not use either, so they do not hinder
  // the search for a constant or shared controller.
  for (const eRefPtr<eNode>& node : entry.actors) {
    auto* actor = static_cast<Actor*>(node.get());
    const eArray<uint8_t> used = trackUsage(actor);
    bool any = false;
    for (uint8_t u : used) any = any || u;
    if (!any) continue;
    UnplugCtrls unplug(actor, used, entry.ctrlsUnplugged);
    actor->accept(unplug);
  }
}

const eArray<eRefPtr<Entry>>& registry() { return s_registry; }
}  // namespace trackOptimizer

void registerActorByMesh(Actor* actor) {
  using namespace trackOptimizer;
  Script* script = actor ? actor->script() : nullptr;
  if (!script) return;
  const eString* mesh = script->getStringPropRef("mesh");
  if (!mesh || mesh->length() == 0) return;
  eString name = *mesh;
  // Names that differ only in case share an entry; the lowering works on a copy of the script's
  // string.
  name.toLower();
  for (eRefPtr<Entry>& entry : s_registry)
    if (entry->meshName.equals(name.c_str())) {
      entry->actors.append(eRefPtr<eNode>(actor));
      return;
    }
  eRefPtr<Entry> entry(new Entry(name));
  entry->actors.append(eRefPtr<eNode>(actor));
  s_registry.append(entry);
}

void runTrackOptimizer() {
  using namespace trackOptimizer;
  Totals totals;
  for (eRefPtr<Entry>& entry : s_registry) {
    // Actors of a level that ended before the optimizer ran are no part of this one.
    for (int i = entry->actors.count() - 1; i >= 0; --i)
      if (!findSceneOf(entry->actors[i].get())) entry->actors.removeOrdered(i);
    // An entry whose actors have all been dropped returns at once.
    processEntry(*entry);
    totals.ctrlsKilled += entry->ctrlsKilled;
    totals.nodesKilled += entry->nodesKilled;
    totals.tracksRemoved += entry->tracksRemoved;
    totals.ctrlsUnplugged += entry->ctrlsUnplugged;
  }
  // This lets go of the actors too, so the next level starts with an empty registry.
  s_registry.freeStorage();
  printf("trackOptimizer: %i tracks, %i ctrls, %i nodes, %i ctrls unplugged.\n", totals.tracksRemoved,
         totals.ctrlsKilled, totals.nodesKilled, totals.ctrlsUnplugged);
}

namespace {
// The initializer exists for its side effect: it sets the hook during static initialization, and
// the comma expression then gives the constant its value.
const bool s_registrationInstalled = (Anim::registerActorByMesh = &registerActorByMesh, true);
}  // namespace
