/*
 * Keeps a node's box in local space up to date on demand and derives other bounds from it. Changes
 * only mark the box dirty through invalidateBoxBound; refreshBoxBound then calls the virtual
 * computeBoxBound when a reader needs the box. The collision box is the same box carried into
 * world space, so update and restart let eNode do its part first. The base box is empty, which
 * leaves real extents to subclasses.
 */
#include "engine/geometry/Geometry.h"

#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/physics/IsectAction.h"

E_IMPLEMENT_TABLE_ABSTRACT(eGeometry, eGeometry, nullptr)

namespace {
constexpr int KEY_BOX_BOUNDS = '"';
constexpr int KEY_ONLY_DIRTY_BOXES = 'X';
constexpr int KEY_BOXES_BY_CULLING = 'S';
constexpr int KEY_ENVIRONMENT_BOXES = 'D';
constexpr int BOX_KEY_NAMES = 0x2;
constexpr int BOX_KEY_ALL_NODES = 0x4;
constexpr float STATIC_BOX_GREY = 0.5f;
}  // namespace

eGeometry::eGeometry() { ++s_liveCount; }

eGeometry::eGeometry(const eString& name, eGroup* parent, eMaterial* material) : eNode(name, parent) {
  ++s_liveCount;
  // During construction this virtual call runs eGeometry's own version, not a subclass override.
  setMaterial(material);
}

// The clone refers to the same material as its source; the cloner is not asked for a copy.
eGeometry::eGeometry(const eGeometry* source, Cloner& cloner)
    : eNode(source, cloner), m_material(source->m_material), m_boxBound(source->m_boxBound) {
  ++s_liveCount;
}

eGeometry::~eGeometry() { --s_liveCount; }

int eGeometry::setMaterial(eMaterial* material) {
  if (hasFlags(MATERIAL_LOCKED)) return 1;
  m_material = material;
  // A null material counts as opaque and goes to DRAW_PASS_D1.
  setDrawPassFlags(material && material->isTransparent() ? DRAW_PASS_D2 : DRAW_PASS_D1);
  return 0;
}

void eGeometry::setMaterialLocked(bool on) {
  if (on)
    setFlags(MATERIAL_LOCKED);
  else
    clearFlags(MATERIAL_LOCKED);
}

// ---- box bound ----

void eGeometry::getBoxBound(eBox3& box) {
  refreshBoxBound();
  box.extend(m_boxBound);
}

void eGeometry::computeBoxBound() { m_boxBound = eBox3::empty(); }

// Clearing BOX_DIRTY keeps the next refresh from replacing the given box with a computed one.
void eGeometry::setBoxBound(const eBox3& box) {
  m_boxBound = box;
  clearFlags(BOX_DIRTY);
}

void eGeometry::invalidateBoxBound() {
  // A static box ignores invalidation, and a box already dirty does not call invalidateBound
  // again.
  if (flags() & (BOX_STATIC | BOX_DIRTY)) return;
  setFlags(BOX_DIRTY);
  invalidateBound();
}

void eGeometry::refreshBoxBound() {
  if (!hasFlags(BOX_DIRTY)) return;
  computeBoxBound();
  clearFlags(BOX_DIRTY);
}

void eGeometry::boundFromBox() {
  refreshBoxBound();
  eSphere s{{0, 0, 0}, -1};
  sphBoundFromBox(m_boxBound, s);
  setBoundSphere(s);
}

void eGeometry::refreshCollisionBox() {
  eALBox* box = getALBox();
  if (!box) return;
  eMatrix4 m = eMatrix4::identity();
  // Without a parent transform the matrix stays identity, so local and world space coincide.
  if (eTransform* t = getParentTransform()) t->world().writeMatrix(m);
  refreshBoxBound();
  eBox3 world = m.transformBox(m_boxBound);
  box->setBoxCoords(world.min.x, world.min.y, world.min.z, world.max.x, world.max.y, world.max.z);
}

// ---- walks ----

void eGeometry::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eNode::update(anim, step, time, parentWorld, moved);
  if (moved) setFlags(WORLD_CHANGED);
  // A move made while the node is not collidable leaves WORLD_CHANGED set, so the collision box
  // catches up in the first update after it becomes collidable.
  if (isCollidable() && hasFlags(WORLD_CHANGED)) {
    clearFlags(WORLD_CHANGED);
    refreshCollisionBox();
  }
}

void eGeometry::restart(eAnimate* anim) {
  eNode::restart(anim);
  refreshCollisionBox();
}

