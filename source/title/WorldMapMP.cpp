/*
 * Turns the map into one flat strip of the levels flagged "mp" or "duel", with separate buttons
 * for a duel and for playing in sequence. initializeWorldList builds m_levels, and the other
 * overrides translate between a position in that list and a level number. The base class still
 * runs the frame: its begin calls the overrides in the order they need, and its update records in
 * m_sequenceChosen which play button was clicked. The map stays in level mode with chapter 0, so
 * only the first level strip is used.
 */
#include "title/WorldMapMP.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/GL.h"
#include "session/LevelList.h"
#include "title/MetaGame.h"
#include "ui/UIButton.h"

E_IMPLEMENT_TABLE_CLASS(eWorldMapMP, eWorldMapMP, nullptr)

namespace {
constexpr const char* WORLD_TILE = "world%d.tga";
constexpr const char* LEVEL_TILE = "level%.2d.tga";
constexpr const char* END_TILE = "world7.tga";
constexpr const char* LEVEL_LIST = "menu\\UserInterface\\worldMap\\lev_%03d\\level.ifl";
constexpr float BUTTON_WIDTH = 128, BUTTON_HEIGHT = 64;
constexpr float CAPTION_SHIFT = 10;
constexpr float TOOLTIP_SCALE = 0.6f, TOOLTIP_OFFSET = 10;

// Takes the path as it is, whereas the base class's texture() puts FOLDER in front.
eRefPtr<eMaterial> picture(const char* path) {
  return createMaterialFromFile(path, eMaterial::TM_BLEND, false, false);
}
}  // namespace

void eWorldMapMP::begin(Actor* actor, State* state) {
  eWorldMap::begin(actor, state);
  m_sequenceIcon = picture(SEQUENCE_ICON);
  m_duelIcon = picture(DUEL_ICON);
  m_remotePicture = picture(REMOTE_PICTURE);
}

void eWorldMapMP::restart() {
  eWorldMap::restart();
  m_chapterStrip.x = virtualScreenWidth();
  if (m_currentChapter < 0) return;
  for (eFilmStrip& strip : m_levelStrips) {
    strip.placeAt(0);
    // The base restart sized the strip from the world table, which for 5 levels is {1, 5} and
    // gives 5. The strip needs 6: five levels and the closing tile that select leaves out.
    strip.count = int32_t(m_levels.size()) + 1;
  }
}

// m_levels holds level numbers less one, so flagged levels 3 and 7 are stored as 2 and 6. Level 0
// is not considered. Two table entries make one world, which is what currentLevelStrip needs to
// return strip 0.
void eWorldMapMP::initializeWorldList() {
  const eLevelList& game = theGame();
  const int count = game.getLevelCount();
  printf("eWorldMapMP::initializeWorldList: count=%i\n", count - 1);
  m_levels.clear();
  for (int n = 1; n < count; ++n)
    if (game.getLevelFlag(n, "mp", false) || game.getLevelFlag(n, "duel", false)) m_levels.push_back(n - 1);
  const int table[] = {1, int(m_levels.size())};
  setWorldList(2, table);
}

// Entries count from 1, the first value of the world table: with 2 and 6 stored, entry 2 gives
// level 7. Anything outside the list gives -1, which isLevelUnlocked treats as locked.
int eWorldMapMP::levelIdOf(int entry) const {
  const int i = entry - 1;
  return i >= 0 && size_t(i) < m_levels.size() ? m_levels[size_t(i)] + 1 : -1;
}

int eWorldMapMP::getSelectedLevelIndex() const {
  return m_chosenLevel >= 0 && size_t(m_chosenLevel) < m_levels.size() ? m_levels[size_t(m_chosenLevel)] + 1 : -1;
}

bool eWorldMapMP::isDuelOffered() const {
  return theMetaGame().playerCount() == DUEL_PLAYERS && theGame().getLevelFlag(getSelectedLevelIndex(), "duel", false);
}

// Checks the level stored at the click, not the current selection as isDuelOffered does, so the
// answer holds while the level change is under way.
bool eWorldMapMP::isMPLevelRequested() const {
  return !m_sequenceChosen && theMetaGame().playerCount() == DUEL_PLAYERS &&
         theGame().getLevelFlag(m_requestedLevel, "duel", false);
}

