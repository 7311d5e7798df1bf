/*
 * Runs a minigame's tutorial frame with its pages for the next player, the result and the
 * statistics. Script calls only set the state, a timer and flags; draw does the rest, first
 * advancing the slides, sounds and input through runFrame, then painting the background, the one
 * page the flags select, the 3D models and the fade. The slides of the frame and of the high-score
 * switch share m_animTime. Choices go back to the script as named events sent to the owner. An
 * inert frame, decided in begin, takes almost no part in this.
 */
#include "minigames/MiniTutorial.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/theLang.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/sound/Sample.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/VirtualSound.h"
#include "engine/sound/musicManager.h"
#include "framework/menu/Menu.h"
#include "net/splitscreen/theMPGame.h"
#include "port/gl/GL.h"
#include "session/Autosaver.h"
#include "session/LevelList.h"
#include "ui/Cursor.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eMiniTutorial, eMiniTutorial, &eMiniTutorial::classHandler)

namespace {
constexpr const char* RESULT_SOUNDS[] = {"menu\\winandlose\\winR.wav", "menu\\winandlose\\winL.wav",
                                         "menu\\winandlose\\loseR.wav", "menu\\winandlose\\loseL.wav"};
// Looked up once at begin, so that a tag the language lacks fails there.
constexpr const char* CHECKED_TAGS[] = {"player",          "connect_nunchucl",          "disconect_nunchucl",
                                        "minus_to_cancel_challenge", "level_statistic", "press_space_to_play_again",
                                        "press_plus_to_play_again", "you_lose", "you_win",
                                        "two_wiimote_required_messge"};
// These are declared to scripts in classHandler, while send is given the same names as literals,
// so a renamed event has to change in both places.
constexpr const char* EVENTS[] = {"btnBackPressed", "btnPlayPressed", "btnScoresPressed", "finishedHiding",
                                  "playAgain",      "loadSP",         "wiimoteOK",        "cancelChallenge"};
constexpr const char* CURSOR_FILE = "comics.tga";
constexpr float CURSOR_SIZE = 64;
constexpr float FULLY_SHOWN_BELOW = 0.05f;
constexpr float PAUSE_VOICES_BELOW = 0.2f;
constexpr float HALF_PI = 1.5707964f;
constexpr int FREEZE_PAUSE = 4;

eMiniTutorial* frame(eObject* o) { return static_cast<eMiniTutorial*>(o); }

// The comma runs the call and then yields 0 as the cell of a native that returns nothing. The
// natives below follow the same pattern.
ScriptCell nativeShowAgain(eObject* o, ScriptCell) { return frame(o)->showAgain(), 0; }
ScriptCell nativeForceShow(eObject* o, ScriptCell) { return frame(o)->forceShow(), 0; }
ScriptCell nativeShowNextPlayer(eObject* o, ScriptCell) { return frame(o)->showNextPlayer(), 0; }
ScriptCell nativeShowSucces(eObject* o, ScriptCell v) { return frame(o)->showSucces(cellToInt(v) != 0), 0; }
ScriptCell nativeShowDog(eObject* o, ScriptCell v) { return frame(o)->showDog(cellToInt(v) != 0), 0; }
ScriptCell nativeShowStatistics(eObject* o, ScriptCell) { return frame(o)->showStatistics(), 0; }
ScriptCell nativeShowHighscoreTable(eObject* o, ScriptCell) { return frame(o)->showHighscoreTable(), 0; }
ScriptCell nativeHideHighscoreTable(eObject* o, ScriptCell) { return frame(o)->hideHighscoreTable(), 0; }
ScriptCell nativeBlockMessages(eObject* o, ScriptCell v) { return frame(o)->blockMessages(cellToFloat(v)), 0; }
ScriptCell nativeIsInactiveHero(eObject* o, ScriptCell) { return cellFromInt(frame(o)->isInactiveHero()); }
ScriptCell nativeCheckWiimote(eObject* o, ScriptCell) { return frame(o)->checkWiimote(), 0; }
ScriptCell nativeForceBlendOut(eObject* o, ScriptCell) { return frame(o)->forceBlendOut(), 0; }
ScriptCell nativePauseAllSounds(eObject*, ScriptCell) { return pauseAllVoices(), 0; }

bool isFirstLocalPlayer(const Actor* actor) {
  eMPGame& players = theMPGame();
  // The count is tested first because entry 0 is read only when there is one.
  return actor && players.actorCount() > 0 && players.entry(0).actor.get() == actor;
}

eRefPtr<eMaterial> pageTexture(const eString& path, bool clamp) {
  return createMaterialFromFile(path, eMaterial::TM_BLEND, !clamp, false);
}

void setAlphaBlending(eMaterial* material) {
  if (!material) return;
  // Only the blend bits are replaced; the material's other flags survive.
  material->setFlags(uint8_t((material->flags() & ~eMaterial::BLEND_MASK) |
                             (eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT)));
}

bool isFrozenBesidesPause() {
  // The pause bit is masked out, so a plain pause does not count as frozen and the tutorial's
  // models keep moving through it.
  return theApplication && (theApplication->freezeFlags() & ~FREEZE_PAUSE) != 0;
}

bool isMenuOpen() { return eMenu::current() && eMenu::current()->isOpen(); }
}  // namespace

