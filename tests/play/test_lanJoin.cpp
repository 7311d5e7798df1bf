// Joining across machines: two network namespaces joined by a veth pair stand for two machines of a LAN. The server
// serves mp_garden in one; in the other, the menu's "join game" lists the server found by LAN discovery, and
// choosing it joins the session and plays the server's level.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "PlayGame.h"

using namespace play;

namespace {
constexpr auto MENU_STEP = std::chrono::milliseconds(400);
constexpr int MENU_ATTEMPTS = 3;
constexpr auto LIST_LIMIT = std::chrono::seconds(40);
constexpr auto JOIN_LIMIT = std::chrono::seconds(8);
constexpr int JOIN_ATTEMPTS = 4;
// The pair's private addresses; the test's process id keeps the names of parallel runs apart.
constexpr const char* SERVER_ADDRESS = "10.45.0.1";
constexpr const char* CLIENT_ADDRESS = "10.45.0.2";
constexpr int PREFIX = 24;
// "ip netns exec" puts the files of this folder's namespace directory over those of /etc.
const std::string NETNS_ETC = "/etc/netns/";
// Each front-end level says so once it shows (its menu holds the level's clock).
constexpr const char* LEVEL_SHOWN = "Hud: on screen";

bool sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Two namespaces with a veth pair between them, each end up with its address and the broadcast route.
class TwoMachines {
 public:
  TwoMachines() {
    const std::string id = std::to_string(getpid());
    m_server = "pm45s" + id;
    m_client = "pm45c" + id;
    const std::string a = "vs" + id, b = "vc" + id;
    m_ready = sh("ip netns add " + m_server) && sh("ip netns add " + m_client) &&
              sh("ip link add " + a + " type veth peer name " + b) && sh("ip link set " + a + " netns " + m_server) &&
              sh("ip link set " + b + " netns " + m_client) &&
              setUp(m_server, a, SERVER_ADDRESS) && setUp(m_client, b, CLIENT_ADDRESS);
  }
  ~TwoMachines() {
    for (const std::string& ns : {m_server, m_client}) {
      sh("ip netns del " + ns);
      sh("rm -rf " + NETNS_ETC + ns);
    }
  }
  bool ready() const { return m_ready; }
  std::vector<std::string> server() const { return {"ip", "netns", "exec", m_server}; }
  std::vector<std::string> client() const { return {"ip", "netns", "exec", m_client}; }

 private:
  // The pair has no name server: the host's one lies beyond the default route, where each of the games' reverse
  // look-ups (of every discovery request and reply) would wait out its timeout, seconds, so that a reply came
  // after the join page had stopped its search. An empty resolver file of the namespace makes them fail at once,
  // and the games name each other by their dotted addresses.
  static bool setUp(const std::string& ns, const std::string& link, const char* address) {
    return sh("mkdir -p " + NETNS_ETC + ns) && sh(": > " + NETNS_ETC + ns + "/resolv.conf") &&
           sh("ip -n " + ns + " link set lo up") && sh("ip -n " + ns + " link set " + link + " up") &&
           sh("ip -n " + ns + " addr add " + address + "/" + std::to_string(PREFIX) + " dev " + link) &&
           sh("ip -n " + ns + " route add default dev " + link);
  }

  std::string m_server, m_client;
  bool m_ready = false;
};

// Menu rows are yellow: the rows below the page's title. A page without rows has next to none, a row of an address
// some hundreds.
constexpr size_t NO_ROWS = 100;
constexpr size_t A_ROW = 300;
size_t yellowRows(const Picture& p) {
  size_t n = 0;
  for (int y = p.height / 6; y < p.height * 3 / 4; ++y)
    for (int x = 0; x < p.width; ++x) n += p.at(x, y)[0] > 200 && p.at(x, y)[1] > 180 && p.at(x, y)[2] < 100;
  return n;
}

// The yellow of the menu once its panel has stopped moving.
size_t settledRows(Game& game) {
  size_t last = yellowRows(game.capture()), now = last;
  waitUntil([&] {
    std::this_thread::sleep_for(MENU_STEP);
    now = yellowRows(game.capture());
    const bool still = now == last;
    last = now;
    return still;
  }, std::chrono::seconds(15));
  return now;
}

// One push on the menu: the highlighted row moves (or the page changes), so its yellow changes; a push the menu
// did not take is pushed again. The key is held for a few frames and the answer waited for long enough that a slow
// frame's push is not taken for a lost one and pushed twice.
constexpr auto PUSH_ANSWER = std::chrono::seconds(15);
bool step(Game& game, KeySym key) {
  const size_t before = settledRows(game);
  for (int attempt = 0; attempt < MENU_ATTEMPTS; ++attempt) {
    game.press(key);
    if (waitUntil([&] { return yellowRows(game.capture()) != before; }, PUSH_ANSWER)) return true;
  }
  return false;
}
}  // namespace

