/*
 * Implements the base node of the scene tree: state flags, cached bounding sphere, update and draw
 * steps, messages, archive format and debug output, plus the block pool that supplies node memory.
 * Bounds are worked out on demand: a change marks the node and its ancestors dirty, and the next
 * getBound computes afresh. Drawing enters through outerDraw, which applies the node's alpha and
 * calls innerDraw. The enabled state has a second, initial flag that commit records and restart
 * copies back. Messages to the class and to a single node meet in one handler, told apart by a
 * null node.
 */
#include "engine/scene/Node.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <unordered_map>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/physics/IsectAction.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eNode, eNode, &eNode::classHandler)
E_IMPLEMENT_TABLE_CLASS(eString2, eString2, &defaultClassHandler)

uint32_t frameVisMask = ALL_VISIBILITY_BITS;
eIndentStream theIndentStream;

namespace {
constexpr int KEY_TRACE = 94;         // '^'
constexpr int KEY_BOXES = 74;         // 'J'
constexpr int KEY_SPHERES = 58;       // ':'
constexpr int KEY_ENVIRONMENTS = 68;  // 'D'
constexpr double OPAQUE_ALPHA = 0.999999;

// Collision categories in the order toString prints them.
struct Category {
  uint16_t bit;
  char letter;
};
constexpr Category CATEGORIES[] = {{0x20, 'H'}, {0x10, 'S'}, {0x08, 'C'}, {0x40, 'E'}, {0x80, 'O'}};

// ---- script methods ----

eNode* self(eObject* object) { return static_cast<eNode*>(object); }
ScriptCell nativeSetAlpha(eObject* object, ScriptCell alpha) {
  self(object)->setAlpha(cellToFloat(alpha));
  return 0;
}
ScriptCell nativeGetAlpha(eObject* object, ScriptCell) { return cellFromFloat(self(object)->alpha()); }
// Script cells hold strings without a count: the name is answered from a table of every name answered so far,
// so a renamed or deleted node leaves no script string dangling.
ScriptCell nativeGetName(eObject* object, ScriptCell) {
  static std::unordered_map<std::string, eString> answered;
  const eString& name = self(object)->name();
  return cellFromString(answered.try_emplace(std::string(name.c_str(), size_t(name.length())), name).first->second);
}
ScriptCell nativeSetName(eObject* object, ScriptCell name) {
  self(object)->setName(cellToString(name));
  return 0;
}
ScriptCell nativeDetach(eObject* object, ScriptCell) {
  self(object)->detach();
  return 0;
}
ScriptCell nativeGetParent(eObject* object, ScriptCell) { return cellFromObject(self(object)->parent()); }
}  // namespace

// ---- construction ----

#if !defined(E_NODES_FROM_HEAP)
void* eNodeBlocks::nextBlock() {
  // Each block starts with a pointer to the next. A block already linked after the current one is
  // used again before memory is asked for, and with no current block the list starts at m_first.
  char* block = m_current ? *reinterpret_cast<char**>(m_current) : m_first;
  if (!block) {
    block = static_cast<char*>(memAllocChecked(BLOCK_LINK + m_perBlock * m_size));
    *reinterpret_cast<char**>(block) = nullptr;
    (m_current ? *reinterpret_cast<char**>(m_current) : m_first) = block;
  }
  m_current = block;
  // The first slot goes to the caller, so the free range starts at the second: with 128 slots per
  // block, 127 remain.
  m_next = block + BLOCK_LINK + m_size;
  m_end = block + BLOCK_LINK + m_perBlock * m_size;
  return block + BLOCK_LINK;
}
#endif

namespace {
thread_local eNodeBlocks t_nodes(sizeof(eNode), 128);
}  // namespace

void* eNode::operator new(size_t size) { return t_nodes.take(size); }

void eNode::operator delete(void* p, size_t size) noexcept { t_nodes.give(p, size); }

eNode::eNode() { ++s_liveCount; }

eNode::eNode(const eString& name, eGroup* parent) : eNode() {
  m_name = name;
  if (parent) attachTo(parent, -1);
}