eMiniTutorial::eMiniTutorial() = default;

eMiniTutorial::~eMiniTutorial() {
  // Each registration is compared with this frame before it is cleared, so that one made since by
  // another frame is left alone.
  if (theAutosaver().askCallback() == this) theAutosaver().setAskCallback(nullptr);
  if (eNoPadMenu::padRequirements() == this) eNoPadMenu::setPadRequirements(nullptr);
  // The proxy and the buttons may outlive the frame in the UI group: they must not draw a deleted target.
  if (m_proxy) m_proxy->detach();
  if (m_root) m_root->detach();
}

// ---- life cycle ----

void eMiniTutorial::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  for (const char* sound : RESULT_SOUNDS) findOrLoadSample(sound, false, false);
  for (const char* tag : CHECKED_TAGS) theLang.convertText(tag);
  m_step = 1;
  m_questionActive = false;
  m_answered = false;
  m_inputBlock = 0;
  releaseModels();

  const int32_t multiplayerType = actor && actor->script() ? actor->script()->getIntConst("multiplayerType", 0) : 0;
  // All three conditions must hold: a multiplayer game, the first local player's actor, and a
  // script whose multiplayerType differs from INERT_MULTIPLAYER_TYPE. A script without the
  // constant counts as 0.
  m_inert = multiplayerType != INERT_MULTIPLAYER_TYPE && theGame().isMPMode() && isFirstLocalPlayer(actor);
  // An inert frame stops here, with no registrations, root, textures or buttons made by this
  // begin. That is why end, restart, update and draw test the flag before they touch any of these.
  if (m_inert) return;

  eNoPadMenu::setPadRequirements(this);
  eScene* scene = eScene::current();
  eNode* emitter = scene ? getSceneAmbientSoundEmitter(scene) : nullptr;
  m_emitter = emitter && emitter->isKindOf<eSndEmiter>() ? static_cast<eSndEmiter*>(emitter) : nullptr;
  theAutosaver().setAskCallback(this);

  buildTutorialScene();

  m_useCommonGroup = true;
  eUIItemBase::begin(actor, state);
  // The frame is no player's HUD item: the UI manager's switches between the players' HUDs must not show or hide
  // it. Its root stays enabled; its drawing stops while it is hidden.
  theUIManager().unregisterItem(this);
  // A root left in the UI group is taken out first, so that the group does not hold two roots of
  // this frame.
  if (m_root) m_root->detach();
  m_root = new eTransform("miniTutorial", nullptr);
  if (eGroup* group = theUIManager().getPlayerUIGroup(actor, true)) group->attachChild(m_root.get(), -1);
  if (actor) actor->setPositionXYZ(0, 0, 0);

  // The name is also a folder in the background's path below, so it has to be known before the
  // textures load.
  if (m_gameName.isEmpty()) eFatal("gameName not set!");

  if (m_proxy) m_proxy->detach();
  m_proxy = new eDrawProxy(this);
  m_root->attachChild(m_proxy.get(), -1);

  m_timeOnScreen = -1;
  m_state = HIDDEN;
  m_firstUpdate = 0;

  const eString common(COMMON_FOLDER);
  m_textures[TEX_BOX] = pageTexture(common + m_boxBmpName, false);
  m_textures[TEX_BOX_MASK] = pageTexture(common + m_boxMaskBmpName, false);
  m_textures[TEX_BAR] = pageTexture(common + m_barBmpName, false);
  m_textures[TEX_BACKGROUND] = pageTexture(eString(TUTORIAL_FOLDER) + m_gameName + "\\" + m_backBmpName, true);
  m_textures[TEX_BLACK] = pageTexture("menu\\UserInterface\\tutorials\\end_of_level\\black.tga", false);
  m_textures[TEX_LIGHT] = pageTexture("menu\\UserInterface\\tutorials\\end_of_level\\light.tga", false);
  // File numbers start at 1 and slots at TEX_MEDAL1: i = 0 loads medal1.tga. The medal slots must
  // therefore stay consecutive.
  for (int i = 0; i < MEDALS; ++i)
    m_textures[TEX_MEDAL1 + i] = pageTexture(eString::format("menu\\UserInterface\\medale\\medal%d.tga", i + 1), false);
  m_textures[TEX_VERTICAL_BORDER] = pageTexture("menu\\UserInterface\\medale\\verticalBorder.tga", false);
  m_textures[TEX_HORIZONTAL_BORDER] = pageTexture("menu\\UserInterface\\medale\\horizontalBorder.tga", false);
  m_textures[TEX_HIGHSCORES] = pageTexture("menu\\UserInterface\\worldMap\\hallOfFame.tga", false);
  for (int t : {TEX_BOX, TEX_BOX_MASK, TEX_BAR, TEX_BACKGROUND}) setAlphaBlending(m_textures[t].get());

  createButtons();
  m_cursor = new eCursor(CURSOR_FILE, CURSOR_SIZE);
  m_cursor->setName(CURSOR_NAME);
  m_cursor->m_offset = {0, 0};

  m_globalEnvironment = scene ? findNode(scene, "global_env") : nullptr;
}

