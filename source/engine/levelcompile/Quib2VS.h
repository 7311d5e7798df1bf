#pragma once
// Visibility switches: layer nodes ("VS-"), switch boxes ("SW:"), start zones ("ZS:") and forwarders ("MF:"),
// found by the prefixes of their names, become zone actions that enable and disable (or show and hide) the
// layers their names list; levels whose switches depend on themselves are refused.
#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/scene/Node.h"

class eBoxZone;
class eScene;
class eZone;

class eQuib2VS : public eTraverseAction {
 public:
  enum Mode : int32_t { MODE_ENABLE = 0, MODE_SHOW = 1 };

  explicit eQuib2VS(eScene* scene);

  int visit(eNode* node) override;
  // Multiplayer levels ("mp...") show and hide their layers; the others enable and disable them.
  virtual void setModeFromName(const char* levelName);
  virtual void build();
  virtual void buildSwitch(eBoxZone* zone);
  virtual void buildStartZone(eZone* zone);
  virtual void buildForwarder(eZone* zone);
  // Zone b may be null: the actions meant for it are not added.
  virtual void addToggleActions(eZone* a, eZone* b, eNode* target, bool negated);
  // The target list is the part of the named zone's name after its prefix.
  virtual void parseTargets(eZone* a, eZone* b, eZone* named);

  int32_t mode() const { return m_mode; }

 private:
  eNode* findLayer(const eString& name) const;
  eNode* layerTarget(eNode* layer);
  void checkCircularDependencies();

  eArray<eRefPtr<eNode>> m_layers;
  eArray<eRefPtr<eZone>> m_startZones;
  eArray<eRefPtr<eZone>> m_switches;
  eArray<eRefPtr<eZone>> m_forwarders;
  eScene* m_scene;  // not counted: the scene whose layer list the layers join
  int32_t m_mode = MODE_ENABLE;
};

// The visibility switches of the scene, then the check for zones that switch their own ancestors.
void createVS(eScene* scene, const char* name);
// Fatal when some zone or touch sensor of the subtree aims an action at itself or one of its ancestors.
void checkForLoop(eNode* node);
