#pragma once
// Model scenes built in code for the model tests: transforms, quads and skins, and fatal-error texts.
#include <functional>
#include <string>

#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/model/Model.h"
#include "engine/model/Skin.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Transform.h"
#include "engine/script/vm/Script.h"
#include "core/FatalMessage.h"

inline eTransform* addTransform(eGroup* parent, const char* name, const ePoint3& position = {0, 0, 0}) {
  auto* t = new eTransform(name, parent);
  t->setPosition(position);
  return t;
}

// A w x h quad with its corner at (x, y), white, in the xy plane.
inline eTriMesh* addQuad(eGroup* parent, const char* name, float x = 0, float y = 0, float w = 1, float h = 1) {
  eRefPtr<eGeoSet> set = createQuadGeoSet(w, h, {x, y, 0, 0}, false);
  set->addArrays(eGeoSet::HAS_NORMALS);
  for (int v = 0; v < set->vertexCount(); ++v) (*set->normals())[v] = {0, 0, 1, 0};
  eRefPtr<eTriMesh> mesh = createTriMeshNode(nullptr, name, set.get());
  mesh->attachTo(parent);
  return mesh.get();
}

// A skin counts its bones, so a mesh skinned to its own ancestor holds the tree that holds it: the skin
// lets its bones go when this leaves its scope.
struct BonesReleasedAtEnd {
  ePhyTriMesh* skin;
  ~BonesReleasedAtEnd() { skin->clearBones(); }
};

// Every vertex of the mesh follows the one bone with the weight.
inline ePhyTriMesh* skinToOneBone(eTriMesh* mesh, eNode* bone, float weight = 1,
                                  const eMatrix4& offset = eMatrix4::identity()) {
  eArray<ePhyVertex> records;
  for (int32_t v = 0; v < mesh->geoSet()->vertexCount(); ++v) records.append(ePhyVertex{{0, 0, 0}, 1, {weight, 0, 0}});
  eArray<ePhyTriMesh::Bone> bones;
  bones.append(ePhyTriMesh::Bone{bone, offset});
  return attachSkin(mesh, records, bones).get();
}

inline eRefPtr<eModel> buildModel(eNode* root, const char* name = "m", const Script* script = nullptr) {
  eRefPtr<eModel> model = new eModel;
  model->build(root, name, script);
  return model;
}

inline eRefPtr<Script> scriptWithNodeRefs(std::initializer_list<const char*> texts) {
  eRefPtr<Script> script = new Script;
  script->setName("Cls");
  int i = 0;
  for (const char* text : texts) script->modelNodes().append(Script::ModelNode{eString::format("ref%i", i++), text});
  return script;
}
