#pragma once
// The skin manager: for every mesh below its actor whose material uses a skin texture it builds one material
// per skin, and switches all those meshes to one skin on request.
#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Gadget.h"

class eMaterial;
class eTexture;
class eTriMesh;

class eSkinManagerBase : public Gadget, public eTraverseAction {
  E_DECLARE_CLASS(eSkinManagerBase)
 public:
  static constexpr int MAX_SKINS = 4;

  struct Entry {
    eTriMesh* mesh;  // not counted: a node below the actor
    eRefPtr<eMaterial> materials[MAX_SKINS];
  };

  ~eSkinManagerBase() override;

  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  int visit(eNode* node) override;

  virtual void collectSkinnedMeshes();
  virtual bool isSkinTexture(const eTexture* layer) const = 0;
  virtual eString skinFileName(const eString& name, int index) const = 0;
  virtual int numSkins() const = 0;

  // Every mesh takes its material of the skin; an index outside the built skins is ignored.
  void changeMaterials(int skin);
  // Runs the action over every mesh once in each of its skins, then puts the shown skin back.
  void traverseSkins(eTraverseAction& action);
  eMaterial* makeSkinMaterial(eMaterial* material, int index) const;

  int entryCount() const { return m_entries.count(); }
  const Entry& entry(int i) const { return m_entries[i]; }

 protected:
  void clearEntries();

  eArray<Entry> m_entries;
};

class eSkinManager : public eSkinManagerBase {
  E_DECLARE_CLASS(eSkinManager)
 public:
  static constexpr const char* SKIN_FOLDER = "\\skin1\\";

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;

  void collectSkinnedMeshes() override;
  bool isSkinTexture(const eTexture* layer) const override;
  eString skinFileName(const eString& name, int index) const override;
  int numSkins() const override { return numSkinsProperty; }

  eString textureName;
  int32_t numSkinsProperty = MAX_SKINS;
};
