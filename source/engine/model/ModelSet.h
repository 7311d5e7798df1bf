#pragma once
// eModelSet: the models named by one misc.models string, handed to successive actors of a class in turn;
// eModelSetArray: the registry of every set of the level (theModelSets).
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/scene/TraverseAction2.h"

class Actor;
class eMaterial;
class eModel;
class Gadget;
class Script;

class eModelSet : public eRefCounter {
  E_DECLARE_CLASS(eModelSet)
 public:
  eModelSet() = default;
  ~eModelSet() override;

  void parse(const eString& text, const Script* script);
  eModel* getOrLoadModel(const eString& name, const Script* script);
  // Appends a model made elsewhere, its tracks put in the order of the first model's.
  void addModel(eModel* model);
  eModel* findModel(const char* name) const;
  eModel* getModel(int i) const;
  // A new actor wearing the next model, with its model cache, model proxy and tracks.
  Actor* createInstance();
  void prepare();
  void remapObjects(eMaterialProcessor& mapper);
  void addTracksTo(Actor* actor, eModel* model);

  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  int32_t instanceCounter() const { return m_instanceCounter; }
  int32_t maxXformCount() const { return m_maxXformCount; }
  int modelCount() const { return m_models.count(); }
  eModel* model(int i) const { return m_models[i].get(); }

 private:
  eString m_name;
  int32_t m_instanceCounter = 0;
  int32_t m_maxXformCount = 0;
  eArray<eRefPtr<eModel>> m_models;
};

class eModelSetArray : public eArray<eRefPtr<eModelSet>> {
 public:
  // The set of the string, parsed and registered on first use; answers its next actor.
  static Actor* instantiate(const eString& models, const Script* script);
  static eModelSet* findModelSet(const eString& name);
  static eModelSet* getModelSetOf(const Actor* actor);
  // Finds or parses the set without creating an actor.
  static eModelSet* getOrCreate(const eString& models, const Script* script);
  static void prepareModels();
  static void clear();
  static void remapObjects(eMaterialProcessor& mapper);
};
extern eModelSetArray theModelSets;

// The script class field that names an actor class's models.
constexpr const char* MODELS_CLASS_FIELD = "models";

class Gadget;
// Reports the first model of the actor's set without a sound emitter: the gadget's error, or a fatal error
// without a gadget.
void checkModelSoundEmitters(const Actor* actor, Gadget* gadget);
