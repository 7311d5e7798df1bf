/*
 * Runs the game's side of the application: it loads heroes with their cameras, lists a level's
 * start points, places heroes on them, and handles restarts, checkpoint commits, quick saves and
 * developer keys. startHeroes fills the player table behind theMPGame(), and m_hero and m_observer
 * are then taken from its entries. onLevelLoaded lists the start points before it places anyone,
 * because m_currentStart is an index into that sorted list. Restarts and commits asked for during
 * play wait in m_pendingRequest until the next updateFrame, while restartAt relaunches at once.
 */
#include "game/GameApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "camera/GameCamera.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/Startup.h"
#include "engine/app/builtInFonts.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/material/ResourceStorage.h"
#include "engine/navi/groupManager.h"
#include "engine/render/capture.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/Cursor.h"

namespace {
constexpr int KEY_F5 = eApplication::SPECIAL_KEY_BASE + 5;
constexpr int KEY_F8 = eApplication::SPECIAL_KEY_BASE + 8;
constexpr int FREE_CAMERA_KEY = '*';
constexpr int DUMP_RESET_KEY = '9';
constexpr float VIEW_DISTANCE = 130;
constexpr float TELEPORT_DISTANCE = 128;
constexpr float TARGET_DISTANCE = 200;
constexpr int CHECKPOINT_PERSISTENT_FLOAT = 2;
constexpr float RESTART_VALUE = -2.0f;
// Remainder of the '*' press count by 4 at which quickSaveActive says no: presses 3, 7, 11 and so
// on.
constexpr int QUICK_SAVE_OFF = 3;

// Loader that loadHero hands to the resource storage. Without the createActor hook it gives an
// empty reference, which loadHero turns into a fatal error.
eRefPtr<eRefCounter> loadHeroActor(const eString& name) {
  if (!theProxyHooks.createActor) return eRefPtr<eRefCounter>();
  return eRefPtr<eRefCounter>(theProxyHooks.createActor(name).get());
}

bool hasClass(eNode* node, const char* className) {
  // The kind test must come first: the cast is valid for actors alone, and any other node simply
  // counts as not having the class.
  return node->isKindOf<Actor>() && static_cast<Actor*>(node)->hasScriptClass(eString(className));
}

// The node's nearest eProxy ancestor, or null.
eProxy* proxyAncestor(eNode* node) {
  for (eGroup* g = node->parent(); g; g = g->parent())
    if (g->isKindOf<eProxy>()) return static_cast<eProxy*>(g);
  return nullptr;
}

// Collects the places where a single hero can start: hero proxies, checkpoints and save objects.
// The visit always continues, so the whole scene is walked.
class EnumStartPoints : public eTraverseAction {
 public:
  explicit EnumStartPoints(eGameApplication* app) : m_app(app) {}
  int visit(eNode* node) override;

