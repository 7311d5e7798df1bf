/*
 * Gives an actor's meshes interchangeable skins. begin walks the actor's nodes and stores a row of
 * materials for each mesh that has a skin texture: slot 0 is the material found on the mesh,
 * further slots are clones whose skin bitmaps carry a changed file name. changeMaterials then
 * assigns the chosen slot to the meshes, first by player index and later on a message or script
 * call. The base class gathers and swaps, while the derived class decides which textures count as
 * skins and how their files are named.
 */
#include "effects/SkinManager.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/lang/wildcardMatch.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/ScriptType.h"
#include "net/splitscreen/theMPGame.h"

#define skinFatal(...) (eLogf_SetLocation("SkinManager", __LINE__), eLogf_Error(__VA_ARGS__))

E_IMPLEMENT_TABLE_ABSTRACT(eSkinManagerBase, eSkinManagerBase, &eSkinManagerBase::classHandler)
E_IMPLEMENT_TABLE_CLASS(eSkinManager, eSkinManager, &eSkinManager::classHandler)

namespace {
ScriptCell nativeChangeMaterials(eObject* object, ScriptCell skin) {
  static_cast<eSkinManager*>(object)->changeMaterials(cellToInt(skin));
  return 0;
}
}  // namespace

eSkinManagerBase::~eSkinManagerBase() { clearEntries(); }

void eSkinManagerBase::clearEntries() {
  for (Entry& e : m_entries)
    for (auto& m : e.materials) m.release();
  m_entries.freeStorage();
}

int eSkinManagerBase::classHandler(eObject* object, eMsg* msg) {
  // -1 tells the derived handler that the message was not handled, and it then goes to the default
  // one.
  if (!msg->is("traverse")) return -1;
  if (object && object->isKindOf<eSkinManagerBase>() && msg->isKindOf<eTraverseMsg>()) {
    if (eTraverseAction* action = static_cast<eTraverseMsg*>(msg)->action)
      static_cast<eSkinManagerBase*>(object)->traverseSkins(*action);
  }
  return 1;
}

void eSkinManagerBase::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  collectSkinnedMeshes();
}

void eSkinManagerBase::collectSkinnedMeshes() {
  // Clearing first keeps a repeated begin from listing the meshes twice.
  clearEntries();
  if (owner()) owner()->accept(*this);
}

int eSkinManagerBase::visit(eNode* node) {
  if (!node->isKindOf<eTriMesh>()) return CONTINUE;
  auto* mesh = static_cast<eTriMesh*>(node);
  eMaterial* material = mesh->material();
  if (!material) return CONTINUE;
  // Meshes with a common material also share its clones, so no clone is made twice. The comparison
  // is with slot 0, the material a mesh carried when it was collected.
  for (const Entry& e : m_entries)
    if (e.materials[0].get() == material) {
      Entry shared{mesh, {}};
      for (int i = 0; i < MAX_SKINS; ++i) shared.materials[i] = e.materials[i];
      m_entries.append(shared);
      return CONTINUE;
    }
  bool skinned = false;
  for (int k = 0; k < material->layerCount() && !skinned; ++k) skinned = isSkinTexture(material->layer(k));
  if (!skinned) return CONTINUE;
  Entry entry{mesh, {}};
  entry.materials[0] = material;
  for (int i = 1; i < numSkins() && i < MAX_SKINS; ++i) entry.materials[i] = makeSkinMaterial(material, i);
  m_entries.append(entry);
  return CONTINUE;
}

eMaterial* eSkinManagerBase::makeSkinMaterial(eMaterial* material, int index) const {
  Cloner cloner;
  eMaterial* clone = cloner.cloneAs(material);
  for (int k = 0; k < material->layerCount(); ++k) {
    eTexture* layer = material->layer(k);
    if (!isSkinTexture(layer)) continue;
    // The texture is cloned too, as setting the new bitmap on the original layer would change skin
    // 0 as well.
    Cloner layerCloner;
    eTexture* texture = layerCloner.cloneAs(layer);
    auto* bitmap = new eBitmap;
    bitmap->setName(skinFileName(layer->bitmap()->name(), index));
    texture->setBitmap(bitmap);
    clone->setLayer(k, texture);
  }
  return clone;
}