void eMiniTutorial::end() {
  // Whatever actor the frame is on, the autosaver and the pad menu must not keep a frame that ends.
  if (theAutosaver().askCallback() == this) theAutosaver().setAskCallback(nullptr);
  if (eNoPadMenu::padRequirements() == this) eNoPadMenu::setPadRequirements(nullptr);
  // For an inert frame the UI item's begin did not run, so its end must not run either and only
  // the gadget's part is closed.
  if (m_inert || !m_root) {
    Gadget::end();
    return;
  }
  deactivateCursor();
  releaseModels();
  m_scene = nullptr;
  m_environment = nullptr;
  m_globalEnvironment = nullptr;
  if (m_proxy) m_proxy->detach();
  m_proxy = nullptr;
  m_root->detach();
  eUIItemBase::end();
}

void eMiniTutorial::restart() {
  if (m_inert) return;
  m_poseTrack = FIRST_POSE_TRACK + int32_t(nextRandom() * POSE_RANGE);
  m_soundTime = 0;
  m_descriptionScale = SCALE_AT_RESTART;
  // The pointers are dropped without stopping the sounds, which belong to the emitter and may
  // already be gone.
  m_resultSounds[0] = m_resultSounds[1] = nullptr;
  m_fadeActive = false;
  // The base's restart shows the item; the frame's show is not meant by it.
  m_inBaseRestart = true;
  eUIItemBase::restart();
  // While the flag is set, show returns at once. It has to be cleared right after the base call,
  // or later requests to show the frame would be ignored.
  m_inBaseRestart = false;
  if (m_cursor) m_cursor->restart();

  m_clock = 0;
  m_state = SHOWN;
  m_timer = FOREVER;
  m_animTime = FORCED_SHOW_START;
  if (m_root) {
    m_root->setFlags(eNode::ENABLED);
    setRootPosition(m_screenPos);
  }
  m_scroll = 0;
  m_hideFraction = 0;
  m_hofShowRequested = m_hofHideRequested = m_hofShowPending = m_hofHidePending = m_hofVisible = false;
  m_fadeActive = false;
  m_nextPlayerPending = m_resultPending = false;
  // Each offset carries its piece just past a screen edge: the box to the right, the hero to the
  // left, the title to the bottom. With the default hero position 0 and width 550, the hero's
  // offset is -550, which puts its right edge at 0. animate uses the same three distances.
  m_boxOffset = virtualScreenWidth() - m_boxPos.x;
  m_heroOffset = -m_dwennPos.x - m_dwennSize.x;
  m_titleOffset = virtualScreenHeight() - m_titlePos.y;
  m_backgroundScale = 1;
  m_resultTimer = 0;
  // This reaches all live buttons, not only those in m_buttons.
  eUIButton::forEachLiveButton([](eUIButton& b) {
    b.resetState();
    b.show();
    b.enableInput();
  });
  placeModels();
}

void eMiniTutorial::launch() {
  if (m_heroModel) launchScene(m_heroModel.get());
  if (m_dogModel) launchScene(m_dogModel.get());
}

void eMiniTutorial::update(eAnimate* anim) {
  // No slide, timer or input is handled here. They advance in draw, so a frame that is not drawn
  // stands still.
  if (m_inert) return;
  eUIItemBase::update(anim);
}

// ---- showing and hiding ----

void eMiniTutorial::forEachButton(void (*action)(eUIButton&)) {
  for (const eRefPtr<eUIButton>& b : m_buttons)
    if (b) action(*b);
}

void eMiniTutorial::showAllButtons() {
  eUIButton::forEachLiveButton([](eUIButton& b) {
    b.show();
    b.enableInput();
  });
}

void eMiniTutorial::stopButtonInput() {
  eUIButton::forEachLiveButton([](eUIButton& b) { b.disableInput(); });
}

void eMiniTutorial::activateCursor() {
  // Activating is skipped when the cursor is already the active one.
  if (m_cursor && eCursor::activeCursor(0) != m_cursor.get()) m_cursor->activate();
}

