/*
 * Replaces placeholder nodes in a scene tree with the objects they name, and fades distant
 * scenery. loadProxyObjects walks a subtree; at each group the visitor loads the child proxies
 * through the resource storage, then either swaps the proxy for the object or hangs the object
 * below it. The walk goes on into what was just loaded, so proxies inside loaded objects are
 * resolved in the same pass. Scenery kept below its proxy gets a fade distance from the
 * degradation list, which has to be read beforehand and which the draw methods then use.
 * setupNoCollisionFlags works on the masks that loading leaves behind, so it belongs after the
 * walk.
 */
#include "engine/scene/Proxy.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/lang/wildcardMatch.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/input/FrameState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eProxy, eProxy, &eProxy::classHandler)

eProxyHooks theProxyHooks;

namespace {

int s_loadingDepth = 0;
eArray<eDegradationEntry> s_degradationList;
bool s_verboseDegradation = false;

// Indexed by the Category value, so the order must follow the enum and the length must stay
// MAX_CATEGORY + 1.
constexpr const char* CATEGORY_TEXTS[] = {" (particle)", " (hero)",     " (unknown)", " (enemy)",
                                          " (fluff)",    " (geoproxy)", " (object)"};
constexpr const char* UNKNOWN_CATEGORY_TEXT = " (unknown)";
constexpr int DEGRADATION_RULE_WIDTH = 76;
constexpr const char* PARSE_ERROR = "parse error. 'dist target_name_wildcard' expected.";

// Messages that handleProxyMsg gives to the transform handler alone; the proxy's children are not
// asked even when the answer is -1.
const char* const PASSED_TO_PARENT[] = {"corbo_stepped_onto", "corbo_stepped_out", "destroy", "touch", "untouch"};

// Puts the current scene back when a load ends, whichever way the function is left.
struct CurrentSceneKeeper {
  eScene* kept = eScene::current();
  ~CurrentSceneKeeper() { eScene::setCurrent(kept); }
};

// The loaded root's direct children: none gives null, one that child, several a group named groupName.
eRefPtr<eRefCounter> takeChildren(eObject* loaded, const eString& groupName) {
  // Owns the loaded root for the length of the function, so the root goes away on return while the
  // detached children live on through their own references.
  const eRefPtr<eRefCounter> hold = ownLoaded(loaded);
  if (!hold || !loaded->isKindOf<eGroup>()) return eRefPtr<eRefCounter>();
  auto* root = static_cast<eGroup*>(loaded);
  eArray<eRefPtr<eNode>> children;
  while (root->childCount() > 0) {
    // The reference must be taken before detach, which gives up the root's hold on the child.
    eRefPtr<eNode> child(root->child(0));
    child->detach();
    children.append(child);
  }
  if (children.isEmpty()) return eRefPtr<eRefCounter>();
  if (children.count() == 1) return eRefPtr<eRefCounter>(children[0].get());
  eRefPtr<eGroup> group(new eGroup(groupName, nullptr));
  for (eRefPtr<eNode>& c : children) group->attachChild(c.get());
  return eRefPtr<eRefCounter>(group.get());
}

eObject* loadSceneArchive(const eString& path) {
  CurrentSceneKeeper keeper;
  return loadArchive(Archive::Source::file(path.c_str()), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
}

eRefPtr<eRefCounter> loadPrefixed(const char* prefix, const eString& name) {
  const eString key = eString(prefix) + name;
  return takeChildren(loadSceneArchive(getBuildDirectory() + key), key);
}

bool isSoundEmitter(const eNode* node) { return node->isKindOf(&eClassTable::record(eClassRow::eSndEmiter)); }

// What the resource storage tells objects apart by: the loader and the normalised name.
std::string loaderKey(int32_t category, const eString& target) {
  // Has to agree with the loader chosen in loadProxy: the same name under two loaders is two
  // different objects, and checkNesting must not confuse them.
  const char* loader = category == eProxy::CATEGORY_PARTICLE   ? "particle:"
                       : category == eProxy::CATEGORY_GEOPROXY ? "objects:"
                                                               : "actors:";
  return std::string(loader) + eResourceStorage::normalise(target).c_str();
}

}  // namespace

eRefPtr<eRefCounter> loadObjectsResource(const eString& name) { return loadPrefixed("objects/", name); }
eRefPtr<eRefCounter> loadActorsResource(const eString& name) { return loadPrefixed("actors/", name); }
eRefPtr<eRefCounter> loadFxResource(const eString& name) { return loadPrefixed("fx/", name); }

eRefPtr<eRefCounter> loadParticleResource(const eString& name) {
  return ownLoaded(loadSceneArchive(getBuildDirectory() + name));
}

namespace {

eRefPtr<eRefCounter> loadActorResource(const eString& name) {
  if (!theProxyHooks.createActor) return eRefPtr<eRefCounter>();
  eRefPtr<eNode> actor = theProxyHooks.createActor(name);
  return eRefPtr<eRefCounter>(actor.get());
}

}  // namespace

// ---- eProxy ----

eProxy::eProxy() = default;

eProxy::eProxy(const eString& name) : eTransform(name, nullptr) {}

// The fade distance is copied here because it is not archived and a clone does not go through
// setupDegradation.
eProxy::eProxy(const eProxy* source, Cloner& cloner)
    : eTransform(source, cloner),
      m_degradationDist(source->m_degradationDist),
      m_targetFile(source->m_targetFile),
      m_category(source->m_category) {}

const char* eProxy::categoryText(int32_t category) {
  return category >= 0 && category <= MAX_CATEGORY ? CATEGORY_TEXTS[category] : UNKNOWN_CATEGORY_TEXT;
}

// The order of the two fields is the archive layout. The fade distance is left out, since loading
// works it out again from the degradation list.
void eProxy::serialize(Archive& ar) {
  eTransform::serialize(ar);
  serializeString(ar, m_targetFile);
  ar.serializeInt(m_category);
}

void eProxy::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent > 0 ? indent : 0), ' ') << "& eProxy: " << name().c_str() << ", "
     << "target file: " << m_targetFile.c_str() << " " << categoryText(m_category) << "\n";
  eTransform::print(os, indent);
}