 private:
  eGameApplication* m_app;
};

// Places several players, or networked ones, by number: the hero proxy "quib2" is the start of
// player entry 1. It reads the proxies directly and uses neither the start list nor
// m_currentStart.
class SetupPlayersStarts : public eTraverseAction {
 public:
  int visit(eNode* node) override;
};

// The node's placement in the world from its own and its ancestors' local placements: a level just loaded has
// drawn no frame that would have computed the world placements.
eSRP worldFromLocals(eTransform* node) {
  // Recurses up to the topmost transform, applying the node's own placement first and its
  // ancestors' after it. A node without a transform above it returns its local placement
  // unchanged.
  eSRP world = node->local();
  if (eTransform* above = node->getParentTransform()) world.multiply(worldFromLocals(above));
  return world;
}

// Moves an actor to a start node, taking rotation and position but keeping the actor's own scale.
// A null actor, a null start or a node without a transform leaves everything as it was.
void placeAt(Actor* actor, eNode* start) {
  if (!actor || !start || !start->isKindOf<eTransform>()) return;
  const eSRP world = worldFromLocals(static_cast<eTransform*>(start));
  eSRP placement = actor->local();
  placement.rot = world.rot;
  placement.pos = world.pos;
  // The same placement is written as local, initial and world, so this suits an actor with no
  // transform of its own above it. Setting the world placement here spares callers from waiting
  // for a frame to compute it.
  actor->setSRP(placement);
  actor->invalidateBound();
  actor->setInitialSRP(placement);
  actor->setWorldSRP(placement);
}

int SetupPlayersStarts::visit(eNode* node) {
  if (!node->isKindOf<eProxy>() || static_cast<eProxy*>(node)->category() != eProxy::CATEGORY_HERO) return CONTINUE;
  const char* name = node->name().c_str();
  if (strncmp(name, "quib", 4) != 0) return CONTINUE;
  char* end = nullptr;
  // The number follows the four letters and counts from 1. "quib" and "quibx" have no digits, so
  // end stays at name + 4 and they are skipped; a number above the loaded actor count is skipped
  // too. Text after the digits is ignored.
  const long k = strtol(name + 4, &end, 10);
  eMPGame& players = theMPGame();
  if (end == name + 4 || k < 1 || k > players.actorCount()) return CONTINUE;
  placeAt(players.entry(int(k - 1)).actor.get(), node);
  return CONTINUE;
}

int EnumStartPoints::visit(eNode* node) {
  if (!node->isKindOf<eTransform>()) return CONTINUE;
  // A proxy is judged by its category alone, and one of another category is passed over without a
  // look at script classes.
  if (node->isKindOf<eProxy>()) {
    if (static_cast<eProxy*>(node)->category() == eProxy::CATEGORY_HERO) m_app->addStartPoint(node->name(), node);
    return CONTINUE;
  }
  if (hasClass(node, "Checkpoint")) {
    m_app->addStartPoint(node->name(), node);
  } else if (hasClass(node, "SaveGameObject")) {
    // A save object is usually reached through its proxy, so the start is listed under the proxy's
    // name if there is one. The hero is put at a navigation point found below that base, or at the
    // base itself when there is none. The listed name can therefore differ from the name of the
    // stored node.
    eProxy* proxy = proxyAncestor(node);
    eNode* base = proxy ? static_cast<eNode*>(proxy) : node;
    eNode* navi = base->isKindOf<eGroup>()
                      ? static_cast<eGroup*>(base)->findByType(&eClassTable::record(eClassRow::eNaviPoint))
                      : nullptr;
    m_app->addStartPoint(base->name(), navi ? navi : base);
  }
  return CONTINUE;
}
}  // namespace

eGameApplication::eGameApplication() = default;

eGameApplication::~eGameApplication() {
  // The box was built with this observer and the observer holds it, so the link is cut before the
  // references are released.
  if (m_observer) m_observer->setALBox(nullptr);
  m_activeCheckpoint = nullptr;
  m_startNodes.clear();
  m_hero = nullptr;
}

// ---- options and start ----

bool eGameApplication::parseOption(const char* text) {
  // The base class gets the first chance, so an option it accepts never reaches the tests below.
  // False means that neither knew the text.
  if (eApplication::parseOption(text)) return true;
  const auto begins = [text](const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; };
  if (strcmp(text, "-f") == 0) {
    loadBuiltInFonts(true);
    return true;
  }
  if (begins("-start=")) {
    m_startName = text + strlen("-start=");
    return true;
  }
  if (begins("-np=")) {
    // atoi gives 0 for text without a number, so "-np=abc" ends in the fatal error just as "-np=0"
    // does.
    const int n = atoi(text + strlen("-np="));
    if (n < 1 || n > MAX_PLAYERS) eFatal("Wrong number of players (%i).", n);
    requestedLocalPlayers = n;
    return true;
  }
  if (begins("-mpgame")) {
    theGame().setMPMode(true);
    return true;
  }
  if (begins("-mpc=")) {
    s_mpCharacterChoice = atoi(text + strlen("-mpc="));
    if (s_mpCharacterChoice < 0 || s_mpCharacterChoice > MAX_MP_CHARACTER)
      eFatal("'%s' out of range (max %i).", text, MAX_MP_CHARACTER + 1);
    return true;
  }
  if (begins("-usesinglempscript")) {
    s_singleMPScript = 1;
    return true;
  }
  return false;
}

