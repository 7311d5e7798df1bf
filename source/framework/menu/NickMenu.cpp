/*
 * Runs an on-screen keyboard for entering a profile name, and also shows a mission's objectives
 * and a page that is active while no pad is present. For the keyboard, loadResources fetches
 * pictures and sounds and onEnter builds the keys. update then finds the key under the cursor and
 * stores it in selectedKey, which activateItem acts on, so a press uses the result of the latest
 * update. draw and keyAt compute key positions by the same rules and must be changed together.
 */
#include "framework/menu/NickMenu.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/MaterialState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "framework/menu/Menu.h"
#include "framework/menu/SavePanel.h"
#include "port/gl/GL.h"

// Text tags indexed by mission; the two tables run in parallel, so an entry added to one needs its
// partner in the other.
const char* const eMissionObjectives::FIRST_SIDE_TAGS[MISSIONS] = {
    "time_battle_vivev",   "objective_mp2_vivev", "time_battle_vivev",   "time_battle_vivev",   "objective_mp5_vivev",
    "objective_mp6_vivev", "objective_mp7_vivev", "objective_mp8_vivev", "objective_mp9_vivev", "time_battle_vivev"};
const char* const eMissionObjectives::SECOND_SIDE_TAGS[MISSIONS] = {
    "time_battle_romanians", "objective_mp2_romans",  "time_battle_romanians", "time_battle_romanians",
    "objective_mp5_romans",  "objective_mp6_romans",  "objective_mp7_pirates", "objective_mp8_pirates",
    "objective_mp9_romans",  "time_battle_romanians"};

namespace {
// Laid out ten to a row in this order: these 40 characters fill four rows, while the 45 of the
// Russian set need a fifth. That is why the word keys sit lower there.
constexpr const char16_t* ALPHABET = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!-:\uFA00";
constexpr const char16_t* ALPHABET_RU =
    u"0123456789\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419\u041A\u041B\u041C\u041D\u041E\u041F"
    u"\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042A\u042B\u042C\u042E\u042F!-:\uFA00";
constexpr float RU_ORIGIN_X = 100, RU_ORIGIN_Y = 155;
constexpr float WORD_KEY_Y = 200, WORD_KEY_Y_RU = 210;
constexpr float START_Y_SPAN = 800, START_Y_TOP = -1100;
constexpr float PAN_BASE = 0.6f, PAN_SPAN = 1.2f;
constexpr float TITLE_Y = 35, TITLE_LIFT = 10;
constexpr float NAME_Y = 96;
constexpr float HIGHLIGHT_ALPHA = 0.5f;
// The keyboard keeps this far from the screen's right edge, its keys at least MIN_KEY_GAP apart.
constexpr float KEYBOARD_MARGIN = 8, MIN_KEY_GAP = 4;
constexpr const char* SELECTION_PICTURE = "menu\\UserInterface\\virtualKeyboard\\selection.tga";
constexpr const char* TYPE_SAMPLE = "menu\\menu_select.wav";
constexpr const char* HOVER_SAMPLE = "menu\\buttons\\buttonSelect.wav";
constexpr const char* TEAM_PICTURE = "menu/uiMP/CharacterSel/team_%s.tga";
constexpr const char* TEAM_TAGS[eMissionObjectives::TEAMS] = {"tarnels", "vexmor", "skarrow"};
constexpr float TEAM_PICTURE_SIZE = 100;
constexpr float OBJECTIVE_LINE = 25;

// The bitmap is shared through the resource storage, but the material is new on each call, so its
// flags and state can be set without touching other users.
eRefPtr<eMaterial> pictureMaterial(const eString& path) {
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(path, &loadBitmapResource);
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  // The overlay's y axis runs down: its quads face away.
  material->setFlags(uint8_t(material->flags() | eMaterial::TWO_SIDED));
  material->setBlend(true);
  eMaterialState* state = new eMaterialState;
  state->setLit(false);
  state->emissive = state->diffuse = {1, 1, 1, 1};
  material->setState(state);
  return material;
}

void drawPicture(eMaterial* material, float x, float y, float w, float h, float alpha) {
  if (!material) return;
  eDrawContext::global()->setMaterial(material, 0);
  glColor4f(1, 1, 1, alpha);
  drawQuad2D(x, y, w, h);
}

// Turns the cursor's horizontal position into a stereo pan: 0 gives 0.6, the middle 0.5 gives 0,
// and 1 gives -0.6.
float cursorPan() {
  float x, y;
  getPadCursorPos(x, y);
  return PAN_BASE - PAN_SPAN * x;
}
}  // namespace

