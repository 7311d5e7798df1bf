#pragma once
// eMeshInstanceMgr: loads an animated decoration once per name, keeps its scene running, applies its mesh
// modifiers once per frame, and gives every requesting group plain triangle meshes sharing that geometry.
#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/ScriptApi.h"
#include "engine/script/vm/ScriptType.h"

class eDrawContext;
class eGeoSet;
class eMaterialProcessor;
class eNode;
class eScene;
class eTriMesh;

class eMeshInstanceMgr : public Gadget {
  E_DECLARE_CLASS(eMeshInstanceMgr)
 public:
  static constexpr const char* GADGET_NAME = "theMeshInstanceMgr";
  static constexpr const char* SCENE_FOLDER = "build/actors/";
  static constexpr const char* SCENE_EXTENSION = ".ar";
  // Script "attach": no value, a node and a string.
  static constexpr uint32_t ATTACH_SIGNATURE =
      TYPE_VOID + SIGNATURE_DIGITS * (TYPE_NODE + SIGNATURE_DIGITS * uint32_t(TYPE_STR));

  struct Record {
    eString name;
    eRefPtr<eScene> root;
    eArray<eTriMesh*> meshes;  // owned by root
    eArray<eRefPtr<eGeoSet>> geoSets;
  };

  eMeshInstanceMgr();
  ~eMeshInstanceMgr() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  // The record of the name, its scene loaded from SCENE_FOLDER + name + SCENE_EXTENSION when new.
  Record& getOrLoad(const eString& name);
  // New meshes under the group sharing the record's geometry; nothing for a node that is not a group.
  void attach(eNode* node, const eString& name);
  void updateAndBuild(eDrawContext& ctx);
  void deleteDisplayLists();
  void beginInstances();
  void clear();
  // Each source mesh takes the mapper's answer for its material; meshes made by attach keep theirs.
  void remapMaterials(eMaterialProcessor& mapper);

  static eRefPtr<eGeoSet> makeInstanceGeoSet(eTriMesh* source);

  int recordCount() const { return m_records.count(); }
  Record& record(int i) { return *m_records[i]; }

  // Answers whether the game is frozen; without it the instances always advance.
  static inline bool (*isGameFrozen)() = nullptr;

 private:
  eArray<Record*> m_records;
};

// The run's one manager, never released.
eMeshInstanceMgr* theMeshInstanceMgr();
