/*
 * Builds the rows of the debug pages, turns their command codes into key and session state, draws
 * two overlays, dumps object counts and runs a tool window for the render feature mask. The plot
 * and free camera switches are the press counts of keys, so a menu choice and a key press act on
 * the same state. Rows of a list get codes counted up from a base, and the plot page is recovered
 * by subtracting that base. The tool window does its work in timer callbacks and lives in one
 * static record.
 */
#include "framework/DebugMenu.h"

#include <cstdio>
#include <memory>

#include "core/platform/Log.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/linearCtrl.h"
#include "engine/anim/Ctrl.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/model/Morph.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/State.h"
#include "engine/spline/BezierSplineNode.h"
#include "framework/GameSession.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/Menu.h"
#include "port/dialogs/DeveloperDialogs.h"
#include "port/gl/GL.h"

namespace {
constexpr int PLOT_KEY = 'F';
constexpr int PLOT_SIZE_KEY = 'M';
constexpr int PLOT_PAGE_KEY = '\\';
constexpr int FREE_CAMERA_KEY = '*';
constexpr float HERO_TEXT_SCALE = 0.75f;
constexpr float HERO_SCREEN_WIDTH = 640, HERO_SCREEN_HEIGHT = 480;
constexpr float NOTICE_HEIGHT = 80, NOTICE_MARGIN = 20, NOTICE_FIRST_LINE = 18, NOTICE_SECOND_LINE = 42;
constexpr float NOTICE_GREY = 0.9f;

// The graphics names the live-object dump asks about: textures and display lists.
constexpr unsigned MAX_GL_NAME = 102399;
constexpr int CLASS_NAME_COLUMNS = 20;

// Pairs a printed name with a static counter function, so a class joins the dump by gaining a row
// in the table.
struct CountedClass {
  const char* name;
  int (*count)();
};

// Key frames are plain records here: no object of the key base class lives.
int noInstances() { return 0; }

const CountedClass COUNTED_CLASSES[] = {
    {"Actor", &Actor::classInstanceCount},
    {"Gadget", &Gadget::classInstanceCount},
    {"State", &State::classInstanceCount},
    {"e3fCtrl", &e3fCtrl::classInstanceCount},
    {"eALBox", &eALBox::classInstanceCount},
    {"eBezierSplineNode", &eBezierSplineNode::classInstanceCount},
    {"eBitmap", &eBitmap::classInstanceCount},
    {"eCtrlBase", &eCtrlBase::classInstanceCount},
    {"eGeoSet", &eGeoSet::classInstanceCount},
    {"eGroup", &eGroup::classInstanceCount},
    {"eKeyBase", &noInstances},
    {"eLinearCtrl", &eLinearCtrl::classInstanceCount},
    {"eMaterial", &eMaterial::classInstanceCount},
    {"eModifier", &eModifier::classInstanceCount},
    {"eMorpherMod", &eMorpherMod::classInstanceCount},
    {"eNode", &eNode::classInstanceCount},
    {"eObject", &eObject::liveCount},
    {"eParticleEmiter", &eParticleEmiter::classInstanceCount},
    {"eParticleSet", &eParticleSet::classInstanceCount},
    {"eTexture", &eTexture::classInstanceCount},
    {"eTransform", &eTransform::classInstanceCount},
    {"eTriMesh", &eTriMesh::classInstanceCount},
    {"eZone", &eZone::classInstanceCount},
};

void setRow(eMenuItem& row, const char* text, int32_t command, eMenuItemGroup* subPanel = nullptr) {
  row.setText(eWString::eWStringFromChars(text), command, subPanel);
}

// The row keeps a pointer to the toggle, so the toggle must live as long as the row.
void setToggle(eMenuItem& row, eCheatCodeEnabled& toggle, const char* text) {
  setRow(row, text, 0);
  row.widget = &toggle;
  row.textFlags = 1;
  toggle.label = eWString::eWStringFromChars(text);
}
}  // namespace