// Neither the parent nor the cached transform is taken from the source. The dirty flag is copied
// along with the bound, so a stale bound is still known to be stale in the copy.
eNode::eNode(const eNode* source, Cloner& cloner)
    : eRefCounter(source, cloner),
      m_colorMask(source->m_colorMask),
      m_name(source->m_name),
      m_flags(source->m_flags),
      m_bound(source->m_bound),
      m_noCollideMask(source->m_noCollideMask),
      m_visMask(source->m_visMask),
      m_alpha(source->m_alpha) {
  ++s_liveCount;
  m_box = cloner.cloneAs(source->m_box.get());
  eFloatCtrl* ctrl = source->m_visCtrl.get();
  // Cloner mode 0 gives the copy its own controller; in other modes it shares the source's, except
  // for an IK limb chain proxy, which is cloned regardless.
  if (ctrl && (cloner.mode() == 0 || ctrl->isKindOf(&eClassTable::record(eClassRow::eIKLimbChainProxy))))
    m_visCtrl = cloner.cloneAs(ctrl);
  else
    m_visCtrl = ctrl;
}

eNode::~eNode() {
  if (nodeDestroyedHook) nodeDestroyedHook(this);
  --s_liveCount;
  theObjects::unregisterObject(this);
}

// ---- tree ----

void eNode::detach() {
  if (m_parent) m_parent->detachChild(this);
}

void eNode::attachTo(eGroup* group, int index) { group->attachChild(this, index); }

eTransform* eNode::getParentTransform() {
  // Only a hit is cached. A miss is searched again on the next call, so a node placed under a
  // transform later still finds it.
  if (m_cachedTransform) return m_cachedTransform;
  for (eGroup* p = m_parent; p; p = p->parent()) {
    if (p->isKindOf<eTransform>()) {
      m_cachedTransform = static_cast<eTransform*>(static_cast<eNode*>(p));
      return m_cachedTransform;
    }
  }
  return nullptr;
}

eString eNode::getFullName() const {
  eString result = m_name;
  for (const eGroup* p = m_parent; p; p = p->parent()) result = p->name() + "/" + result;
  return result;
}

eString eNode::getScriptPath() const {
  eString result = m_name;
  const eNode* previous = this;
  for (const eGroup* p = m_parent; p; p = p->parent()) {
    // Leaves out an ancestor named like the node just below it, one whose name starts with "#",
    // and an environment. The comparison moves up through the ones left out as well. A wheel in
    // car in car in a scene becomes $/car/wheel, the scene being written as $ in place of its
    // name.
    bool silent = p->name() == previous->name() || p->name().startsWith("#") || p->isKindOf<eEnvironment>();
    if (!silent) result = p->isKindOf<eScene>() ? "$/" + result : p->name() + "/" + result;
    previous = p;
  }
  return result;
}

eNode* findNodeWithALBox(eNode* node) {
  for (eNode* n = node; n; n = n->parent())
    if (n->getALBox()) return n;
  return nullptr;
}

// A node whose only pass bit is D3 counts as hidden. Ancestors are not looked at.
bool isNodeHidden(const eNode* node) {
  return !(node->hasFlags(eNode::ENABLED | eNode::SHOWN) &&
           (node->flags() & (eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2)) != 0);
}

int getDrawPassBits(const eNode* node) {
  uint32_t f = node->flags();
  return ((f & eNode::DRAW_PASS_D1) ? 1 : 0) | ((f & eNode::DRAW_PASS_D2) ? 2 : 0) |
         ((f & eNode::DRAW_PASS_D3) ? 4 : 0);
}

int isNeverCulled(const eNode* node) { return node->hasFlags(eNode::NEVER_CULLED) ? 1 : 0; }

// For c in b in a, with ancestor a, the prefix grows to b/ and the result is b/c. The node itself
// gives a dot, and an ancestor that is not above the node gives the full name.
eString getRelativeNodePath(const eNode* node, const eNode* ancestor) {
  if (node == ancestor) return ".";
  eString prefix;
  for (const eGroup* p = node->parent(); p; p = p->parent()) {
    if (p == ancestor) return prefix + node->name();
    prefix = p->name() + "/" + prefix;
  }
  return node->getFullName();
}

// ---- state ----

void eNode::setCollisionMask(uint16_t mask) {
  m_noCollideMask = mask;
  if (m_parent) m_parent->childMaskChanged(this);
}

void eNode::setALBox(eALBox* box) { m_box = box; }

const eSphere& eNode::getBound() {
  if (hasFlags(BOUND_DIRTY)) {
    computeBound();
    clearFlags(BOUND_DIRTY);
  }
  return m_bound;
}

void eNode::setBound(const eSphere& sphere) {
  m_bound = sphere;
  clearFlags(BOUND_DIRTY);
  if (m_parent) m_parent->invalidateBound();
}

