/*
 * Lets a host choose a level and a player search for servers, and builds the page that leads to
 * both. Entering a page resets its state, update advances it and draw shows it; choices leave as
 * commands posted to a listener or as a session request to the network manager. build links the
 * pages and must run before prepare, which adapts the rows to the front end or a level. Found
 * servers go into a fixed array whose rows stay listed but hidden until filled.
 */
#include "framework/MultiplayerMenus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/Menu.h"
#include "framework/quib2main.h"
#include "net/NetMgr.h"
#include "port/gl/GL.h"

namespace {
constexpr float FRAME_LINE = 1;
constexpr float FRAME_WIDER = 2;
constexpr float NAME_SCALE = 1;
constexpr int SELECTED_LINE = 2;

eWString text(const char* tag) { return theLang.convertText(tag); }

float menuTime() { return eMenu::current() ? eMenu::current()->menuTime() : 0; }

void setRow(eMenuItem& row, const char* tag, int32_t command, eMenuItemGroup* subPanel) {
  row.setText(text(tag), command, subPanel);
}
}  // namespace

// ---------------------------------------------------------------------------------------------- host page

int eHostGameMenuGroup::wrapIndex(int i, int n) {
  // Corrects a single wrap only, so i must lie within n of the valid range: with n = 5, -1 gives 4
  // and 5 gives 0, but -6 would give -1.
  if (i < 0) return i + n;
  if (i > n - 1) return i - n;
  return i;
}

void eHostGameMenuGroup::addLevel(const eWString& name, eMaterial* picture) {
  m_names.append(name);
  m_pictures.append(eRefPtr<eMaterial>(picture));
  onListsChanged();
}

// The selection goes back to 0 with the lists, so that it cannot index past the end of a shorter
// list loaded next.
void eHostGameMenuGroup::releaseLists() {
  m_names = eArray<eWString>();
  m_pictures = eArray<eRefPtr<eMaterial>>();
  m_selected = 0;
}

void eHostGameMenuGroup::onEnter() {
  m_scrollDirection = 0;
  m_scrollStart = 0;
  m_lastStick = 0;
}

void eHostGameMenuGroup::captionSelected() {
  if (m_missions && m_names.count() > 0) {
    m_missions->mission = m_selected;
    m_missions->title = m_names[m_selected];
  }
}

void eHostGameMenuGroup::readStick(float time) {
  // A scroll in progress blocks further steps. draw ends it by clearing the direction, the start
  // time and m_lastStick, so a stick held over the threshold moves one level per scroll.
  if (m_scrollDirection != 0 || m_scrollStart > 0) return;
  const float y = getPadLeftY();
  if (std::fabs(y) > STICK_THRESHOLD) {
    if (y > 0 && m_lastStick != 1) {
      --m_selected;
      m_lastStick = 1;
      m_scrollDirection = -1;
      m_scrollStart = time;
    } else if (y < 0 && m_lastStick != -1) {
      ++m_selected;
      m_lastStick = -1;
      m_scrollDirection = 1;
      m_scrollStart = time;
    }
  } else {
    m_lastStick = 0;
  }
  // A step can leave m_selected at -1 or n; it must be wrapped before captionSelected uses it as
  // an index.
  if (m_names.count() > 0) m_selected = wrapIndex(m_selected, m_names.count());
  captionSelected();
}

eMenuResult eHostGameMenuGroup::update(float dt) {
  readStick(menuTime());
  return eMenuItemGroup::update(dt);
}

// The number posted is the level's index in the session's list: selected entry 2 gives 8192 + 1 +
// 2 = 8195. A listener passed in takes precedence over the stored one.
uint32_t eHostGameMenuGroup::activateItem(eMenuItemGroup*&, eMenuListener* listener) {
  // The list starts at list index 1: the front end is no level to host.
  if (eMenuListener* l = listener ? listener : m_listener) l->postCommand(HOST_LEVEL_COMMAND + 1 + m_selected);
  return MENU_NO_CODE;
}