// The index of a name is the press count that onCommand() gives the page key, so the order here
// must follow the order of the pages.
const char* const eDebugMenu::PLOT_PAGE_NAMES[PLOT_PAGES] = {
    "0.  system performance", "1.  camera - general", "2.  qhash", "3.  camera and hero velocities",
    "4.  camera - path", "5.  hra interpolator", "6.  hero vel and motionVec", "7.  x",
    "8.  camera and hero positions", "9.  brul performance", "10. isectActions", "11. network",
    "12. vel camera vs center"};

eDebugMenu::eDebugMenu()
    : heroPosToggle(eCheatCode::SHOW_HERO_POS),
      immortalityToggle(eCheatCode::UNLIMITED_ENERGY),
      easyKillingToggle(eCheatCode::EASY_KILLING) {
  for (eCheatCodeEnabled* t : {&heroPosToggle, &immortalityToggle, &easyKillingToggle}) t->setValue(false);
}

// Each page is emptied before it is filled, so a second call replaces the rows instead of doubling
// them. The groups receive pointers to member rows, so this object must stay where it is.
void eDebugMenu::build(bool userLevel, const eString& userLevelName) {
  eGameSession& game = theGameSession();
  if (game.levelCount() > MAX_LEVELS) eLogf_SetLocation("DebugMenu", __LINE__)("Too many levels. Increase MAX_LEVELS.");
  setRow(rootRow, "Debug features ", 0, &debugGroup);
  rootRow.setKind(eMenuItem::PUSHES_CALLER);
  setRow(restartRow, "Restart ", CODE_RESTART);
  setRow(reloadRow, "Reload ", CODE_RELOAD);
  setRow(plotsRow, "Plots ", CODE_PLOTS, &plotsGroup);
  setRow(nextLevelRow, "Next level ", CODE_NEXT_LEVEL);
  setRow(chooseLevelRow, "Choose level", 0, &levelGroup);
  chooseLevelRow.setKind(eMenuItem::PUSHES_CALLER);
  setRow(unlockRow, "Unlock all levels", CODE_UNLOCK_ALL);
  setRow(quickSaveRow, "QuickSave", CODE_QUICK_SAVE);
  setToggle(heroPosRow, heroPosToggle, "Show hero pos");
  setToggle(immortalityRow, immortalityToggle, "Enable Immortality");
  setToggle(easyKillingRow, easyKillingToggle, "Easy Enemy Killing");

  plotsGroup.clearItems();
  setRow(plotsTitle, "Plots list", 0);
  plotsTitle.enabled = 0;
  setRow(plotsLarge, "Large", CODE_PLOTS_LARGE);
  setRow(plotsSmall, "Small", CODE_PLOTS_SMALL);
  setRow(plotsOff, "Disable", CODE_PLOTS_OFF);
  for (eMenuItem* row : {&plotsTitle, &plotsLarge, &plotsSmall, &plotsOff}) plotsGroup.addItem(row);
  for (int k = 0; k < PLOT_PAGES; ++k) {
    setRow(plotPages[k], PLOT_PAGE_NAMES[k], CODE_PLOT_PAGE + k);
    plotsGroup.addItem(&plotPages[k]);
  }

  levelGroup.clearItems();
  setRow(levelTitle, "Choose level", 0);
  levelTitle.enabled = 0;
  levelGroup.addItem(&levelTitle);
  if (userLevel) {
    setRow(userLevelRow, userLevelName.c_str(), CODE_USER_LEVEL);
    levelGroup.addItem(&userLevelRow);
  }
  // Level 0 gets no row, and levels beyond MAX_LEVELS are left out. Level 3 sits in levelRows[2]
  // and sends CODE_LEVEL + 3, so the code carries the level index, not the row index.
  for (int i = 1; i < game.levelCount() && i <= MAX_LEVELS; ++i) {
    setRow(levelRows[i - 1], game.levelName(i).c_str(), CODE_LEVEL + i);
    levelGroup.addItem(&levelRows[i - 1]);
  }

  debugGroup.clearItems();
  for (eMenuItem* row : {&restartRow, &reloadRow, &nextLevelRow, &chooseLevelRow, &heroPosRow, &immortalityRow,
                         &easyKillingRow, &unlockRow})
    debugGroup.addItem(row);
}