bool eGameApplication::start() {
  loadBuiltInFonts(false);
  return eApplication::start();
}

void eGameApplication::initInput() { eApplication::initInput(); }
void eGameApplication::draw() {
  eApplication::draw();
  // Cursors drawn here come after the base class has drawn the scene, so they lie on top of it.
  if (m_cursorsAfterScene)
    if (eDrawContext* ctx = getDrawContext()) drawCursors(*ctx);
}
void eGameApplication::step(float dt, float time) {
  // Done before the base step, so whatever reads the players' navigation positions during the step
  // finds them updated.
  theGroupManager().updatePlayersNaviPositionIfAuthority();
  eApplication::step(dt, time);
}

// ---- heroes and cameras ----

void eGameApplication::setHero(Actor* hero) { m_hero = hero; }

int eGameApplication::localPlayerCount() const { return theMPGame().localPlayerCount(); }

// Gives null for an index outside the local players, so callers can pass any number.
Actor* eGameApplication::localPlayerActor(int player) const {
  eMPGame& players = theMPGame();
  return player >= 0 && player < players.localPlayerCount() ? players.entry(player).actor.get() : nullptr;
}

// With a negative view player every actor counts as local, even null. Otherwise the actor must be
// in the player table and must not be marked as another machine's hero.
bool eGameApplication::isLocalView(const Actor* actor) const {
  eMPGame& players = theMPGame();
  if (players.viewPlayer() < 0) return true;
  return actor && players.findPlayerByActor(actor) >= 0 && !actor->hasFlags(Actor::OTHER_MACHINE_HERO);
}

// The choice depends on m_hero, so a hero must be set before this call for the game camera to be
// made; loadHero keeps that order.
void eGameApplication::createObserver() {
  if (m_hero)
    createGameCamera();
  else
    eApplication::createObserver();
}

void eGameApplication::createGameCamera() {
  if (m_observer) m_observer->detach();
  m_observer = new eGameCamera(eString("Observer"));
  m_observer->setName("$observer");
  if (m_scene) m_scene->attachChild(m_observer.get(), -1);
  const float h = CAMERA_BOX_HALF;
  eRefPtr<eALBox> box(new eALBox(m_observer.get(), eALBoxCoords{{-h, -h, -h, h, h, h}}));
  m_observer->setALBox(box.get());
  m_observer->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
}

