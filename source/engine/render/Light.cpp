/*
 * Stores light colours and placement in scene nodes and writes them into a numbered GL light
 * whenever setup runs. The base setup sends the colours; the omni and directional kinds call it
 * first and then send a position or direction, while the ambient kind replaces it. GL transforms a
 * light position by the model-view matrix current at that call, so these two load a suitable
 * matrix first and restore the old one at the end. When the context asks for light markers, the
 * same step also draws them.
 */
#include "engine/render/Light.h"

#include <cmath>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "port/gl/GL.h"

// eLight's record accessor is inline in its header: only the binding is here.
static eClassBinder s_binder_eLight(eLight::staticTypeInfo(), nullptr, nullptr);
E_IMPLEMENT_TABLE_CLASS(eOmniLight, eOmniLight, &eOmniLight::classHandler)
E_IMPLEMENT_TABLE_CLASS(eDirectionalLight, eDirectionalLight, nullptr)
E_IMPLEMENT_TABLE_CLASS(eAmbientLight, eAmbientLight, nullptr)

namespace {
const float NO_COLOUR[4] = {0, 0, 0, 0};
const float ARROW_COLOUR[3] = {1, 1, 0};
const float EYE_LINE_COLOUR[3] = {1, 0, 0.5f};

// The archive decides whether this reads or writes, so the order of the calls is the stored
// format.
void serializeColour(Archive& ar, float rgba[4]) {
  for (int i = 0; i < 4; ++i) ar.serializeFloat(rgba[i]);
}

void printColour(std::ostream& os, const char* label, const float rgba[4]) {
  os << label << rgba[0] << " " << rgba[1] << " " << rgba[2] << " " << rgba[3] << "\n";
}

// A w of 1 makes p a place; a w of 0 makes it a direction, on which translation has no effect. The
// matrix p is meant for must be loaded before this call.
void setPosition(int slot, const ePoint3& p, float w) {
  const float position[4] = {p.x, p.y, p.z, w};
  glLightfv(GLenum(GL_LIGHT0 + slot), GL_POSITION, position);
}

// The world SRP of the nearest transform above the node, or null.
const eSRP* ancestorWorld(eNode* node) {
  eTransform* t = node->getParentTransform();
  return t ? &t->world() : nullptr;
}

// Without a transform above the node, its local space already is world space.
ePoint3 worldPosition(eNode* node, const ePoint3& local) {
  const eSRP* world = ancestorWorld(node);
  return world ? world->transformPoint(local) : local;
}

// Loads the base of the context's matrix stack into GL. The push and pop leave that stack as it
// was, but the GL matrix stays changed, so callers enclose this in glPushMatrix and glPopMatrix.
void loadViewMatrix(eDrawContext& ctx) {
  ctx.matrixStack.push();
  ctx.matrixStack.loadBase();
  ctx.loadMatrixStackTop();
  ctx.matrixStack.pop();
}

// top points just past the arguments: x, y and z lie at top[-3], top[-2] and top[-1]. Answering
// top - 3 removes them and leaves no result.
ScriptCell* omniSetPosition(eObject* object, ScriptCell* top) {
  auto* light = static_cast<eOmniLight*>(object);
  light->position = {cellToFloat(top[-3]), cellToFloat(top[-2]), cellToFloat(top[-1])};
  return top - 3;
}
}  // namespace

// ---- eLight ----

eLight::eLight() {
  setFlags(DRAW_PASS_D3);
  ++s_liveCount;
}

// Attached only once its pass bit is set, so that the parent's pass bits include it.
eLight::eLight(const eString& name, eGroup* parent) : eLight() {
  setName(name);
  if (parent) attachTo(parent);
}

eLight::eLight(const eLight* source, Cloner& cloner) : eNode(source, cloner) {
  // This constructor does not run the default one, so it must set the pass bit and count the light
  // itself; the destructor lowers the count for either.
  setFlags(DRAW_PASS_D3);
  ++s_liveCount;
  for (int i = 0; i < 4; ++i) {
    diffuse[i] = source->diffuse[i];
    ambient[i] = source->ambient[i];
    specular[i] = source->specular[i];
  }
}

eLight::~eLight() { --s_liveCount; }

void eLight::serialize(Archive& ar) {
  // Base data first, then diffuse, ambient, specular. This order is the archive layout and differs
  // from the one print uses.
  eNode::serialize(ar);
  serializeColour(ar, diffuse);
  serializeColour(ar, ambient);
  serializeColour(ar, specular);
}

