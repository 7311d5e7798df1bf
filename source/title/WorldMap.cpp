/*
 * Runs the level selection map: it loads the picture strips and buttons, turns pad clicks into a
 * selection, and sends events to the owning actor's script when a level or a movie is to start.
 * Scripts call back through the natives registered in handleClassMsg, and update does nothing
 * until enableDrawProxy turns the draw node on. Each frame, update advances the slides, handles
 * button clicks, steps the movie and passes a fresh press to select. The methods share
 * m_currentChapter, whose meaning follows the mode: a chapter strip entry (0 intro, 1 to 5 worlds,
 * 6 outro) in chapter mode, a world index from 0 in level mode.
 */
#include "title/WorldMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/app/theLang.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/Pad.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "framework/menu/Menu.h"
#include "session/LevelList.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eWorldMap, eWorldMap, &eWorldMap::handleClassMsg)

const char* const eWorldMap::OUTRO_LANGUAGE_CODES[OUTRO_LANGUAGES] = {"de", "en", "es", "fr", "it", "nl"};
// The order doesn't matter, since hasNoMovie searches the whole list. It takes the size from this
// definition, so a level can be added without changing a count.
const int32_t eWorldMap::NO_MOVIE_LEVELS[] = {4, 8, 11, 15, 16, 17, 22, 23, 24, 29, 30, 31, 34, 35, 37, 38, 39};

namespace {
// Five worlds: levels 1-9, 10-18, 19-25, 26-32 and 33-40; the last entry ends the last world.
constexpr int SINGLE_PLAYER_WORLDS[] = {1, 10, 19, 26, 33, 41};
constexpr const char* INTRO_TILE = "movie_countdown_jasne.bmp";
constexpr const char* END_TILE = "world7.tga";
constexpr const char* WORLD_TILE = "world%d.tga";
constexpr const char* OUTRO_TILE = "world_o_%s.tga";
constexpr const char* LEVEL_TILE = "level%.2d.tga";
constexpr const char* LEVEL_LIST = "menu\\UserInterface\\worldMap\\lev_%03d\\level.ifl";
constexpr const char* COUNTDOWN_LIST = "menu\\UserInterface\\worldMap\\movieCountdown.ifl";
constexpr const char* CARRIAGE_LIST = "menu\\UserInterface\\worldMap\\carriage\\carriage.ifl";
constexpr const char* LEVEL_MOVIE = "movies\\new\\%02i";
constexpr const char* INTRO_MOVIE = "movies\\new\\intro";
constexpr const char* OUTRO_MOVIE = "movies\\new\\outro";
constexpr const char* IFL_SPEED = "iflSpeed";
constexpr const char* BACK_HINT = "press_minus_to_back_to_level_selection";
constexpr const char16_t* REMOTE_TAG = u"#WIIREMOTE#";
constexpr float BUTTON_CLICK_RATE = 1;
constexpr float CAPTION_Y = 20;
constexpr float CAPTION_SHIFT = 10;
constexpr float BUTTON_WIDTH = 128, BUTTON_HEIGHT = 64, CAMERA_BUTTON_SIZE = 80;

// An unchecked downcast: the natives below are enumerated with eWorldMap's own type, so object has
// to be an eWorldMap.
eWorldMap* self(eObject* object) { return static_cast<eWorldMap*>(object); }

ScriptCell nativeGetRequestedLevelIndex(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->getRequestedLevelIndex());
}
ScriptCell nativeIsMPLevelRequested(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->isMPLevelRequested());
}
ScriptCell nativeEnableDrawProxy(eObject* object, ScriptCell on) {
  self(object)->enableDrawProxy(cellToInt(on) != 0);
  return 0;
}
// The second half of a handshake: on a multiplayer map update stores the requested level and sends
// the event of this name instead of "changeLevel". When the script then calls this native, only
// the locking and the "changeLevel" event are left to do.
ScriptCell nativeShowMPPadWarnigMessage(eObject* object, ScriptCell) {
  self(object)->deactivateButtons();
  self(object)->sendEvent("changeLevel");
  return 0;
}

bool isMenuActive() {
  const eMenu* menu = eMenu::current();
  return menu && menu->isOpen();
}
}  // namespace

// ---- eFilmStrip ----