// Loads one more hero and appends it to the player table with its observer. The table's current
// size gives the index: the first call makes "$hero", the second has i = 1 and makes "$hero-2". A
// definition that yields no actor is fatal.
void eGameApplication::loadHero(eString heroDef, bool withObserver) {
  eMPGame& players = theMPGame();
  const int i = players.actorCount();
  const int n = i + 1;
  m_hero = nullptr;
  // Players without a view of their own share the observer that already exists. In the other cases
  // m_observer is emptied, so that createObserver builds a new camera instead of detaching the
  // previous player's.
  if (m_observer && requestedLocalPlayers > 1 && players.viewPlayer() == eMPGame::NO_VIEW_PLAYER)
    withObserver = false;
  else
    m_observer = nullptr;
  eRefPtr<eNode> node = eResourceStorage::instance().getObject<eNode>(heroDef + ".def", &loadHeroActor);
  if (!node || !node->isKindOf<Actor>()) eFatal("%s.def: no hero actor.", heroDef.c_str());
  m_hero = static_cast<Actor*>(node.get());
  m_hero->setName(n == 1 ? eString("$hero") : eString::format("$hero-%i", n));
  // In a networked game just the hero in this machine's slot is local. With slot 1, hero 0 is
  // marked as another machine's and hero 1 is not; without the hook the slot is 0.
  if (players.viewPlayer() >= 0) {
    const eCameraNetworkHooks& net = theCameraNetworkHooks;
    const int slot = net.localNetworkPlayer ? net.localNetworkPlayer() : 0;
    if (i != slot)
      m_hero->markOtherMachineHero();
    else
      m_hero->clearOtherMachineHero();
  }
  if (m_scene) m_scene->attachChild(m_hero.get(), -1);
  if (withObserver) {
    createObserver();
    if (m_observer && m_observer->isKindOf<eGameCamera>()) static_cast<eGameCamera*>(m_observer.get())->setPlayer(i);
    if (n > 1 && m_observer) m_observer->setName(eString::format("$observer-%i", n));
  }
  players.addPlayer(m_hero.get(), m_observer.get());
  eSRP placement = m_hero->local();
  // Spreads the heroes along x by their index, so they do not start inside one another before a
  // start point places them.
  placement.pos.x = float(i) * HERO_SPACING;
  m_hero->setInitialSRP(placement);
  m_hero->setPosition(placement.pos);
  m_hero->invalidateBound();
  // A hero's script may name a companion actor. It is attached under "global_env" when the scene
  // has such a group, otherwise to the scene itself, and the hero is told of it by message.
  const eString childName = m_hero->script() ? m_hero->script()->getStringProp("childName", eString()) : eString();
  if (!childName.isEmpty() && theProxyHooks.createActor) {
    eRefPtr<eNode> child = theProxyHooks.createActor(childName);
    if (child) {
      child->setName(eString::format("$child-%i", n));
      eGroup* environment = m_scene.get();
      if (m_scene)
        if (eNode* env = m_scene->findChild("global_env"); env && env->isKindOf<eGroup>())
          environment = static_cast<eGroup*>(env);
      if (environment) environment->attachChild(child.get(), -1);
      eRefPtr<eRefMsg> msg(new eRefMsg("#setParentChild", child.get()));
      sendMsg(m_hero.get(), msg.get());
    }
  }
  // While loading, both members pointed at the newest player; they go back to player 0, which the
  // rest of the class treats as the main one.
  m_hero = players.entry(0).actor;
  m_observer = players.entry(0).observer;
}

// Drops the old heroes and loads the new set. A duel loads its fixed pair; otherwise the first
// hero's script decides, through "multiplayerType", how the further players are set up.
void eGameApplication::startHeroes(eString heroDef) {
  s_multiplayerType = 0;
  m_observer = nullptr;
  onHeroesUnloaded();
  onBeforeSceneLoad();
  eMPGame& players = theMPGame();
  if (theGame().isMPMode() && !s_singleMPScript && heroDef.findString(eString("StartCorbo")) < 0) {
    requestedLocalPlayers = 2;
    for (const char* duel : DUEL_HEROES) loadHero(eString(DUEL_SCRIPT_FOLDER) + duel, true);
  } else {
    for (int p = 1; p <= requestedLocalPlayers; ++p) {
      loadHero(heroDef, true);
      // The type is read once, after the first hero and before the second, because the view mode
      // set here decides whether the next loadHero shares the camera or makes one.
      if (p != 1 || requestedLocalPlayers <= 1) continue;
      const int type = m_hero && m_hero->script() ? m_hero->script()->getIntConst("multiplayerType", 0) : 0;
      s_multiplayerType = type != 0;
      if (type == 1) {
        players.setNoViewPlayer();
      } else if (type == 2) {
        players.setAllPlayerViews();
        // Later players use a definition of their own: after "Hero" for player 1, player 2 loads
        // "Hero2.def".
        heroDef += "2";
      } else if (type == 3) {
        players.setNoViewPlayer();
        // The second entry is a bare actor that shares the first player's observer. The loop stops
        // here, so no further definition is loaded whatever the requested count.
        players.addPlayer(new Actor, m_observer.get());
        break;
      }
    }
  }
  // Negative view modes fall back to entry 0; a positive one selects the observer of that player.
  const int entry = players.viewPlayer() > 0 ? players.viewPlayer() : 0;
  if (entry < players.localPlayerCount()) m_observer = players.entry(entry).observer;
  setSingleJoystickForSecondPlayer(s_multiplayerType != 0);
}

// ---- levels and start points ----