// ---- eNickMenuGroup ----

eNickMenuGroup::eNickMenuGroup() { ownRow.caption = eWString(); }

bool eNickMenuGroup::isRussian() { return theLang.language() == "ru"; }

void eNickMenuGroup::loadResources() {
  // The row's sub-panel is this group, so activating the row leads to this page.
  continueRow.setText(theLang.convertText("continue"), 0, this);
  loadFiles();
}

void eNickMenuGroup::loadFiles() {
  m_selection = pictureMaterial(SELECTION_PICTURE);
  // The flag is put back to its earlier value rather than to false, so a level load already under
  // way keeps it.
  const bool wasLoading = levelLoading;
  levelLoading = true;
  m_typeSound = findOrLoadSample(TYPE_SAMPLE, false, false);
  m_hoverSound = findOrLoadSample(HOVER_SAMPLE, false, false);
  levelLoading = wasLoading;
}

// Drawing and key sounds test these pointers, so the page still works without its highlight and
// sounds.
void eNickMenuGroup::releaseResources() {
  m_selection = nullptr;
  m_typeSound = m_hoverSound = nullptr;
}

// Rebuilds the keyboard on every entry, because alphabet, origin and word keys depend on the
// current language, and starts with an empty name.
void eNickMenuGroup::onEnter() {
  keys = eArray<Key>();
  name = eWString();
  keyGap = 20;
  rowGapLines = 5;
  keyCountEven = keyCountOdd = 10;
  caretOn = 1;
  caretTimer = 0;
  titleScale = 1.25f;
  keyScale = 1;
  const bool ru = isRussian();
  originX = ru ? RU_ORIGIN_X : 125;
  originY = ru ? RU_ORIGIN_Y : 165;
  selectedKey = lastKey = -1;
  highlightX = highlightY = highlightW = highlightH = -1;
  eFont* font = builtInFont.get();
  const char16_t* alphabet = ru ? ALPHABET_RU : ALPHABET;
  // The cell of the keyboard's own characters: the font's picture glyphs (pad buttons, key captions) are wider.
  const float w = fontCellWidth(font, alphabet);
  const float h = fontLineHeight(font);
  // A font whose cells are too wide for the screen's width with the full gap gets a narrower one, so that the ten
  // columns stay on the screen.
  const float room = virtualScreenWidth() - KEYBOARD_MARGIN - originX - float(keyCountEven) * w;
  // The gap of 20 set above is the upper limit here. With origin 125 on a screen 640 wide, cells
  // of 30 leave 207 for nine gaps, or 23, cut to 20; cells of 36 leave 147, or about 16.3. Below 4
  // the minimum wins.
  keyGap = std::clamp(room / float(keyCountEven - 1), MIN_KEY_GAP, keyGap);
  for (int i = 0; alphabet[i]; ++i) {
    const int perRow = keyCountEven;
    // Character 23 lands in row 2, column 3. Odd rows are also shifted sideways by oddRowShift.
    const int row = i / perRow, column = i % perRow;
    Key k;
    k.x = float(column) * (w + keyGap) + (row % 2 ? oddRowShift : 0);
    k.y = float(row) * (h + rowGapLines) * keyScale;
    k.startX = k.x;
    // Random heights above the screen make the keys drop in scattered: a random number of 0 gives
    // -1100, 1 gives -300. startX equals x, so they fall straight down.
    k.startY = nextRandom() * START_Y_SPAN + START_Y_TOP;
    k.width = w;
    k.height = h;
    k.label = eWString(&alphabet[i], 1);
    k.wide = 0;
    keys.append(k);
  }
  const float wordY = ru ? WORD_KEY_Y_RU : WORD_KEY_Y;
  Key accept{0, wordY, 0, wordY, 0, h, theLang.convertText("accept"), 1};
  accept.width = (font ? font->getTextWidth(accept.label.c_str(), keyScale) : 0) + keyGap;
  // Aligns the key's right end with the tenth column: with cells of 30 and gaps of 20 that edge is
  // 480, so a key 100 wide starts at 380.
  accept.x = accept.startX = (w + keyGap) * 10 - keyGap - accept.width;
  // The count before the append is the index the new key receives.
  acceptKey = keys.count();
  keys.append(accept);
  Key back{0, wordY, 0, wordY, 0, h, theLang.convertText("back"), 1};
  back.width = (font ? font->getTextWidth(back.label.c_str(), keyScale) : 0) + keyGap;
  backKey = keys.count();
  keys.append(back);
  // Clearing first keeps a second entry from adding ownRow twice. The row has no text; it is there
  // as the selected row that the base activateItem needs when a name is accepted.
  clearItems();
  ownRow.caption = eWString();
  addItem(&ownRow);
}