void eFilmStrip::reset(int32_t tileCount, float left) {
  count = tileCount;
  top = 0;
  scrollTimer = 0;
  upAlpha = downAlpha = 0;
  scrollOffset = 0;
  x = left;
  slide.snapTo(0);
}

void eFilmStrip::slideBetween(float from, float to) {
  slide.start = from;
  slide.setTarget(to);
}

void eFilmStrip::placeAt(float offset) {
  slide.snapTo(offset);
}

// Tests against the resting x, without the slide offset. The bottom 64 pixels, and the top 64 once
// the strip is scrolled, belong to the arrows and give -1. With top = 2 and cursorY = 300,
// floor(300 / 128) = 2 gives tile 4. The result isn't checked against count, so callers must do
// that.
int eFilmStrip::hitTest(float cursorX, float cursorY, float screenHeight) const {
  if (cursorX < x || cursorX > x + TILE) return -1;
  if (top >= 1 && cursorY < ARROW_HEIGHT) return -1;
  if (cursorY >= screenHeight - ARROW_HEIGHT) return -1;
  return top + int(std::floor(cursorY / TILE));
}

// The cursor isn't tested here; the arrow that has faded in past ARROW_SHOWN decides the
// direction. A strip of 10 tiles scrolls down no further than top = 6, and one of 4 tiles or fewer
// doesn't scroll down at all.
void eFilmStrip::scrollByArrows() {
  const int32_t was = top;
  if (downAlpha > ARROW_SHOWN && top < count - VISIBLE_TILES) {
    ++top;
    scrollTimer = SCROLL_FRAMES;
  }
  if (upAlpha > ARROW_SHOWN && top > 0) {
    --top;
    scrollTimer = SCROLL_FRAMES;
  }
  if (top != was) printf("eFilmStrip: scrolled to %d\n", top);
}

float eFilmStrip::drawnX() {
  return x + computeCosineEase(slide);
}

// Blends from the old offset to the new one while the timer runs. At 10, k is 1 and the old offset
// is returned; at 5, k is about 0.29, so the strip has covered about 71% of the way. scrollOffset
// keeps the old position until the timer reaches 0, and only then takes the target as the start of
// the next scroll.
float eFilmStrip::drawnScroll(float dt) {
  const float target = float(top) * TILE;
  if (scrollTimer > 0) {
    const float k = 1 - std::cos(float(scrollTimer) / float(SCROLL_FRAMES) * float(M_PI) / 2);
    const float y = (1 - k) * target + k * scrollOffset;
    // The cast drops the fraction, so a dt of 0.5 takes the timer from 10 to 9, the same as a dt
    // of 1.
    scrollTimer = std::max(0, int(float(scrollTimer) - dt));
    return y;
  }
  scrollOffset = target;
  return target;
}

// ---- eWorldMap ----

eWorldMap::eWorldMap() = default;

// The draw node was created with a pointer to this map, so it must leave the scene even if end()
// was not called before.
eWorldMap::~eWorldMap() {
  if (m_drawNode) m_drawNode->detach();
}

int eWorldMap::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // GCC warns about offsetof here because the class is not standard layout; the property is
    // registered by its offset, so the warning is silenced for this one line.
    e->enumBoolProp("showTooltip", offsetof(eWorldMap, showTooltip), false);
#pragma GCC diagnostic pop
    for (const char* event : {"changeLevel", "movieStarted", "movieStopped", "showMPPadWarnigMessage",
                              "MPPadWarnigMessageCanceled"})
      e->enumEvent(event, nullptr);
    e->enumSimpleProc("getRequestedLevelIndex", &nativeGetRequestedLevelIndex, type, nativeSignature(TYPE_INT));
    e->enumSimpleProc("isMPLevelRequested", &nativeIsMPLevelRequested, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("enableDrawProxy", &nativeEnableDrawProxy, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("showMPPadWarnigMessage", &nativeShowMPPadWarnigMessage, type, nativeSignature(TYPE_VOID));
  }
  return defaultClassHandler(object, msg);
}

eRefPtr<eMaterial> eWorldMap::texture(const char* name, bool repeat) {
  return createMaterialFromFile(eString(FOLDER) + name, eMaterial::TM_BLEND, repeat, false);
}