void eGameApplication::loadLevel(const eString& name) {
  m_activeCheckpoint = nullptr;
  printf("\n%s\n", theGame().isMPMode() ? "(mpduel-level)" : "(sp-level)");
  loadScene((name + ".ar").c_str());
  onLevelLoaded(name);
}

// The start list must be filled before the hero is placed. Index 0 is FIRST_START_POINT when the
// level has it, otherwise the first name in sorted order.
void eGameApplication::onLevelLoaded(const eString& name) {
  m_levelName = name;
  lastLoadedLevelName = name;
  m_activeCheckpoint = nullptr;
  enumStartPoints();
  m_currentStart = 0;
  putHeroAtHeroProxy();
}

void eGameApplication::clearLevelData() {
  m_startNodes.clear();
  m_startNames.clear();
}

// Keeps names and nodes as parallel arrays, sorted by name, with FIRST_START_POINT in front. Equal
// names are kept, the newer after the older.
void eGameApplication::addStartPoint(const eString& name, eNode* node) {
  int index = 0;
  if (!name.equals(FIRST_START_POINT)) {
    index = m_startNames.count() > 0 && m_startNames[0].equals(FIRST_START_POINT) ? 1 : 0;
    while (index < m_startNames.count() && strcmp(m_startNames[index].c_str(), name.c_str()) <= 0) ++index;
  }
  m_startNames.append(name);
  m_startNodes.append(node);
  // Both arrays have grown by one; the tail moves up to open a gap at index. Adding "b" to "a",
  // "c" gives index 1: "c" moves to slot 2 and "b" is written to slot 1.
  for (int i = m_startNames.count() - 1; i > index; --i) {
    m_startNames[i] = m_startNames[i - 1];
    m_startNodes[i] = m_startNodes[i - 1];
  }
  m_startNames[index] = name;
  m_startNodes[index] = node;
}

// Appends to the lists without emptying them; clearLevelData must have run first, or the previous
// level's nodes would remain listed.
void eGameApplication::enumStartPoints() {
  if (m_scene) {
    EnumStartPoints walk(this);
    m_scene->accept(walk);
  }
  printf("startPts: ");
  for (const eString& name : m_startNames) printf("'%s' ", name.c_str());
  printf("\n");
}

// Searches by the node's own name, whereas listedStartPoint searches by the listed name. The two
// differ for a save object whose start is a navigation point inside its proxy.
eNode* eGameApplication::findStartPoint(const char* name) const {
  for (int i = 0; i < m_startNodes.count(); ++i)
    if (m_startNodes[i] && m_startNodes[i]->name().equals(name)) return m_startNodes[i];
  return nullptr;
}

eNode* eGameApplication::listedStartPoint(const char* name) const {
  for (int i = 0; i < m_startNames.count(); ++i)
    if (m_startNames[i] == name) return m_startNodes[i];
  return nullptr;
}

void eGameApplication::putHeroAtHeroProxy() {
  if (!m_hero) return;
  // Several players or a set view mode use the numbered proxies; a single hero uses the current
  // entry of the start list.
  if (requestedLocalPlayers > 1 || theMPGame().viewPlayer() != eMPGame::ALL_VIEWS) {
    if (m_scene) {
      SetupPlayersStarts walk;
      m_scene->accept(walk);
    }
    return;
  }
  if (m_currentStart >= 0 && m_currentStart < m_startNodes.count())
    placeHeroAt(m_startNodes[m_currentStart]);
  else
    printf("playerStart not found...\n");
}

void eGameApplication::placeHeroAt(eNode* start) {
  placeAt(m_hero.get(), start);
  if (m_observer) m_observer->setCameraCtrl(nullptr);
}

// Turns the saved checkpoint name into a start index. An empty or unknown name leaves index 0, and
// the checkpoint floats are cleared in every case. This selects the start but moves nobody.
void eGameApplication::selectCheckpointStart() {
  eLevelList& game = theGame();
  const eString name = game.checkpointName();
  m_currentStart = 0;
  if (!name.isEmpty()) {
    int found = -1;
    for (int i = 0; i < m_startNames.count() && found < 0; ++i)
      if (m_startNames[i] == name) found = i;
    if (found < 0) {
      consoleColorLightRed();
      printf("WARNING: savepoint '%s' not found.\n", name.c_str());
      consoleColorDefault();
    } else {
      m_currentStart = found;
      eNode* node = m_startNodes[found];
      // A checkpoint actor also becomes active, so launch places the hero at it. Other kinds of
      // start work through m_currentStart alone.
      if (node && hasClass(node, "Checkpoint")) m_activeCheckpoint = static_cast<Actor*>(node);
    }
  }
  game.clearCheckpointFloats();
}