int eProxy::handleProxyMsg(eProxy* proxy, eMsg* msg) {
  for (const char* name : PASSED_TO_PARENT)
    if (msg->is(name)) return handleTransformMsg(proxy, msg);
  // An answer of -1 counts as not handled. The children are then asked in order and the first
  // other answer wins; the class handler passes a null proxy and so stops here.
  int answer = handleTransformMsg(proxy, msg);
  if (answer != -1 || !proxy) return answer;
  for (int i = 0; i < proxy->childCount(); ++i) {
    answer = proxy->child(i)->receiveMsg(msg);
    if (answer != -1) return answer;
  }
  return -1;
}

int eProxy::receiveMsg(eMsg* msg) { return handleProxyMsg(this, msg); }

int eProxy::classHandler(eObject*, eMsg* msg) { return handleProxyMsg(nullptr, msg); }

void eProxy::updateDrawPassFlags() {
  if (m_degradationDist == 0) {
    eTransform::updateDrawPassFlags();
    return;
  }
  // A proxy that can fade registers for both passes on top of its children's, because outerDraw
  // draws the fading band only when the D2 bit is in the filter.
  setDrawPassFlags(collectDrawPassFlags() | DRAW_PASS_D1 | DRAW_PASS_D2);
}

void eProxy::outerDraw(eDrawContext& ctx) {
  if (!(renderFeatureMask & RENDER_FEATURE_PROXIES)) return;
  const float fadeStart = m_degradationDist;
  if (fadeStart != 0 && !isKeyToggled(NO_FADE_KEY) && ctx.observer) {
    const ePoint3 d = ctx.observer->local().pos - world().pos;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Up to fadeStart the object is drawn normally, within the next FADE_BAND units it is blended,
    // and beyond that it is skipped. With fadeStart 1000 and distance 1256, alpha is (1000 + 512 -
    // 1256) / 512 = 0.5.
    if (distance > fadeStart) {
      if (!(ctx.passFilter & DRAW_PASS_D2) || distance >= fadeStart + FADE_BAND) return;
      setAlpha((fadeStart + FADE_BAND - distance) / FADE_BAND);
      const uint32_t savedFilter = ctx.passFilter;
      // The subtree is drawn as part of the DA pass instead of D1 or D2. The context is shared
      // with the nodes drawn afterwards, so the filter is restored below.
      ctx.passFilter = (savedFilter & ~(DRAW_PASS_D1 | DRAW_PASS_D2)) | DRAW_PASS_DA;
      eTransform::outerDraw(ctx);
      ctx.passFilter = savedFilter;
      return;
    }
    // Undoes the alpha left by an earlier draw in the fading band.
    setAlpha(1);
  }
  eTransform::outerDraw(ctx);
}