void eWorldMap::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  theLang.convertText(BACK_HINT);
  m_cameraDelay = CAMERA_DELAY;
  // Has to come before loadWorldTextures, which walks m_worldCount and m_firstLevel. Both calls
  // are virtual, so a derived map fills in its own list and pictures at these points.
  initializeWorldList();
  m_drawNode = new eDrawProxy(this);
  // The map starts hidden: isShown() reads this flag, and both update and the buttons depend on
  // it.
  m_drawNode->clearFlags(eNode::ENABLED);
  if (eGroup* group = theUIManager().getPlayerUIGroup(actor, false)) group->attachChild(m_drawNode.get());
  m_background = texture("background.tga");
  m_perforation = texture("perforacja.tga", true);
  m_cursor = texture("cursor.tga");
  m_cloud = texture("cloud.tga");
  m_selection = texture("selection.tga");
  m_mapPicture = texture("map.tga");
  m_boardTop = texture("boardTop.tga");
  m_boardStand = texture("boardStand.tga");
  m_boardBottom = texture("boardBottom.tga");
  m_boardBackground = texture("boardBackground.tga");
  m_cameraPlaying = texture("cameraPlaying.tga");
  m_frame = texture("frame.tga");
  m_locked = texture("locked-texture.tga");
  m_countdown = new eIfl;
  m_countdown->load(COUNTDOWN_LIST, eMaterial::TM_BLEND, false);
  m_carriage = new eIfl;
  m_carriage->load(CARRIAGE_LIST, eMaterial::TM_BLEND, false);
  for (int i = 0; i < m_carriage->frameCount(); ++i)
    if (eTexture* t = m_carriage->frame(i)->layer(0)) t->setFlags(t->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  m_dark = new eMaterial;
  m_dark->setBlend(true);
  loadWorldTextures();
  createButtons();
}

// The movie is stopped without a "movieStopped" event, as the map is being taken down. The draw
// node is detached before the reference to it is dropped.
void eWorldMap::end() {
  stopMovie(false);
  for (eRefPtr<eUIButton>& b : m_buttons) b = nullptr;
  if (m_drawNode) m_drawNode->detach();
  m_drawNode = nullptr;
  Gadget::end();
}

// World w runs from m_firstLevel[w] up to, but not including, m_firstLevel[w + 1]. A table of n
// entries therefore describes n - 1 worlds, and loops over worlds stop at w + 1 < m_worldCount.
// Entries past MAX_WORLD_ENTRIES are dropped.
void eWorldMap::setWorldList(int count, const int* firstLevels) {
  m_worldCount = std::min(count, int(MAX_WORLD_ENTRIES));
  for (int i = 0; i < m_worldCount; ++i) m_firstLevel[i] = firstLevels[i];
}

void eWorldMap::initializeWorldList() {
  setWorldList(int(sizeof SINGLE_PLAYER_WORLDS / sizeof SINGLE_PLAYER_WORLDS[0]), SINGLE_PLAYER_WORLDS);
}

// The order of the chapter tiles is the entry numbering used by select and startMovie: intro at 0,
// worlds from 1 to m_worldCount - 1, outro at m_worldCount, closing tile last. With 6 table
// entries that makes 8 tiles, the m_worldCount + 2 that restart passes to reset.
void eWorldMap::loadWorldTextures() {
  m_chapterStrip.tiles.clear();
  m_chapterStrip.tiles.push_back(texture(INTRO_TILE));
  for (int w = 1; w < m_worldCount; ++w) m_chapterStrip.tiles.push_back(texture(eString::format(WORLD_TILE, w).c_str()));
  // A language without an outro picture of its own falls back to index 1, "en".
  int language = DEFAULT_OUTRO_LANGUAGE;
  for (int i = 0; i < OUTRO_LANGUAGES; ++i) {
    m_outros[i] = texture(eString::format(OUTRO_TILE, OUTRO_LANGUAGE_CODES[i]).c_str());
    if (theLang.language().equals(OUTRO_LANGUAGE_CODES[i])) language = i;
  }
  m_chapterStrip.tiles.push_back(m_outros[language]);
  m_chapterStrip.tiles.push_back(texture(END_TILE));
  // Both lists run on across the worlds instead of starting again for each strip. As the first
  // level is 1, level 10 is found at index 9 although it is tile 0 of the second strip.
  m_levelIfls.clear();
  m_iflSpeeds.clear();
  for (int w = 0; w + 1 < m_worldCount && w < MAX_LEVEL_STRIPS; ++w) {
    eFilmStrip& strip = m_levelStrips[w];
    strip.tiles.clear();
    for (int level = m_firstLevel[w]; level < m_firstLevel[w + 1]; ++level) {
      strip.tiles.push_back(texture(eString::format(LEVEL_TILE, level).c_str()));
      m_iflSpeeds.push_back(theGame().getLevelParam(level, IFL_SPEED, 1));
      eRefPtr<eIfl> list(new eIfl);
      list->load(eString::format(LEVEL_LIST, level), eMaterial::TM_BLEND, false);
      m_levelIfls.push_back(list);
    }
    strip.tiles.push_back(texture(END_TILE));
  }
}