void eMiniTutorial::deactivateCursor() {
  // Only the frame's own cursor is taken down; if another has become active since, it stays.
  if (m_cursor && eCursor::activeCursor(0) == m_cursor.get()) m_cursor->passivate();
}

void eMiniTutorial::send(const char* event) {
  // Without an owner the event is dropped.
  if (owner()) sendMsgByName(owner(), event);
}

void eMiniTutorial::showAgain() {
  if (m_inert) return;
  // This resets the slide by itself instead of going through commonShow: it sends no events when
  // tutorials are off and leaves the cursor as it is. It also cancels a high-score switch in
  // progress.
  m_nextPlayerPending = m_resultPending = false;
  if (theUIManager().tutorialsOff()) {
    m_state = HIDDEN;
  } else {
    m_state = SLIDING_IN;
    m_timer = FOREVER;
    m_animTime = 0;
    m_hofShowRequested = m_hofHideRequested = m_hofShowPending = m_hofHidePending = m_hofVisible = false;
    m_scroll = 0;
    m_hideFraction = 0;
    m_boxOffset = virtualScreenWidth() - m_boxPos.x;
    m_heroOffset = -m_dwennPos.x - m_dwennSize.x;
    m_titleOffset = virtualScreenHeight() - m_titlePos.y;
    m_backgroundScale = 1;
    showAllButtons();
  }
  m_fadeBackground = false;
}

void eMiniTutorial::forceShow() {
  // The flags are cleared even for an inert frame. The slide differs from that of show only in its
  // starting time.
  m_nextPlayerPending = m_resultPending = m_statisticsShown = false;
  if (m_inert) return;
  if (!theUIManager().tutorialsOff()) activateCursor();
  commonShow(FORCED_SHOW_START);
}

void eMiniTutorial::showNextPlayer() {
  // Buttons are off on this page: the pending flag also keeps runFrame from polling them, and the
  // player goes on through pollKeys. With m_fadeBackground set, animate fades the background in
  // along with the slide.
  stopButtonInput();
  m_nextPlayerPending = true;
  m_fadeBackground = true;
  m_state = SLIDING_IN;
  m_timer = FOREVER;
  m_animTime = 0;
  if (m_inert) return;
  commonShow(0);
}

void eMiniTutorial::show() {
  if (m_inBaseRestart) return;
  m_nextPlayerPending = m_resultPending = m_statisticsShown = false;
  if (m_inert) return;
  if (!theUIManager().tutorialsOff()) activateCursor();
  commonShow(0);
}

void eMiniTutorial::hide() {
  if (m_inert) return;
  // With tutorials off the frame vanishes at once and finishedHiding is not sent; otherwise
  // animate sends it when the slide ends.
  if (theUIManager().tutorialsOff()) {
    m_state = HIDDEN;
  } else {
    deactivateCursor();
    m_state = SLIDING_OUT;
    m_timer = FOREVER;
    m_animTime = 0;
  }
  eUIButton::forEachLiveButton([](eUIButton& b) { b.hide(); });
}

void eMiniTutorial::commonShow(float startTime) {
  if (m_inert) return;
  // With tutorials off the script still has to move on, so it gets the events of a frame that was
  // closed and of a pressed play button, in that order, without anything being shown.
  if (theUIManager().tutorialsOff()) {
    m_state = HIDDEN;
    send("finishedHiding");
    send("btnPlayPressed");
    stopButtonInput();
    return;
  }
  m_timer = FOREVER;
  m_animTime = startTime;
  m_state = SLIDING_IN;
  if (m_heroModel) m_heroModel->anim().playTrack(m_poseTrack, 0, 0, 0);
  // The three models start each showing switched off; any of them may be null.
  for (eNode* n : {m_nunchuck, m_cable, m_wiimote})
    if (n) n->clearFlags(eNode::ENABLED);
}

void eMiniTutorial::checkWiimote() { send("wiimoteOK"); }

void eMiniTutorial::forceBlendOut() {
  // The timer must be exactly FADE_FRAMES, since drawFade recognises the first frame of the fade
  // by that value.
  m_fadeActive = true;
  m_fadeTimer = FADE_FRAMES;
}

// ---- the per-frame logic ----