void eWorldMapMP::updateButtons(float alpha) {
  if (m_buttonsDeactivated) return;
  eUIButton* duel = m_buttons[PLAY].get();
  eUIButton* sequence = m_buttons[SECOND_PLAY].get();
  // Visibility follows the board's unroll here, not the swing timer. The formula maps an unroll of
  // 0 to 1 onto 10% to 100% of BOARD_REACH.
  const bool unrolled = (m_boardUnroll * 0.9f + 0.1f) * BOARD_REACH >= BOARD_SHOWN;
  if (unrolled && isShown() && isLevelUnlocked(getSelectedLevelIndex())) {
    if (sequence) {
      sequence->show();
      sequence->setAlpha(alpha);
    }
    if (duel && isDuelOffered()) {
      duel->show();
      duel->setAlpha(alpha);
    }
    return;
  }
  if (duel) duel->hide();
  if (sequence) sequence->hide();
}

void eWorldMapMP::createButtons() {
  // With BACK, CAMERA and PLAY_CHAPTER left null, update never sees them clicked, so there is no
  // way back to the chapters and no movie request.
  for (eRefPtr<eUIButton>& b : m_buttons) b = nullptr;
  m_buttons[PLAY] = makeButton("playBtn", 266, 285, BUTTON_WIDTH, BUTTON_HEIGHT, "playMP", -CAPTION_SHIFT);
  m_buttons[SECOND_PLAY] = makeButton("playBtn", 100, 285, BUTTON_WIDTH, BUTTON_HEIGHT, "play", -CAPTION_SHIFT);
  if (!showTooltip) return;
  m_buttons[PLAY]->setTooltip("tooltip_play_duel_pc", TOOLTIP_SCALE, TOOLTIP_OFFSET);
  m_buttons[SECOND_PLAY]->setTooltip("tooltip_play_sequence_pc", TOOLTIP_SCALE, TOOLTIP_OFFSET);
}

// Ignores the requested mode, so the base restart also ends up in level mode. m_chosenLevel goes
// back to 0, but m_highlighted is kept. Each slide starts from its present target, so a strip
// already in place doesn't jump.
void eWorldMapMP::setMode(int) {
  m_swingTimer = SWING_START;
  m_currentChapter = 0;
  m_chosenLevel = 0;
  m_mode = LEVEL_MODE;
  updateButtons(1);
  m_chapterStrip.slideBetween(m_chapterStrip.slide.target, STRIP_OUT);
  m_levelStrips[0].slideBetween(m_levelStrips[0].slide.target, 0);
}

void eWorldMapMP::loadWorldTextures() {
  m_chapterStrip.tiles.clear();
  for (int w = 1; w <= m_worldCount; ++w)
    m_chapterStrip.tiles.push_back(texture(eString::format(WORLD_TILE, w).c_str()));
  eFilmStrip& strip = m_levelStrips[0];
  strip.tiles.clear();
  m_levelIfls.clear();
  m_iflSpeeds.clear();
  // Tile, speed and image list are added together, so position i in each belongs to m_levels[i].
  for (int index : m_levels) {
    const int level = index + 1;
    strip.tiles.push_back(texture(eString::format(LEVEL_TILE, level).c_str()));
    m_iflSpeeds.push_back(theGame().getLevelParam(level, "iflSpeed", 1));
    eRefPtr<eIfl> list(new eIfl);
    list->load(eString::format(LEVEL_LIST, level), eMaterial::TM_BLEND, false);
    printf(" IFL Loaded %i  idx \n", int(m_levelIfls.size()));
    m_levelIfls.push_back(list);
  }
  strip.tiles.push_back(texture(END_TILE));
}

void eWorldMapMP::selectLevel(int level) {
  for (size_t i = 0; i < m_levels.size(); ++i)
    if (m_levels[i] + 1 == level) {
      m_highlighted = int(i);
      m_currentChapter = 0;
      return;
    }
}

// Icons are drawn after the base map so that they lie on top of it. They take their place from the
// buttons and are skipped when a button is hidden: a button at (100, 285) puts the sequence icon
// at (60, 300). Lighting is switched back on only if it was on before.
void eWorldMapMP::draw(eDrawContext& ctx) {
  eWorldMap::draw(ctx);
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  auto icon = [&](eMaterial* material, const eUIButton* b, float dx, float w) {
    if (!material || !b || !b->isActive() || !b->isVisible()) return;
    const ePoint2 at = b->getPosition();
    ctx.setMaterial(material, 0);
    glColor4f(1, 1, 1, 1);
    drawQuad2D(at.x + dx, at.y + 15, w, 44.8f);
  };
  if (theMetaGame().isMultiplayer()) icon(m_sequenceIcon.get(), m_buttons[SECOND_PLAY].get(), -40, 44.4f);
  if (isDuelOffered()) icon(m_duelIcon.get(), m_buttons[PLAY].get(), -41, 44.8f);
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}