void eLight::print(std::ostream& os, int indent) {
  eNode::print(os, indent);
  printColour(os, "ambient:  ", ambient);
  printColour(os, "diffuse:  ", diffuse);
  printColour(os, "specular: ", specular);
}

void eLight::setup(eDrawContext&, int slot) {
  GLenum light = GLenum(GL_LIGHT0 + slot);
  // Without a visibility controller the colours go out unscaled, whatever alpha the node stores.
  if (!visibilityCtrl()) {
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_SPECULAR, specular);
    return;
  }
  // With a controller all four components are scaled, the fourth included: a diffuse of 0.8 at
  // alpha 0.5 is sent as 0.4.
  float a = alpha();
  float d[4], m[4], s[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = diffuse[i] * a;
    m[i] = ambient[i] * a;
    s[i] = specular[i] * a;
  }
  glLightfv(light, GL_DIFFUSE, d);
  glLightfv(light, GL_AMBIENT, m);
  glLightfv(light, GL_SPECULAR, s);
}

// ---- eOmniLight ----

eOmniLight::eOmniLight(const eOmniLight* source, Cloner& cloner)
    : eLight(source, cloner),
      position(source->position),
      constantAttenuation(source->constantAttenuation),
      linearAttenuation(source->linearAttenuation),
      quadraticAttenuation(source->quadraticAttenuation) {}

int eOmniLight::receiveMsg(eMsg* msg) { return handleOmniMsg(this, msg); }

int eOmniLight::classHandler(eObject*, eMsg* msg) { return handleOmniMsg(nullptr, msg); }

// Serves both instances and the class itself, for which light is null, so the method listing must
// not touch light. The message goes on to the node handler even after the listing.
int eOmniLight::handleOmniMsg(eOmniLight* light, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg))
    e->enumStackProc("setPosition", &omniSetPosition, staticTypeInfo(), SET_POSITION_SIGNATURE);
  return handleNodeMsg(light, msg);
}

void eOmniLight::serialize(Archive& ar) {
  eLight::serialize(ar);
  ar.serializeFloat(position.x);
  ar.serializeFloat(position.y);
  ar.serializeFloat(position.z);
  ar.serializeFloat(constantAttenuation);
  ar.serializeFloat(linearAttenuation);
  ar.serializeFloat(quadraticAttenuation);
}

void eOmniLight::print(std::ostream& os, int indent) {
  eLight::print(os, indent);
  os << std::string(size_t(indent), ' ') << "atten: c: " << constantAttenuation << ", l: " << linearAttenuation
     << ", q: " << quadraticAttenuation << "\n";
  // At this distance the quadratic term reaches 1: a factor of 0.0001 gives a radius of 100. The
  // test keeps zero out of the division.
  if (quadraticAttenuation > 0)
    os << std::string(size_t(indent), ' ') << "far atten start radius: c: " << 1 / std::sqrt(quadraticAttenuation)
       << "\n";
}

void eOmniLight::setup(eDrawContext& ctx, int slot) {
  eLight::setup(ctx, slot);
  GLenum light = GLenum(GL_LIGHT0 + slot);
  ePoint3 world = worldPosition(this, position);
  glPushMatrix();
  // The position is already in world space, so only the view may be applied to it, not the matrix
  // of a node being drawn.
  loadViewMatrix(ctx);
  setPosition(slot, world, 1);
  glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation);
  glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation);
  glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
  // The markers use world coordinates and therefore have to be drawn before the old matrix
  // returns. Their colour is the stored diffuse, without the controller's alpha.
  if (ctx.lightMarkers) {
    ctx.unbindMaterial();
    ctx.setColor(diffuse[0], diffuse[1], diffuse[2]);
    ctx.drawDebugSphere(world, MARKER_RADIUS, true);
    if (quadraticAttenuation > 0) ctx.drawDebugSphere(world, 1 / std::sqrt(quadraticAttenuation), false);
    ctx.endDebugDraw();
  }
  glPopMatrix();
}

// ---- eDirectionalLight ----

eDirectionalLight::eDirectionalLight(const eDirectionalLight* source, Cloner& cloner)
    : eLight(source, cloner), direction(source->direction) {
  // The target goes through the cloner, which settles what the copy refers to.
  m_target = cloner.cloneRef(source->m_target);
}

eDirectionalLight::~eDirectionalLight() = default;