void eProxy::innerDraw(eDrawContext& ctx) {
  // outerDraw takes both bits out of the filter while fading, so a fading object is drawn twice:
  // mirrored first, then normally.
  if (m_degradationDist != 0 && !(ctx.passFilter & (DRAW_PASS_D1 | DRAW_PASS_D2))) {
    ctx.setMirrored(true);
    eTransform::innerDraw(ctx);
    ctx.setMirrored(false);
  }
  eTransform::innerDraw(ctx);
}

// ---- loading ----

int LoadProxyObjects::visit(eNode* node) {
  eRemapEventSysTargets::visit(node);
  if (isSoundEmitter(node) && theProxyHooks.preloadSoundTracks) theProxyHooks.preloadSoundTracks(node);
  if (!node->isKindOf<eGroup>()) return CONTINUE;
  auto* group = static_cast<eGroup*>(node);
  // Only children are examined, so a proxy passed as the root of the walk is not loaded itself. A
  // replacement takes the proxy's index, which keeps this loop valid while the list changes.
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    if (child->isKindOf<eProxy>()) loadProxy(static_cast<eProxy*>(child), group);
  }
  if (isActor(group)) {
    auto* actor = static_cast<ePivot*>(static_cast<eNode*>(group));
    actor->setInitialSRP(actor->local());
    if (theProxyHooks.bindActorScript) theProxyHooks.bindActorScript(actor);
  }
  return CONTINUE;
}

