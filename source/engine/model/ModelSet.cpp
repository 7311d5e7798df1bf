/*
 * Loads the models named in a string, gives them a common track order and builds actors that wear
 * them in turn. The registry finds a set by its exact string, or parses and stores a new one, and
 * createInstance then wires an actor to a cache, a proxy and the tracks. The first model of a set
 * is the reference: later ones are reordered to its tracks as they are added, so a track index
 * means the same in each model. Sets stay in theModelSets until clear.
 */
#include "engine/model/ModelSet.h"

#include <cctype>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/material/Material.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelProxy.h"
#include "engine/model/Skin.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_CLASS(eModelSet, eModelSet, &defaultClassHandler)

#define modelFatal(...) (eLogf_SetLocation("model", __LINE__), eLogf_Error(__VA_ARGS__))

eModelSetArray theModelSets;

namespace {
constexpr int MAX_SORTED_TRACKS = eMultiSRPCtrl::MAX_REORDER_TRACKS;

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

template <typename T>
void reorderOnce(eCtrlBase* ctrl, const int16_t* map, int n, eArray<const eCtrlBase*>& done) {
  // Controllers can be shared between xforms, meshes and the sound emitter, and each must be
  // permuted just once: applying the map {1, 0} twice would restore the old order. Null and single
  // controllers are skipped.
  if (!ctrl || !ctrl->isKindOf(eMultiCtrl<T>::staticTypeInfo()) || done.indexOf(ctrl) >= 0) return;
  done.append(ctrl);
  static_cast<eMultiCtrl<T>*>(ctrl)->reorderSubCtrls(map, n);
}

// The model's tracks become the reference's, by name, with one shared empty track where the model lacks one;
// the per-track controllers of the model follow.
void sortTracksInModel(eModel* model, const eModel* reference) {
  int n = reference->tracks().count();
  // The map is a fixed array on the stack, so the count has to be checked before it is filled.
  if (n > MAX_SORTED_TRACKS)
    modelFatal("sortAnimsInModel: using %s: %i is too many tracks (max %i)", reference->name().c_str(), n,
               MAX_SORTED_TRACKS);
  int16_t map[MAX_SORTED_TRACKS];
  // map[i] is the model's own index of the reference's track i, negative when it has none.
  // Reference idle, run, jump and model run, idle give {1, 0, -1}. The names must be looked up
  // before the model's track list is replaced below.
  for (int i = 0; i < n; ++i) map[i] = int16_t(model->findTrack(reference->tracks()[i]->name.c_str()));
  // A root visibility that misses the last tracks shows there as in the first.
  if (model->xformCount() > 0) {
    eCtrlBase* visibility = model->xform(0).alphaCtrl.get();
    if (visibility && visibility->isKindOf(eMultiCtrl<float>::staticTypeInfo())) {
      auto* multi = static_cast<eMultiCtrl<float>*>(visibility);
      if (multi->subCtrls.count() > 0 && multi->subCtrls.count() < model->tracks().count())
        multi->subCtrls.append(multi->subCtrls[0]);
    }
  }
  eTrackPtrArray sorted;
  eRefPtr<eTrack> empty;
  for (int i = 0; i < n; ++i) {
    if (map[i] >= 0) {
      // Takes the reference's track object, not the model's, so the models of a set share their
      // tracks. Tracks that the reference lacks are dropped.
      sorted.append(reference->tracks()[i]);
      continue;
    }
    if (!empty) empty = new eTrack(eString(), 0, 0, LOOP_QUARTZ);
    sorted.append(empty);
  }
  model->tracks() = sorted;
  eArray<const eCtrlBase*> done;
  for (int x = 0; x < model->xformCount(); ++x) {
    reorderOnce<eSRP>(model->xform(x).srpCtrl.get(), map, n, done);
    reorderOnce<float>(model->xform(x).alphaCtrl.get(), map, n, done);
  }
  for (int m = 0; m < model->meshCount(); ++m) reorderOnce<float>(model->mesh(m).alphaCtrl.get(), map, n, done);
  if (!model->soundEmitter() || !model->soundEmitter()->isKindOf<eSndEmiter>()) return;
  auto* emitter = static_cast<eSndEmiter*>(model->soundEmitter());
  reorderOnce<eSRP>(emitter->getCtrl(), map, n, done);
  reorderOnce<float>(emitter->visibilityCtrl(), map, n, done);
  eArray<eRefPtr<eSoundCtrl>>& sounds = emitter->tracks();
  if (sounds.isEmpty()) return;
  // The old list is kept because the loop rebuilds the array in place. A track without a sound of
  // its own gets the first: the map {1, 0, -1} turns a, b into b, a, a.
  eArray<eRefPtr<eSoundCtrl>> old = sounds;
  sounds.clear();
  for (int i = 0; i < n; ++i) sounds.append(map[i] >= 0 && map[i] < old.count() ? old[map[i]] : old[0]);
}

const char* scriptName(const Script* script) { return script ? script->name().c_str() : ""; }
}  // namespace

// ---- eModelSet ----

eModelSet::~eModelSet() = default;

// The whole text becomes the set's name, which is the key for findModelSet, so the same models in
// another order or spacing make a separate set. Names are separated by white space, and one that
// the set already holds is not loaded again.
void eModelSet::parse(const eString& text, const Script* script) {
  std::printf("misc.models: '");
  consoleColorLightYellow();
  std::printf("%s", text.c_str());
  consoleColorDefault();
  std::printf("'\n");
  m_name = text;
  m_maxXformCount = 0;
  const char* p = text.c_str();
  while (true) {
    while (isSpace(*p)) ++p;
    if (!*p) break;
    const char* begin = p;
    while (isNameChar(*p)) ++p;
    getOrLoadModel(eString(std::string(begin, p).c_str()), script);
  }
  if (m_models.count() == 0) modelFatal("%s: Invalid <misc.models = \"%s\">.", scriptName(script), text.c_str());
}

