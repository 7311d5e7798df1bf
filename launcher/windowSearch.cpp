/*
 * Searches the X window tree from the root, depth first, for a window whose title equals one of
 * the given strings. Each title is read by titleOf, and search stops at the first match or at the
 * depth limit.
 */
#include "windowSearch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Depth below the root at which window managers put client windows inside their frames.
constexpr int MAX_FRAME_DEPTH = 2;

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is missing, empty
// or of another type. The length 1024 counts 32-bit units, so at most 4096 bytes are read.
std::string titleOf(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == utf8 && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// A window whose children can't be queried counts as having no match. The loop ends through found
// instead of returning, so the list from Xlib is freed on a match too.
bool search(Display* display, Window parent, const std::vector<std::string>& titles, int depth) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    std::string title = titleOf(display, children[i]);
    found = std::find(titles.begin(), titles.end(), title) != titles.end();
    if (!found && depth < MAX_FRAME_DEPTH) found = search(display, children[i], titles, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool topLevelWindowTitled(Display* display, const std::vector<std::string>& titles) {
  // Depth 1 is the root's own children, so the limit of 2 also covers the windows inside their
  // frames.
  return search(display, DefaultRootWindow(display), titles, 1);
}