// True means that the command is dealt with here. False leaves it to the caller, as for the
// restart, reload and level codes.
bool eDebugMenu::onCommand(int32_t code) {
  switch (code) {
    case CODE_PLOTS_SMALL:
      // An odd count means on and an even one off, as the test for the plot pages below shows.
      // Setting the count outright, rather than adding a press, lets the same row be chosen twice
      // without switching the plots off.
      setKeyPressCount(PLOT_KEY, 1);
      setKeyPressCount(PLOT_SIZE_KEY, 0);
      return true;
    case CODE_PLOTS_LARGE:
      setKeyPressCount(PLOT_KEY, 1);
      setKeyPressCount(PLOT_SIZE_KEY, 1);
      return true;
    case CODE_PLOTS_OFF:
      setKeyPressCount(PLOT_KEY, 0);
      setKeyPressCount(PLOT_SIZE_KEY, 0);
      return true;
    case CODE_UNLOCK_ALL:
      theGameSession().unlockAll();
      return true;
    default:
      break;
  }
  // The page rows use one unbroken range of codes: CODE_PLOT_PAGE + 4 selects page 4, the camera
  // path.
  if (code >= CODE_PLOT_PAGE && code < CODE_PLOT_PAGE + PLOT_PAGES) {
    // Hidden plots are turned on at the large size; visible ones keep the size they have.
    if (getKeyPressCount(PLOT_KEY) % 2 == 0) {
      setKeyPressCount(PLOT_KEY, 1);
      setKeyPressCount(PLOT_SIZE_KEY, 1);
    }
    setKeyPressCount(PLOT_PAGE_KEY, code - CODE_PLOT_PAGE);
    return true;
  }
  return false;
}

void eDebugMenu::refreshToggles() {
  for (eCheatCodeEnabled* t : {&heroPosToggle, &immortalityToggle, &easyKillingToggle}) t->applyFlag();
}

// The position and look are recorded whether or not the free camera is on; the flag alone decides
// whether restoreViewer() uses them.
void eDebugMenu::keepViewer(const eObserver* viewer) {
  m_viewerKept = isKeyToggled(FREE_CAMERA_KEY) ? 1 : 0;
  if (!viewer) return;
  m_viewerPosition = viewer->local().pos;
  m_viewerLook = viewer->look();
}

// A kept view is used once: the flag is cleared first, so a second call takes the other branch and
// switches the free camera off. When the flag is set the key count is left alone, and the free
// camera goes on from the kept view.
void eDebugMenu::restoreViewer(eObserver* viewer) {
  if (!m_viewerKept) {
    setKeyPressCount(FREE_CAMERA_KEY, 0);
    return;
  }
  m_viewerKept = 0;
  if (!viewer) return;
  viewer->setPosition(m_viewerPosition);
  viewer->setLookDirection(m_viewerLook);
}

// The casts cut towards zero, so -12.7 is shown as -12. Without a hero the text gives the origin.
eString eDebugMenu::heroPositionText(const Actor* hero, const eString& levelName) {
  const ePoint3 p = hero ? hero->world().pos : ePoint3{0, 0, 0};
  return eString::format("Hero at %i, %i, %i   %s", int(p.x), int(p.y), int(p.z), levelName.c_str());
}