float* eGameApplication::committedFloatCells() {
  // Callers index the returned cells by COMMITTED_FLOATS, so the build stops if the level list's
  // array has another size.
  static_assert(eLevelList::PERSISTENT_FLOATS == COMMITTED_FLOATS);
  return theGame().checkpointFloats();
}

// The previous checkpoint is told to reactivate and the new one to deactivate. Passing the current
// one again sends nothing, and null just releases the old one.
void eGameApplication::setActiveCheckpoint(Actor* checkpoint) {
  if (checkpoint == m_activeCheckpoint.get()) return;
  if (m_activeCheckpoint) sendMsgByName(m_activeCheckpoint.get(), "reactivate");
  m_activeCheckpoint = checkpoint;
  if (checkpoint) sendMsgByName(checkpoint, "deactivate");
}

// ---- requests, the frame and the restart ----

void eGameApplication::scheduleRestart() {
  // The first request in a frame wins: a commit already waiting is not replaced by a restart, nor
  // the other way round.
  if (m_pendingRequest == REQUEST_NONE) m_pendingRequest = REQUEST_RESTART;
}

void eGameApplication::requestCommit() {
  if (m_pendingRequest == REQUEST_NONE) m_pendingRequest = REQUEST_COMMIT;
}

void eGameApplication::commitCheckpoint(Actor* checkpoint) {
  // The checkpoint becomes active even when a waiting restart keeps the commit from being queued;
  // that restart then places the hero at it.
  setActiveCheckpoint(checkpoint);
  requestCommit();
}

void eGameApplication::updateFrame(float dt) {
  const int request = m_pendingRequest;
  // Cleared before the work starts, so a request made by the launch or the commit is kept for the
  // next frame instead of being wiped.
  m_pendingRequest = REQUEST_NONE;
  if (request == REQUEST_RESTART) {
    launch();
  } else if (request == REQUEST_COMMIT) {
    const char* name = m_activeCheckpoint ? m_activeCheckpoint->name().c_str() : "";
    printf("  --------------------.commit: '%s'.--------------------------\n", name);
    if (m_scene) m_scene->commit();
    theGame().commitCheckpoint(name);
  }
  eApplication::updateFrame(dt);
}

void eGameApplication::launch() {
  const char* banner = "  -------------------------------.restart.-----------------------------";
  printf("%s\n", banner);
  std::clog << banner << "\n";
  // An active checkpoint takes precedence over m_currentStart, which is why restartAt empties it
  // first.
  if (m_activeCheckpoint)
    placeHeroAt(m_activeCheckpoint.get());
  else
    putHeroAtHeroProxy();
  eMPGame& players = theMPGame();
  // Cameras are reset after the hero has been placed, so they start from the new position.
  for (int i = 0; i < players.localPlayerCount(); ++i)
    if (eObserver* o = players.entry(i).observer.get(); o && o->isKindOf<eCamera>()) static_cast<eCamera*>(o)->reset();
  eApplication::launch();
  // Comes after the base launch, so the restored fields replace what that launch wrote.
  theGame().restoreCurrentLevelFields();
  if (m_scene) postRestartScene(m_scene.get());
}

void eGameApplication::restartAt(int start) {
  // Ignored while a restart or commit is waiting; otherwise the launch happens inside this call.
  if (m_pendingRequest != REQUEST_NONE) return;
  theGame().setPersistentFloat(CHECKPOINT_PERSISTENT_FLOAT, RESTART_VALUE);
  m_currentStart = start;
  m_activeCheckpoint = nullptr;
  launch();
}

// ---- quick save and load ----

