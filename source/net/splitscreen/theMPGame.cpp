/*
 * Keeps the local players packed from entry 0 and publishes each change to its readers: the hero
 * node slots, the event system's player table and the split-screen settings. The constructor
 * installs hooks through which drawing and group code query the single instance. The view player
 * decides what is shown: an index means a network game showing that entry, a negative value all
 * entries in a grid or no chosen player. Code that changes the player count or the view player
 * must call refreshViews afterwards. Drawing runs from drawViews through forEachView to
 * drawPlayerView.
 */
#include "net/splitscreen/theMPGame.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/levelcompile/drawSceneView.h"
#include "engine/navi/groupManager.h"
#include "engine/scene/Observer.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/runtime/StaticPool.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eMPGame, eMPGame, &eMPGame::handleClassMsg)

namespace {
constexpr const char* HERO_SYMBOLS[eMPGame::MAX_LOCAL_PLAYERS] = {"hero", "hero2", "hero3", "hero4"};
// A player name is '$', four letters and, for players 2 and up, a separator and the player number.
constexpr int NAME_LETTERS = 4;
constexpr int NAME_NUMBER_START = 6;

// An actor that belongs to no player gets the observer of entry 0, so scripts see the first view
// rather than an error.
ScriptCell nativeGetObserverByActor(eObject* object, ScriptCell actor) {
  auto* game = static_cast<eMPGame*>(object);
  const int i = game->findPlayerByActor(cellToObject<Actor>(actor));
  return cellFromObject(game->entry(i < 0 ? 0 : i).observer.get());
}
}  // namespace

eMPGame& theMPGame() {
  static eRefPtr<eMPGame> s_game(new eMPGame);
  return *s_game;
}

eMPGame::eMPGame() {
  setName(GADGET_NAME);
  // The hooks look the game up when they run. Calling theMPGame() directly in this constructor
  // would re-enter the initialisation of its static. With no players the draw hook returns false,
  // having drawn nothing.
  drawViewsHook = [](eDrawContext& ctx, eScene* scene) {
    if (theMPGame().localPlayerCount() == 0) return false;
    theMPGame().drawViews(ctx, scene);
    return true;
  };
  playerViewCountHook = [] { return theMPGame().localPlayerCount(); };
  playerViewObserverHook = [](int view) { return theMPGame().entry(view).observer.get(); };
  groupPlayerHooks.actorCount = [] { return int32_t(theMPGame().actorCount()); };
  groupPlayerHooks.playerActor = [](int32_t i) { return theMPGame().entry(i).actor.get(); };
  groupPlayerHooks.isNetworkClient = [] { return theMPGame().viewPlayer() >= 0 && !theMPGame().isServer(); };
}

eMPGame::~eMPGame() { removeAllPlayers(); }

int eMPGame::handleClassMsg(eObject* object, eMsg* msg) {
  // An enumeration request lists this class's names first and then goes on to the default handler,
  // which also gets every message not handled here.
  if (eEnumMsg* e = enumRequest(msg)) {
    for (const char* name : {"isMPClient", "isMPServer", "isMP", "isSP"}) e->enumStatus(name, nullptr);
    e->enumSimpleProc("getObserverByActor", &nativeGetObserverByActor, staticTypeInfo(),
                      nativeSignature(TYPE_NODE, TYPE_NODE));
    return defaultClassHandler(object, msg);
  }
  if (const char* option = optionText(object, msg)) {
    int players = 0;
    char tail = 0;
    // The %c catches trailing text: "-np=3" converts one item and is accepted, "-np=3x" converts
    // two and is refused with -1, as is any other option.
    if (sscanf(option, "-np=%d%c", &players, &tail) != 1) return -1;
    if (players < 1 || players > MAX_LOCAL_PLAYERS) eLogf_Error("-np=%d: from 1 to %d players.", players, MAX_LOCAL_PLAYERS);
    requestedLocalPlayers = players;
    return 1;
  }
  return defaultClassHandler(object, msg);
}