void eHostGameMenuGroup::drawSelectionFrame(eDrawContext& ctx, float y, float width) {
  eMenu* menu = eMenu::current();
  if (!menu) return;
  const float w = width + FRAME_WIDER;
  const float x = (virtualScreenWidth() - w) / 2;
  const float h = fontLineHeight(builtInFont.get());
  glColor4f(1, 1, 1, FRAME_ALPHA);
  if (eMaterial* bar = menu->texture(eMenu::TEX_LEVEL_BAR)) {
    ctx.setMaterial(bar, 0);
    drawQuad2DUV(x, y, w, h, 0, 0, 1, 1);
  }
  if (eMaterial* line = menu->texture(eMenu::TEX_LINE)) {
    ctx.setMaterial(line, 0);
    drawQuad2DUV(x, y - FRAME_LINE, w, FRAME_LINE, 0, 0, 1, 1);
    drawQuad2DUV(x, y + h, w, FRAME_LINE, 0, 0, 1, 1);
  }
  if (eMaterial* cap = menu->texture(eMenu::TEX_SCROLL_BORDER)) {
    ctx.setMaterial(cap, 0);
    // The left cap's texture also serves for the right end, mirrored there by running u from 1 to
    // 0.
    drawQuad2DUV(x - FRAME_CAP, y, FRAME_CAP, h, 0, 0, 1, 1);
    drawQuad2DUV(x + w, y, FRAME_CAP, h, 1, 0, 0, 1);
  }
  ctx.setMaterial(nullptr, 0);
}

// Also finishes the scroll that readStick started: the frame in which p reaches 1 clears the
// scroll state and is already drawn as the list at rest.
void eHostGameMenuGroup::draw(eDrawContext& ctx, eFont* font, float, float alpha) {
  const int n = m_names.count();
  if (n == 0) return;
  float p = 1;
  if (m_scrollDirection != 0) {
    p = std::clamp((menuTime() - m_scrollStart) / SCROLL_DURATION, 0.0f, 1.0f);
    if (p >= 1) {
      m_scrollDirection = 0;
      m_scrollStart = 0;
      m_lastStick = 0;
    }
  }
  const float pictureX = (virtualScreenWidth() - PICTURE_WIDTH) / 2;
  auto drawPicture = [&](int index, float a) {
    eMaterial* picture = m_pictures[index].get();
    if (!picture || a <= 0) return;
    ctx.setMaterial(picture, 0);
    glColor4f(1, 1, 1, a * alpha);
    drawQuad2DUV(pictureX, PICTURE_Y, PICTURE_WIDTH, PICTURE_HEIGHT, 0, 0, 1, 1);
  };
  // m_selected already names the new level, so the list starts one spacing off and slides into
  // place: moving down at p = 0.25 puts the names 1 * 32 * 0.75 = 24 below their final position.
  const float shift = float(m_scrollDirection) * NAME_SPACING * (1 - p);
  if (m_scrollDirection != 0) drawPicture(wrapIndex(m_selected - m_scrollDirection, n), 1 - p);
  drawPicture(m_selected, m_scrollDirection != 0 ? p : 1);
  const eWString& selectedName = m_names[m_selected];
  drawSelectionFrame(ctx, FIRST_NAME_Y + NAME_SPACING * SELECTED_LINE,
                     font ? font->getTextWidth(selectedName.c_str(), getTextScale()) : 0);
  const int first = m_scrollDirection != 0 ? 0 : 1;
  const int last = m_scrollDirection != 0 ? NAME_LINES - 1 : NAME_LINES - 2;
  for (int k = first; k <= last; ++k) {
    // The double modulo makes a list shorter than the five lines repeat instead of leaving the
    // range: with n = 3, m_selected = 0 and k = 0, -2 % 3 is -2, and adding 3 gives index 1.
    const int index = wrapIndex(((m_selected + k - SELECTED_LINE) % n + n) % n, n);
    float a = alpha;
    // The outermost line fades in as it enters and out as it leaves.
    if (k == 0) a *= m_scrollDirection < 0 ? p : 1 - p;
    if (k == NAME_LINES - 1) a *= m_scrollDirection > 0 ? p : 1 - p;
    const eMenuColour colour = k == SELECTED_LINE ? MENU_WHITE : MENU_YELLOW;
    drawMenuText(font, m_names[index], 0, FIRST_NAME_Y + NAME_SPACING * float(k) + shift, NAME_SCALE * getTextScale(), 0,
                 colour, a);
  }
}

// ---------------------------------------------------------------------------------------------- join page

void eJoinGameMenuGroup::loadTexts() {
  // Lists all rows in advance, hidden and disabled, so that serverFound only has to fill one in
  // and show it. Clearing the items first lets this run again on a later load.
  m_limit = SEARCH_LIMIT;
  m_elapsed = 0;
  m_count = 0;
  m_searching = m_counting = 0;
  setRow(captionRow, "join game", 0, nullptr);
  captionRow.scale = eMultiplayerMenuSet::CAPTION_SCALE;
  captionRow.enabled = 0;
  clearItems();
  addItem(&captionRow);
  for (int i = 0; i < MAX_SERVERS; ++i) {
    eMenuItem& row = m_rows[i].row;
    row.caption = eWString();
    row.scale = 1.0f;
    row.enabled = 0;
    row.visible = 0;
    row.spacing = i == 0 ? FIRST_ROW_SPACING : 0;
    addItem(&row);
  }
  m_searchingText = text("searching...");
}

