#pragma once
// The multiplayer menus: eHostGameMenuGroup, the level chooser of a host (a picture and a scrolling list of level
// names); eJoinGameMenuGroup, the servers that the network driver's discovery finds on the local network; and
// eMultiplayerMenuSet, the pages of multiplayer mode that the framework game application owns.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "engine/material/Material.h"
#include "framework/ConfirmationPage.h"
#include "framework/menu/NickMenu.h"
#include "net/driver/NetDrv.h"

class eHostGameMenuGroup : public eMenuItemGroup {
 public:
  static constexpr float STICK_THRESHOLD = 0.85f;
  static constexpr float SCROLL_DURATION = 7;
  static constexpr float PICTURE_WIDTH = 360;
  static constexpr float PICTURE_HEIGHT = 202.5f;
  static constexpr float PICTURE_Y = 10;
  static constexpr float FIRST_NAME_Y = 236.5f;
  static constexpr float NAME_SPACING = 32;
  static constexpr int NAME_LINES = 5;
  static constexpr float FRAME_ALPHA = 0.8f;
  static constexpr float FRAME_CAP = 22;
  // Host commands name a level of the current list: this plus its list index.
  static constexpr int32_t HOST_LEVEL_COMMAND = 8192;

  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  eMenuResult update(float dt) override;
  void onEnter() override;
  void onLeave() override {}
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  virtual void drawSelectionFrame(eDrawContext& ctx, float y, float width);
  virtual void onListsChanged() {}
  virtual void releaseLists();

  // Appends a level of list index 1, 2, … in order; a level without picture gets none.
  void addLevel(const eWString& name, eMaterial* picture);
  int levelCount() const { return m_names.count(); }
  const eWString& levelName(int i) const { return m_names[i]; }
  // i below 0 gives i + n, above n - 1 gives i - n.
  static int wrapIndex(int i, int n);
  void setMissionObjectives(eMissionObjectives* page) { m_missions = page; }
  void setListener(eMenuListener* listener) { m_listener = listener; }
  int32_t selectedLevel() const { return m_selected; }
  int32_t scrollDirection() const { return m_scrollDirection; }

  eMenuItem captionRow;

 private:
  void readStick(float time);
  void captionSelected();

  eArray<eRefPtr<eMaterial>> m_pictures;
  eArray<eWString> m_names;
  eMissionObjectives* m_missions = nullptr;
  eMenuListener* m_listener = nullptr;
  int32_t m_selected = 0;
  float m_scrollStart = 0;
  float m_lastStick = 0;
  int32_t m_scrollDirection = 0;
};

class eJoinGameMenuGroup : public eMenuItemGroup, public eNetDiscoverNotify {
 public:
  static constexpr int MAX_SERVERS = 5;
  static constexpr int MAX_ADDRESS = 79;
  static constexpr int MAX_SERVER_DATA = 256;
  static constexpr float SEARCH_LIMIT = 100;
  static constexpr float REFRESH_TIME = 300;
  static constexpr float FIRST_ROW_SPACING = 32;
  static constexpr float SEARCHING_SCALE = 1.15f;
  static constexpr float SEARCHING_RISE = 19;
  static constexpr float SEARCHING_PERIOD = 12;
  static constexpr float SEARCHING_HIDDEN_ALPHA = 0.05f;
  // The character that stands for every "x" of a server's address in its row.
  static constexpr char16_t ADDRESS_MASK = 0xFFFF;

  struct ServerRow {
    eMenuItem row;
    char address[MAX_ADDRESS + 1] = {};
    uint8_t data[MAX_SERVER_DATA] = {};
    int32_t length = 0;
    float pingMs = 0;
  };

  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  eMenuResult update(float dt) override;
  void onEnter() override;
  void onLeave() override;
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  void serverFound(const uint8_t* info, int infoLength, const char* hostName, float replySeconds) override;

  // The texts and rows, loaded with the multiplayer resources.
  void loadTexts();
  void clearServers();
  void restartSearch();
  void setServerCommand(int32_t command) {
    for (ServerRow& r : m_rows) r.row.command = command;
  }
  // Asks the network manager for a session with the server of the chosen row.
  void joinSelected();
  // Answers the network manager's driver, creating it when there is none.
  eNetDrv* ensureDriver();

  int serverCount() const { return m_count; }
  const ServerRow& server(int i) const { return m_rows[i]; }
  bool isSearching() const { return m_searching != 0; }
  float elapsed() const { return m_elapsed; }
  const ServerRow* selectedServer() const { return m_selectedRow; }
  // The searching text's alpha; negative once it has faded out for good.
  float searchingAlpha() const;

  eMenuItem captionRow;

 private:
  ServerRow m_rows[MAX_SERVERS];
  int32_t m_count = 0;
  float m_limit = SEARCH_LIMIT;
  float m_elapsed = 0;
  uint8_t m_searching = 0;
  uint8_t m_counting = 0;
  uint8_t m_searchingHidden = 0;
  float m_refreshTimer = REFRESH_TIME;
  ServerRow* m_selectedRow = nullptr;
  eWString m_searchingText;
};

// The pages of multiplayer mode: its entry (a confirmation page on the main menu), the multiplayer page with the
// host, join, match, mission-objectives, options, disconnect and back-to-single-player entries, the host and the
// join pages.
struct eMultiplayerMenuSet {
  static constexpr float CAPTION_SCALE = 1.5f;
  static constexpr float HOST_ROW_SPACING = 64;
  static constexpr float NEW_MATCH_SPACING = 16;
  static constexpr float MISSION_SPACING_HOST = 0;
  static constexpr float MISSION_SPACING = 32;
  static constexpr float HOST_PAGE_X = 140, HOST_PAGE_Y = 150;
  static constexpr float HOST_PAGE_WIDTH = 270, HOST_PAGE_HEIGHT = 330;
  static constexpr float JOIN_PAGE_WIDTH = 250, JOIN_PAGE_HEIGHT = 264;
  static constexpr float JOIN_PAGE_X = 140;
  static constexpr float GREY = 0.5f;

  eMultiplayerMenuSet() = default;
  eMultiplayerMenuSet(const eMultiplayerMenuSet&) = delete;
  eMultiplayerMenuSet& operator=(const eMultiplayerMenuSet&) = delete;

  // Builds the pages; options is the options entry the page lists.
  void build(eMenuItem* options, eMenuListener* listener);
  // The front end shows host, join and back; a match level disconnect and the mission objectives, and to the
  // server of a network game the new-match and change-map entries.
  void prepare(bool frontEnd, bool networkServer);
  // The new-match and change-map entries: selectable and white, or greyed out.
  void setMatchRows(bool enabled);

  eConfirmationPage entryPage;
  eMenuItemGroup page;
  eMenuItem captionRow;
  eMenuItem hostRow;
  eMenuItem missionRow;
  eMissionObjectives missions;
  eConfirmationPage backPage;
  eConfirmationPage disconnectPage;
  eMenuItem newMatchRow;
  eMenuItem changeMapRow;
  eHostGameMenuGroup hostPage;
  eMenuItem joinRow;
  eJoinGameMenuGroup joinPage;
  uint8_t built = 0;
};