eRefPtr<eUIButton> eWorldMap::makeButton(const char* name, float x, float y, float w, float h, const char* captionTag,
                                         float captionShift) {
  eRefPtr<eUIButton> b =
      eUIButton::eUIButtonScaled(nullptr, x, y, w, h, FOLDER, name, BUTTON_CLICK_RATE, 1, false, nullptr);
  if (captionTag) {
    b->setCaption(theLang.convertAndReplace(captionTag, eWString(REMOTE_TAG), eWString()));
    const eFont* font = b->getFont();
    const float width = font ? font->getTextWidth(b->getCaption().c_str(), b->getTextScale()) : 0;
    // Centres the caption on the standard 128 pixel width, then shifts it. A caption 48 wide with
    // a shift of -10 starts at 40 - 10 = 30. Without a font the width counts as 0.
    b->setTextPos((BUTTON_WIDTH - width) / 2 + captionShift, CAPTION_Y);
    b->setCaptionColor(0, 0, 0, 1);
  }
  return b;
}

// SECOND_PLAY stays null here, so code that walks m_buttons has to test each entry. PLAY and
// PLAY_CHAPTER sit almost in the same place because updateButtons shows one or the other,
// depending on the mode.
void eWorldMap::createButtons() {
  m_buttons[PLAY] = makeButton("playBtn", 266, 285, BUTTON_WIDTH, BUTTON_HEIGHT, "play", -CAPTION_SHIFT);
  m_buttons[PLAY_CHAPTER] =
      makeButton("playChapterBtn", 290, 285, BUTTON_WIDTH, BUTTON_HEIGHT, "play", -CAPTION_SHIFT);
  m_buttons[BACK] = makeButton("backBtn", 10, 285, BUTTON_WIDTH, BUTTON_HEIGHT, "back", CAPTION_SHIFT);
  m_buttons[CAMERA] = makeButton("camera", 310, 370, CAMERA_BUTTON_SIZE, CAMERA_BUTTON_SIZE, nullptr, 0);
}

void eWorldMap::restart() {
  Gadget::restart();
  // Cleared before setMode, because updateButtons returns at once while this flag is set.
  m_buttonsDeactivated = false;
  m_highlighted = -1;
  setMode(CHAPTER_MODE);
  m_boardOpen = 0;
  m_lastAction = 0;
  m_swingTimer = SWING_APPLY;
  const float left = virtualScreenWidth() - STRIP_MARGIN;
  m_chapterStrip.reset(m_worldCount + 2, left);
  m_currentChapter = 0;
  for (int w = 0; w + 1 < m_worldCount && w < MAX_LEVEL_STRIPS; ++w) {
    m_levelStrips[w].reset(m_firstLevel[w + 1] - m_firstLevel[w] + 1, left);
    m_levelStrips[w].placeAt(STRIP_OUT);
  }
  // With a last visited level the map opens directly on its world, with the strips placed and not
  // slid. Level 15 gives world index 1 and tile 5, and the strip starts at top = 3 so that two
  // tiles stay above the selected one.
  const int selected = theGame().lastVisitedLevel();
  if (selected > 0) {
    selectLevel(selected);
    m_chosenLevel = m_highlighted;
    m_swingTimer = SWING_APPLY;
    setMode(LEVEL_MODE);
    m_chapterStrip.placeAt(STRIP_OUT);
    if (eFilmStrip* strip = currentLevelStrip()) {
      strip->placeAt(0);
      strip->top = std::max(m_highlighted - 2, 0);
    }
    m_boardOpen = 1;
  }
  stopMovie(true);
  // stopMovie returns early when nothing is playing, so a camera request that is still counting up
  // has to be cancelled here.
  m_cameraRequested = m_movieEnding = false;
  m_cameraTime = 0;
  if (m_buttons[CAMERA]) m_buttons[CAMERA]->setOffset(0, 0);
}