void eNickMenuGroup::playKeySound(eSample* sample) {
  eMenu* menu = eMenu::current();
  if (menu && menu->emitter() && sample) menu->emitter()->playSample(sample, KEY_SOUND_VOLUME, 1, cursorPan(), nullptr);
}

uint32_t eNickMenuGroup::activateItem(eMenuItemGroup*& panel, eMenuListener* listener) {
  if (selectedKey < 0 || selectedKey >= keys.count()) return MENU_IN_PROGRESS_NO_COMMAND;
  if (selectedKey == acceptKey) {
    // An empty message means the name is accepted, as it is without a validator. The name can't be
    // empty when the key was found by keyAt, which skips the accept key in that case.
    const eWString message = m_validator ? m_validator->validateNick(name) : eWString();
    if (!message.isEmpty()) {
      messagePage.setText(message);
      panel = &messagePage;
      return MENU_CHANGED_SAVE;
    }
    // An accepted name is handled like an ordinary row, so ownRow's settings decide the result
    // code.
    return eMenuItemGroup::activateItem(panel, listener);
  }
  if (selectedKey == backKey) return MENU_RETURN_NO_COMMAND;
  playKeySound(m_typeSound);
  const char16_t c = keys[selectedKey].label[0];
  if (c == DELETE_KEY) {
    // Deleting from an empty name does nothing, and a name at MAX_NAME takes no further
    // characters, though the sound still plays.
    if (!name.isEmpty()) name = name.left(name.length() - 1);
  } else if (name.length() < MAX_NAME) {
    name += c;
  }
  // Restarts the blink with the caret showing, so it stays visible right after a key press.
  caretOn = 1;
  caretTimer = 0;
  return MENU_IN_PROGRESS_NO_COMMAND;
}

// Returns the index of the first key containing the point, edges included, or -1 between keys.
int eNickMenuGroup::keyAt(float px, float py) const {
  // The word keys' x is absolute: the back key lies left of the origin, so only character keys need the cursor
  // at or right of and below it.
  const bool insideOrigin = px >= originX && py >= originY;
  for (int i = 0; i < keys.count(); ++i) {
    // Skipped rather than removed, so the stored indices of the accept and back keys stay valid.
    // draw hides the key by the same test.
    if (i == acceptKey && name.isEmpty()) continue;
    const Key& k = keys[i];
    if (!k.wide && !insideOrigin) continue;
    const float x = k.wide ? k.x : originX + k.x;
    const float y = originY + k.y;
    if (px >= x && px <= x + k.width && py >= y && py <= y + k.height) return i;
  }
  return -1;
}

eMenuResult eNickMenuGroup::update(float dt) {
  if (keys.isEmpty()) return {};
  caretTimer += dt;
  if (caretTimer >= CARET_BLINK) {
    caretOn = !caretOn;
    caretTimer = 0;
  }
  // Cleared before the search, so a press between keys finds no key and changes nothing.
  selectedKey = -1;
  highlightX = highlightY = -1;
  float cx, cy;
  getPadCursorPos(cx, cy);
  const int key = keyAt(virtualScreenWidth() * cx, virtualScreenHeight() * cy);
  if (key >= 0) {
    selectedKey = key;
    const Key& k = keys[key];
    highlightX = k.wide ? k.x : originX + k.x;
    highlightY = originY + k.y;
    highlightW = k.width;
    highlightH = k.height;
    // lastKey survives while the cursor is between keys: going from a key into a gap and back is
    // silent, moving on to a different key plays the sound.
    if (key != lastKey) playKeySound(m_hoverSound);
    lastKey = key;
  }
  return {};
}