bool eMPGame::status(const eString& name, eRefCounter* argument) {
  // The server flag counts only together with a view player of 0 or more, which marks a network
  // game.
  if (name.equals("isMPClient")) return m_viewPlayer >= 0 && !m_isServer;
  if (name.equals("isMPServer")) return m_viewPlayer >= 0 && m_isServer;
  if (name.equals("isMP") || name.equals("isSP")) return m_viewPlayer >= 0;
  return Gadget::status(name, argument);
}

void eMPGame::addPlayer(Actor* actor, eObserver* observer) {
  if (m_localPlayerCount >= MAX_LOCAL_PLAYERS) eLogf_Error("Too many players. (max %i)", MAX_LOCAL_PLAYERS);
  if (actor) ++m_actorCount;
  PlayerEntry& e = m_entries[m_localPlayerCount++];
  e.actor = actor;
  e.observer = observer;
  e.overlay = nullptr;
  // The static hero nodes read this slot by address, so it must change together with the entry's
  // actor.
  m_heroNodes[m_localPlayerCount - 1] = actor;
  // Actions aimed at "$hero" and "$observer" find the acting player's through the event system's table.
  if (m_localPlayerCount <= ePlayerTable::MAX_PLAYERS) {
    playerTable.entries[m_localPlayerCount - 1] = ePlayerTable::Entry{actor, observer};
    playerTable.count = m_localPlayerCount;
  }
  refreshViews();
}

void eMPGame::removeAllPlayers() {
  for (int i = 0; i < m_localPlayerCount; ++i) {
    m_entries[i].actor.release();
    m_entries[i].observer.release();
    m_entries[i].overlay = nullptr;
    // The slot is a plain pointer that holds no reference, so it is cleared along with the entry's
    // actor and cannot point to a destroyed one.
    m_heroNodes[i] = nullptr;
  }
  m_localPlayerCount = 0;
  m_actorCount = 0;
  playerTable = ePlayerTable();
  refreshViews();
}

// Searches only the first m_actorCount entries, so players with an actor must be added before
// those without one.
int eMPGame::findPlayerByActor(const Actor* actor) const {
  for (int i = 0; i < m_actorCount && i < MAX_LOCAL_PLAYERS; ++i)
    if (m_entries[i].actor.get() == actor) return i;
  return -1;
}

// With two players, "$abcd" gives 0 and "$abcd_2" gives 1, while "$abcd_1", "$abcd_3" and "$abcd_"
// give -1. The letter test also stops at the end of a short name, so the later indexes stay inside
// the string.
int eMPGame::getPlayerIndexFromName(const char* name) const {
  if (!name || name[0] != '$') return -1;
  for (int i = 1; i <= NAME_LETTERS; ++i)
    if (!isalpha(static_cast<unsigned char>(name[i]))) return -1;
  if (name[NAME_LETTERS + 1] == 0) return 0;
  if (name[NAME_NUMBER_START] == 0) return -1;
  char* end = nullptr;
  const long n = strtol(name + NAME_NUMBER_START, &end, 10);
  return *end == 0 && n >= 2 && n <= m_localPlayerCount ? int(n - 1) : -1;
}

int eMPGame::getPlayerIndexFromName(const eNode* actor) const {
  return actor ? getPlayerIndexFromName(actor->name().c_str()) : -1;
}

// A null actor or a name that is not a player's yields entry 0, so the result is always a usable
// entry, though perhaps an empty one.
eMPGame::PlayerEntry& eMPGame::getPlayerEntryByName(const eNode* actor) {
  const int i = getPlayerIndexFromName(actor);
  return m_entries[i < 0 ? 0 : i];
}

