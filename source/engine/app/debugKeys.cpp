// The developer side of the application: the debug keys, the mouse wheel on the player views, the observer
// presets and the observer archive.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/levelcompile/SceneDumper.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/scene/Trash.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "port/files/Files.h"

namespace {
constexpr int KEY_ENTER = 13;
constexpr int KEY_F2 = eApplication::SPECIAL_KEY_BASE + 2;
constexpr int KEY_F3 = eApplication::SPECIAL_KEY_BASE + 3;
constexpr float ANIM_SPEED_STEP = 0.1f;
constexpr float ORTHO_PRESET_HALF = 200;
// A negative near plane lets the orthographic view also take in what lies behind the observer's
// position.
constexpr float ORTHO_PRESET_NEAR = -60000;
constexpr float ORTHO_PRESET_FAR = 60000;
constexpr float WHEEL_MOVE = 300;
constexpr float WHEEL_ZOOM = 50;
constexpr float MIN_ORTHO_HALF = 10;
constexpr int OBSERVER_VERSION = 20;
constexpr int OBSERVER_MIN_VERSION = 6;
constexpr const char* OBSERVER_ARCHIVE = "observer.ar";
// The scene's text dump, in the writable root.
constexpr const char* SCENE_DUMP_FILE = "scene_dump.esd";

// Pitch and yaw of the view keys.
constexpr struct {
  int key;
  float pitch;
  float yaw;
} VIEW_KEYS[] = {{'b', 270, 0}, {'f', 0, 0}, {'t', 90, 0}, {'k', 0, 180}, {'l', 0, 90}, {'r', 0, -90}};

// Plays track number digit on the pivots that have it; the others keep what they are playing.
// Digit 3 therefore needs at least four tracks.
void changeAnim(eNode* scene, int digit) {
  forEachNode(scene, [digit](eNode* node) {
    if (!node->isKindOf<ePivot>()) return;
    eAnimate& anim = static_cast<ePivot*>(node)->anim();
    if (anim.trackCount() > digit) anim.playTrack(digit, 0, 0, 0);
  });
}

void dumpScripts(eNode* scene) {
  forEachNode(scene, [](eNode* node) {
    if (!node->isKindOf<Actor>()) return;
    Actor* actor = static_cast<Actor*>(node);
    std::clog << " Actor: " << actor->name() << "\n";
    if (Script* script = actor->script())
      script->dump(actor, std::clog);
    else
      std::clog << "       - no script.\n";
  });
}
}  // namespace

// Builds on the perspective preset, so field of view and clip planes are reset together with
// position and angles.
void resetObserver(eObserver* o) {
  setPerspectiveObserver(o);
  o->setPosition(ePoint3{0, -1536, 768});
  o->setAngles(eApplication::OBSERVER_PITCH, 0);
}

void setPerspectiveObserver(eObserver* o) {
  o->setFov(eApplication::OBSERVER_FOV);
  o->setClipPlanes(eApplication::OBSERVER_NEAR, eApplication::OBSERVER_FAR);
}

void setOrthoObserver(eObserver* o) {
  o->setOrtho(-ORTHO_PRESET_HALF, ORTHO_PRESET_HALF, -ORTHO_PRESET_HALF, ORTHO_PRESET_HALF);
  o->setClipPlanes(ORTHO_PRESET_NEAR, ORTHO_PRESET_FAR);
}

void eApplication::initInput() { initDirectInput(); }

void eApplication::shutdown() {
  if (m_scene) unloadMaterials(m_scene.get());
  shutdownInput();
}