eString eGameApplication::quickSavePath() const { return getBuildDirectory() + m_levelName + ".qs"; }

bool eGameApplication::quickSaveActive() const {
  return getKeyPressCount(FREE_CAMERA_KEY) % 4 != QUICK_SAVE_OFF && m_hero && m_observer;
}

void eGameApplication::saveObserver() {
  if (!quickSaveActive()) return eApplication::saveObserver();
  const eString path = quickSavePath();
  Archive ar;
  saveHeroAndObserver(ar);
  if (writeFileOrWarn(path.c_str(), ar.buffer(), ar.length(), quickSaveRoot().c_str()))
    printf("archive '%s' saved.\n", path.c_str());
  else
    printf("archive '%s' could not be written.\n", path.c_str());
}

eString eGameApplication::quickSaveRoot() const {
  return m_quickSaveRoot.isEmpty() ? getRemoteCommonPath() : m_quickSaveRoot;
}

void eGameApplication::saveHeroAndObserver(Archive& ar) {
  ar.SaveOpen(QUICK_SAVE_VERSION, true);
  eObject* observer = m_observer.get();
  eObject* hero = m_hero.get();
  // Both objects are registered before either is written, and in the same order as in
  // loadHeroAndObserver. The two orders, here and for serialize, must stay matched or the archive
  // is read into the wrong objects.
  ar.AddReference(observer);
  ar.AddReference(hero);
  observer->serialize(ar);
  hero->serialize(ar);
  ar.SaveClose();
}

void eGameApplication::loadHeroAndObserver(Archive& ar) {
  // Copied before reading, because serialize can overwrite className and the check below needs the
  // old value.
  const eString heroClass = m_hero->className;
  ar.LoadOpen(QUICK_SAVE_MIN_VERSION, QUICK_SAVE_VERSION, true);
  ar.AddReference(m_observer.get());
  ar.AddReference(m_hero.get());
  m_observer->serialize(ar);
  m_hero->serialize(ar);
  ar.LoadClose();
  // The state is the hero's own: another class's would restart it into states whose gadgets never began.
  if (!m_hero->className.equals(heroClass.c_str()))
    eFatal("the hero's class is '%s', not '%s'", m_hero->className.c_str(), heroClass.c_str());
}

void eGameApplication::loadObserver() {
  if (!quickSaveActive()) return eApplication::loadObserver();
  const eString path = quickSavePath();
  Archive ar;
  try {
    if (!ar.Open(Archive::Source::file(path.c_str()))) throw eFileNotFoundException(path);
  } catch (const eFileNotFoundException&) {
    printf("archive '%s' not found.\n", path.c_str());
    return;
  }
  // A damaged quick save is read over the state as it was, which comes back whole.
  Archive before;
  // The snapshot must be taken before the first byte of the quick save is read, since loading
  // writes straight into the live hero and observer.
  saveHeroAndObserver(before);
  try {
    eQuietErrors quiet;
    loadHeroAndObserver(ar);
  } catch (const eException& e) {
    Archive back;
    back.Open(Archive::Source::memory(before.buffer(), before.length()));
    loadHeroAndObserver(back);
    printf("WARNING: the quick save '%s' is damaged (%s): skipped.\n", path.c_str(), e.getMessage().c_str());
    fflush(stdout);
    return;
  }
  // The loaded local placement also becomes the world and the initial one before the restart, so
  // the restart does not see the old place.
  m_hero->setWorldSRP(m_hero->local());
  m_hero->setInitialSRP(m_hero->local());
  m_hero->restart(nullptr);
  launchScene(m_hero.get());
  sendMsgByName(m_hero.get(), "enablePlayer");
  sendMsgByName(m_hero.get(), "quickLoadNotification");
  if (m_observer->isKindOf<eGameCamera>()) static_cast<eGameCamera*>(m_observer.get())->cutBackOnQuickLoad();
  printf("archive '%s' loaded.\n", path.c_str());
}

// ---- developer keys ----

