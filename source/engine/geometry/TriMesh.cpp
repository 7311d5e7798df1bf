/*
 * Draws, archives, clones and bakes a mesh whose vertices live in a reference-counted set that
 * several meshes may share. Drawing goes from innerDraw, which culls by the bounding box, to
 * drawGeometry, which runs the modifier once and then draws the set once per material layer. A
 * clone takes its own set only when its modifier needs one, and transformToWorld copies a shared
 * set before changing it. A mesh may have no set; its box is then empty and drawGeometry does
 * nothing.
 */
#include "engine/geometry/TriMesh.h"

#include <cstring>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/geometry/GeoGL.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/physics/IsectAction.h"

E_IMPLEMENT_TABLE_CLASS(eTriMesh, eTriMesh, nullptr)

namespace {
constexpr int KEY_INVISIBLE_MESHES = 'O';
constexpr int KEY_MESH_DUMP = 'A';
constexpr const char* INVISIBLE_BITMAP_MARK = "invisible";
enum InvisibleMode { HIDE = 0, DRAW = 1, DRAW_WITH_EDGES = 2, INVISIBLE_MODE_COUNT = 3 };

// The set is held by more than the mesh itself and the reference taken for the change.
constexpr int SHARED_SET_REFERENCES = 2;

// Looks at the first layer only and matches any part of the name, case included, so invisible_wall
// counts and Invisible does not.
bool bitmapMarksInvisible(const eMaterial* material) {
  if (!material || material->layerCount() < 1) return false;
  const eTexture* texture = material->layer(0);
  const eBitmap* bitmap = texture ? texture->bitmap() : nullptr;
  return bitmap && strstr(bitmap->name().c_str(), INVISIBLE_BITMAP_MARK) != nullptr;
}
}  // namespace

eTriMesh::eTriMesh() {
  ++s_liveCount;
  setCollisionMask(0);
}

eTriMesh::eTriMesh(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box)
    : eGeometry(name, parent, material) {
  ++s_liveCount;
  setALBox(new eALBox(this, eALBoxCoords{{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}}));
  setCollisionMask(0);
}

eTriMesh::eTriMesh(const eTriMesh* source, Cloner& cloner) : eGeometry(source, cloner) {
  ++s_liveCount;
  m_modifier = cloner.cloneAs(source->m_modifier.get());
  eGeoSet* set = source->m_geoSet.get();
  // Clones share the set unless they have a modifier that needs its own. In that case the source
  // set is marked before it is cloned, so the flag stays on the source too.
  if (!set || !m_modifier || m_modifier->sharesGeoSet()) {
    m_geoSet = set;
  } else {
    set->setFlags(eGeoSet::DEFORMED);
    m_geoSet = cloner.cloneAs(set);
  }
}

eTriMesh::~eTriMesh() {
  --s_liveCount;
  m_modifier.release();
  m_geoSet.release();
}

void eTriMesh::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  int32_t form = ARCHIVE_FORM;
  ar.serializeInt(form);
  if (ar.isLoading()) m_geoSet.release();
  {
    // While saving, this is given the modifier so that it travels with the set. The braces end its
    // life before the code below reads the set's modifier.
    eGeoSet::SavedMeshModifier saved(ar.isSaving() ? m_modifier.get() : nullptr);
    ar.serializeRef(m_geoSet);
  }
  if (!ar.isLoading()) return;
  if (m_geoSet && !m_geoSet->loadFault().isEmpty())
    eFatal("%s: mesh \"%s\": %s.", ar.name(), name().c_str(), m_geoSet->loadFault().c_str());
  if (bitmapMarksInvisible(m_material.get())) {
    setFlags(INVISIBLE);
    clearFlags(SHOWN);
  }
  if (m_geoSet && m_geoSet->modifier() && m_geoSet->modifier()->isKindOf<eModifier>()) {
    // The mesh takes its reference before the set gives up its own, so the modifier cannot be
    // destroyed in between.
    setModifier(static_cast<eModifier*>(m_geoSet->modifier()));
    m_geoSet->setModifier(nullptr);
  }
}

// ---- queries ----

int32_t eTriMesh::getMemorySize() const { return m_geoSet ? m_geoSet->getMemorySize() : 0; }

void eTriMesh::computeBoxBound() {
  m_boxBound = eBox3::empty();
  if (m_geoSet) m_geoSet->computeBox(m_boxBound);
}

void eTriMesh::computeBound() { boundFromBox(); }

// ---- compile-time operations ----

void eTriMesh::createDisplayLists() {
  if (m_geoSet) m_geoSet->createDisplayLists(this, m_modifier.get());
}

