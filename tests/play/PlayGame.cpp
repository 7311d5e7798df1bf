/*
 * Runs the game as a separate process on an X server of its own and plays it through faked keys
 * and mouse. PrivateDisplay starts Xvfb, finds windows, sends the input and reads back pixels;
 * Game starts the program in its own home directory and collects its console output in a file. A
 * display has to be up before a game starts, because its name goes into the game's environment.
 * Tests then follow the game by polling the output file or the picture, and most waits on the
 * output also end when the process does. The destructors end the processes they started.
 */
#include "PlayGame.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

extern "C" char** environ;

namespace play {
namespace {
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(30);
constexpr auto SERVER_START_LIMIT = std::chrono::seconds(20);
// A game that has just got the focus takes its input devices anew: keys before that are lost.
constexpr auto FOCUS_SETTLE = std::chrono::milliseconds(700);
// The first descriptor after the three standard ones. The child puts the pipe there, and Xvfb is
// told the same number on its command line.
constexpr int DISPLAY_FD = 3;
// The software renderer's threads per game: by default one per core, too many with tests side by side.
constexpr const char* RENDER_THREADS = "2";

// Forked rather than spawned: the child asks to be killed with the test, so a test ended by its time limit
// leaves no game or X server behind.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, const fs::path& output, int displayFd = -1) {
  // exec wants writable, null-terminated pointer arrays. They point into args and env, which are
  // taken by value and so live until the exec.
  std::vector<char*> argv, envp;
  for (std::string& s : args) argv.push_back(s.data());
  for (std::string& s : env) envp.push_back(s.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // Taken before the fork for the check in the child: a test that dies before prctl takes effect
  // would send no signal, but the child then sees another parent and quits.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // Opened for appending, so a second start of the same Game adds to the earlier output. Counts
  // and marks taken over the file include the earlier run.
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  if (displayFd >= 0) dup2(displayFd, DISPLAY_FD);
  execvpe(argv[0], argv.data(), envp.data());
  // Reached only when the exec failed. _exit leaves the test's copied buffers and exit handlers
  // alone, and Game::running later reports the 127 as the exit code.
  _exit(127);
}

// The environment with the named variables replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& replaced) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    // The comparison takes in the '=', so DISPLAY= does not remove a variable whose name merely
    // begins with DISPLAY. Each replacement must contain a '='; without one, zero characters are
    // compared and every variable is dropped.
    for (const std::string& r : replaced) keep = keep && strncmp(*e, r.c_str(), r.find('=') + 1) != 0;
    if (keep) env.emplace_back(*e);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  return env;
}

// Asks for the classic window name first and for the UTF-8 one only when that is empty. A window
// with neither gives an empty string, which findWindow skips.
std::string titleOf(Display* d, Window w) {
  std::string title;
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (title.empty() && XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                                          XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                                          &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// A negative right or bottom edge means the picture's own edge. Afterwards 0 <= x0 <= x1 <= width
// holds, and likewise for y, so a rectangle outside the picture is empty rather than inverted: 700
// to -1 in a width of 640 becomes 640 to 640.
void clampRectangle(const Picture& p, int& x0, int& y0, int& x1, int& y1) {
  if (x1 < 0) x1 = p.width;
  if (y1 < 0) y1 = p.height;
  x0 = std::clamp(x0, 0, p.width);
  x1 = std::clamp(x1, x0, p.width);
  y0 = std::clamp(y0, 0, p.height);
  y1 = std::clamp(y1, y0, p.height);
}

// The channel of a pixel value under an X visual's mask, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit, and the loop below would not end. For mask 0xF800 that loop
  // leaves a shift of 11 and a mask of 31, so a field value of 16 becomes 16 * 255 / 31 = 131.
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  const unsigned long value = (pixel >> shift) & mask;
  return uint8_t(value * 255 / mask);
}
}  // namespace

const std::vector<std::string> QUIET_OPTIONS = {"-nopcf", "-w=640", "-h=480", "-x=0", "-y=0", "-nosound", "-nomusic"};

bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
  for (const auto start = Clock::now(); Clock::now() - start < limit;) {
    if (done()) return true;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  // One more look after the limit, for a condition that came true during the last sleep. It also
  // means that a limit of zero still checks once.
  return done();
}

// Lets the system pick a TCP port on the loopback address and takes it as the base if the ports
// above it that are needed can be bound too. The ports are probed and closed again, not held.
// Returns 0 when no attempt succeeds.
int freePortBase() {
  constexpr int PORTS_ABOVE = 11;
  constexpr int HIGHEST_BASE = 65000;
  constexpr int ATTEMPTS = 20;
  auto bindable = [](int type, uint32_t ip, int port) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(uint16_t(port));
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return ok;
  };
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Port 0 in the zeroed address asks the system to choose, and getsockname reads the choice
    // back.
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
    if (fd >= 0) close(fd);
    const int base = bound ? ntohs(a.sin_port) : 0;
    // With a base of 64990 the highest port would be 65001, past the bound, so another base is
    // tried.
    if (!base || base + PORTS_ABOVE >= HIGHEST_BASE) continue;
    if (bindable(SOCK_STREAM, INADDR_LOOPBACK, base) && bindable(SOCK_DGRAM, INADDR_ANY, base + 1) &&
        bindable(SOCK_DGRAM, INADDR_ANY, base + 10) && bindable(SOCK_DGRAM, INADDR_ANY, base + 11))
      return base;
  }
  return 0;
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A file that cannot be opened reads as empty, which lets the waits poll the output before the
// game has created it.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Picture::distinctColours(int x0, int y0, int x1, int y1) const {
  clampRectangle(*this, x0, y0, x1, y1);
  std::set<uint32_t> colours;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = at(x, y);
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  return colours.size();
}