void eMiniTutorial::animate(float step) {
  const float boxOutside = virtualScreenWidth() - m_boxPos.x;
  const float heroOutside = -m_dwennPos.x - m_dwennSize.x;
  const float titleOutside = virtualScreenHeight() - m_titlePos.y;
  // A high-score switch takes two slides. While requested, the box slides out in the second half
  // of this method; there the request becomes pending, and this half brings the box back with the
  // other content. Hero, title and background stay where they are meanwhile.
  if (m_state == SLIDING_IN || m_hofShowPending || m_hofHidePending) {
    if (m_hofShowPending || m_hofHidePending) {
      m_hideFraction = 0;
      m_backgroundScale = 1;
    }
    m_animTime += step;
    const float e = std::fmin(m_animTime / SHOW_FRAMES, 1.0f);
    // The sine makes the slide fast at first and gentle at its end: the share of the distance left
    // is 1 at e = 0, about 0.29 at e = 0.5 and 0 at e = 1.
    const float m = 1 - std::sin(e * HALF_PI);
    m_boxOffset = m * boxOutside;
    if (m_state == SLIDING_IN) {
      m_heroOffset = m * heroOutside;
      m_titleOffset = m * titleOutside;
      // The background comes in from twice its size: at e = 0.25 the hidden share is 0.75 and the
      // scale 1.75.
      if (m_fadeBackground) {
        m_hideFraction = 1 - e;
        m_backgroundScale = 2 - e;
      }
    }
    // The time is clamped and the state becomes SHOWN, also after a high-score switch. The visible
    // content changes over only now, when the box is back in place.
    if (m_animTime >= SHOW_FRAMES) {
      m_animTime = SHOW_FRAMES;
      m_state = SHOWN;
      if (m_hofShowPending) {
        m_hofShowPending = false;
        m_hofVisible = true;
      } else if (m_hofHidePending) {
        m_hofHidePending = false;
        m_hofVisible = false;
      } else {
        m_hideFraction = 0;
        m_backgroundScale = 1;
      }
      // From here on runFrame counts the time to the light of the result page.
      if (m_resultPending) m_resultShown = true;
    }
  }
  if (m_state == SLIDING_OUT || m_hofShowRequested || m_hofHideRequested) {
    m_animTime += step;
    if (m_animTime >= HIDE_FRAMES) {
      m_animTime = HIDE_FRAMES;
      m_boxOffset = boxOutside;
      // The box is now outside, so the request turns into its pending half and the time starts
      // again from zero for the slide back. Scores, down and up stop taking input for the table
      // and take it again when it goes.
      if (m_hofShowRequested) {
        m_hofShowRequested = false;
        m_hofShowPending = true;
        m_animTime = 0;
        for (int b : {BTN_SCORES, BTN_DOWN, BTN_UP})
          if (m_buttons[b]) m_buttons[b]->disableInput();
      } else if (m_hofHideRequested) {
        m_hofHideRequested = false;
        m_hofHidePending = true;
        m_animTime = 0;
        for (int b : {BTN_SCORES, BTN_DOWN, BTN_UP})
          if (m_buttons[b]) m_buttons[b]->enableInput();
      } else {
        send("finishedHiding");
        m_hideFraction = 1;
        m_state = HIDDEN;
        m_titleOffset = titleOutside;
        m_backgroundScale = 2;
      }
    }
    // m_animTime has just been set to 0 for the way back. Going on would compute an offset of 0
    // and flash the box in its final place for one frame.
    if (m_hofShowPending || m_hofHidePending) return;
    // Halfway, at c = 0.5, the box is about 71 percent of the way out, the background half faded
    // and its scale 1.5.
    const float c = m_animTime / HIDE_FRAMES;
    const float d = std::sin(c * HALF_PI);
    m_boxOffset = d * boxOutside;
    if (m_state == SLIDING_OUT) {
      m_heroOffset = d * heroOutside;
      m_titleOffset = d * titleOutside;
      m_hideFraction = c;
      m_backgroundScale = c + 1;
    }
  }
}

void eMiniTutorial::runFrame(float step) {
  // begin resets the counter, so the texts are built once per begin, on the first frame that runs.
  if (m_firstUpdate++ == 0) buildTexts();
  // Everything is forced outside on each such frame, and a hidden share of 1 makes draw return
  // before it paints.
  if (theUIManager().tutorialsOff()) {
    m_state = HIDDEN;
    m_hideFraction = 1;
    m_boxOffset = virtualScreenWidth() - m_boxPos.x;
    m_titleOffset = virtualScreenHeight() - m_titlePos.y;
    m_heroOffset = -9999;
    m_backgroundScale = 2;
  } else {
    animate(step);
    // Once m_lightPhase is set it keeps the timer running on its own, even if m_resultShown is
    // cleared.
    if (m_resultShown || m_lightPhase) {
      m_resultTimer += step;
      if (m_resultTimer >= m_lightAppearStartTime) m_lightPhase = true;
    }
  }
  // The buttons are separate items, so they are given the box's offset to travel with it.
  if (m_state != HIDDEN) {
    const float offset = m_boxOffset;
    eUIButton::forEachLiveButton([offset](eUIButton& b) { b.setOffset(offset, 0); });
  }
  // An open menu or overlay holds back sounds and input only; the slide above has already
  // advanced.
  if (isMenuOpen() || theOverlayFaders().isAnyOverlayShown()) return;
  playSounds(step);
  if (m_state != SHOWN) return;
  // The block counts down only while the frame is fully in place, so time spent sliding does not
  // use it up.
  m_inputBlock -= step;
  if (m_inputBlock > 0) return;
  m_inputBlock = 0;
  // An open question holds back both the buttons and the confirm key.
  if (m_questionActive) return;
  // The buttons are also ignored during a high-score switch and on the next-player and result
  // pages, where the confirm key still works.
  if (!m_hofShowRequested && !m_hofHideRequested && !m_hofShowPending && !m_hofHidePending && !m_nextPlayerPending &&
      !m_resultPending)
    pollButtons(step);
  pollKeys();
}