eFilmStrip* eWorldMap::currentLevelStrip() {
  if (m_currentChapter < 0 || m_currentChapter >= MAX_LEVEL_STRIPS || m_currentChapter + 1 >= m_worldCount)
    return nullptr;
  return &m_levelStrips[m_currentChapter];
}

void eWorldMap::setMode(int mode) {
  m_mode = mode;
  updateButtons(1);
}

// A level outside every world leaves chapter and highlight as they were. Level 22 lies in 19 to
// 25, which gives world index 2 and tile 3.
void eWorldMap::selectLevel(int level) {
  for (int w = 0; w + 1 < m_worldCount; ++w)
    if (level >= m_firstLevel[w] && level < m_firstLevel[w + 1]) {
      m_currentChapter = w;
      m_highlighted = level - m_firstLevel[w];
      return;
    }
}

// The inverse of selectLevel, for level mode: world index 2 with chosen tile 3 gives 19 + 3 = 22.
// levelIdOf then lets a derived map translate the entry into a real level number.
int eWorldMap::getSelectedLevelIndex() const {
  return levelIdOf(m_firstLevel[std::max(0, m_currentChapter)] + m_chosenLevel);
}

// The range check comes before getLevel, so an index of -1, or one past the end, simply counts as
// locked.
bool eWorldMap::isLevelUnlocked(int level) const {
  const eLevelDesc* desc = level >= 0 && level < theGame().getLevelCount() ? theGame().getLevel(level) : nullptr;
  return desc && desc->progress.available;
}

// entry is a chapter strip entry, not a world index: entry 2 checks levels 10 to 18. One available
// level is enough. Intro and outro give false, which is why select leaves them out of this test.
bool eWorldMap::isWorldUnlocked(int entry) const {
  if (entry < 1 || entry >= m_worldCount) return false;
  for (int level = m_firstLevel[entry - 1]; level < m_firstLevel[entry]; ++level)
    if (isLevelUnlocked(level)) return true;
  return false;
}

bool eWorldMap::hasNoMovie(int level) {
  return std::find(std::begin(NO_MOVIE_LEVELS), std::end(NO_MOVIE_LEVELS), level) != std::end(NO_MOVIE_LEVELS);
}

// Level 17 passes over 17, 16 and 15 and gives 14. A level of 0 or below gives 0.
int eWorldMap::movieNumberOf(int level) {
  for (int l = level; l > 0; --l)
    if (!hasNoMovie(l)) return l;
  return 0;
}

bool eWorldMap::isShown() const { return m_drawNode && (m_drawNode->flags() & eNode::ENABLED); }

void eWorldMap::enableDrawProxy(bool on) {
  if (m_drawNode) {
    if (on)
      m_drawNode->setFlags(eNode::ENABLED);
    else
      m_drawNode->clearFlags(eNode::ENABLED);
  }
  // Must follow the flag change, since updateButtons reads it through isShown().
  updateButtons(1);
}

// The flag also freezes updateButtons, so the buttons keep their present visibility until restart
// clears it.
void eWorldMap::deactivateButtons() {
  printf("deactivateButtons \n");
  for (const eRefPtr<eUIButton>& b : m_buttons)
    if (b) b->lock();
  m_buttonsDeactivated = true;
}

void eWorldMap::sendEvent(const char* name) {
  if (owner()) sendMsgByName(owner(), name);
}