void eNode::setStaticBound(bool on) { on ? setFlags(STATIC_BOUND) : clearFlags(STATIC_BOUND); }

void eNode::invalidateBound() {
  if (hasFlags(STATIC_BOUND)) return;
  // Climbs until it meets a node already dirty, relying on the ancestors above that one to have
  // been marked with it, or stops below a parent with a static bound, which keeps its sphere.
  for (eNode* n = this; n && !n->hasFlags(BOUND_DIRTY);) {
    n->setFlags(BOUND_DIRTY);
    eNode* p = n->m_parent;
    if (p && p->hasFlags(STATIC_BOUND)) break;
    n = p;
  }
}

void eNode::setDrawPassFlags(uint32_t bits) {
  // The bits are ORed in unmasked, so they may be draw pass bits only. DA is added before the
  // comparison, so repeating a call with D1 does not notify the parent again.
  if (bits & (DRAW_PASS_D1 | DRAW_PASS_D2)) bits |= DRAW_PASS_DA;
  uint32_t old = m_flags & DRAW_PASS_ALL;
  m_flags = (m_flags & ~DRAW_PASS_ALL) | bits;
  if (m_parent && old != bits) m_parent->childPassBitsChanged(this);
}

// ---- walks ----

void eNode::update(eAnimate* anim, float, float, const eSRP*, bool) {
  // Without a controller, alpha and SHOWN stay as they are; with one, each update overwrites both,
  // and so undoes a show or hide message that disagrees with it.
  if (!m_visCtrl) return;
  m_alpha = anim ? m_visCtrl->evaluateAnim(*anim) : m_visCtrl->evaluate(0);
  if (m_alpha >= MIN_VISIBLE_ALPHA)
    setFlags(SHOWN);
  else
    clearFlags(SHOWN);
}

void eNode::innerDraw(eDrawContext& ctx) { drawDebug(ctx); }

// Alpha within a millionth of 1 draws directly, and alpha 0 or less draws nothing. In between, the
// context's alpha is put back afterwards so that later nodes are not faded too.
void eNode::outerDraw(eDrawContext& ctx) {
  double alpha = m_alpha;
  if (alpha >= OPAQUE_ALPHA) {
    innerDraw(ctx);
  } else if (alpha > 0) {
    float previous = ctx.multiplyAlpha(m_alpha);
    innerDraw(ctx);
    ctx.restoreAlpha(previous);
  }
}

int eNode::accept(eTraverseAction& action) { return action.visit(this); }

E_ISECT_ACCEPT int eNode::acceptIsect(eIsectAction& action) { return action.visitNode(this); }

int eNode::cullTest(eDrawContext& ctx) {
  const eSphere& s = getBound();
  return ctx.testSphere(s.centre, s.radius);
}

// A negative radius stands for an empty bound; drawDebug and serialize test for it.
void eNode::computeBound() { m_bound.radius = -1; }

void eNode::commit() {
  if (hasFlags(ENABLED))
    setFlags(INITIALLY_ENABLED);
  else
    clearFlags(INITIALLY_ENABLED);
}

void eNode::restart(eAnimate*) {
  if (hasFlags(INITIALLY_ENABLED))
    setFlags(ENABLED);
  else
    clearFlags(ENABLED);
}

void eNode::begin() {
  setFlags(INITIALLY_ENABLED);
  theObjects::registerObject(this);
}

void eNode::end() { theObjects::unregisterObject(this); }

// ---- messages ----

int eNode::receiveMsg(eMsg* msg) { return handleNodeMsg(this, msg); }

int eNode::classHandler(eObject*, eMsg* msg) { return handleNodeMsg(nullptr, msg); }

