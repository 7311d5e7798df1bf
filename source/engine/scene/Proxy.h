#pragma once
// eProxy: a transform in level data that names an object to load; the loading walk puts the object in its place
// (or below it, for scenery geoproxies, which may fade out with distance by the degradation list).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/scene/RemapEventSysTargets.h"
#include "engine/scene/Transform.h"

class ePivot;

class eProxy : public eTransform {
  E_DECLARE_CLASS(eProxy)
 public:
  enum Category : int32_t {
    CATEGORY_PARTICLE = 0,
    CATEGORY_HERO = 1,
    CATEGORY_UNKNOWN = 2,
    CATEGORY_ENEMY = 3,
    CATEGORY_FLUFF = 4,
    CATEGORY_GEOPROXY = 5,
    CATEGORY_OBJECT = 6,
  };
  static constexpr int32_t MAX_CATEGORY = CATEGORY_OBJECT;
  // Node flag of a proxy whose object has been loaded.
  static constexpr uint32_t LOADED = 0x00010000;
  // Geoproxies fade over this distance beyond their degradation distance.
  static constexpr float FADE_BAND = 512;
  // Geoproxies at least this large never fade.
  static constexpr float NEVER_FADING_RADIUS = 1500;
  // Debug key that switches fading off.
  static constexpr int NO_FADE_KEY = 'c';
  // Bit of renderFeatureMask that lets proxies be drawn.
  static constexpr uint32_t RENDER_FEATURE_PROXIES = 0x04;

  eProxy();
  explicit eProxy(const eString& name);
  eProxy(const eProxy* source, Cloner& cloner);

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eProxy(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void outerDraw(eDrawContext& ctx) override;
  void updateDrawPassFlags() override;

  static int handleProxyMsg(eProxy* proxy, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);
  // " (particle)", " (hero)" ... as print writes it.
  static const char* categoryText(int32_t category);

  void setDefinitionPath(const eString& path) { m_targetFile = path; }
  const eString& targetFile() const { return m_targetFile; }
  int32_t category() const { return m_category; }
  void setCategory(int32_t category) { m_category = category; }
  float degradationDist() const { return m_degradationDist; }
  void setDegradationDist(float d) { m_degradationDist = d; }
  bool isLoaded() const { return hasFlags(LOADED); }

 private:
  float m_degradationDist = 0;  // not archived; 0: never fades
  eString m_targetFile;
  int32_t m_category = CATEGORY_PARTICLE;
};

// The walk that loads the proxies of a subtree; it remaps the event actions aimed at replaced proxies afterwards.
class LoadProxyObjects : public eRemapEventSysTargets {
 public:
  // Objects loaded for proxies may hold proxies; chains deeper than this are refused, and so is an object that
  // holds a proxy to itself.
  static constexpr int MAX_PROXY_NESTING = 32;

  LoadProxyObjects(uint32_t categoryMask, int32_t heroFlag) : m_categoryMask(categoryMask), m_heroFlag(heroFlag) {}

  int visit(eNode* node) override;
  void loadProxy(eProxy* proxy, eGroup* parent);
  int loadedCount() const { return m_loadedCount; }

 private:
  // Fatal when the proxy sits in MAX_PROXY_NESTING loaded objects, or in one loaded under the same key.
  void checkNesting(const eProxy* proxy, const std::string& key) const;

  uint32_t m_categoryMask;
  int32_t m_heroFlag;  // for hero proxies, which are not loaded
  std::unordered_map<const eNode*, std::string> m_loaded;  // object -> the key it was loaded under
  int m_loadedCount = 0;
};

// What proxy loading asks of the script runtime and the sound layer; they install the answers when linked in.
struct eProxyHooks {
  // An actor from a script class name or an actor archive; null when there is none.
  eRefPtr<eNode> (*createActor)(const eString& name) = nullptr;
  // Loads and binds the script class an actor names, when it has none yet.
  void (*bindActorScript)(ePivot* actor) = nullptr;
  // Empties an actor's script name, so that it gets no script.
  void (*clearActorScriptName)(eNode* actor) = nullptr;
  // Loads the samples of a sound emitter's tracks ahead of use.
  void (*preloadSoundTracks)(eNode* emitter) = nullptr;
};
extern eProxyHooks theProxyHooks;

constexpr uint32_t ALL_PROXY_CATEGORIES = 0xFFFFFFFF;
// Loads the proxies below root whose category bit is in the mask (-1: all); nothing for a mask of 0. Answers the
// number of proxies loaded.
int loadProxyObjects(eNode* root, uint32_t categoryMask, int32_t heroFlag);
// How many proxy loadings are running, nested ones included.
int proxyLoadingDepth();

// The geoproxy degradation list: the first entry whose wildcard matches a geoproxy's target gives its distance.
struct eDegradationEntry {
  eString wildcard;
  float distance;
};
constexpr const char* GEOPROXY_DEGRADATION_FILE = "objects/geoproxy_degradation.TXT";
// Line buffer of the list; a line must be shorter.
constexpr int MAX_DEGRADATION_LINE = 1024;
void loadGeoproxyDegradationList();
void clearGeoproxyDegradationList();
const eArray<eDegradationEntry>& geoproxyDegradationList();
void setupDegradation(eProxy* proxy);

// Merges the high byte of each loaded proxy's no-collide mask into its subtree's masks.
void setupNoCollisionFlags(eGroup* group);

// Resource-storage loaders of the objects that proxies and models name: the archive build directory + prefix + name;
// no child gives null, one child that child, several a group named prefix + name.
eRefPtr<eRefCounter> loadObjectsResource(const eString& name);
eRefPtr<eRefCounter> loadActorsResource(const eString& name);
eRefPtr<eRefCounter> loadFxResource(const eString& name);
// Category 0: the whole archive at the build directory + name, the name being "particle/" + the target.
eRefPtr<eRefCounter> loadParticleResource(const eString& name);