// Starts from all buttons hidden and shows them only when the swing is over and no movie, menu or
// overlay is in the way; the mode then takes away what doesn't apply. In chapter mode the camera
// is left for the intro, and for the outro once the last level is finished outside multiplayer.
void eWorldMap::updateButtons(float alpha) {
  if (m_buttonsDeactivated) return;
  eUIButton* play = m_buttons[PLAY].get();
  eUIButton* back = m_buttons[BACK].get();
  eUIButton* camera = m_buttons[CAMERA].get();
  eUIButton* playChapter = m_buttons[PLAY_CHAPTER].get();
  for (const eRefPtr<eUIButton>& b : m_buttons)
    if (b) b->hide();
  const bool offered = !m_moviePlaying && m_swingTimer <= 0 && isShown() && !isMenuActive() &&
                       !theOverlayFaders().isAnyOverlayShown();
  if (!offered) return;
  eUIButton* four[] = {play, back, camera, playChapter};
  for (eUIButton* b : four)
    if (b) b->show();
  auto hide = [](eUIButton* b) {
    if (b) b->hide();
  };
  if (m_mode == LEVEL_MODE) {
    hide(playChapter);
    const int level = getSelectedLevelIndex();
    if (!isLevelUnlocked(level)) {
      hide(play);
      hide(camera);
    }
    if (hasNoMovie(level)) hide(camera);
  } else {
    hide(back);
    hide(play);
    const bool world = m_currentChapter >= 1 && m_currentChapter < m_worldCount;
    if (world) hide(camera);
    if (!world) hide(playChapter);
    if (m_currentChapter == m_worldCount) {
      const eLevelDesc* last = theGame().getLevel(theGame().getLevelCount() - 1);
      if (theGame().isMPMode() || !last || !last->progress.finished) hide(camera);
    }
  }
  for (eUIButton* b : four)
    if (b) b->setAlpha(alpha);
}

// Has to be called on each shown frame, even while a movie plays. Otherwise a button held through
// the movie would count as a new press afterwards.
bool eWorldMap::actionPressed(bool down) {
  const uint8_t state = down ? 1 : 0;
  const bool pressed = state && !m_lastAction;
  m_lastAction = state;
  return pressed;
}

void eWorldMap::select(float cursorX, float cursorY) {
  const float height = virtualScreenHeight();
  if (m_mode == CHAPTER_MODE) {
    const int e = m_chapterStrip.hitTest(cursorX, cursorY, height);
    // The arrow bands come back as -1 and the closing tile as m_worldCount + 1, so both end up at
    // the scroll arrows.
    if (e < 0 || e > m_worldCount) {
      if (!m_chapterStrip.isScrolling()) m_chapterStrip.scrollByArrows();
      return;
    }
    if (e >= 1 && e < m_worldCount && !isWorldUnlocked(e)) return;
    m_highlighted = e;
    m_swingTimer = SWING_START;
    printf("eWorldMap::select: chapter %d\n", e);
    return;
  }
  eFilmStrip* strip = currentLevelStrip();
  if (!strip) return;
  if (!strip->isScrolling()) strip->scrollByArrows();
  const int e = strip->hitTest(cursorX, cursorY, height);
  // The strip's last tile closes the column: it is no level of this world.
  if (e < 0 || e >= strip->count - 1 || m_swingTimer >= SWING_SETTLED || m_highlighted >= 0) return;
  if (!isLevelUnlocked(levelIdOf(m_firstLevel[m_currentChapter] + e))) {
    m_highlighted = -1;
    return;
  }
  m_highlighted = e;
  m_swingTimer = SWING_START;
  printf("eWorldMap::select: level %d\n", e);
}