bool eGameApplication::dumpCameraPosition() {
  // Writes the camera and, when present, hero and tracker placements as text. The target is a
  // point 200 units along the view. If the file cannot be written, nothing is printed and the key
  // count stays.
  eObserver* o = getObserver();
  if (!o) return false;
  eString text;
  const ePoint3 p = o->world().pos;
  const ePoint3 t = p + o->look() * TARGET_DISTANCE;
  text += eString::format("trg_pos = [%f, %f, %f]\n", t.x, t.y, t.z);
  text += eString::format("eye_pos = [%f, %f, %f]\n", p.x, p.y, p.z);
  auto placement = [&text](const char* name, const eSRP& s) {
    text += eString::format("%s_pos = [%f, %f, %f]\n", name, s.pos.x, s.pos.y, s.pos.z);
    text += eString::format("%s_rot = (quat %f %f %f %f)\n", name, s.rot.x, s.rot.y, s.rot.z, s.rot.w);
  };
  if (m_hero) placement("quib", m_hero->world());
  if (trackerNode) placement("tracker", trackerNode->world());
  if (!writeFileOrWarn(writablePathFor(CAMERA_DUMP_FILE).c_str(), text.c_str(), int32_t(text.length()))) return false;
  fputs(text.c_str(), stdout);
  setKeyPressCount(DUMP_RESET_KEY, 0);
  return true;
}

// Cases that return keep the key from the base class; those that break pass it on at the end.
void eGameApplication::onKey(int key) {
  eObserver* o = getObserver();
  switch (key) {
    case '!':
    case '@':
      if (m_hero) eGameCamera::setCameraDebug(key == '!');
      return;
    case '$':
      if (m_hero && o) {
        const eSRP& h = m_hero->world();
        const ePoint3 x = h.rot.rotateVector(ePoint3{1, 0, 0});
        const ePoint3 y = h.rot.rotateVector(ePoint3{0, 1, 0});
        eGameCamera::setCameraDebug(true);
        // Cycles through three views by press count: 1 looks down from above, 2 looks along the
        // hero's x axis from behind it, and a multiple of 3 looks along the y axis.
        switch (getKeyPressCount('$') % 3) {
          case 1:
            o->setPosition(h.pos + ePoint3{0, 0, VIEW_DISTANCE});
            o->lookAlong(ePoint3{0, 0, -1});
            break;
          case 2:
            o->setPosition(h.pos - x * VIEW_DISTANCE);
            o->lookAlong(x);
            break;
          default:
            o->setPosition(h.pos - y * VIEW_DISTANCE);
            o->lookAlong(y);
            break;
        }
        setPerspectiveObserver(o);
      }
      break;
    case '`':
      dumpCameraPosition();
      break;
    case 'k':
      if (m_hero && o) {
        eGameCamera::setCameraDebug(true);
        const ePoint3 p = o->local().pos + o->look() * TELEPORT_DISTANCE;
        m_hero->setPosition(p);
        m_hero->setInitialPos(p);
        eGameCamera::setCameraDebug(false);
      }
      return;
    case 'x':
      if (m_hero) m_hero->setPosition(ePoint3{0, 0, 50});
      return;
    case '*':
      // The base class handles the key first, so the camera debug state is read after any change
      // it makes.
      eApplication::onKey(key);
      printf("eGameCamera::updateMouseExclusive();\n");
      setMouseExclusive(!eGameCamera::isCameraDebugOn());
      return;
    default:
      if (key >= KEY_F5 && key <= KEY_F8) {
        // F5 takes the first start, F6 the previous, F7 the next and F8 the last, without
        // wrapping. With five starts and index 4, F7 stays at 4 and F6 gives 3. With an empty list
        // last is -1, and F8 gives 0.
        const int last = m_startNodes.count() - 1;
        int start = 0;
        if (key == KEY_F5 + 1) start = m_currentStart > 0 ? m_currentStart - 1 : 0;
        if (key == KEY_F5 + 2) start = m_currentStart < last ? m_currentStart + 1 : m_currentStart;
        if (key == KEY_F8) start = last > 0 ? last : 0;
        restartAt(start);
        return;
      }
      break;
  }
  eApplication::onKey(key);
}