void eMiniTutorial::playSounds(float step) {
  if (m_soundTime <= 0) return;
  // The result sounds are the emitter's: each is touched only while the emitter still holds it.
  const auto held = [this](eSound* s) {
    if (!s || !m_emitter) return false;
    for (int i = 0; i < m_emitter->soundCount(); ++i)
      if (m_emitter->sound(i) == s) return true;
    return false;
  };
  // Voices are resumed on every frame with window focus, so one paused in the meantime plays on
  // until the time set for the result sounds is over.
  for (eSound* s : m_resultSounds)
    if (held(s)) {
      if (eMusicManager::windowFocus)
        resumeSoundVoice(s);
      else
        printf(" Draw when APP paused \n");
    }
  m_soundTime -= step;
  if (m_soundTime > 0) return;
  m_soundTime = 0;
  // The pointers are cleared even when the emitter no longer holds the sound, so they are not used
  // again.
  for (eSound*& s : m_resultSounds) {
    if (held(s)) {
      s->stop();
      s->markFinished();
    }
    s = nullptr;
  }
}

void eMiniTutorial::pollButtons(float step) {
  // The scroll stays between 0 and 1 - m_textMapH, the part of the text not in view. With the
  // default 0.285 the limit is 0.715. A step that would cross it is not taken at all: from 0.71, a
  // step of 0.01 leaves the scroll at 0.71.
  const float c = m_scrollSpeed * step;
  if (m_buttons[BTN_DOWN] && m_buttons[BTN_DOWN]->wasClicked() && m_scroll + c <= 1 - m_textMapH) m_scroll += c;
  if (m_buttons[BTN_UP] && m_buttons[BTN_UP]->wasClicked() && m_scroll >= c) m_scroll -= c;
  if (m_buttons[BTN_BACK] && m_buttons[BTN_BACK]->wasClicked()) send("btnBackPressed");
  if (m_buttons[BTN_PLAY] && m_buttons[BTN_PLAY]->wasClicked()) send("btnPlayPressed");
  if (m_buttons[BTN_SCORES] && m_buttons[BTN_SCORES]->wasClicked()) send("btnScoresPressed");
}

void eMiniTutorial::pollKeys() {
  // Pad 0 is made current before its button is asked for. The top bit of a key's entry marks it as
  // held down.
  setCurrentPad(0);
  const bool confirm = (keyDownTable[CONFIRM_KEY] & 0x80) || isPadButtonDown(CONFIRM_ACTION);
  if (!confirm) return;
  // On the next-player page confirming counts as pressing play, so the script needs no event of
  // its own for it.
  if (m_nextPlayerPending) send("btnPlayPressed");
  if (m_statisticsShown) send("playAgain");
}

// ---- drawing ----