void eDebugMenu::drawHeroPosition(eDrawContext& ctx, Actor* hero, const eString& levelName) {
  if (!hero || !currentCheatCode().isSet(eCheatCode::SHOW_HERO_POS) || !builtInExtraFont) return;
  const eWString text = eWString::eWStringFromString(heroPositionText(hero, levelName));
  pushOrtho2D(0, HERO_SCREEN_WIDTH, HERO_SCREEN_HEIGHT, 0);
  ctx.setMaterial(builtInExtraFont.get(), 0);
  const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
  // Four black copies, one unit to each side of (5, 5), form the outline. The white copy has to
  // come last, or they would cover it.
  const float outline[4][2] = {{6, 5}, {4, 5}, {5, 4}, {5, 6}};
  for (const auto& at : outline)
    builtInExtraFont->drawText(text.c_str(), at[0], at[1], HERO_TEXT_SCALE, true, black, 1, false, false, true);
  builtInExtraFont->drawText(text.c_str(), 5, 5, HERO_TEXT_SCALE, true, white, 1, false, false, true);
  popOrtho2D();
}

void eDebugMenu::startSavingNotice() {
  // Blend 0 is paired with the blend 1 that drawSavingNotice() sets when the count runs out, so
  // the notice has to be drawn every frame until then.
  if (eMenu* menu = eMenu::current()) menu->setMenuBlend(0);
  m_savingNotice = SAVING_NOTICE_FRAMES;
}

void eDebugMenu::drawSavingNotice(eDrawContext& ctx) {
  if (m_savingNotice <= 0) return;
  eFont* font = builtInDigitsFont ? builtInDigitsFont.get() : builtInFont.get();
  if (font) {
    const float w = virtualScreenWidth(), h = virtualScreenHeight();
    const eWString first = theLang.convertText("menu_saving_settings");
    const eWString second = theLang.convertText("menu_do_not_remove_the_memory");
    // The frame takes its width from the second line alone, so it fits the first line only while
    // that one is no longer.
    const float width = font->getTextWidth(second.c_str(), 1);
    const float x = (w - (width + 4 * NOTICE_MARGIN)) / 2, y = (h - NOTICE_HEIGHT) / 2;
    pushOrtho2D(0, w, h, 0);
    if (eMenu* menu = eMenu::current()) menu->drawFrame(x, y, width + 2 * NOTICE_MARGIN, NOTICE_HEIGHT, 1);
    ctx.setMaterial(font, 0);
    const float grey[3] = {NOTICE_GREY, NOTICE_GREY, NOTICE_GREY};
    font->drawText(first.c_str(), x + NOTICE_MARGIN, y + NOTICE_FIRST_LINE, 1, true, grey, 1, false, false, true);
    font->drawText(second.c_str(), x + NOTICE_MARGIN, y + NOTICE_SECOND_LINE, 1, true, grey, 1, false, false, true);
    popOrtho2D();
  }
  // The countdown runs even when no font is loaded; otherwise the menu would keep blend 0.
  if (--m_savingNotice == 0)
    if (eMenu* menu = eMenu::current()) menu->setMenuBlend(1);
}

void dumpInstanceCounts() {
  for (const CountedClass& c : COUNTED_CLASSES) {
    const int n = c.count();
    fprintf(stderr, "%*s::IC: %i\n", CLASS_NAME_COLUMNS, c.name, n);
    printf("%*s::IC: %i\n", CLASS_NAME_COLUMNS, c.name, n);
  }
  int textures = 0, lists = 0;
  // Asking about every name twice makes over 200000 queries, too many for a call in each frame. A
  // GL context must be current, and a texture name that was reserved but never bound is not
  // counted.
  for (GLuint name = 1; name <= MAX_GL_NAME; ++name) {
    textures += glIsTexture(name) ? 1 : 0;
    lists += glIsList(name) ? 1 : 0;
  }
  printf("numLists = %i\nnumTextures = %i\n", lists, textures);
}

