/*
 * Makes an actor either from an archive in the actors folder or from a script class whose
 * constants say where its model comes from. For a class, a models value wins over a mesh, and a
 * mesh is shared through a proxy, attached to a new actor or loaded as the actor itself. Lights,
 * class name and script are then set in one place for all of these. Static initialization also
 * installs the hooks through which the scene's proxies and actions reach actors.
 */
#include "engine/script/compiler/createActor.h"

#include <cstring>

#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/anim/Track.h"
#include "engine/material/ResourceStorage.h"
#include "engine/model/ModelSet.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

// Creation failures are reported from the actor's source name.
#define actorFatal(...) (eLogf_SetLocation("Actor.cpp", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {

// Cleared by the first warning, so the notice appears once per run and not for each actor.
bool s_warnCreateActor = true;

// The cast is unchecked: the node must be an Actor.
Actor* asActor(eNode* node) { return static_cast<Actor*>(node); }

// What the scene's proxies and actions need of actors and their classes.
[[maybe_unused]] const bool s_hooksInstalled = [] {
  theProxyHooks.createActor = &createActor;
  theProxyHooks.bindActorScript = [](ePivot* pivot) {
    Actor* actor = asActor(pivot);
    // An actor that has a script keeps it; the reload hook below loads by name in either case.
    if (!actor->script()) actor->loadScriptByName();
  };
  theProxyHooks.clearActorScriptName = [](eNode* node) { asActor(node)->className = eString(); };
  theSceneActionHooks.reloadScript = [](eNode* node) { asActor(node)->loadScriptByName(); };
  theSceneActionHooks.removeScriptName = [](eNode* node) {
    asActor(node)->setScript(nullptr);
    asActor(node)->className = eString();
  };
  return true;
}();

struct LightSetting {
  ePoint3 direction;
  float diffuse[4];
};
const LightSetting ACTOR_LIGHTS[] = {
    {{-0.402878f, -94.0004f, -28.0596f}, {0.582353f, 0.505882f, 0.423529f, 1}},
    {{63.3295f, 58.9264f, 19.1451f}, {0.670588f, 0.588235f, 0.464706f, 1}},
    {{-51.026f, 0.000000969988f, 27.5982f}, {1.5f, 1.5f, 1.5f, 1}},
};

eString actorsPath(const eString& name, const char* extension) {
  return getBuildDirectory() + "actors\\" + name + extension;
}

eRefPtr<eRefCounter> loadActorXref(const eString& path) {
  return eRefPtr<eRefCounter>(eScene::loadXref(path.c_str()).get());
}

// The attached mesh of a "createActor" class: read from the actors folder.
eRefPtr<eRefCounter> loadActorMesh(const eString& name) {
  return eRefPtr<eRefCounter>(eScene::loadXref(("actors/" + name).c_str()).get());
}

// Moves the actor's children under a new environment with the three lights. An actor whose single
// child is an environment is left alone, so a repeated call does not nest a second one.
void addLights(Actor* actor) {
  if (actor->childCount() == 1 && actor->child(0)->isKindOf<eEnvironment>()) return;
  eRefPtr<eEnvironment> env(new eEnvironment("UntitledEnvironment"));
  env->setName("global_env");
  for (const LightSetting& setting : ACTOR_LIGHTS) {
    eRefPtr<eDirectionalLight> light(new eDirectionalLight);
    light->direction = setting.direction;
    for (int i = 0; i < 4; ++i) {
      light->diffuse[i] = setting.diffuse[i];
      // Specular and ambient become black with an alpha of 1, so the lights add only their diffuse
      // colour.
      light->specular[i] = light->ambient[i] = i == 3 ? 1.0f : 0.0f;
    }
    light->setFlags(eDirectionalLight::EYE_SPACE);
    light->clearFlags(eNode::UPDATABLE);
    env->attachChild(light.get());
    env->addLight(light.get());
  }
  while (actor->childCount() > 0) {
    // The reference keeps the child alive between leaving the actor and joining the environment.
    // Each detach lowers the count, so the first child is taken until none is left.
    eRefPtr<eNode> child(actor->child(0));
    actor->detachChild(child.get());
    env->attachChild(child.get());
  }
  // The environment joins the actor only after the loop, which would otherwise try to move it into
  // itself.
  actor->attachChild(env.get());
}

}  // namespace