void eJoinGameMenuGroup::clearServers() {
  for (ServerRow& r : m_rows) {
    r.row.caption = eWString();
    r.address[0] = 0;
    r.length = 0;
  }
  m_count = 0;
  m_selectedRow = nullptr;
  m_searchingText = eWString();
}

eNetDrv* eJoinGameMenuGroup::ensureDriver() {
  eNetMgr& net = theNetMgr();
  if (!net.driver()) net.createDriver();
  return net.driver();
}

// Old rows are hidden and the count zeroed before the driver starts, so that servers found fill
// the array from row 0 again. If no search can start, the menu goes back a page.
void eJoinGameMenuGroup::restartSearch() {
  m_refreshTimer = REFRESH_TIME;
  m_searching = m_counting = 1;
  m_searchingHidden = 0;
  m_elapsed = 0;
  m_count = 0;
  for (ServerRow& r : m_rows) {
    r.row.enabled = 0;
    r.row.visible = 0;
  }
  needsLayout = 1;
  eNetDrv* driver = ensureDriver();
  if (!driver || !driver->startServerSearch()) {
    m_searching = 0;
    if (eMenu* menu = eMenu::current()) menu->goBackOnePage();
  }
}

void eJoinGameMenuGroup::onEnter() {
  ensureDriver();
  restartSearch();
}

void eJoinGameMenuGroup::onLeave() {
  m_elapsed = 0;
  m_searching = 0;
  m_count = 0;
  // Asks for the existing driver instead of calling ensureDriver, so that leaving does not create
  // one just to stop it.
  if (eNetDrv* driver = theNetMgr().driver()) driver->stopServerSearch();
}

eMenuResult eJoinGameMenuGroup::update(float dt) {
  const eMenuResult result = eMenuItemGroup::update(dt);
  eNetDrv* driver = ensureDriver();
  if (!driver) return result;
  driver->checkDiscovery(this);
  // The clock runs on after the search ends, because the searching text needs it to fade out.
  if (m_counting) m_elapsed += dt;
  if (m_searching) {
    if (driver->queryFlag()) {
      m_searching = 0;
    } else {
      driver->checkDiscovery(this);
      // The search ends once 100 has passed, while the refresh timer starts a new one after 300,
      // both counted in dt; servers found stay listed in between.
      if (m_elapsed > m_limit) {
        m_searching = 0;
        driver->stopServerSearch();
      }
    }
  }
  m_refreshTimer -= dt;
  if (m_refreshTimer < 0) restartSearch();
  return {};
}

void eJoinGameMenuGroup::serverFound(const uint8_t* info, int infoLength, const char* hostName, float replySeconds) {
  if (!m_searching || m_count >= MAX_SERVERS || !hostName) return;
  ServerRow& r = m_rows[m_count++];
  r.length = std::clamp(infoLength, 0, MAX_SERVER_DATA);
  if (info && r.length > 0) memcpy(r.data, info, size_t(r.length));
  // Cuts the name to 79 characters and terminates it, which keeps the copy loop below within
  // caption.
  snprintf(r.address, sizeof r.address, "%s", hostName);
  // Rounds up and gives at least 1: a reply after 0.0123 s counts as 13 ms.
  r.pingMs = std::max(1.0f, std::ceil(replySeconds * 1000));
  char16_t caption[MAX_ADDRESS + 1] = {};
  size_t n = 0;
  // Only the caption is masked; r.address keeps its text for joinSelected. The uint8_t cast keeps
  // bytes above 127 from being sign-extended into other characters.
  for (; r.address[n]; ++n) caption[n] = r.address[n] == 'x' ? ADDRESS_MASK : char16_t(uint8_t(r.address[n]));
  r.row.caption = eWString::eWStringFromBuffer(caption, n);
  r.row.enabled = 1;
  r.row.visible = 1;
  needsLayout = 1;
}

uint32_t eJoinGameMenuGroup::activateItem(eMenuItemGroup*& panel, eMenuListener* listener) {
  // Set before the base class acts on the row, so that a join it triggers finds the server. An
  // item that is not a server row leaves it null.
  m_selectedRow = nullptr;
  if (eMenuItem* row = getSelectedItem())
    for (ServerRow& r : m_rows)
      if (&r.row == row) m_selectedRow = &r;
  return eMenuItemGroup::activateItem(panel, listener);
}

void eJoinGameMenuGroup::joinSelected() {
  if (m_selectedRow) theNetMgr().requestSession(eString(m_selectedRow->address));
}

float eJoinGameMenuGroup::searchingAlpha() const {
  if (m_searchingHidden) return -1;
  // Starts at 0.5 and swings between 0 and 1. SEARCHING_PERIOD divides the time, so a full cycle
  // takes 2 * pi * 12, about 75.
  return 0.5f + 0.5f * std::sin(m_elapsed / SEARCHING_PERIOD);
}