void LoadProxyObjects::loadProxy(eProxy* proxy, eGroup* parent) {
  // Keeps a second walk over the same tree from loading an object twice. A proxy flagged as loaded
  // but without children is loaded again.
  if (proxy->childCount() > 0 && proxy->isLoaded()) return;
  const int32_t category = proxy->category();
  // The range test keeps the shift defined. Categories outside 0 to 31 pass it and reach the fatal
  // error below.
  if (category >= 0 && category < 32 && !(m_categoryMask & (1u << category))) return;

  eString target = proxy->targetFile();
  // Strips leading backslashes but leaves at least one character, so "\\crates" becomes "crates"
  // and a lone "\" stays. The trimmed name is stored back, since setupDegradation matches against
  // it.
  int lead = 0;
  while (target.length() - lead > 1 && target[lead] == '\\') ++lead;
  if (lead) {
    target = target.mid(lead, target.length() - lead);
    proxy->setDefinitionPath(target);
  }
  if (category < 0 || category > eProxy::MAX_CATEGORY)
    eFatal("%s[%s]: unknown proxy category %i", proxy->name().c_str(), target.c_str(), category);
  const std::string key = loaderKey(category, target);
  // Must come before the load: an object holding a proxy to itself would otherwise be expanded
  // again at every level of the walk.
  checkNesting(proxy, key);

  eResourceStorage& storage = eResourceStorage::instance();
  eRefPtr<eRefCounter> object;
  switch (category) {
    case eProxy::CATEGORY_HERO:
      return;
    case eProxy::CATEGORY_PARTICLE:
      object = storage.getObject(eString("particle/") + target, &loadParticleResource);
      break;
    case eProxy::CATEGORY_GEOPROXY:
      object = storage.getObject(target, &loadObjectsResource);
      break;
    default:
      object = storage.getObject(target, &loadActorResource);
      // The actor takes the proxy's place in the tree, so it takes over its name too.
      if (object && object->isKindOf<eNode>()) static_cast<eNode*>(static_cast<eRefCounter*>(object.get()))->setName(proxy->name());
      break;
  }
  // A failed load leaves the proxy in the tree, unflagged and uncounted.
  if (!object || !object->isKindOf<eNode>()) return;
  proxy->setFlags(eProxy::LOADED);
  ++m_loadedCount;
  auto* loaded = static_cast<eNode*>(static_cast<eRefCounter*>(object.get()));
  // Lets checkNesting recognise this object as an ancestor when the walk reaches the proxies
  // inside it.
  m_loaded[loaded] = key;
  if (loaded->isKindOf<eProxy>()) eFatal("%s: eProxy to eProxy", proxy->getScriptPath().c_str());

  // Particles and actors replace the proxy and inherit its placement, controller, visibility and
  // children. Geoproxies, and objects that are not transforms, go below the proxy instead.
  if (loaded->isKindOf<eTransform>() && category != eProxy::CATEGORY_GEOPROXY) {
    auto* transform = static_cast<eTransform*>(loaded);
    if (transform->isKindOf<ePivot>()) {
      auto* pivot = static_cast<ePivot*>(transform);
      pivot->setInitialSRP(proxy->local());
      pivot->setPivotCtrl(proxy->getCtrl());
    }
    transform->setSRP(proxy->local());
    // Composes the local placement with the parent transform's world placement; without a parent
    // transform the local one already is the world one.
    eSRP world = proxy->local();
    if (eTransform* above = proxy->getParentTransform()) world.multiply(above->world());
    transform->setWorldSRP(world);
    // Read before the proxy is detached, so the object lands in the same slot among its siblings.
    const int index = parent->indexOfChild(proxy);
    eRefPtr<eProxy> keep(proxy);
    addMapping(transform, proxy);
    transform->setVisMask(proxy->visMask());
    while (proxy->childCount() > 0) {
      eRefPtr<eNode> child(proxy->child(0));
      child->detach();
      transform->attachChild(child.get());
    }
    parent->detachChild(proxy);
    parent->attachChild(transform, index);
    return;
  }

  // The proxy's own low byte moves to the high byte and the computed mask is merged in: 0x0003
  // with a computed 0x0010 gives 0x0310. setupNoCollisionFlags later spreads that high byte
  // through the subtree.
  const uint8_t previousLow = uint8_t(proxy->collisionMask());
  proxy->attachChild(loaded);
  proxy->setCollisionMask(uint16_t((previousLow << 8) | proxy->computeCollisionMask()));
  if (category == eProxy::CATEGORY_GEOPROXY) setupDegradation(proxy);
}

// Climbs from the proxy to the top and looks only at nodes loaded by this walk. With 31 loaded
// ancestors a proxy is still accepted; the 32nd is fatal.
void LoadProxyObjects::checkNesting(const eProxy* proxy, const std::string& key) const {
  int depth = 0;
  for (const eNode* p = proxy; p; p = p->parent()) {
    auto it = m_loaded.find(p);
    if (it == m_loaded.end()) continue;
    if (it->second == key)
      eFatal("%s[%s]: the loaded object holds a proxy to itself.", proxy->name().c_str(), proxy->targetFile().c_str());
    if (++depth >= MAX_PROXY_NESTING)
      eFatal("%s[%s]: proxies nested more than %i deep (MAX_PROXY_NESTING).", proxy->name().c_str(),
             proxy->targetFile().c_str(), MAX_PROXY_NESTING);
  }
}

int loadProxyObjects(eNode* root, uint32_t categoryMask, int32_t heroFlag) {
  if (!root || categoryMask == 0) return 0;
  struct DepthGuard {
    DepthGuard() { ++s_loadingDepth; }
    ~DepthGuard() { --s_loadingDepth; }
  } depth;
  LoadProxyObjects action(categoryMask, heroFlag);
  root->accept(action);
  // Has to wait for the whole walk, because an event action may aim at a proxy that is replaced
  // late.
  action.remapTargets();
  return action.loadedCount();
}

int proxyLoadingDepth() { return s_loadingDepth; }

// ---- degradation ----