// A null node means the message is for the class, and only then is a listing request answered. The
// result is 1 for a message handled here and -1 otherwise, a listing included.
int eNode::handleNodeMsg(eNode* node, eMsg* msg) {
  if (eEnumMsg* e = node ? nullptr : enumRequest(msg)) {
    for (const char* name : {"show", "hide", "enable", "disable", "disableForever"}) e->enumMessage(name, nullptr);
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("setAlpha", &nativeSetAlpha, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getAlpha", &nativeGetAlpha, type, nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getName", &nativeGetName, type, nativeSignature(TYPE_STR));
    e->enumSimpleProc("setName", &nativeSetName, type, nativeSignature(TYPE_VOID, TYPE_STR));
    e->enumSimpleProc("detach", &nativeDetach, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("getParent", &nativeGetParent, type, nativeSignature(TYPE_NODE));
    return -1;
  }
  if (!node) return -1;
  if (msg->is("show")) {
    node->setFlags(SHOWN);
    return 1;
  }
  if (msg->is("hide")) {
    node->clearFlags(SHOWN);
    return 1;
  }
  if (msg->is("enable")) {
    node->setFlags(ENABLED);
    return 1;
  }
  if (msg->is("disable")) {
    node->clearFlags(ENABLED);
    return 1;
  }
  if (msg->is("disableForever")) {
    // Clears the initial flag as well, so that restart leaves the node disabled.
    node->clearFlags(ENABLED | INITIALLY_ENABLED);
    return 1;
  }
  if (msg->is("corbo_stepped_onto") || msg->is("corbo_stepped_out") || msg->is("destroy") || msg->is("touch") ||
      msg->is("untouch"))
    return node->m_parent ? node->m_parent->receiveMsg(msg) : -1;
  return -1;
}

// ---- archive ----

void eNode::serialize(Archive& ar) {
  serializeString(ar, m_name);
  if (ar.isLoading()) {
    // The group that lists the node as its child sets the parent. The parent stored here is loaded but not
    // kept, so that a subtree saved with its ancestors loads as a tree of its own.
    setParent(nullptr);
    eRefPtr<eGroup> stored;
    ar.serializeDroppedRef(stored);
    // The depth count also catches ancestors that form a ring without this node, which the
    // comparison with this would never meet.
    int depth = 0;
    for (const eNode* p = stored.get(); p; p = p->parent())
      if (p == this || ++depth > eGroup::MAX_TREE_DEPTH)
        eFatal("%s: node \"%s\" is its own ancestor or nested deeper than MAX_TREE_DEPTH (%i).", ar.name(),
               m_name.c_str(), eGroup::MAX_TREE_DEPTH);
  } else {
    ar.serializePtr(m_parent);
  }
  ar.serializeUInt(m_colorMask);
  if (ar.isLoading()) m_box.release();
  ar.serializeRef(m_box);
  ar.serializeUInt(m_flags);
  if (ar.isLoading()) ++s_treeChanges;
  // The centre of an empty bound has no meaning; zero keeps leftover values out of the file.
  if (ar.isSaving() && m_bound.radius < 0) m_bound.centre = ePoint3{0, 0, 0};
  ar.serializeFloat(m_bound.centre.x);
  ar.serializeFloat(m_bound.centre.y);
  ar.serializeFloat(m_bound.centre.z);
  ar.serializeFloat(m_bound.radius);
  if (ar.isLoading()) m_visCtrl.release();
  ar.serializeRef(m_visCtrl);
  ar.serializeUShort(m_noCollideMask);
  if (ar.version() >= VERSION_VIS_MASK_32) {
    ar.serializeUInt(m_visMask);
  } else if (ar.version() >= VERSION_VIS_MASK) {
    // The 16-bit mask is widened with its sign: 0xFFFF becomes 0xFFFFFFFF, while 0x7FFF becomes
    // 0x00007FFF. Saving in such a version also cuts m_visMask itself down in this way.
    int16_t mask = int16_t(m_visMask);
    ar.serializeShort(mask);
    m_visMask = uint32_t(int32_t(mask));
  } else if (ar.isLoading()) {
    m_visMask = 0xFFFFFFFF;
  }
  if (ar.isLoading()) {
    // Whatever the stored flags say, a loaded node counts as initially enabled. Older files get DA
    // by the same rule that setDrawPassFlags applies.
    setFlags(INITIALLY_ENABLED);
    if (ar.version() < VERSION_DRAW_PASS_DA && (m_flags & (DRAW_PASS_D1 | DRAW_PASS_D2))) setFlags(DRAW_PASS_DA);
  }
}

// ---- debug text ----

eString eNode::toString() const {
  auto flag = [this](uint32_t bit, const char* on, const char* off) { return hasFlags(bit) ? on : off; };
  eString s = eString::format("[%s]: \"%s\"[", getTypeInfo()->name, m_name.c_str());
  s += m_box ? "+/" : "-/";
  s += flag(SHOWN, "V/", "H/");
  s += isCollidable() ? "C" : "_";
  s += eString::format("{[0x%04X]", unsigned(m_noCollideMask));
  // A set bit rules the category out, so its letter gives way to an underscore: mask 0x28 prints
  // _S_EO.
  for (const Category& c : CATEGORIES) s += (m_noCollideMask & c.bit) ? '_' : c.letter;
  s += "}/";
  s += flag(ENABLED, "E/", "D/");
  s += flag(WORLD_CHANGED, "WSD/", "_/");
  s += flag(BOUND_DIRTY, "SD/", "__/");
  s += flag(STATIC_BOUND, "SS/", "__/");
  s += flag(NEVER_CULLED, "NoVFC/", "_/");
  s += flag(DRAW_PASS_D1, "D1/", "_/");
  s += flag(DRAW_PASS_D2, "D2/", "_/");
  s += flag(DRAW_PASS_D3, "D3/", "_/");
  s += flag(DRAW_PASS_DA, "DA/", "_/");
  s += flag(UPDATABLE, "U/", "_/");
  s += flag(NOT_COMMITTED, "T", "_");
  s += eString::format("] / rc=%i", int(refCount()));
  if (m_alpha != 1) s += eString::format(" / alpha=%.2f", double(m_alpha));
  return s;
}

void eNode::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "+ Node" << toString() << "\n";
  if (isKeyToggled(KEY_SPHERES)) {
    const eSphere& s = getBound();
    os << "   .sphBound: " << s.centre << ", " << s.radius << "\n";
  }
  printVisibilityCtrl(os);
}