eModel* eModelSet::getOrLoadModel(const eString& name, const Script* script) {
  if (eModel* model = findModel(name.c_str())) return model;
  eRefPtr<eModel> model = new eModel;
  model->load(name, script);
  addModel(model.get());
  return model.get();
}

void eModelSet::addModel(eModel* model) {
  // Sorting comes before the append, and the first model is never sorted, as it defines the order
  // for the rest.
  if (m_models.count() > 0) sortTracksInModel(model, m_models[0].get());
  m_models.append(eRefPtr<eModel>(model));
  if (model->xformCount() > m_maxXformCount) m_maxXformCount = model->xformCount();
}

eModel* eModelSet::findModel(const char* name) const {
  for (const eRefPtr<eModel>& m : m_models)
    if (m->name() == name) return m.get();
  return nullptr;
}

eModel* eModelSet::getModel(int i) const {
  int n = m_models.count();
  if (n == 0) return nullptr;
  // Wraps the index in both directions; % keeps the sign in C++, so with 3 models 4 gives 1 and -1
  // gives 2.
  int k = i % n;
  return m_models[k < 0 ? k + n : k].get();
}

// Successive calls walk through the models and start over after the last. A set without models
// still yields an actor, but a bare one.
Actor* eModelSet::createInstance() {
  eModel* model = getModel(m_instanceCounter);
  ++m_instanceCounter;
  auto* actor = new Actor;
  if (model) {
    const eModel* first = m_models[0].get();
    // The root motion comes from the first model whichever model the actor wears. Model links rely
    // on the actor carrying it, since they leave xform 0 out of their chain.
    if (first->xformCount() > 0) actor->setCtrl(first->xform(0).srpCtrl.get());
    eRefPtr<eModelCache> cache = new eModelCache;
    // The cache is told the largest xform count in the set, not this model's, because
    // setModelByName can later give it any other model of the set.
    cache->init(actor, model, m_maxXformCount);
    (new eModelProxy(cache.get()))->attachTo(actor);
    addTracksTo(actor, model);
  }
  return actor;
}

void eModelSet::prepare() {
  for (eRefPtr<eModel>& m : m_models) m->prepare();
}

void eModelSet::remapObjects(eMaterialProcessor& mapper) {
  for (eRefPtr<eModel>& m : m_models)
    for (int i = 0; i < m->meshCount(); ++i) {
      eModel::Mesh& mesh = m->mesh(i);
      if (!mesh.material) continue;
      eMaterial* replacement = mapper.process(mesh.material.get());
      if (replacement != mesh.material.get()) mesh.material = replacement;
    }
}

void eModelSet::addTracksTo(Actor* actor, eModel* model) {
  for (const eRefPtr<eTrack>& track : model->tracks()) actor->anim().addTrack(track.get());
}

// ---- eModelSetArray ----

eModelSet* eModelSetArray::getOrCreate(const eString& models, const Script* script) {
  if (eModelSet* set = findModelSet(models)) return set;
  eRefPtr<eModelSet> set = new eModelSet;
  set->parse(models, script);
  theModelSets.append(set);
  // The registry now holds a reference, which keeps the returned plain pointer valid after the
  // local one goes.
  return set.get();
}

Actor* eModelSetArray::instantiate(const eString& models, const Script* script) {
  return getOrCreate(models, script)->createInstance();
}

eModelSet* eModelSetArray::findModelSet(const eString& name) {
  for (eRefPtr<eModelSet>& set : theModelSets)
    if (set->name() == name) return set.get();
  return nullptr;
}

eModelSet* eModelSetArray::getModelSetOf(const Actor* actor) {
  const Script* script = actor ? actor->script() : nullptr;
  const eString* models = script ? script->getStringPropRef(MODELS_CLASS_FIELD) : nullptr;
  // A script that names models settles the answer, even when that set is not registered and the
  // result is null; the search below is not tried then.
  if (models) return findModelSet(*models);
  // An actor made from a set outside any script class: the set holding its model.
  const eModelCache* cache = getModelCache(actor);
  if (!cache) return nullptr;
  for (eRefPtr<eModelSet>& set : theModelSets)
    for (int i = 0; i < set->modelCount(); ++i)
      if (set->model(i) == cache->model()) return set.get();
  return nullptr;
}

void eModelSetArray::prepareModels() {
  for (eRefPtr<eModelSet>& set : theModelSets) set->prepare();
}

void eModelSetArray::clear() { theModelSets.freeStorage(); }

void eModelSetArray::remapObjects(eMaterialProcessor& mapper) {
  for (eRefPtr<eModelSet>& set : theModelSets) set->remapObjects(mapper);
}

namespace {
// The flag exists for its initializer, which installs the remap hook during static initialization,
// with no call needed from elsewhere.
const bool s_remapHookInstalled = (remapCachedModelMaterials = &eModelSetArray::remapObjects, true);
}

void checkModelSoundEmitters(const Actor* actor, Gadget* gadget) {
  const eModelSet* set = actor ? eModelSetArray::getModelSetOf(actor) : nullptr;
  // An actor without a set passes, as the loop never starts.
  for (int i = 0; set && i < set->modelCount(); ++i) {
    const eModel* model = set->getModel(i);
    if (!model || model->soundEmitter()) continue;
    if (gadget) gadget->error("no sound emiter in model '%s'.", model->name().c_str());
    eFatal("no sound emiter in model '%s'.", model->name().c_str());
  }
}