void loadGeoproxyDegradationList() {
  TextFileReader reader(GEOPROXY_DEGRADATION_FILE, false);
  char line[MAX_DEGRADATION_LINE];
  char wildcard[MAX_DEGRADATION_LINE];
  while (reader.readLine(line, MAX_DEGRADATION_LINE)) {
    if (!strcasecmp(line, "-verbose")) {
      s_verboseDegradation = true;
      continue;
    }
    float distance = 0;
    // The width 1023 leaves room for the terminator in the 1024-byte buffer. The wildcard ends at
    // the first blank, so "800 *barrel*" gives distance 800 and "*barrel*".
    if (sscanf(line, "%f %1023s", &distance, wildcard) != 2) reader.error("%s", PARSE_ERROR);
    s_degradationList.append(eDegradationEntry{eString(wildcard), distance});
  }
  s_degradationList.setCapacity(s_degradationList.count());
  if (!s_verboseDegradation) return;
  const std::string rule = "// " + std::string(DEGRADATION_RULE_WIDTH, '-') + "\n";
  printf("%s// degradatioon list:\n", rule.c_str());
  for (const eDegradationEntry& e : s_degradationList) printf("%6.0f - '%s'\n", e.distance, e.wildcard.c_str());
  printf("%s", rule.c_str());
}

void clearGeoproxyDegradationList() {
  s_degradationList.freeStorage();
  s_verboseDegradation = false;
}

const eArray<eDegradationEntry>& geoproxyDegradationList() { return s_degradationList; }

// Needs the object already attached, as the radius comes from the proxy's bound. The first match
// wins, so narrow wildcards must stand before broad ones in the list. A radius of 1500 or more, or
// no match, gives 0, which means no fading.
void setupDegradation(eProxy* proxy) {
  eString name = proxy->targetFile();
  name.toLower();
  const float radius = proxy->getBound().radius;
  float distance = 0;
  if (radius < eProxy::NEVER_FADING_RADIUS) {
    for (const eDegradationEntry& e : s_degradationList) {
      if (wildcardMatch(name.c_str(), e.wildcard.c_str())) {
        distance = e.distance;
        break;
      }
    }
  }
  proxy->setDegradationDist(distance);
  // Must follow setDegradationDist, since the flags depend on whether the distance is 0.
  proxy->updateDrawPassFlags();
  if (!s_verboseDegradation) return;
  consoleColorWhite();
  printf("setupDegradation: %7.f / radius=%7.f - '%s'\n", distance, radius, proxy->targetFile().c_str());
  consoleColorDefault();
}

// ---- collision flags ----

namespace {

// Adds the bits of one loaded proxy to every node below it, down to the next proxies.
class PropagateFlags : public eTraverseAction {
 public:
  PropagateFlags(eProxy* top, uint8_t low) : m_top(top), m_low(low) {}
  int visit(eNode* node) override {
    const uint16_t mask = node->collisionMask();
    if (node != m_top && node->isKindOf<eProxy>()) {
      // A nested proxy takes the bits into its high byte and copies that over its low byte: 0x0400
      // with 0x13 becomes 0x1717. Its subtree is skipped because TraverseProxies reaches that
      // proxy later and spreads the combined bits from there.
      const uint8_t high = uint8_t((mask >> 8) | m_low);
      node->setCollisionMask(uint16_t((high << 8) | high));
      return SKIP_CHILDREN;
    }
    node->setCollisionMask(uint16_t(mask | m_low));
    return CONTINUE;
  }

 private:
  eProxy* m_top;
  uint8_t m_low;
};

class TraverseProxies : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (!node->isKindOf<eProxy>()) return CONTINUE;
    auto* proxy = static_cast<eProxy*>(node);
    if (proxy->childCount() == 0 || !proxy->isLoaded()) return CONTINUE;
    // Folds the high byte into the low one, so 0x0310 becomes 0x0313 and 0x13 is handed down.
    // Outer proxies must be handled before inner ones for the bits to accumulate.
    const uint16_t merged = uint16_t(proxy->collisionMask() | (proxy->collisionMask() >> 8));
    proxy->setCollisionMask(merged);
    PropagateFlags propagate(proxy, uint8_t(merged));
    proxy->accept(propagate);
    return CONTINUE;
  }
};

}  // namespace

void setupNoCollisionFlags(eGroup* group) {
  if (!group) return;
  TraverseProxies action;
  group->accept(action);
}