void eNode::printVisibilityCtrl(std::ostream& os) {
  if (!dumpVisibilityCtrls || !m_visCtrl) return;
  os << (m_visCtrl->isAnimated() ? "animated vis ctrl: " : "static vis ctrl: ");
  m_visCtrl->print(os, 0);
}

void eNode::drawDebug(eDrawContext& ctx) {
  if (isKeyToggled(KEY_TRACE)) {
    theIndentStream.write(eString::format("%s::innerDraw(): \"%s\"", getTypeInfo()->name, m_name.c_str()).c_str());
    theIndentStream.endLine();
  }
  if (isKeyToggled(KEY_BOXES) && m_box) m_box->draw(ctx);
  // The key count cycles through four states: 1 shows spheres, 2 nothing, 3 spheres with names, 4
  // nothing, and 5 is as 1.
  int spheres = getKeyPressCount(KEY_SPHERES);
  if (!(spheres & 1)) return;
  const eSphere& s = getBound();
  if (s.radius < 0) return;
  // The first match wins, and a node may be of several kinds, so the order of the tests matters.
  // Static bounds are grey, actors red, pivots magenta, transforms green, environments yellow,
  // other groups blue and the rest white.
  float r = 1, g = 1, b = 1;
  if (isKeyToggled(KEY_ENVIRONMENTS)) {
    if (!isKindOf<eEnvironment>()) return;
    b = 0;
  } else if (hasFlags(STATIC_BOUND)) {
    r = g = b = 0.5f;
  } else if (isActor(this)) {
    g = b = 0;
  } else if (isKindOf<ePivot>()) {
    g = 0;
  } else if (isKindOf<eTransform>()) {
    r = b = 0;
  } else if (isKindOf<eEnvironment>()) {
    b = 0;
  } else if (isKindOf<eGroup>()) {
    r = g = 0;
  }
  ctx.unbindMaterial();
  ctx.matrixStack.push();
  // The bound is relative to the nearest transform above, so that transform's world placement is
  // applied to the base matrix; with none, the base alone serves.
  ctx.matrixStack.loadBase();
  if (eTransform* t = getParentTransform()) ctx.matrixStack.multiplySRP(t->world());
  // The sphere is drawn in world space, whatever transform is loaded: load it, and have the next draw reload.
  ctx.invalidateLoadedTransform();
  ctx.loadTransform();
  ctx.setColor(r, g, b);
  ctx.drawDebugSphere(s.centre, s.radius, false);
  if (spheres & 2) {
    ctx.setColor(1, 1, 1);
    ctx.drawBitmapText(s.centre, m_name.c_str());
  }
  ctx.matrixStack.pop();
  ctx.invalidateLoadedTransform();
}

// ---- eString2 ----

void eString2::serialize(Archive& ar) { serializeString(ar, m_value); }

// ---- eIndentStream ----

void eIndentStream::write(const char* text) {
  // The indent is written with the first text of a line, so several writes can share one line.
  // Only endLine begins a new one: a newline inside the text gets no indent after it.
  if (m_atLineStart) {
    for (int i = 0; i < m_indent; ++i) putchar(' ');
    m_atLineStart = false;
  }
  fputs(text, stdout);
}

void eIndentStream::endLine() {
  putchar('\n');
  m_atLineStart = true;
}