void eMiniTutorial::draw(eDrawContext& ctx) {
  // The return comes before runFrame, so a hidden frame neither slides nor reads input until a
  // show call changes its state.
  if (m_inert || m_state == HIDDEN) return;
  // The level's environment is off only under the settled tutorial page. It comes back on as soon
  // as the frame starts to slide out, since no later draw would do it once the frame is hidden.
  if (m_globalEnvironment) {
    if (m_state == SHOWN && !m_resultPending && !m_statisticsShown)
      m_globalEnvironment->clearFlags(eNode::ENABLED);
    else
      m_globalEnvironment->setFlags(eNode::ENABLED);
  }
  // Times are counted in frames, not seconds; the same step drives the slides, the input block,
  // the scroll and the fade.
  m_step = scaledFrameTime * FRAMES_PER_SECOND;
  runFrame(m_step);
  m_fullyShown = m_hideFraction < FULLY_SHOWN_BELOW;
  // This test follows runFrame because the slide may just have ended there.
  if (m_hideFraction >= 1) return;
  if (m_scene) {
    // A step of 0 still updates the models but holds their pose while the game is frozen by
    // anything besides a pause.
    const float step = isFrozenBesidesPause() ? 0 : m_step;
    m_scene->update(&m_scene->anim(), step, m_clock, nullptr, true);
  }

  // The 2D part is drawn unlit. Lighting is put back before the models are drawn, and only if it
  // was on.
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  const float s = m_backgroundScale, w = virtualScreenWidth(), h = virtualScreenHeight();
  setAlphaBlending(m_textures[TEX_BACKGROUND].get());
  // The bottom right corner stays fixed as the picture grows: at scale 1 it fills the screen from
  // (0, 0), at scale 2 it starts at (-w, -h) and is twice as wide and high.
  drawPicture(ctx, TEX_BACKGROUND, w - s * w, h - s * h, s * w, s * h, 1 - m_hideFraction);
  m_clock += m_step;

  // Several page flags can be set at once, and the order of these tests decides: question, result,
  // statistics, next player, then the tutorial page. Hero and dog are switched here because the
  // models are drawn afterwards, over the page.
  if (m_questionActive) {
    drawQuestion(ctx);
  } else if (m_resultPending) {
    if (m_heroModel) m_heroModel->clearFlags(eNode::SHOWN);
    if (m_dogModel && m_dogActStarted) m_dogModel->setFlags(eNode::SHOWN);
    drawResult(ctx);
  } else {
    if (m_heroModel) m_heroModel->setFlags(eNode::SHOWN);
    if (m_dogModel) m_dogModel->clearFlags(eNode::SHOWN);
    if (m_statisticsShown) {
      if (m_heroModel) m_heroModel->clearFlags(eNode::SHOWN);
      drawStatistics(ctx);
    } else if (m_nextPlayerPending) {
      drawNextPlayer(ctx);
    } else {
      drawPage(ctx);
    }
  }
  popOrtho2D();
  if (lit) ctx.setLighting(true);

  drawTutorialScene(ctx);
  // The fade comes last so that its black covers the models too.
  if (m_fadeActive) drawFade(ctx);
}

void eMiniTutorial::drawFade(eDrawContext& ctx) {
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  // This holds only before the first subtraction, so the buttons are locked once per fade.
  if (m_fadeTimer == FADE_FRAMES) forEachButton([](eUIButton& b) { b.lock(); });
  m_fadeTimer -= m_step;
  if (m_fadeTimer <= 0) {
    m_fadeTimer = 0;
    send("loadSP");
  }
  // The value falls from 1 to 0 and drives everything together: with a quarter of the frames left
  // the volume is 0.25 and the black quad 0.75 opaque. At 0 the fade remains active, which keeps
  // the screen black; restart ends it.
  const float v = std::fmax(m_fadeTimer / FADE_FRAMES, 0.0f);
  if (eMusicManager* music = theMusicManager()) sendFloatMsg(music, "setVolume", v);
  // The cursor's opacity falls four times as fast as the volume (the cursor's own law).
  eCursor::setGlobalAlpha(v);
  if (v < PAUSE_VOICES_BELOW) pauseAllVoices();
  for (const eRefPtr<eUIButton>& b : m_buttons)
    if (b) b->setAlpha(v);
  static const float BLACK[3] = {0, 0, 0};
  ctx.setMaterial(nullptr, 0);
  drawTintedQuad2D(0, 0, virtualScreenWidth(), virtualScreenHeight(), BLACK, 1 - v);
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}

void eMiniTutorial::drawPicture(eDrawContext& ctx, int texture, float x, float y, float w, float h, float alpha) {
  ctx.setMaterial(m_textures[texture].get(), 0);
  // White leaves the texture's colours as they are, so only the opacity changes.
  glColor4f(1, 1, 1, alpha);
  drawQuad2D(x, y, w, h);
}

// ---- the script interface ----