TEST(LanJoin, JoinGameListsTheServerOfAnotherMachineAndPlaysItsLevel) {
  TwoMachines machines;
  if (!machines.ready()) GTEST_SKIP() << "network namespaces cannot be made here (ip netns needs root)";
  PrivateDisplay serverDisplay, clientDisplay;
  ASSERT_TRUE(serverDisplay.usable() && clientDisplay.usable()) << "no X server with the XTest extension";
  Game server(serverDisplay, "server"), client(clientDisplay, "client");
  server.setLauncher(machines.server());
  client.setLauncher(machines.client());

  ASSERT_TRUE(server.start({"-net", "mp_garden"}));
  ASSERT_TRUE(server.waitForWindow());
  server.press(XK_Control_L, TYPING_HOLD);
  ASSERT_TRUE(server.waitFor("Starter: ready")) << server.output();

  // The client starts at the front end: its movies skipped, the main menu's Multiplayer, "yes", "join game".
  ASSERT_TRUE(client.start({}));
  ASSERT_TRUE(client.waitForWindow());
  ASSERT_TRUE(waitUntil([&] {
    client.press(XK_Escape, TYPING_HOLD);
    return client.says("levels/psp/demo_menu.ar");
  }, std::chrono::seconds(60))) << client.output();
  ASSERT_TRUE(client.waitFor(LEVEL_SHOWN)) << client.output();
  for (KeySym key : {XK_Down, XK_Down, XK_Return, XK_Up, XK_Return}) ASSERT_TRUE(step(client, key)) << client.output();
  ASSERT_TRUE(client.waitFor("levels/psp/mp_menu.ar")) << client.output();
  ASSERT_TRUE(client.waitFor(LEVEL_SHOWN, 2)) << client.output();
  for (KeySym key : {XK_Down, XK_Return}) ASSERT_TRUE(step(client, key)) << client.output();
  // The join page shows its title and its searching note, and no rows until a server answers.
  ASSERT_TRUE(waitUntil([&] { return yellowRows(client.capture()) < NO_ROWS; }, std::chrono::seconds(10)))
      << "the join page opens";
  // The row is chosen once listed; each new search of the page empties the list until the server answers again,
  // so a choice that found no row is made again.
  bool listed = false, joined = false;
  for (int attempt = 0; attempt < JOIN_ATTEMPTS && !joined; ++attempt) {
    if (!waitUntil([&] { return yellowRows(client.capture()) > A_ROW; }, LIST_LIMIT)) break;
    listed = true;
    client.press(XK_Down, TYPING_HOLD);
    client.press(XK_Return, TYPING_HOLD);
    joined = client.waitFor("_hostInfo recv'd: level: mp_garden", 1, JOIN_LIMIT);
  }
  EXPECT_TRUE(listed) << "the server's row is listed";
  ASSERT_TRUE(joined) << client.output();
  EXPECT_TRUE(client.waitFor("levels/psp/mp_garden.ar")) << "the client plays the server's level";
  EXPECT_TRUE(client.waitFor("Starter: ready")) << client.output();
  EXPECT_TRUE(server.waitFor("[eNetMgr.connection]")) << server.output();
  EXPECT_FALSE(client.says("Error[")) << client.output();
  EXPECT_FALSE(server.says("Error[")) << server.output();
}
