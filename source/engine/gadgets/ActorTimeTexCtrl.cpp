/*
 * Drives a texture offset from an actor's clock by placing a controller in the mesh's texture
 * transform. The gadget makes one controller per begin and shares it between the U and V offsets
 * of whatever meshes a script passes in, so begin must run before the install calls. A script call
 * goes through a native wrapper to an install method, which looks up the transform and then sets
 * the controller on it.
 */
#include "engine/gadgets/ActorTimeTexCtrl.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/TexTransform.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eActorTimeTexTransformCtrl, eActorTimeTexTransformCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eInstallActorTimeTexTransformCtrl, eInstallActorTimeTexTransformCtrl,
                        &eInstallActorTimeTexTransformCtrl::classHandler)

namespace {
// The cast relies on the procedure being registered for this class in classHandler. The zero is a
// filler, as the signature declares no result.
ScriptCell nativeInstallU(eObject* object, ScriptCell node) {
  static_cast<eInstallActorTimeTexTransformCtrl*>(object)->installUCtrl(cellToObject<eNode>(node));
  return 0;
}
ScriptCell nativeInstallV(eObject* object, ScriptCell node) {
  static_cast<eInstallActorTimeTexTransformCtrl*>(object)->installVCtrl(cellToObject<eNode>(node));
  return 0;
}
}  // namespace

float eActorTimeTexTransformCtrl::evaluate(float) const { return m_actor ? m_actor->anim().outerTime() : 0; }

eInstallActorTimeTexTransformCtrl::eInstallActorTimeTexTransformCtrl() = default;

eInstallActorTimeTexTransformCtrl::~eInstallActorTimeTexTransformCtrl() { m_ctrl.release(); }

int eInstallActorTimeTexTransformCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("installUCtrl", &nativeInstallU, staticTypeInfo(), INSTALL_SIGNATURE);
    e->enumSimpleProc("installVCtrl", &nativeInstallV, staticTypeInfo(), INSTALL_SIGNATURE);
  }
  return defaultClassHandler(object, msg);
}

void eInstallActorTimeTexTransformCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A new begin makes a new controller. Transforms that received the previous one are not updated
  // here; they change at the next install call.
  m_ctrl = eRefPtr<eActorTimeTexTransformCtrl>(new eActorTimeTexTransformCtrl(actor));
}

eRefPtr<eTexTransform> eInstallActorTimeTexTransformCtrl::findTexTransform(eNode* node) {
  // With a null node the install methods set their controller on this temporary transform, so they
  // need no null check and no mesh is touched.
  if (!node) return eRefPtr<eTexTransform>(new eTexTransform);
  // The checks run in the order of the chain from node to mesh, material, layer and transform,
  // because each step uses the one before. The casts and calls below rely on error() not
  // returning.
  if (!node->isKindOf<eTriMesh>())
    error("'%s' - need eTriMesh, got %s.", node->name().c_str(), node->getTypeInfo()->name);
  eMaterial* material = static_cast<eTriMesh*>(node)->material();
  if (!material) error("No material assigned to eTriMesh '%s'.", node->name().c_str());
  if (material->layerCount() == 0)
    error("No diffuse map in material assigned to eTriMesh '%s'.", node->name().c_str());
  eTexture* texture = material->layer(0);
  if (!texture || !texture->transform())
    error("Need animated UV Transform (eTexTransform) in material assigned to eTriMesh '%s'.", node->name().c_str());
  return eRefPtr<eTexTransform>(texture->transform());
}

void eInstallActorTimeTexTransformCtrl::installUCtrl(eNode* node) {
  eRefPtr<eTexTransform> transform = findTexTransform(node);
  // Comparing first makes a repeated install on the same transform do nothing.
  if (transform->uOffset() != m_ctrl.get()) transform->setUOffset(m_ctrl.get());
}

void eInstallActorTimeTexTransformCtrl::installVCtrl(eNode* node) {
  eRefPtr<eTexTransform> transform = findTexTransform(node);
  if (transform->vOffset() != m_ctrl.get()) transform->setVOffset(m_ctrl.get());
}