void eTriMesh::transformToWorld() {
  if (!m_geoSet) return;
  eSRP srp = eSRP::identity();
  if (eTransform* t = getParentTransform()) srp = t->world();
  eRefPtr<eGeoSet> held = m_geoSet;
  // held and m_geoSet account for two references. A count of 3 means another holder, so this mesh
  // moves to a copy and the other's vertices stay where they are.
  if (held->refCount() > SHARED_SET_REFERENCES) {
    Cloner cloner;
    m_geoSet = cloner.cloneAs(held.get());
  }
  // The transform above is not reset here, so a second call would move the vertices again.
  m_geoSet->transform(srp);
  invalidateBoxBound();
  setFlags(WORLD_CHANGED);
}

void eTriMesh::deindex() {
  if (!m_geoSet || !m_geoSet->indices()) return;
  // Held so that the old indices outlive deindex(), because the modifier is given them afterwards.
  eRefPtr<eIndexArray> indices = m_geoSet->indices();
  m_geoSet->deindex();
  if (m_modifier) m_modifier->remapVertices(indices.get());
  invalidateBoxBound();
}

void eTriMesh::stripify() {
  // Has no effect on a set without indices or one already in strips.
  if (m_geoSet) m_geoSet->stripify(m_material.get());
}

// ---- drawing ----

void eTriMesh::innerDraw(eDrawContext& ctx) {
  bool wireframe = ctx.wireframe;
  if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  // The view already contains everything here, so the box test could reject nothing and is
  // skipped.
  if ((ctx.cullState & eObserver::CULL_MASK) == eObserver::VF_INSIDE) {
    ++ctx.stats.visibleObjects;
    eGeometry::innerDraw(ctx);
    drawGeometry(ctx);
  } else {
    refreshBoxBound();
    int cull = ctx.testBox(m_boxBound);
    if (cull != eObserver::VF_OUTSIDE) {
      ++ctx.stats.visibleObjects;
      uint32_t saved = ctx.cullState;
      // The mesh is drawn under its own test result; the old value is put back afterwards so that
      // later nodes are not judged by this box.
      ctx.cullState = uint32_t(cull);
      eGeometry::innerDraw(ctx);
      drawGeometry(ctx);
      ctx.cullState = saved;
    }
  }
  if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void eTriMesh::drawGeometry(eDrawContext& ctx) {
  if (!m_geoSet) return;
  if (hasFlags(INVISIBLE)) {
    // Key presses cycle the mode: 0 hides, 1 draws, 2 draws green edges and then the mesh as well,
    // and 3 hides again.
    int mode = getKeyPressCount(KEY_INVISIBLE_MESHES) % INVISIBLE_MODE_COUNT;
    if (mode == HIDE) return;
    if (mode == DRAW_WITH_EDGES) {
      ctx.unbindMaterial();
      ctx.loadTransform();
      glColor3f(0, 1, 0);
      eDrawEdgesAction edges;
      glBegin(GL_LINES);
      m_geoSet->forEachTriangle(edges);
      glEnd();
    }
  }
  eMaterial* material = m_material.get();
  bool blended = material && material->isTransparent();
  bool unlit = hasFlags(NO_LIGHTING) && ctx.getEnvironment();
  if (unlit) ctx.setLighting(false);
  ctx.loadTransform();
  if (m_modifier) m_modifier->apply(m_geoSet.get(), ctx);
  // Without a material or texture coordinates there is a single pass. Otherwise statistics grow
  // with each layer: 500 triangles under three layers count as 1500.
  int layers = material && m_geoSet->texCoordSetCount() >= 1 ? material->layerCount() : 1;
  eDrawStatistics& stats = ctx.stats;
  for (int i = 0; i < layers; ++i) {
    ctx.setMaterial(material, i);
    (blended ? stats.blendedTriangles : stats.opaqueTriangles) += m_geoSet->getNumTriangles();
    if (m_geoSet->isIndexed()) stats.indices += m_geoSet->indexCount();
    stats.vertices += m_geoSet->vertexCount();
    if (!material) {
      // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
      uint32_t c = colorMask();
      glColor3ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF));
    } else if (!m_geoSet->hasFlags(eGeoSet::HAS_COLOURS) && !hasFlags(KEEP_COLOUR)) {
      const eMaterialState* state = material->state();
      if (state)
        glColor3f(state->emissive.x, state->emissive.y, state->emissive.z);
      else
        glColor3f(0, 0, 0);
    }
    m_geoSet->draw(ctx, i);
  }
  // Lighting is switched on, not put back to an earlier value.
  if (unlit) ctx.setLighting(true);
}

// ---- text ----

void eTriMesh::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "+ TriMesh" << toString().c_str();
  if (m_modifier) os << " mod: " << m_modifier->getTypeInfo()->name;
  os << "\n";
  if (!isKeyToggled(KEY_MESH_DUMP)) return;
  if (m_geoSet) m_geoSet->print(os, indent + 4);
  if (m_material)
    m_material->dump(os, indent + 4);
  else
    os << std::string(size_t(indent + 4), ' ') << " NULL material " << "\n";
}

E_ISECT_ACCEPT int eTriMesh::acceptIsect(eIsectAction& action) { return action.visitTriMesh(this); }