void eDirectionalLight::setTarget(eTransform* target) { m_target = target; }

void eDirectionalLight::serialize(Archive& ar) {
  eLight::serialize(ar);
  ar.serializeFloat(direction.x);
  ar.serializeFloat(direction.y);
  ar.serializeFloat(direction.z);
  if (ar.isLoading()) m_target.release();
  ar.serializeRef(m_target);
}

void eDirectionalLight::print(std::ostream& os, int indent) {
  eLight::print(os, indent);
  os << std::string(size_t(indent), ' ');
  if (m_target)
    os << "target name: " << m_target->name().c_str() << ", target address: " << static_cast<void*>(m_target.get())
       << "\n";
  else
    os << "target = null\n";
}

void eDirectionalLight::setup(eDrawContext& ctx, int slot) {
  eLight::setup(ctx, slot);
  glPushMatrix();
  // A target takes precedence: the EYE_SPACE flag is looked at only without one.
  if (m_target) {
    loadViewMatrix(ctx);
    ePoint3 from = worldPosition(this, {0, 0, 0});
    // The light stands at the origin of its nearest ancestor transform. From (0, 0, 10) with a
    // target at (0, 0, 0) the direction is (0, 0, 10), pointing back to the light. The result
    // overwrites the public field and is not normalized.
    direction = from - m_target->world().pos;
    setPosition(slot, direction, 0);
    if (ctx.lightMarkers) {
      ctx.unbindMaterial();
      ctx.setColor(diffuse[0], diffuse[1], diffuse[2]);
      ctx.drawDebugSphere(from, MARKER_RADIUS, true);
      ctx.setColor(ARROW_COLOUR[0], ARROW_COLOUR[1], ARROW_COLOUR[2]);
      drawDebugArrow(from, m_target->world().pos);
      ctx.endDebugDraw();
    }
  } else {
    if (hasFlags(EYE_SPACE)) {
      // Under the identity matrix GL takes the direction as eye coordinates, so it turns with the
      // camera.
      glLoadIdentity();
      setPosition(slot, direction, 0);
    } else {
      ctx.matrixStack.push();
      ctx.matrixStack.loadBase();
      // Here the direction is in the ancestor's space, so that world SRP is put on top of the
      // view; with w = 0 only its rotation and scale matter.
      if (const eSRP* world = ancestorWorld(this)) ctx.matrixStack.multiplySRP(*world);
      ctx.loadMatrixStackTop();
      setPosition(slot, direction, 0);
      ctx.matrixStack.pop();
    }
    if (ctx.lightMarkers) {
      // Lighting is off so that the line shows its plain colour; the attribute push restores it.
      glPushAttrib(GL_LIGHTING_BIT);
      glDisable(GL_LIGHTING);
      ctx.setColor(EYE_LINE_COLOUR[0], EYE_LINE_COLOUR[1], EYE_LINE_COLOUR[2]);
      // The line starts at the origin of the matrix loaded above, eye or ancestor space. The
      // default direction (1, 0, 0) reaches (100, 0, 0).
      ctx.drawDebugLine({0, 0, 0}, direction * MARKER_LINE_LENGTH);
      glPopAttrib();
    }
  }
  glPopMatrix();
}

// ---- eAmbientLight ----

eAmbientLight::eAmbientLight() {
  // Setup sends black in any case; this makes the stored and printed diffuse agree with it.
  for (float& c : diffuse) c = 0;
}

void eAmbientLight::setup(eDrawContext&, int slot) {
  GLenum light = GLenum(GL_LIGHT0 + slot);
  // Black is written explicitly because the slot may still hold the colours of another light. The
  // base setup is not called, so a visibility controller does not dim this light.
  glLightfv(light, GL_DIFFUSE, NO_COLOUR);
  glLightfv(light, GL_AMBIENT, ambient);
  glLightfv(light, GL_SPECULAR, NO_COLOUR);
}

// ---- node helpers ----

void setNodeFlag16(eNode* node, bool on) {
  if (on)
    node->setFlags(eDirectionalLight::EYE_SPACE);
  else
    node->clearFlags(eDirectionalLight::EYE_SPACE);
}

float getStartAlpha(const eNode* node) {
  eFloatCtrl* ctrl = node->visibilityCtrl();
  // Evaluates the controller directly at time 0, independent of the node's present alpha.
  return ctrl ? ctrl->evaluate(0) : node->alpha();
}