namespace {
// Row i switches bit i of the mask, except the separator row.
constexpr int DISPLAY_OPTION_ROWS = 12;
constexpr int DISPLAY_OPTIONS_SEPARATOR_ROW = 7;
const char* const DISPLAY_OPTION_TEXTS[DISPLAY_OPTION_ROWS] = {
    "Actors", "Grass", "Proxies", "Particles", "Shadows", "FX Sprites", "XREF Scenes", "",
    "Portals", "Localizers", "vis2DView", "vis2DPortal"};
constexpr const char* DISPLAY_OPTIONS_CAPTION = "Display Options";
constexpr const char* SEPARATOR_CAPTION = "=== Helpers: ===";
// The boxes take the mask's state this long after the window opens; a click is applied this long after it.
constexpr double SYNC_DELAY_SECONDS = 0.5;
constexpr double CLICK_DELAY_SECONDS = 0.01;
enum DisplayOptionsTimer { SYNC_TIMER, CLICK_TIMER };
constexpr int NO_ROW = -1;

// The window's callbacks hold a bare pointer to this record, so it must keep one address from
// opening to closing.
struct DisplayOptions {
  portToolWindow window;
  int clickedRow = NO_ROW;

  void onTimer(int timer) {
    // Stopping the timer first makes each start fire once.
    window.stopTimer(timer);
    if (timer == SYNC_TIMER) {
      // A mask of 5 ticks rows 0 and 2 and clears the others; the separator row is left alone.
      for (int row = 0; row < DISPLAY_OPTION_ROWS; ++row)
        if (row != DISPLAY_OPTIONS_SEPARATOR_ROW) window.setTicked(row, (renderFeatureMask >> row) & 1);
      printf("Display Options: boxes synced\n");
      return;
    }
    if (clickedRow == NO_ROW) return;
    // The box is read when the timer fires, not inside the click callback. Ticking row 9 thus
    // switches on feature 9.
    setRenderFeature(clickedRow, window.ticked(clickedRow));
    printf("Display Options: row %d %s\n", clickedRow, window.ticked(clickedRow) ? "on" : "off");
    clickedRow = NO_ROW;
  }
};
// A filled pointer means that the window is open, which is what the three functions below test.
std::unique_ptr<DisplayOptions> s_displayOptions;
}  // namespace

void showDisplayOptions() {
  if (s_displayOptions) return;
  // The record moves to the static pointer only after open() succeeds; on failure it is freed here
  // and neither the tool window flag nor the pointer mode changes. Moving the owner leaves the
  // record's address, which the callbacks captured, as it was.
  auto record = std::make_unique<DisplayOptions>();
  DisplayOptions* options = record.get();
  portCheckRow rows[DISPLAY_OPTION_ROWS];
  for (int i = 0; i < DISPLAY_OPTION_ROWS; ++i) rows[i] = {DISPLAY_OPTION_TEXTS[i], SEPARATOR_CAPTION};
  portToolWindowEvents events;
  events.clicked = [options](int row) {
    if (row == DISPLAY_OPTIONS_SEPARATOR_ROW) return;
    options->clickedRow = row;
    options->window.startTimer(CLICK_TIMER, CLICK_DELAY_SECONDS);
  };
  events.timer = [options](int timer) { options->onTimer(timer); };
  events.closed = [] { closeDisplayOptions(); };
  if (!options->window.open(DISPLAY_OPTIONS_CAPTION, rows, DISPLAY_OPTION_ROWS, events)) return;
  options->window.startTimer(SYNC_TIMER, SYNC_DELAY_SECONDS);
  setToolWindowOpen(true);
  setPointerFree(true);
  s_displayOptions = std::move(record);
}

// Undoes the two settings made on opening; the early return keeps a call without a window from
// touching them.
void closeDisplayOptions() {
  if (!s_displayOptions) return;
  s_displayOptions->window.close();
  setToolWindowOpen(false);
  setPointerFree(false);
  s_displayOptions.reset();
}

// Clicks and timers reach the record through this pump, so it has to be called regularly while the
// window is open.
void pumpDisplayOptions() {
  if (s_displayOptions) portToolWindow::pumpEvents();
}