void Picture::mean(double out[3], int x0, int y0, int x1, int y1) const {
  clampRectangle(*this, x0, y0, x1, y1);
  double sum[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += at(x, y)[c];
  // At least 1, so that an empty rectangle gives a mean of zero instead of a division by zero.
  const double n = std::max(1.0, double(x1 - x0) * double(y1 - y0));
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
}

bool Picture::save(const fs::path& file) const {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  return bool(out);
}

// Xvfb chooses a free display number itself and writes it to the pipe, followed by a newline, once
// it accepts connections. If any step fails, m_display stays null and usable() answers false.
PrivateDisplay::PrivateDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const fs::path log = fs::temp_directory_path() / ("play_xvfb." + std::to_string(getpid()) + ".log");
  m_pid = spawn({"Xvfb", "-displayfd", std::to_string(DISPLAY_FD), "-screen", "0", screen, "-nolisten", "tcp",
                 "-noreset"},
                environmentWith({}), log, fds[1]);
  // The test must drop its own copy of the writing end. Otherwise the pipe would stay open after a
  // server that died, and the poll would wait out its whole limit.
  close(fds[1]);
  std::string number;
  pollfd p = {fds[0], POLLIN, 0};
  const auto start = Clock::now();
  while (m_pid > 0 && number.find('\n') == std::string::npos && Clock::now() - start < SERVER_START_LIMIT &&
         poll(&p, 1, int(std::chrono::milliseconds(SERVER_START_LIMIT).count())) > 0) {
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, size_t(n));
  }
  close(fds[0]);
  // Only a number ended by its newline is used, since a read may deliver just the first digits.
  // "99" and a newline become ":99".
  if (number.find('\n') != std::string::npos) m_name = ":" + number.substr(0, number.find('\n'));
  if (!m_name.empty()) m_display = XOpenDisplay(m_name.c_str());
}

