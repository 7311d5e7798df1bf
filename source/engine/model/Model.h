#pragma once
// eModel: the xforms and meshes of one actor scene file, flattened into arrays and shared by every actor that
// wears it; the per-actor state lives in eModelCache.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/anim/Ctrl.h"
#include "engine/anim/Track.h"

class eGeoSet;
class eMaterial;
class eNode;
class eSkinModelMod;
class Script;

class eModel : public eRefCounter {
  E_DECLARE_CLASS(eModel)
 public:
  static constexpr int MAX_XFORMS = 512;
  // A model without an emitter of its own gets an omni emitter of these radii.
  static constexpr float DEFAULT_EMITTER_INNER_RADIUS = 500;
  static constexpr float DEFAULT_EMITTER_OUTER_RADIUS = 2000;
  static constexpr int MAX_MODEL_NODE_REFS = 12;
  static constexpr int VIRTUAL_XFORM_SLOTS = 20;
  static constexpr uint8_t NO_SLOT = 255;
  // A virtual xform slot that holds no xform.
  static constexpr uint16_t FREE_VIRTUAL_SLOT = 0xFFFF;
  static constexpr int LIGHTS = 3;

  // Level-of-detail bits of meshes and xforms.
  static constexpr uint16_t LOD_DEFAULT = 0x0001;
  static constexpr uint16_t LOD_NODE_REF_0 = 0x0002;
  static constexpr uint16_t LOD_LOW = 0x2000;
  static constexpr uint16_t LOD_HIGH = 0x4000;
  static constexpr uint16_t LOD_SHADOW = 0x8000;
  // Every bit a draw mask can hold: xforms kept by a '+' name are evaluated whatever is shown.
  static constexpr uint16_t LOD_ANY_SHOWN = 0x7FFF;

  struct Xform {
    eRefPtr<eSRPCtrl> srpCtrl;
    eRefPtr<eFloatCtrl> alphaCtrl;
    uint16_t lodBits = LOD_DEFAULT;
    uint16_t parent = 0;
    uint8_t opSlot = NO_SLOT;
    uint8_t billboard = 0;
    uint8_t independentTime = 0;
  };
  struct Mesh {
    eRefPtr<eGeoSet> geoSet;
    eRefPtr<eMaterial> material;
    eRefPtr<eFloatCtrl> alphaCtrl;
    eRefPtr<eSkinModelMod> skin;
    uint16_t lodBits = LOD_DEFAULT;
    uint16_t xform = 0;
  };

  eModel();
  ~eModel() override;

  // Loads "actors\" + name + ".ar" and flattens it; the script class gives the node references.
  void load(const eString& name, const Script* script);
  // Flattens a loaded subtree whose root is a transform; the subtree may be released afterwards.
  void build(eNode* root, const eString& name, const Script* script);

  int findTrack(const char* name) const;
  int findXform(const char* name) const;
  // Fatal, after printing the model, when there is none.
  int getXform(const char* name) const;
  int findMesh(const char* name) const;
  int allocVirtualXformSlot(const eString& xformName, int xformIndex);
  void prepare();
  void print(std::ostream& os) const;
  void printXforms(std::ostream& os) const;
  void printMeshes(std::ostream& os) const;

  const eString& name() const { return m_name; }
  int xformCount() const { return m_xforms.count(); }
  Xform& xform(int i) { return m_xforms[i]; }
  const Xform& xform(int i) const { return m_xforms[i]; }
  const eString& xformName(int i) const { return m_xformNames[i]; }
  int meshCount() const { return m_meshes.count(); }
  Mesh& mesh(int i) { return m_meshes[i]; }
  const Mesh& mesh(int i) const { return m_meshes[i]; }
  const eString& meshName(int i) const { return m_meshNames[i]; }
  int opaqueMeshCount() const { return m_opaqueMeshCount; }
  int blendedMeshCount() const { return m_blendedMeshCount; }
  int shadowMeshIndex() const { return m_shadowMeshIndex; }
  uint16_t virtualXformSlot(int slot) const { return m_virtualXformSlots[slot]; }
  void setVirtualXformSlot(int slot, int xformIndex) { m_virtualXformSlots[slot] = uint16_t(xformIndex); }
  eTrackPtrArray& tracks() { return m_tracks; }
  const eTrackPtrArray& tracks() const { return m_tracks; }
  eNode* soundEmitter() const { return m_soundEmitter.get(); }

  // The model's light rig; other subsystems may tint the diffuse colours.
  ePoint4 ambient;
  ePoint4 lightDiffuse[LIGHTS];
  ePoint4 lightDirection[LIGHTS];

 private:
  void setupLodBits(eNode* root, const Script* script);
  // Gives the bit to every mesh named by the pattern and to every mesh below an xform it names.
  bool setMeshBits(eNode* root, const char* pattern, uint16_t bit, bool mustMatch);
  void addMeshBit(int mesh, uint16_t bit);
  void markXformChain(int xform, uint16_t bits);
  // The skin of a mesh node's physique modifier, bones renumbered to the transform list.
  eRefPtr<eSkinModelMod> makeSkin(eNode* meshNode, const eArray<eNode*>& transforms, eArray<uint8_t>& used);

  eString m_name;
  eArray<Xform> m_xforms;
  eArray<eString> m_xformNames;
  eArray<Mesh> m_meshes;
  uint16_t m_opaqueMeshCount = 0;
  uint16_t m_blendedMeshCount = 0;
  eArray<eString> m_meshNames;
  eRefPtr<eNode> m_soundEmitter;
  eTrackPtrArray m_tracks;
  int32_t m_shadowMeshIndex = -1;
  uint16_t m_virtualXformSlots[VIRTUAL_XFORM_SLOTS];
  // The nodes of the subtree being built, parallel to m_xforms and m_meshes.
  eArray<eNode*> m_xformNodes;
  eArray<eNode*> m_meshNodes;
};

// The alpha controller of an xform or mesh node: its own, a constant one for an alpha other than 1, or the same
// tests on a parent that is exactly an eGroup; null for none.
eRefPtr<eFloatCtrl> getAlphaCtrl(eNode* node);