void eSkinManagerBase::changeMaterials(int skin) {
  // An unknown skin number is ignored and the meshes keep what they show.
  if (skin < 0 || skin >= MAX_SKINS || skin >= numSkins()) return;
  for (Entry& e : m_entries)
    if (eMaterial* material = e.materials[skin].get()) e.mesh->setMaterial(material);
}

void eSkinManagerBase::traverseSkins(eTraverseAction& action) {
  for (Entry& e : m_entries) {
    // This reference holds the current material while the loop puts others on the mesh; restoring
    // it afterwards leaves the shown skin as it was.
    eRefPtr<eMaterial> shown(e.mesh->material());
    for (int i = 0; i < numSkins() && i < MAX_SKINS; ++i) {
      if (!e.materials[i]) continue;
      e.mesh->setMaterial(e.materials[i].get());
      action.visit(e.mesh);
    }
    e.mesh->setMaterial(shown.get());
  }
}

int eSkinManager::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("textureName", offsetof(eSkinManager, textureName), "");
    e->enumIntProp("numSkins", offsetof(eSkinManager, numSkinsProperty), MAX_SKINS);
#pragma GCC diagnostic pop
    e->enumSimpleProc("changeMaterials", &nativeChangeMaterials, staticTypeInfo(),
                      nativeSignature(TYPE_VOID, TYPE_INT));
    return defaultClassHandler(object, msg);
  }
  if (auto* skins = static_cast<eSkinManager*>(object); skins && msg->is("setModel") && msg->isKindOf<eIntMsg>()) {
    skins->changeMaterials(static_cast<eIntMsg*>(msg)->value);
    // The message ends here and reaches neither the base handler nor the default one.
    return -1;
  }
  const int r = eSkinManagerBase::classHandler(object, msg);
  return r != -1 ? r : defaultClassHandler(object, msg);
}

void eSkinManager::begin(Actor* actor, State* state) {
  eSkinManagerBase::begin(actor, state);
  const int player = theMPGame().getPlayerIndexFromName(actor);
  // Player 1 gets slot 1, whose files carry the number 2. A negative index leaves the materials as
  // they are.
  if (player >= 0) changeMaterials(player);
}

void eSkinManager::collectSkinnedMeshes() {
  clearEntries();
  // Below two skins there is nothing to swap, so a missing skin texture is no error then.
  if (numSkinsProperty < 2) return;
  if (numSkinsProperty > MAX_SKINS) error("Too many skins - %i (max %i).", numSkinsProperty, MAX_SKINS);
  if (owner()) owner()->accept(*this);
  if (m_entries.count() > 0) return;
  setKeyPressCount('T', 1);
  setKeyPressCount('A', 1);
  if (owner()) printf("%s\n", owner()->toString().c_str());
  error("skin texture not found. see 'actor dump' in log for details.");
}

bool eSkinManager::isSkinTexture(const eTexture* layer) const {
  if (!layer || !layer->bitmap()) return false;
  const char* name = layer->bitmap()->name().c_str();
  // With textureName set, the bitmap name has to match it from the start, and anything may follow.
  if (textureName.length() > 0) return wildcardMatch(name, (textureName + "*").c_str());
  return strstr(name, SKIN_FOLDER) != nullptr;
}

eString eSkinManager::skinFileName(const eString& name, int index) const {
  const char* text = name.c_str();
  if (textureName.length() > 0) {
    // The number goes before the first dot: for index 1, hero.bmp becomes hero2.bmp and a.b.bmp
    // becomes a2.b.bmp.
    const char* dot = strchr(text, '.');
    if (!dot) skinFatal("<%s> is invalid bitmap name.", text);
    return eString(std::string(text, size_t(dot - text)).c_str()) + eString::format("%i", index + 1) + dot;
  }
  const char* folder = strstr(text, SKIN_FOLDER);
  if (!folder) return name;
  return eString(std::string(text, size_t(folder - text)).c_str()) + eString::format("\\skin%i\\", index + 1) +
         (folder + strlen(SKIN_FOLDER));
}