PrivateDisplay::~PrivateDisplay() {
  // The connection is closed before the server is stopped; Xlib ends the whole process on an I/O
  // error with a vanished server.
  if (m_display) XCloseDisplay(m_display);
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

bool PrivateDisplay::usable() const {
  int event = 0, error = 0, major = 0, minor = 0;
  return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

// Looks at the root's direct children that are visible and have a title. An empty search text
// matches any of them, which is how Game finds its window.
Window PrivateDisplay::findWindow(const std::string& title) const {
  if (!m_display) return 0;
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable) continue;
    const std::string t = titleOf(m_display, children[i]);
    if (!t.empty() && t.find(title) != std::string::npos) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

bool PrivateDisplay::waitForWindow(const std::string& title, Clock::duration limit) const {
  return waitUntil([&] { return findWindow(title) != 0; }, limit);
}

void PrivateDisplay::focus(Window w) const {
  if (!m_display || !w) return;
  Window current = 0;
  int revert = 0;
  XGetInputFocus(m_display, &current, &revert);
  // The settling time is spent only when the focus really changes, so a row of key presses to one
  // window is not slowed down.
  if (current == w) return;
  XSetInputFocus(m_display, w, RevertToPointerRoot, CurrentTime);
  XSync(m_display, False);
  std::this_thread::sleep_for(FOCUS_SETTLE);
}

void PrivateDisplay::hold(KeySym key, bool down) const {
  if (!m_display) return;
  XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False, CurrentTime);
  // Waits until the server has handled the event, so that a hold time measured by the caller
  // begins with the key actually down.
  XSync(m_display, False);
}

void PrivateDisplay::press(Window w, KeySym key, Clock::duration holdFor) const {
  if (!m_display) return;
  focus(w);
  // A capital shares its key with the small letter, so it is sent as that key with Shift held
  // around it: 'A' becomes Shift and 'a'.
  const bool capital = key >= XK_A && key <= XK_Z;
  const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
  if (capital) XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
  hold(capital ? key - XK_A + XK_a : key, true);
  std::this_thread::sleep_for(holdFor);
  hold(capital ? key - XK_A + XK_a : key, false);
  if (capital) XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
  XSync(m_display, False);
  // The key also stays up for the hold time, so that the same key twice in a row is seen as two
  // presses.
  std::this_thread::sleep_for(holdFor);
}

void PrivateDisplay::type(Window w, const std::string& text, Clock::duration holdFor) const {
  for (char c : text) {
    // Keysyms of letters and digits equal their character codes, so these pass through by a cast.
    // Shift is added in press for capitals alone; other characters that need it come out as their
    // key's unshifted sign.
    const KeySym key = c == '/' ? XK_slash : c == ' ' ? XK_space : c == '\r' || c == '\n' ? XK_Return
                       : c == '.' ? XK_period : c == '-' ? XK_minus : KeySym(c);
    press(w, key, holdFor);
  }
}

void PrivateDisplay::pointTo(Window w, int x, int y) const {
  if (!m_display || !w) return;
  focus(w);
  int rootX = 0, rootY = 0;
  Window child = 0;
  // Faked motion is given in screen coordinates, so the window's position has to be added first.
  XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
  XSync(m_display, False);
}

void PrivateDisplay::holdButton(int button, bool down) const {
  if (!m_display) return;
  XTestFakeButtonEvent(m_display, unsigned(button), down ? True : False, CurrentTime);
  XSync(m_display, False);
}

void PrivateDisplay::click(Window w, int button, Clock::duration holdFor) const {
  if (!m_display) return;
  focus(w);
  holdButton(button, true);
  std::this_thread::sleep_for(holdFor);
  holdButton(button, false);
  std::this_thread::sleep_for(holdFor);
}

Picture PrivateDisplay::capture(Window w) const {
  Picture picture;
  XWindowAttributes a;
  if (!m_display || !w || !XGetWindowAttributes(m_display, w, &a)) return picture;
  // Read from the root over the window's place: what the server shows there, whoever drew it.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  // X refuses an area that reaches beyond the root window, so the game's window must lie wholly on
  // the screen. QUIET_OPTIONS places it at the top left corner for that.
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(a.width), unsigned(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = a.width;
  picture.height = a.height;
  picture.rgb.resize(size_t(a.width) * size_t(a.height) * 3);
  for (int py = 0; py < a.height; ++py)
    for (int px = 0; px < a.width; ++px) {
      const unsigned long pixel = XGetPixel(image, px, py);
      uint8_t* out = &picture.rgb[(size_t(py) * size_t(a.width) + size_t(px)) * 3];
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
    }
  XDestroyImage(image);
  return picture;
}

Game::Game(const PrivateDisplay& display, const std::string& name, const std::vector<std::string>& variables)
    : m_display(display),
      m_home(fs::temp_directory_path() / ("play." + std::to_string(getpid()) + "." + name)),
      m_variables(variables) {
  // The directory is named after the process and the game's name and is wiped here, so two games
  // alive in one test need different names.
  fs::remove_all(m_home);
  fs::create_directories(m_home / "config" / "Pammaro");
}

Game::~Game() {
  // The game goes first, as it could still write into the directory while that is being removed.
  kill();
  fs::remove_all(m_home);
}

bool Game::start(const std::vector<std::string>& options, bool quiet) {
  // A Game holds one process at a time. Its home directory is kept across starts, so a restarted
  // game finds the files of the run before.
  kill();
  // Line-buffered standard output: each line of the game's console reaches the file as it is printed.
  std::vector<std::string> args = m_launcher;
  args.insert(args.end(), {"stdbuf", "-oL", PAMMARO_GAME_PROGRAM});
  if (quiet) args.insert(args.end(), QUIET_OPTIONS.begin(), QUIET_OPTIONS.end());
  args.insert(args.end(), options.begin(), options.end());
  std::vector<std::string> replaced = {"DISPLAY=" + m_display.name(), "XDG_DATA_HOME=" + (m_home / "data").string(),
                                       "XDG_CONFIG_HOME=" + (m_home / "config").string(), "SDL_AUDIODRIVER=dummy",
                                       "PAMMARO_NO_MESSAGE_BOX=1",
                                       "LP_NUM_THREADS=" + std::string(RENDER_THREADS)};
  // The test's own variables take the place of the defaults of the same name.
  for (const std::string& v : m_variables)
    std::erase_if(replaced, [&](const std::string& r) { return r.substr(0, r.find('=')) == v.substr(0, v.find('=')); });
  replaced.insert(replaced.end(), m_variables.begin(), m_variables.end());
  m_exitCode = -1;
  m_pid = spawn(args, environmentWith(replaced), m_home / "output.txt");
  return m_pid > 0;
}

bool Game::running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
  // A death by signal is reported the way shells do it, as 128 plus the number: 139 for a
  // segmentation fault, signal 11.
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The process has been reaped and its number may be given to another one, so signal and kill
  // must no longer use it.
  m_pid = -1;
  return false;
}

// Gives -1 when the game still runs at the limit, and also when it was never started or was ended
// through kill(), which records no exit code.
int Game::waitForExit(Clock::duration limit) {
  waitUntil([&] { return !running(); }, limit);
  return running() ? -1 : m_exitCode;
}

void Game::signal(int number) const {
  if (m_pid > 0) ::kill(m_pid, number);
}

void Game::kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

std::string Game::output() const { return readFile(m_home / "output.txt"); }

bool Game::waitFor(const std::string& text, size_t n, Clock::duration limit) {
  // The text is counted again after the wait, because a game that ends may have printed it just
  // before. The count covers the whole output, so a second occurrence has to be asked for with n =
  // 2.
  return waitUntil([&] { return count(text) >= n || !running(); }, limit) && count(text) >= n;
}

// The mark is an offset into the output; a caller takes its length before acting, so that older
// lines with the same text do not count.
bool Game::waitForAfter(size_t mark, const std::string& text, Clock::duration limit) {
  auto seen = [&] { return output().find(text, mark) != std::string::npos; };
  return waitUntil([&] { return seen() || !running(); }, limit) && seen();
}

bool Game::repeatUntil(const std::function<void()>& act, size_t mark, const std::string& text, Clock::duration each,
                       Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  // Acts at least once and gives each try its own wait. The limit is checked between tries, so the
  // last one can run past it by up to that wait.
  do {
    act();
    if (waitForAfter(mark, text, each)) return true;
  } while (Clock::now() < end && running());
  return false;
}

bool Game::pressUntil(KeySym key, size_t mark, const std::string& text, Clock::duration each, Clock::duration limit) {
  return repeatUntil([&] { press(key); }, mark, text, each, limit);
}

bool Game::clickUntil(int button, size_t mark, const std::string& text, Clock::duration each, Clock::duration limit) {
  return repeatUntil([&] { click(button); }, mark, text, each, limit);
}

Window Game::window() const {
  // Each game of a test has a display of its own, or its own title: the first titled window is the game's.
  return m_display.findWindow();
}

bool Game::waitForWindow(Clock::duration limit) const { return m_display.waitForWindow("", limit); }

bool Game::waitForNewFrame(Clock::duration limit) const {
  const Picture first = capture();
  return waitUntil([&] {
    const Picture now = capture();
    // The window is compared with its picture at the time of the call. If that first capture
    // failed, any picture that is not empty counts as a new frame.
    return !now.empty() && now.rgb != first.rgb;
  }, limit);
}

namespace {
testing::AssertionResult startWithWindow(Game& game, const std::vector<std::string>& options) {
  if (!game.start(options)) return testing::AssertionFailure() << "the game did not start";
  if (!game.waitForWindow()) return testing::AssertionFailure() << "no window\n" << game.output();
  return testing::AssertionSuccess();
}

testing::AssertionResult said(Game& game, const std::string& ready) {
  if (!game.waitFor(ready)) return testing::AssertionFailure() << "no \"" << ready << "\"\n" << game.output();
  return testing::AssertionSuccess();
}
}  // namespace

testing::AssertionResult startReady(Game& game, const std::vector<std::string>& options, const std::string& ready) {
  testing::AssertionResult started = startWithWindow(game, options);
  // The text is awaited only when the window came up; otherwise the first failure is passed on
  // with its own message.
  return started ? said(game, ready) : started;
}

testing::AssertionResult startDuel(Game& game) {
  testing::AssertionResult started = startWithWindow(game, {"-edx", "-np=2", "mp_garden"});
  if (!started) return started;
  // The key goes in between the window and the wait for the ready line, the same order in which
  // LanSession::start brings up its two games.
  game.press(XK_Control_L, TYPING_HOLD);
  return said(game, "Talmir: ready");
}
}  // namespace play