void eApplication::onKey(int key) {
  // Counted before any branch can return, since the statistics overlays and the digit keys below
  // work from these counts. A key at or above DEBUG_KEY_COUNT has no counter but can still trigger
  // an action below.
  if (key < DEBUG_KEY_COUNT) setKeyPressCount(key, getKeyPressCount(key) + 1);
  eObserver* o = getObserver();
  // An exact type test, not isKindOf: an observer of a derived class keeps its angles. Its view
  // keys are still used up by the loop and do not reach the switch.
  const bool plainObserver = o && o->getTypeInfo() == eObserver::staticTypeInfo();
  for (const auto& v : VIEW_KEYS) {
    if (key != v.key) continue;
    if (plainObserver) o->setAngles(v.pitch, v.yaw);
    return;
  }
  if (key >= '0' && key <= '9') {
    // The 'r' key does double duty: besides setting a view, its toggle state decides whether
    // digits choose animation tracks or trash categories.
    if (isKeyToggled('r'))
      changeAnim(m_scene.get(), key - '0');
    else
      theTrash.toggleCategory(key - '0');
    return;
  }
  switch (key) {
    case KEY_ENTER:
      toggleFreeze();
      printf("toggleFreeze()\n");
      std::clog << "toggle freeze\n";
      break;
    case ' ':
      singleStep();
      std::clog << "single step\n";
      break;
    // Plus and minus double and halve the speed, while '=' and '_' move it by 0.1. From 1, '+'
    // gives 2 and '=' gives 1.1.
    case '+': m_animSpeed *= 2; break;
    case '-': m_animSpeed *= 0.5f; break;
    case '=': m_animSpeed += ANIM_SPEED_STEP; break;
    case '_':
      // Subtracting only above one step keeps this key from bringing the speed to zero or below.
      if (m_animSpeed > ANIM_SPEED_STEP) m_animSpeed -= ANIM_SPEED_STEP;
      break;
    case 'B': m_showBuildLine = !m_showBuildLine; break;
    case 'D':
      if (m_drawContext) m_drawContext->lightMarkers = !m_drawContext->lightMarkers;
      break;
    case 'h':
      if (m_drawContext) m_drawContext->wireframe = !m_drawContext->wireframe;
      break;
    case 'g':
      if (m_drawContext) m_drawContext->forestAxes = !m_drawContext->forestAxes;
      break;
    case 'Q': ++debugDepthSelector; break;
    case 'w': --debugDepthSelector; break;
    case 'U':
      dumpScripts(m_scene.get());
      eLogf_Reopen();
      break;
    case 'u': {
      // The log stream drops what it is given: the scene goes to the console.
      std::ostringstream scene;
      if (m_scene) m_scene->print(scene, 0);
      fputs(scene.str().c_str(), stdout);
      eLogf_Reopen();
      break;
    }
    case 'j': {
      // The dump is completed in memory before the file is opened. Without a scene the text is
      // empty; when the file cannot be created the key does nothing more.
      std::ostringstream dump;
      if (m_scene) dumpSceneToStream(m_scene.get(), dump);
      const std::string text = dump.str();
      if (FILE* file = portCreateFile((getGameDirectory() + SCENE_DUMP_FILE).c_str())) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
      }
      break;
    }
    case 'e': requestRestart(); break;
    case 'q': requestQuit(); break;
    case 'm':
      if (o) o->setOrbit(true);
      break;
    case 'n':
      if (o) o->setOrbit(false);
      break;
    case 'o':
      if (o) setOrthoObserver(o);
      break;
    case 'p':
      if (o) setPerspectiveObserver(o);
      break;
    case 'x':
      if (o) resetObserver(o);
      break;
    case 'z':
      theTrash.clear();
      theTrash.disableAllCategories();
      theTrash.endPersistentShapes();
      // Puts the 'Z' count back to zero along with the trash, so code that tests that key finds it
      // as if not yet pressed.
      setKeyPressCount('Z', 0);
      break;
    case KEY_F2: saveObserver(); break;
    case KEY_F3: loadObserver(); break;
    default: break;
  }
}

namespace {
// The player views' observers, or the application's own one when there is no player view.
template <typename F>
void forEachMouseObserver(eObserver* own, F f) {
  // Both hooks must be set, or the number of views counts as 0. A view without an observer is
  // skipped, and the application's own observer does not stand in for it as long as there is at
  // least one view.
  const int views = playerViewCountHook && playerViewObserverHook ? playerViewCountHook() : 0;
  for (int i = 0; i < views; ++i)
    if (eObserver* o = playerViewObserverHook(i)) f(o);
  if (views == 0 && own) f(own);
}
}  // namespace