eRefPtr<eNode> createActor(const eString& name) {
  // A name that contains ".def" anywhere or starts with '?' is a class key, so "x.def?y" counts as
  // one. Other names are archive files and carry their own extension, since none is added.
  if (!strstr(name.c_str(), ".def") && !(name.length() > 0 && name[0] == '?')) {
    eRefPtr<eNode> node = eScene::loadXref(actorsPath(name, "").c_str());
    if (!node) actorFatal("%s: actor not found", name.c_str());
    return node;
  }
  eRefPtr<Script> script = findScriptClass(name);
  const eString mesh = script->getStringProp("mesh", eString());
  const eString models = script->getStringProp("models", eString());
  bool xref = script->getBoolConst("xref", false);
  const bool light = script->getBoolConst("light", false);
  bool asCreateActor = script->getBoolConst("createActor", false);
  if (asCreateActor && s_warnCreateActor) {
    s_warnCreateActor = false;
    eWarning("\"prop misc.createActor\" is deprecated.\nUsun te wlasciwosc ze skryptu; jesli pojawi sie wtedy "
             "komunikat 'Actor not found.', wyeksportuj ponownie plik aktora.\nScript: '%s'",
             normalizePath(name, PATH_KEEP).c_str());
  }
  // With xrefs switched off, the class takes the branch that attaches the mesh to a new actor.
  // This stands after the warning, so a class that never set createActor does not trigger it.
  if (xref && Actor::noXrefs) {
    xref = false;
    asCreateActor = true;
  }
  eRefPtr<Actor> actor;
  if (!models.isEmpty()) {
    actor = eModelSetArray::instantiate(models, script.get());
    if (!actor) actorFatal("%s / %s: actor not found", name.c_str(), models.c_str());
  } else if (mesh.isEmpty() || xref) {
    actor = new Actor;
    if (mesh.isEmpty()) {
      // Without a mesh no animation is loaded, so one track is added before playTrack is called.
      actor->anim().addTrack(new eTrack("default", 0, 0, LOOP_QUARTZ));
      actor->anim().playTrack(0, 0, 0, 0);
    } else {
      // One target per file: every actor of the class shows the same loaded scene.
      eRefPtr<eXRefProxy> ref = createXRefProxy(actorsPath(mesh, ".ar"));
      if (!ref || !ref->target()) actorFatal("%s / %s: actor not found", name.c_str(), actorsPath(mesh, ".ar").c_str());
      if (findNodeOfType(ref->target()->root(), &eClassTable::record(eClassRow::eAnimBillboardProxy)))
        eFatal("misc.xref not allowed with eAnimBillboardProxy.\nPlease remove 'misc.xref'\nScript: %s.", name.c_str());
      actor->attachChild(ref.get());
      actor->anim().playEndless(0, 0);
    }
  } else if (asCreateActor) {
    actor = new Actor;
    eRefPtr<eRefCounter> stored = eResourceStorage::instance().getObject(mesh + ".ar", &loadActorMesh);
    // A result that is null or no eNode is passed over, and the actor goes on without a mesh.
    if (eNode* node = stored && stored->isKindOf<eNode>() ? static_cast<eNode*>(stored.get()) : nullptr)
      actor->attachChild(node);
    actor->anim().playEndless(0, 0);
  } else {
    // A bare mesh name is looked up in the actors folder and a path in the build directory: "fox"
    // becomes actors\fox.ar, while "forest/fox" becomes forest/fox.ea.
    const bool bare = mesh.find('\\') < 0 && mesh.find('/') < 0;
    const eString path = bare ? actorsPath(mesh, ".ar") : getBuildDirectory() + mesh + ".ea";
    eRefPtr<eRefCounter> stored = eResourceStorage::instance().getObject(path, &loadActorXref);
    if (!stored || !stored->isKindOf<Actor>()) actorFatal("%s / %s: actor not found", name.c_str(), path.c_str());
    // The loaded root is itself the actor here, with no new one around it, which is why it must be
    // of type Actor.
    actor = static_cast<Actor*>(stored.get());
  }
  if (light) addLights(actor.get());
  // The full key is kept, including what follows a '?', although the class was found by the cut
  // key.
  actor->className = name;
  actor->setName(script->name());
  actor->setScript(script.get());
  return eRefPtr<eNode>(actor.get());
}