void eNickMenuGroup::draw(eDrawContext& ctx, eFont* font, float t, float alpha) {
  eMenuItemGroup::draw(ctx, font, t, alpha);
  const float screenH = virtualScreenHeight();
  const eWString title = theLang.convertText("enter_profile_name");
  if (font && font->getTextWidth(title.c_str(), 1) > TITLE_MAX_WIDTH) {
    // Equal margins leave exactly TITLE_MAX_WIDTH for the text. The block also starts 10 higher,
    // which gives the extra lines some room.
    const float margin = (virtualScreenWidth() - TITLE_MAX_WIDTH) / 2;
    float y = lerpFloat(-screenH, TITLE_Y, t) - TITLE_LIFT;
    for (const eWString& line : splitLines(font, title, margin, margin, 1, 1 << 20)) {
      drawMenuText(font, line, 0, y, 1, 0, MENU_YELLOW, alpha);
      y += fontLineHeight(font);
    }
  } else {
    drawMenuText(font, title, 0, lerpFloat(-screenH, TITLE_Y, t), 1, 0, MENU_YELLOW, alpha);
  }
  if (highlightX >= 0 && m_selection) {
    // Moves the highlight left by a quarter of the key's shorter side: a key of 30 by 20 shifts it
    // by 5.
    const float shift = std::fmin(highlightH, highlightW) / 4;
    drawPicture(m_selection.get(), highlightX - shift, lerpFloat(-screenH, highlightY, t), highlightW, highlightH,
                HIGHLIGHT_ALPHA);
  }
  for (int i = 0; i < keys.count(); ++i) {
    if (i == acceptKey && name.isEmpty()) continue;
    const Key& k = keys[i];
    // Word keys hold an absolute x, character keys one relative to the origin, as in keyAt; y is
    // relative for both.
    const float x = (k.wide ? 0 : originX) + lerpFloat(k.startX, k.x, t);
    const float y = originY + lerpFloat(k.startY, k.y, t);
    drawMenuText(font, k.label, x, y, keyScale, 1, MENU_WHITE, alpha);
  }
  // The underscore is added to the drawn text only, so the name that gets validated never receives
  // it.
  drawMenuText(font, caretOn ? name + u"_" : name, originX, lerpFloat(-screenH, NAME_Y, t), titleScale, 1, MENU_YELLOW,
               alpha);
}

// ---- eMissionObjectives ----

void eMissionObjectives::loadResources() {
  for (int i = 0; i < TEAMS; ++i) m_teams[i] = pictureMaterial(eString::format(TEAM_PICTURE, TEAM_TAGS[i]));
}

void eMissionObjectives::releaseResources() {
  clearItems();
  for (eRefPtr<eMaterial>& m : m_teams) m = nullptr;
}

// A mission number outside the tables falls back to 0. Both sides share one flat array, the second
// starting at LINES_PER_SIDE, and unused lines are blanked so that no text of an earlier mission
// remains.
void eMissionObjectives::onEnter() {
  const int m = mission >= 0 && mission < MISSIONS ? mission : 0;
  const char* const* tables[2] = {FIRST_SIDE_TAGS, SECOND_SIDE_TAGS};
  for (int side = 0; side < 2; ++side) {
    const eArray<eWString> cut =
        splitLines(builtInFont.get(), theLang.convertText(tables[side][m]), 260, 80, 1, LINES_PER_SIDE);
    for (int i = 0; i < LINES_PER_SIDE; ++i) lines[side * LINES_PER_SIDE + i] = i < cut.count() ? cut[i] : eWString();
  }
}

void eMissionObjectives::draw(eDrawContext&, eFont* font, float, float alpha) {
  // Missions 6 and 7 are those whose second-side tags name the pirates; they show the third team's
  // picture.
  const bool thirdTeam = mission == 6 || mission == 7;
  drawPicture(m_teams[0].get(), 120, 100, TEAM_PICTURE_SIZE, TEAM_PICTURE_SIZE, alpha);
  drawPicture(m_teams[thirdTeam ? 2 : 1].get(), 120, 264, TEAM_PICTURE_SIZE, TEAM_PICTURE_SIZE, alpha);
  drawMenuText(font, title, 0, 19, 1.25f, 0, MENU_WHITE, alpha);
  for (int i = 0; i < LINES_PER_SIDE; ++i) {
    // Lines are 25 apart from the top of their side's picture: the third lies at 150 for the first
    // side and 314 for the second.
    drawMenuText(font, lines[i], 240, 100 + OBJECTIVE_LINE * float(i), 1, 1, MENU_WHITE, alpha);
    drawMenuText(font, lines[LINES_PER_SIDE + i], 240, 264 + OBJECTIVE_LINE * float(i), 1, 1, MENU_WHITE, alpha);
  }
}

// ---- eNoPadMenu ----

bool eNoPadMenu::isActive() { return !isPadPresent(); }

eMenuResult eNoPadMenu::update(float) {
  if (bootPage) {
    // The state must be read before checkMedium, which may change it; the check is reset only
    // after such a change. Without a boot page nothing happens.
    const int32_t old = bootPage->state();
    bootPage->checkMedium(0);
    if (bootPage->state() != old) bootPage->resetCheck();
  }
  return {};
}