void eApplication::onMouseWheel(int steps) {
  forEachMouseObserver(getObserver(), [steps](eObserver* o) {
    // An observer with a camera controller is left alone, as in the drag code below.
    if (o->getCameraCtrl()) return;
    if (!o->isOrtho()) {
      // Each wheel step moves 300 units along the line of sight; negative steps move back.
      o->setPosition(o->local().pos + o->look() * (float(steps) * WHEEL_MOVE));
      return;
    }
    const float* w = o->orthoWindow();
    float halfWidth = w[0] - float(steps) * WHEEL_ZOOM;
    float halfHeight = w[3] - float(steps) * WHEEL_ZOOM;
    // Without this floor enough wheel steps would bring a half size to zero or below, leaving the
    // window empty or mirrored.
    if (halfWidth < MIN_ORTHO_HALF) halfWidth = MIN_ORTHO_HALF;
    if (halfHeight < MIN_ORTHO_HALF) halfHeight = MIN_ORTHO_HALF;
    o->setOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight);
  });
}

// Drags only move the origin: no caller reports mouse buttons.
void eApplication::onMouseMotion(int x, int y) {
  eObserver* own = getObserver();
  // The controller test looks at the application's own observer, even when the drag then goes to
  // the player views.
  if (own && !own->getCameraCtrl() && m_mouseButtons) {
    const float dx = float(x - m_dragX), dy = float(y - m_dragY);
    const uint32_t buttons = m_mouseButtons;
    forEachMouseObserver(own, [dx, dy, buttons](eObserver* o) {
      // A drag of 200 pixels turns by 180 degrees, so 100 pixels sideways give 90. Vertical
      // movement feeds the first angle, horizontal the second.
      if (buttons & 1) o->rotate(dy * 180 / 200, dx * 180 / 200);
      // The minus on right() moves the observer against the drag, so the scene appears to follow
      // the pointer, at 10 units a pixel.
      if (buttons & 4) o->setPosition(o->local().pos - o->right() * (dx * 10) + o->look() * (dy * 10));
      if (buttons & 2) o->setPosition(o->local().pos - o->right() * (dx * 10) + o->up() * (dy * 10));
    });
  }
  // Updated on every call, with or without a button, so that a drag starts from the latest pointer
  // position instead of jumping from an old one.
  m_dragX = x;
  m_dragY = y;
}

void eApplication::saveObserver() {
  eObserver* o = getObserver();
  if (!o) return;
  Archive ar;
  // The archive is built and closed before WriteFileOrWarn puts it on disk; the success line is
  // logged only when that call reports success.
  ar.SaveOpen(OBSERVER_VERSION);
  o->serialize(ar);
  ar.SaveClose();
  if (ar.WriteFileOrWarn(OBSERVER_ARCHIVE)) std::clog << "archive '" << OBSERVER_ARCHIVE << "' saved.\n";
}

void eApplication::loadObserver() {
  eObserver* o = getObserver();
  if (!o) return;
  Archive ar;
  // Only a missing file is handled here, and the observer is then unchanged. Any other exception
  // from opening or reading leaves the method.
  try {
    ar.Open(Archive::Source::file(OBSERVER_ARCHIVE));
  } catch (const eFileNotFoundException&) {
    std::clog << "archive '" << OBSERVER_ARCHIVE << "' not found.\n";
    return;
  }
  ar.LoadOpen(OBSERVER_MIN_VERSION, OBSERVER_VERSION);
  o->serialize(ar);
  // Archives of versions 6 to 19 carry one more byte after the observer, the orbit flag, which has
  // to be read before LoadClose. Version 20, the one saveObserver writes, has no such byte at this
  // place.
  if (ar.version() < OBSERVER_VERSION) {
    uint8_t orbit = 0;
    ar.serializeByte(orbit);
    o->setOrbit(orbit != 0);
  }
  ar.LoadClose();
  std::clog << "archive '" << OBSERVER_ARCHIVE << "' loaded.\n";
}
