/*
 * Sizes, archives, prints and draws two shapes that exist only as numbers, without vertices. Both
 * bounds follow from the radius and height in the node's own space. Drawing runs the base class
 * first, then loads the node's transform, drops the material and sets a plain colour for the
 * wireframe. Queries enter through acceptIsect, which hands the node to the action's visit method
 * for its type.
 */
#include "engine/geometry/PrimitiveNodes.h"

#include <cmath>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoGL.h"
#include "port/gl/GLUT.h"
#include "engine/render/DrawContext.h"
#include "engine/physics/IsectAction.h"

E_IMPLEMENT_TABLE_CLASS(eCylNode, eCylNode, nullptr)
E_IMPLEMENT_TABLE_CLASS(eSphNode, eSphNode, nullptr)

namespace {
constexpr int KEY_COLLISION_SPHERES = 'w';
constexpr float SPHERE_GREY = 0.2f;

// The indent must not be negative, since the cast to size_t would turn it into a huge length.
void printMaterial(std::ostream& os, const eMaterial* material, int indent) {
  if (material)
    material->dump(os, indent + 4);
  else
    os << std::string(size_t(indent + 4), ' ') << " NULL material ";
}
}  // namespace

// ---- cylinder ----

void eCylNode::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  ar.serializeFloat(m_radius);
  ar.serializeFloat(m_height);
}

void eCylNode::computeBound() {
  // Centred at half height, with half the diagonal of the bounding box as radius, so it encloses
  // the box and not just the cylinder. Radius 3 and height 8 give sqrt(18 + 16), about 5.83,
  // though the rims lie only 5 from the centre.
  setBoundSphere(eSphere{{0, 0, m_height / 2}, std::sqrt(2 * m_radius * m_radius + m_height * m_height / 4)});
}

void eCylNode::computeBoxBound() { m_boxBound = eBox3{{-m_radius, -m_radius, 0}, {m_radius, m_radius, m_height}}; }

int eCylNode::setMaterial(eMaterial* material) {
  m_material = material;
  return 0;
}

void eCylNode::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "+ CylNode" << toString().c_str() << "\n";
  os << std::string(size_t(indent + 1), ' ') << "radius : " << m_radius << " height : " << m_height << "\n";
  printMaterial(os, m_material.get(), indent);
}

void eCylNode::innerDraw(eDrawContext& ctx) {
  eGeometry::innerDraw(ctx);
  ctx.loadTransform();
  ctx.unbindMaterial();
  glColor3f(1, 0, 0);
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricDrawStyle(quadric, GLU_LINE);
  // gluCylinder builds from z = 0 up to z = height, the same span as the box bound, so no offset
  // is needed.
  gluCylinder(quadric, m_radius, m_radius, m_height, DEBUG_SLICES, DEBUG_STACKS);
  gluDeleteQuadric(quadric);
}

// ---- sphere ----

void eSphNode::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  ar.serializeFloat(m_radius);
}

void eSphNode::computeBound() { setBoundSphere(eSphere{{0, 0, 0}, m_radius}); }

void eSphNode::computeBoxBound() {
  m_boxBound = eBox3{{-m_radius, -m_radius, -m_radius}, {m_radius, m_radius, m_radius}};
}

int eSphNode::setMaterial(eMaterial* material) {
  m_material = material;
  return 0;
}

void eSphNode::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "+ SphNode" << toString().c_str() << "\n";
  os << std::string(size_t(indent + 1), ' ') << "radius : " << m_radius << "\n";
  printMaterial(os, m_material.get(), indent);
}

void eSphNode::innerDraw(eDrawContext& ctx) {
  // Returning here skips the base class's drawing too; the cylinder has no such test.
  if (!isKeyToggled(KEY_COLLISION_SPHERES)) return;
  eGeometry::innerDraw(ctx);
  ctx.loadTransform();
  ctx.unbindMaterial();
  glColor3f(SPHERE_GREY, SPHERE_GREY, SPHERE_GREY);
  glutWireSphere(m_radius, DEBUG_SLICES, DEBUG_STACKS);
}

E_ISECT_ACCEPT int eCylNode::acceptIsect(eIsectAction& action) { return action.visitCylNode(this); }

E_ISECT_ACCEPT int eSphNode::acceptIsect(eIsectAction& action) { return action.visitSphNode(this); }