void eMPGame::registerHeroSymbols(const char* scriptPath) {
  static bool s_registered = false;
  if (s_registered) return;
  s_registered = true;
  // What is registered is the address of each slot, not its present actor, so this may run before
  // players exist and later changes show through.
  for (int i = 0; i < MAX_LOCAL_PLAYERS; ++i)
    theStaticPool.registerNode(HERO_SYMBOLS[i], Actor::staticTypeInfo(), &m_heroNodes[i], scriptPath);
}

void eMPGame::refreshViews() {
  splitScreenAspectScale = getViewAspectScale();
  // A network game shows this machine's one player; split screen reads a record per local player.
  setLocalPlayerCount(m_viewPlayer >= 0 ? 1 : m_localPlayerCount);
}

void eMPGame::setViewPlayer(int32_t index) {
  m_viewPlayer = index;
  refreshViews();
}

void eMPGame::showAllPlayerViews() {
  m_playersInGame = 1;
  setViewPlayer(ALL_VIEWS);
}

// Rounds up so that every player has a cell: three players in two rows give (3 + 2 - 1) / 2 = 2
// columns. No players give 0, which callers must not divide by.
int eMPGame::getNumViewColumns() const {
  const int rows = getNumViewRows();
  return (m_localPlayerCount + rows - 1) / rows;
}

// Rows over columns: two players are stacked, 2 / 1 = 2, since each view is full width but half
// height; three or four fill a 2 by 2 grid and give 1.
float eMPGame::getViewAspectScale() const {
  if (m_viewPlayer != ALL_VIEWS) return 1;
  const int columns = getNumViewColumns();
  return columns > 0 ? float(getNumViewRows()) / float(columns) : 1.0f;
}

void eMPGame::drawPlayerView(eDrawContext& ctx, eScene* scene, PlayerEntry& entry) {
  if (entry.observer) drawSceneView(ctx, scene, entry.observer.get());
  if (entry.overlay) entry.overlay->postDraw(ctx);
}

void eMPGame::forEachView(const std::function<void(PlayerEntry&)>& drawView) {
  if (m_viewPlayer == ALL_VIEWS) {
    const int rows = getNumViewRows();
    const int columns = getNumViewColumns();
    const int width = getViewportWidth(), height = getViewportHeight();
    const int cellWidth = columns > 0 ? width / columns : width, cellHeight = height / rows;
    virtualScreenHeightUnits = VIRTUAL_SCREEN_UNITS_HIGH / float(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int j = r * columns + c;
        // Three players leave the fourth cell of the grid empty.
        if (j >= m_localPlayerCount) continue;
        // Viewport y counts from the bottom, so the row is flipped to put player 0 at the top: of
        // two rows, row 0 starts at cellHeight.
        setLetterboxViewport(c * cellWidth, (rows - 1 - r) * cellHeight, cellWidth, cellHeight);
        splitScreenViewIndex = j;
        drawView(m_entries[j]);
      }
    // Restores the full-screen height and viewport, so that whatever is drawn after the grid is
    // not confined to the last cell.
    virtualScreenHeightUnits = VIRTUAL_SCREEN_UNITS_HIGH;
    setLetterboxViewport(0, 0, width, height);
  } else {
    const int index = m_viewPlayer > 0 ? m_viewPlayer : 0;
    // Without a view player entry 0 is still drawn, but the view index says -1, the same value as
    // outside this method.
    splitScreenViewIndex = m_viewPlayer == NO_VIEW_PLAYER ? -1 : index;
    drawView(m_entries[index]);
  }
  splitScreenViewIndex = -1;
}

void eMPGame::drawViews(eDrawContext& ctx, eScene* scene) {
  // The mesh instances are built once for all views, and their display lists may go only after the
  // last view is drawn.
  theMeshInstanceMgr()->updateAndBuild(ctx);
  forEachView([&](PlayerEntry& entry) { drawPlayerView(ctx, scene, entry); });
  theMeshInstanceMgr()->deleteDisplayLists();
}
