#pragma once
// Skinned meshes: ePhyTriMesh skins a scene-file mesh from bone nodes, eSkinModelMod skins a model mesh from the
// evaluated xforms of the model cache being drawn. Each vertex follows one to three bones with fixed weights.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/GeoArray.h"
#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"

class eGeoSet;
class eNode;
class eTriMesh;

// Skinning matrices filled before each skinning: a skinned mesh has at most this many bones.
constexpr int MAX_SKIN_BONES = 64;
// Bones a vertex follows at most.
constexpr int MAX_SKIN_INFLUENCES = 3;
// Archives before this version store no chained modifier.
constexpr int32_t SKIN_CHAINED_MODIFIER_VERSION = 123;

class ePhyTriMesh : public eModifier {
  E_DECLARE_CLASS(ePhyTriMesh)
 public:
  struct Bone {
    // Not counted, so that a bone above its own mesh cannot keep the tree alive; a bone node that is
    // destroyed leaves the skins that name it.
    eNode* node;
    eMatrix4 offset;
  };

  ePhyTriMesh() = default;
  ePhyTriMesh(const ePhyTriMesh* source, Cloner& cloner);
  ~ePhyTriMesh() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new ePhyTriMesh(this, cloner); }
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void remapVertices(const eGeoArray<uint16_t>* indices) override;
  bool sharesGeoSet() const override { return true; }
  // Positions and normals of the current slot := the weighted sum of the vertex's bone matrices applied to
  // the sources; with a vertex buffer the result is uploaded.
  virtual void skin(eGeoSet* set, const eMatrix4* bones);

  eTriMesh* owner() const { return m_owner; }
  void setOwner(eTriMesh* mesh) { m_owner = mesh; }
  eModifier* chained() const { return m_chained.get(); }
  void setChained(eModifier* modifier) { m_chained = modifier; }
  const eArray<Bone>& bones() const { return m_bones; }
  void addBone(eNode* node, const eMatrix4& offset);
  void clearBones();
  // The skin vertices and source arrays a set takes over from a loaded skin.
  eGeoArray<ePhyVertex>* skinVertices() const { return m_skinVertices.get(); }
  void setSkinVertices(eGeoArray<ePhyVertex>* vertices) { m_skinVertices = vertices; }
  e3fXArray* sourcePositions() const { return m_sourcePositions.get(); }
  e3fXArray* sourceNormals() const { return m_sourceNormals.get(); }
  void setSources(e3fXArray* positions, e3fXArray* normals);
  // Shares the skin vertices and sources with a set that has none of its own; without sources and without a
  // chained modifier the set's current arrays are copied as the bind pose, since skinning overwrites them.
  void giveArraysTo(eGeoSet* set);

  // Drops the bone references of every physique-skinned mesh of the subtree.
  static void unrefPhysiqueBones(eNode* root);
  // Skins still naming a bone node, for the checks.
  static int boneHolderCount(const eNode* node);

 protected:
  eRefPtr<eModifier> m_chained;

 private:
  // The fault of the loaded records against the bone list, empty when they are sound.
  eString findRecordFault() const;
  static void dropDestroyedBone(eNode* node);

  eTriMesh* m_owner = nullptr;  // not counted
  eArray<Bone> m_bones;
  eRefPtr<eGeoArray<ePhyVertex>> m_skinVertices;
  eRefPtr<e3fXArray> m_sourcePositions;
  eRefPtr<e3fXArray> m_sourceNormals;
};

class eSkinModelMod : public ePhyTriMesh {
  E_DECLARE_CLASS(eSkinModelMod)
 public:
  struct Bone {
    int32_t xform;
    eMatrix4 offset;
  };

  eSkinModelMod() = default;
  ~eSkinModelMod() override = default;

  // Bone i := its offset followed by the current model cache's matrix of its xform; then the skinning.
  void apply(eGeoSet* set, eDrawContext& ctx) override;

  eArray<Bone>& modelBones() { return m_modelBones; }
  const eArray<Bone>& modelBones() const { return m_modelBones; }

 private:
  eArray<Bone> m_modelBones;
};

// Makes a mesh built in code physique-skinned: one record per vertex (grouped by bone count, one-bone records
// first), the bones with their bind-pose offsets; the mesh's current arrays become the bind pose. The skin goes to
// the mesh's vertex set, where archives keep it (loading moves it to the mesh). Fatal when the records do not fit.
eRefPtr<ePhyTriMesh> attachSkin(eTriMesh* mesh, const eArray<ePhyVertex>& records,
                                const eArray<ePhyTriMesh::Bone>& bones);
// The fault of a skinned set against its bone count, empty when it is sound: skin records that do not match the
// vertices, are not grouped by bone count, or name a bone at or past the count.
eString findSkinFault(const eGeoSet* set, int boneCount);
// The grow-only upload buffer of skinning with a vertex buffer, in floats.
int32_t skinScratchCapacity();