void eWorldMap::update(eAnimate* anim) {
  Gadget::update(anim);
  if (!isShown()) return;
  const eScene* scene = eScene::current();
  const float dt = scene ? scene->lastStep() : 0;
  m_time += dt;
  m_frameStep += dt;
  if (!m_moviePlaying) m_sceneTime += dt;
  const bool pressed = actionPressed(isPadButtonDown(ACTION_BUTTON));
  auto runDown = [dt](eFilmStrip& s) { s.slide.advance(dt); };
  runDown(m_chapterStrip);
  for (eFilmStrip& s : m_levelStrips) runDown(s);
  auto clicked = [this](int b) { return m_buttons[b] && m_buttons[b]->wasClicked(); };
  if (m_mode == CHAPTER_MODE) {
    if (clicked(PLAY_CHAPTER) && m_currentChapter >= 1 && m_currentChapter < m_worldCount) {
      // Turns the strip entry into a world index before currentLevelStrip and setMode read it:
      // entry 3 becomes world 2. BACK adds the 1 again, but only after it has fetched the level
      // strip to slide out.
      m_currentChapter -= 1;
      m_swingTimer = SWING_START;
      m_chosenLevel = -1;
      // Highlights the first unlocked level of the world, or tile 0 if none is. The loop leaves
      // out the closing tile.
      m_highlighted = 0;
      if (eFilmStrip* strip = currentLevelStrip())
        for (int e = 0; e + 1 < strip->count; ++e)
          if (isLevelUnlocked(levelIdOf(m_firstLevel[m_currentChapter] + e))) {
            m_highlighted = e;
            break;
          }
      setMode(LEVEL_MODE);
      m_chapterStrip.slideBetween(0, STRIP_OUT);
      if (eFilmStrip* strip = currentLevelStrip()) strip->slideBetween(STRIP_OUT, 0);
    }
  } else {
    if (clicked(BACK)) {
      m_chapterStrip.slideBetween(STRIP_OUT, 0);
      if (eFilmStrip* strip = currentLevelStrip()) strip->slideBetween(0, STRIP_OUT);
      m_currentChapter += 1;
      m_swingTimer = SWING_START;
      setMode(CHAPTER_MODE);
      m_chosenLevel = 0;
    } else if (clicked(PLAY)) {
      m_requestedLevel = getSelectedLevelIndex();
      m_mpLevelRequested = false;
      m_sequenceChosen = false;
      if (isMultiplayerMap()) {
        sendEvent("showMPPadWarnigMessage");
      } else {
        deactivateButtons();
        sendEvent("changeLevel");
      }
    } else if (clicked(SECOND_PLAY)) {
      m_requestedLevel = getSelectedLevelIndex();
      m_mpLevelRequested = false;
      m_sequenceChosen = true;
      deactivateButtons();
      sendEvent("changeLevel");
    }
  }
  // Runs before the camera click is read, so a new request starts counting on the next frame. With
  // steps of 1 and a delay of 7, the movie starts on the seventh update after the click.
  updateMovie(dt);
  if (!m_moviePlaying && clicked(CAMERA)) {
    m_cameraRequested = true;
    m_cameraTime = 0;
  }
  if (pressed && !m_moviePlaying) {
    float x = 0, y = 0;
    getPadCursorPos(x, y);
    select(x * virtualScreenWidth(), y * virtualScreenHeight());
  }
}

// m_cameraTime counts up to the delay before a movie and back down to 0 after it. m_moviePlaying
// stays set during the countdown, which keeps the buttons hidden and ignores presses until
// playback has ended.
void eWorldMap::updateMovie(float dt) {
  if (m_cameraRequested && !m_moviePlaying) {
    if (m_cameraTime + dt < m_cameraDelay) {
      m_cameraTime += dt;
      return;
    }
    m_cameraTime = m_cameraDelay;
    m_cameraRequested = false;
    m_moviePlaying = true;
    updateButtons(1);
    startMovie();
    sendEvent("movieStarted");
    return;
  }
  if (!m_movieEnding) return;
  m_cameraTime = std::max(0.0f, m_cameraTime - dt);
  if (m_cameraTime > 0) return;
  m_movieEnding = false;
  sendEvent("movieStopped");
  m_moviePlaying = false;
  updateButtons(1);
  mpegPlaybackEnd();
}

// Outside level mode the camera button is offered only on the intro and outro entries, so any
// chapter other than 0 means the outro.
void eWorldMap::startMovie() {
  eString name;
  if (m_mode == LEVEL_MODE)
    name = eString::format(LEVEL_MOVIE, movieNumberOf(getSelectedLevelIndex()));
  else
    name = m_currentChapter == 0 ? INTRO_MOVIE : OUTRO_MOVIE;
  mpegPlaybackBegin(name.c_str(), MOVIE_SIZE, MOVIE_SIZE);
}

// Cuts the movie off without the countdown. A second call does nothing, so the script doesn't get
// "movieStopped" twice.
void eWorldMap::stopMovie(bool notify) {
  if (!m_moviePlaying) return;
  m_moviePlaying = false;
  m_movieEnding = false;
  mpegPlaybackEnd();
  if (notify) sendEvent("movieStopped");
}