void eGeometry::innerDraw(eDrawContext& ctx) {
  drawDebug(ctx);
  drawDebugBox(ctx);
}

void eGeometry::drawDebugBox(eDrawContext& ctx) {
  int keys = getKeyPressCount(KEY_BOX_BOUNDS);
  // An odd press count turns the boxes on, and its higher bits add options: 1 draws updatable
  // nodes, 3 adds names, 5 takes in all nodes, 7 does both.
  if (!(keys & 1)) return;
  if (!hasFlags(UPDATABLE) && !(keys & BOX_KEY_ALL_NODES)) return;
  bool onlyDirty = isKeyToggled(KEY_ONLY_DIRTY_BOXES);
  bool dirty = hasFlags(BOX_DIRTY);
  if (onlyDirty && !dirty) return;
  // Refreshing clears BOX_DIRTY, so the only-dirty view skips it and draws the box as last
  // computed.
  if (!onlyDirty) refreshBoxBound();
  if (m_boxBound.isEmpty()) return;
  ctx.unbindMaterial();
  ctx.loadTransform();
  if (isKeyToggled(KEY_BOXES_BY_CULLING)) {
    uint32_t cull = ctx.cullState & eObserver::CULL_MASK;
    // Boxes wholly inside the view are left out, so only the other culling results stand out.
    if (cull == eObserver::VF_INSIDE) return;
    if (cull == eObserver::GB_INSIDE)
      ctx.setColor(0, 1, 1);
    else if (cull == eObserver::VF_ISECT)
      ctx.setColor(1, 0, 0);
  } else if (isKeyToggled(KEY_ENVIRONMENT_BOXES)) {
    return;
  } else if (hasFlags(BOX_STATIC)) {
    ctx.setColor(STATIC_BOX_GREY, STATIC_BOX_GREY, STATIC_BOX_GREY);
  } else {
    ctx.setColor(1, 1, 1);
  }
  ctx.drawDebugBox(m_boxBound, false);
  if (keys & BOX_KEY_NAMES) {
    ctx.setColor(1, 1, 1);
    ctx.drawBitmapText(m_boxBound.min, name().c_str());
  }
  ctx.endDebugDraw();
}

// ---- archive and text ----

void eGeometry::serialize(Archive& ar) {
  eNode::serialize(ar);
  if (ar.isLoading()) m_material.release();
  ar.serializeRef(m_material);
  if (ar.version() >= VERSION_BOX_BOUND) {
    // Any inverted box counts as empty; storing the one standard empty box makes them all read
    // back alike.
    if (ar.isSaving() && m_boxBound.isEmpty()) m_boxBound = eBox3::empty();
    ar.serializeFloat(m_boxBound.min.x);
    ar.serializeFloat(m_boxBound.min.y);
    ar.serializeFloat(m_boxBound.min.z);
    ar.serializeFloat(m_boxBound.max.x);
    ar.serializeFloat(m_boxBound.max.y);
    ar.serializeFloat(m_boxBound.max.z);
  } else {
    // The old reference has to be read, though it is not kept, so that the data after it is read
    // from the right position.
    eRefPtr<eRefCounter> dropped;
    ar.serializeDroppedRef(dropped);
  }
}

eString eGeometry::toString() const {
  eString s = eNode::toString();
  s += hasFlags(BOX_DIRTY) ? "BD/" : "__/";
  s += hasFlags(BOX_STATIC) ? "BS" : "__";
  return s;
}

void eGeometry::print(std::ostream& os, int indent) {
  if (isKeyToggled(KEY_BOX_BOUNDS)) {
    os << std::string(size_t(indent), ' ') << "& Geometry" << toString().c_str() << "\n";
    os << "         - boxBound: " << (hasFlags(BOX_DIRTY) ? "D" : "_") << (hasFlags(BOX_STATIC) ? "S" : "_") << "   "
       << m_boxBound << "\n";
  }
  eNode::print(os, indent);
}

E_ISECT_ACCEPT int eGeometry::acceptIsect(eIsectAction& action) { return action.visitGeometry(this); }

namespace {
// The touch trace shows the surface of a geometry node's material.
const bool s_surfaceTagHook = (nodeSurfaceTag = [](eNode* node) {
  // The hook is handed nodes of any kind; this test is what makes the static_cast below valid.
  if (!node->isKindOf<eGeometry>()) return eString();
  const eMaterial* m = static_cast<eGeometry*>(node)->material();
  return m ? surfacePropsToTag(m->surface()) : eString();
}, true);
}  // namespace