void eJoinGameMenuGroup::draw(eDrawContext& ctx, eFont* font, float t, float alpha) {
  eMenuItemGroup::draw(ctx, font, t, alpha);
  const float a = searchingAlpha();
  if (a < 0) return;
  // After the search the text goes on pulsing until its next low point, so that it does not vanish
  // abruptly: a search stopped at 100 hides it at about 126.5, where the sine falls below -0.9.
  if (!m_searching && a < SEARCHING_HIDDEN_ALPHA) {
    m_searchingHidden = 1;
    return;
  }
  drawMenuText(builtInExtraFont.get(), m_searchingText, requestedX, height - SEARCHING_RISE, SEARCHING_SCALE, 1,
               MENU_WHITE, a * alpha);
}

// ---------------------------------------------------------------------------------------------- the set

void eMultiplayerMenuSet::build(eMenuItem* options, eMenuListener* listener) {
  setRow(captionRow, "Multiplayer_menu", 0, nullptr);
  captionRow.scale = CAPTION_SCALE;
  captionRow.enabled = 0;
  page.clearItems();
  page.addItem(&captionRow);
  hostRow.spacing = HOST_ROW_SPACING;
  setRow(hostRow, "host game", eQuib2Gamelet::CMD_HOST_GAME, &hostPage);
  setRow(joinRow, "join game", 0, &joinPage);
  joinRow.scale = 1.0f;
  setRow(newMatchRow, "mp_new_match", eQuib2Gamelet::CMD_NEW_MATCH, nullptr);
  newMatchRow.spacing = NEW_MATCH_SPACING;
  setRow(changeMapRow, "change map", eQuib2Gamelet::CMD_CHANGE_MAP, &hostPage);
  setRow(missionRow, "mission_objective", 0, &missions);
  missionRow.scale = 1.0f;
  missionRow.visible = 0;
  entryPage.setup("Multiplayer_menu", "enter_Multiplayer_mode_uns_character", eQuib2Gamelet::CMD_MULTIPLAYER);
  backPage.setup("back to SP", "enter_Adventure_mode", eQuib2Gamelet::CMD_SINGLE_PLAYER);
  disconnectPage.setup("disconnect", "leave_current_game", eQuib2Gamelet::CMD_DISCONNECT);
  for (eMenuItem* row : {&hostRow, &joinRow, &newMatchRow, &changeMapRow, &missionRow}) page.addItem(row);
  if (options) page.addItem(options);
  page.addItem(&disconnectPage.caption);
  page.addItem(&backPage.caption);

  setRow(hostPage.captionRow, "start arena", 0, nullptr);
  hostPage.requestedX = HOST_PAGE_X;
  hostPage.requestedY = HOST_PAGE_Y;
  hostPage.minWidth = HOST_PAGE_WIDTH;
  hostPage.minHeight = HOST_PAGE_HEIGHT;
  hostPage.setBackCommand(eQuib2Gamelet::CMD_KEEP_MAP);
  hostPage.setParent(&missions);
  hostPage.setMissionObjectives(&missions);
  hostPage.setListener(listener);
  hostPage.clearItems();
  hostPage.addItem(&hostPage.captionRow);

  joinPage.minWidth = JOIN_PAGE_WIDTH;
  joinPage.minHeight = JOIN_PAGE_HEIGHT;
  joinPage.requestedX = JOIN_PAGE_X;
  joinPage.loadTexts();
  joinPage.setServerCommand(eQuib2Gamelet::CMD_JOIN_GAME);
  built = 1;
}

void eMultiplayerMenuSet::setMatchRows(bool enabled) {
  const float c = enabled ? 1.0f : GREY;
  for (eMenuItem* row : {&newMatchRow, &changeMapRow}) {
    row->enabled = enabled ? 1 : 0;
    row->colour = eMenuColour{c, c, c};
  }
}

void eMultiplayerMenuSet::prepare(bool frontEnd, bool networkServer) {
  hostRow.visible = joinRow.visible = backPage.caption.visible = frontEnd;
  disconnectPage.caption.visible = missionRow.visible = !frontEnd;
  page.setClosable(!frontEnd);
  if (frontEnd) page.selectFirst();
  const bool matchRows = networkServer && !frontEnd;
  newMatchRow.visible = changeMapRow.visible = matchRows;
  // With the host, join and match rows hidden, the mission row comes first below the title and has
  // to bring the gap itself.
  missionRow.spacing = matchRows ? MISSION_SPACING_HOST : MISSION_SPACING;
  if (matchRows) setMatchRows(true);
  page.needsLayout = 1;
}