int eMiniTutorial::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eMiniTutorial;
    // Each property gives the script its name, the field's byte offset and a default. The value is
    // reached through the offset alone, so the kind of property must match the field's type.
    e->enumBoolProp("useFonts", offsetof(T, m_useFonts), false);
    e->enumStringProp("gameName", offsetof(T, m_gameName), "");
    e->enumStringProp("boxBmpName", offsetof(T, m_boxBmpName), "box.tga");
    e->enumStringProp("boxMaskBmpName", offsetof(T, m_boxMaskBmpName), "boxMask.tga");
    e->enumStringProp("barBmpName", offsetof(T, m_barBmpName), "bar.tga");
    e->enumStringProp("backBmpName", offsetof(T, m_backBmpName), "backgr.tga");
    e->enumStringProp("hofTableBmpName", offsetof(T, m_hofTableBmpName), "");
    const struct {
      const char* name;
      size_t offset;
      float value;
    } floats[] = {
        {"dwennPos.x", offsetof(T, m_dwennPos.x), 0},
        {"dwennPos.y", offsetof(T, m_dwennPos.y), -30},
        {"dwennSize.x", offsetof(T, m_dwennSize.x), 550},
        {"dwennSize.y", offsetof(T, m_dwennSize.y), 512},
        {"barPosY", offsetof(T, m_barPosY), 374},
        {"barHeight", offsetof(T, m_barHeight), 48},
        {"titlePos.x", offsetof(T, m_titlePos.x), 260},
        {"titlePos.y", offsetof(T, m_titlePos.y), 380},
        {"titleSize.x", offsetof(T, m_titleSize.x), 220},
        {"titleSize.y", offsetof(T, m_titleSize.y), 30},
        {"boxPos.x", offsetof(T, m_boxPos.x), 155},
        {"boxPos.y", offsetof(T, m_boxPos.y), -30},
        {"boxSize.x", offsetof(T, m_boxSize.x), 440},
        {"boxSize.y", offsetof(T, m_boxSize.y), 440},
        {"textPos.x", offsetof(T, m_textPos.x), 205},
        {"textPos.y", offsetof(T, m_textPos.y), 130},
        {"textSize.x", offsetof(T, m_textSize.x), 900},
        {"textSize.y", offsetof(T, m_textSize.y), 202},
        {"textMapH", offsetof(T, m_textMapH), 0.285f},
        {"textMarginLeft", offsetof(T, m_textMarginLeft), 190},
        {"textMarginRight", offsetof(T, m_textMarginRight), 10},
        {"fadeToBlackTime", offsetof(T, m_fadeToBlackTime), 30},
        {"lightAppearStartTime", offsetof(T, m_lightAppearStartTime), 30},
        {"lightAppearFinishTime", offsetof(T, m_lightAppearFinishTime), 33},
        {"scrollSpeed", offsetof(T, m_scrollSpeed), 0.01f},
        {"btnScoresPos.x", offsetof(T, m_btnScoresPos.x), 340},
        {"btnScoresPos.y", offsetof(T, m_btnScoresPos.y), 64},
        {"btnBackPos.x", offsetof(T, m_btnBackPos.x), 235},
        {"btnBackPos.y", offsetof(T, m_btnBackPos.y), 58},
        {"btnPlayPos.x", offsetof(T, m_btnPlayPos.x), 490},
        {"btnPlayPos.y", offsetof(T, m_btnPlayPos.y), 70},
        {"btnUpPos.x", offsetof(T, m_btnUpPos.x), 540},
        {"btnUpPos.y", offsetof(T, m_btnUpPos.y), 294},
        {"btnDnPos.x", offsetof(T, m_btnDnPos.x), 540},
        {"btnDnPos.y", offsetof(T, m_btnDnPos.y), 320},
        {"btnSize", offsetof(T, m_btnSize), 32},
        {"btnSensivity", offsetof(T, m_btnSensivity), 36},
        {"scrollBtnSize", offsetof(T, m_scrollBtnSize), 24},
    };
#pragma GCC diagnostic pop
    // The loop declares each row as a float, so a field of another type does not belong in the
    // table.
    for (const auto& f : floats) e->enumFloatProp(f.name, int(f.offset), f.value);
    const eTypeInfo* self = staticTypeInfo();
    const uint32_t VOID = nativeSignature(TYPE_VOID);
    e->enumSimpleProc("showAgain", &nativeShowAgain, self, VOID);
    e->enumSimpleProc("forceShow", &nativeForceShow, self, VOID);
    e->enumSimpleProc("showNextPlayer", &nativeShowNextPlayer, self, VOID);
    e->enumSimpleProc("showSucces", &nativeShowSucces, self, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("showDog", &nativeShowDog, self, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("showStatistics", &nativeShowStatistics, self, VOID);
    e->enumSimpleProc("showHighscoreTable", &nativeShowHighscoreTable, self, VOID);
    e->enumSimpleProc("hideHighscoreTable", &nativeHideHighscoreTable, self, VOID);
    e->enumSimpleProc("blockMessages", &nativeBlockMessages, self, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("isInactiveHero", &nativeIsInactiveHero, self, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("checkWiimote", &nativeCheckWiimote, self, VOID);
    e->enumSimpleProc("forceBlendOut", &nativeForceBlendOut, self, VOID);
    e->enumSimpleProc("pauseAllSounds", &nativePauseAllSounds, self, VOID);
    for (const char* event : EVENTS) e->enumEvent(event, nullptr);
    // The base class adds its own properties and procedures to the same request.
    return eUIItemBase::classHandler(object, msg);
  }
  // The frame's models live in a scene of their own, so a traversal that reaches the frame is
  // passed on to it here. The message counts as handled even without a scene or an action, and the
  // base class does not see it.
  if (msg->is("traverse") && object && object->isKindOf<eMiniTutorial>()) {
    eMiniTutorial* self = frame(object);
    if (msg->isKindOf<eTraverseMsg>())
      if (eTraverseAction* action = static_cast<eTraverseMsg*>(msg)->action)
        if (self->m_scene) self->m_scene->accept(*action);
    return 1;
  }
  return eUIItemBase::classHandler(object, msg);
}
