// The minigame frame's tutorial page: its texts from the language table, their layout with a colour per
// character, the page's buttons, and the small scene of the hero and dog models that the frame's screens share.
#include <cmath>

#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/render/TextTags.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Observer.h"
#include "engine/scene/splitScreenView.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "minigames/MiniTutorial.h"
#include "minigames/MinigamePlayers.h"
#include "port/gl/GL.h"
#include "session/LevelList.h"
#include "ui/UIButton.h"

namespace {
constexpr const char16_t* USER_LEVEL_TITLE = u"User Level";
constexpr const char16_t* USER_LEVEL_DESCRIPTION = u"User Level - no tutorial.";
// The space gives the gap line one character, because drawDescription stops at a line of length
// zero.
constexpr const char16_t* PARAGRAPH_BREAK = u"| |";
constexpr const char16_t* ARROW_KEYS = u"#LARROW##UARROW##DARROW##RARROW#";
constexpr char16_t LINE_BREAK = u'|';
constexpr float TITLE_SCALE = 0.8f;
constexpr float CAPTION_WIDTH = 148;
constexpr float CAPTION_SHIFT = 40;
constexpr float SCORES_CAPTION_SHIFT = 20;
constexpr float SCORES_CAPTION_WIDTH = 130;
constexpr float SCORES_CAPTION_SCALE = 0.4f;
constexpr float CAPTION_CLICK_RATE = 2;
constexpr float DESCRIPTION_SLACK = 20;
constexpr float HERO_X = -400, HERO_Y = 130, HERO_Z = -250;
// A text cut into more lines than this is cut no further.
constexpr int MAX_DESCRIPTION_LINES = 512;
const ePoint3 MODEL_START{50, 50, 0};
const ePoint3 MODEL_PLACE{-1350, 100, 0};
constexpr float MODEL_SCALE = 1.1f;
constexpr int32_t MODEL_TURN = -8192;
constexpr float SCENE_FOV = 54, SCENE_NEAR = 16, SCENE_FAR = 10000;
const ePoint3 HERO_EYE{0, -800, 250}, HERO_TARGET{0, -198, 120};
const ePoint3 DOG_EYE{-30, -800, 171}, DOG_TARGET{-31, -198, 283};
constexpr uint32_t SCENE_PASSES[] = {0x10000009, 0x20000009};
constexpr float SHADOW_ALPHA = 0.8f;
constexpr char16_t ACUTE_I = 0x00ED;
constexpr float WHITE[3] = {1, 1, 1};
constexpr uint32_t ALL_VIS_GROUPS = 0xFFFFFFFFu;

// The text with the first occurrence of the pattern replaced; unchanged when it is absent.
eWString replaceFirst(const eWString& text, const eWString& pattern, const eWString& replacement) {
  const int at = text.findString(pattern);
  if (at < 0) return text;
  return text.left(at) + replacement + text.mid(at + pattern.length(), text.length() - at - pattern.length());
}

// buildTexts has already put PARAGRAPH_BREAK before the controls; another break at their head
// would widen the gap.
eWString withoutLeadingBreak(const eWString& text) {
  return text.length() > 0 && text[0] == LINE_BREAK ? text.mid(1, text.length() - 1) : text;
}

// The closing #WHITE# matters: buildColouredDescription carries a colour on until a tag changes
// it, so without it the text after the name would stay red.
eWString nickReplacement(int seat) {
  return eWString(u"#RED#") + minigamePlayers().playerName(seat) + u" #WHITE#" + u" ";
}

// Loads through the resource storage with loadModel as the creator, then hangs the actor under
// parent. The kind is checked before the static_cast, and a null or different object is fatal, so
// callers use the result unchecked.
eRefPtr<Actor> modelActor(const char* script, const char* name, eGroup* parent) {
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(eString(script), &eMiniTutorial::loadModel);
  if (!loaded || !loaded->isKindOf<Actor>()) eFatal("eMiniTutorial: no actor from '%s'.", script);
  eRefPtr<Actor> actor(static_cast<Actor*>(loaded.get()));
  actor->setName(name);
  eSRP srp = eSRP::identity();
  srp.pos = MODEL_START;
  actor->setInitialSRP(srp);
  actor->setSRP(srp);
  // The tutorial scene is no eScene: its nodes learn their transforms above them here, not from the scene.
  parent->attachChild(actor.get(), -1);
  validateTriMeshes(actor.get());
  beginScene(actor.get());
  return actor;
}

eNode* heroNode(Actor* hero, const char* prefix, bool exact) {
  eNode* node = exact ? findNode(hero, prefix) : findNodeByNameStartsWith(hero, prefix, nullptr);
  if (!node) eFatal("Node %s in Vimbo Dwenn from tutorial not found!", prefix);
  return node;
}

// Cuts the text at the page's margins, one line per call.
struct LineCutter {
  const eFont& font;
  eWString rest;
  float left, right, scale;
  // The next line and whether a break separator was consumed; false at the end.
  bool next(eWString& line, bool& separator) {
    if (rest.isEmpty()) return false;
    const int before = rest.length();
    font.getLine(line, rest, left, right, scale, false, &separator);
    // getLine may report a separator yet leave it at the head of rest, where it would be read as
    // part of the next line. Cutting "ab" from "ab|cd" and leaving "|cd" gives 3 = 5 - 2, so one
    // more character goes; had getLine left "cd", the lengths would differ and nothing more is
    // cut.
    if (separator && rest.length() == before - line.length()) rest = rest.mid(1, rest.length() - 1);
    // An empty line still counts if rest got shorter, which lets blank lines through; no progress
    // at all ends the caller's loop.
    return line.length() > 0 || rest.length() < before;
  }
};
}  // namespace

eRefPtr<eRefCounter> eMiniTutorial::loadModel(const eString& script) {
  if (!theProxyHooks.createActor) return eRefPtr<eRefCounter>();
  return eRefPtr<eRefCounter>(theProxyHooks.createActor(script).get());
}

// ---- texts ----

void eMiniTutorial::buildTexts() {
  eLevelList& game = theGame();
  const int level = game.currentLevel();
  if (level < 0) {
    m_description = USER_LEVEL_DESCRIPTION;
    m_title = USER_LEVEL_TITLE;
  } else {
    if (m_heroModel) m_heroModel->anim().playTrack(m_poseTrack, 0, 0, 0);
    m_description = theLang.convertText(eString::format("description_level_%02i", level).c_str()) + PARAGRAPH_BREAK;
    const eMinigamePlayers& players = minigamePlayers();
    // The two-player controls need exactly two players, a level flagged as a duel and no
    // multiplayer sequence. For level 7 the tag is then control_scheme_level_07_pc_mp, otherwise
    // control_scheme_level_07_pc.
    if (players.playerCount() == 2 && game.getLevelFlag(level, "duel", false) && !players.isMultiplayerSequence()) {
      m_description += withoutLeadingBreak(
          theLang.convertText(eString::format("control_scheme_level_%02i_pc_mp", level).c_str()));
      m_description = replaceFirst(m_description, u"%NICKNAME1%", nickReplacement(0));
      m_description = replaceFirst(m_description, u"%NICKNAME2%", nickReplacement(1));
    } else {
      eWString controls = theLang.convertText(eString::format("control_scheme_level_%02i_pc", level).c_str());
      controls = replaceFirst(controls, u"#ARROWS#", ARROW_KEYS);
      m_description += withoutLeadingBreak(controls);
    }
    const eLevelDesc* desc = game.getLevel(level);
    m_title = desc ? desc->displayName : eWString();
  }
  // Ends one above the number of non-empty lines, so 12 lines give 13. drawDescription multiplies
  // this by m_scroll to get its position.
  m_lineCount = 1;
  if (eFont* font = builtInFont.get()) {
    LineCutter cut{*font, m_description, m_textMarginLeft, m_textMarginRight, m_descriptionScale};
    eWString line;
    bool separator = false;
    for (int n = 0; n < MAX_DESCRIPTION_LINES && cut.next(line, separator);)
      if (line.length() > 0) ++m_lineCount, ++n;
  }
  buildColouredDescription();
}

// Stores a colour for each character, tag characters included, so that an index into the text is
// also an index into the colours. drawColouredLine can then start in the middle of the text and
// still know a colour set by a tag many lines earlier.
void eMiniTutorial::buildColouredDescription() {
  m_coloured.text = m_description;
  m_coloured.colours = eArray<ePoint3>();
  eFont* font = builtInFont.get();
  ePoint3 colour{1, 1, 1};
  if (font) font->setColorOverride(1, 1, 1);
  const char16_t* t = m_description.c_str();
  const int n = m_description.length();
  for (int i = 0; i < n;) {
    if (isTagIntroducer(t[i]) && font) {
      int glyph = 0;
      const int used = font->parseTag(t + i + 1, &glyph);
      const float* c = font->overrideColor();
      colour = {c[0], c[1], c[2]};
      // The introducer and the characters parseTag took all get the tag's colour: if four follow
      // the introducer, five entries are added and i moves by five, which keeps the two in step.
      for (int k = 0; k <= used; ++k) m_coloured.colours.append(colour);
      i += used + 1;
    } else {
      m_coloured.colours.append(colour);
      ++i;
    }
  }
  for (int k = 0; k < ColouredText::SPARE_ENTRIES; ++k) m_coloured.colours.append(colour);
  // parseTag changes the shared font, so its style is reset before other text uses it.
  if (font) font->resetStyle();
}

// ---- buttons and models ----

void eMiniTutorial::createButtons() {
  const eString folder(COMMON_FOLDER);
  m_buttons[BTN_DOWN] = new eUIButton(this, m_btnDnPos.x, m_btnDnPos.y, m_scrollBtnSize, folder, "btnDown",
                                      m_btnSensivity, 1, false, nullptr);
  m_buttons[BTN_UP] = new eUIButton(this, m_btnUpPos.x, m_btnUpPos.y, m_scrollBtnSize, folder, "btnUp",
                                    m_btnSensivity, 1, false, nullptr);
  const struct {
    int button;
    ePoint2 at;
  } captioned[] = {{BTN_BACK, m_btnBackPos}, {BTN_PLAY, m_btnPlayPos}, {BTN_SCORES, m_btnScoresPos}};
  for (const auto& c : captioned)
    m_buttons[c.button] = new eUIButton(this, c.at.x, c.at.y, 0, folder, eString(), CAPTION_CLICK_RATE, 1, true, nullptr);
  m_buttons[BTN_PLAY]->setCaption(theLang.convertAndReplace("play", u"#WIIREMOTE#", eWString()));
  m_buttons[BTN_BACK]->setCaption(theLang.convertText("back"));
  m_buttons[BTN_SCORES]->setCaption(theLang.convertText("highscore"));
  for (int b : {BTN_BACK, BTN_PLAY, BTN_SCORES}) m_buttons[b]->setCaptionColor(0, 0, 0, 1);
  // The scale must be fitted before the loop below, which measures the caption's width with it.
  eUIButton& scores = *m_buttons[BTN_SCORES];
  if (eFont* font = scores.getFont())
    scores.setTextScale(font->fitScale(scores.getCaption().c_str(), SCORES_CAPTION_WIDTH, SCORES_CAPTION_SCALE));
  for (int b : {BTN_BACK, BTN_PLAY, BTN_SCORES}) {
    eUIButton& button = *m_buttons[b];
    eFont* font = button.getFont();
    const float width = font ? font->getTextWidth(button.getCaption().c_str(), button.getTextScale()) : 0;
    // Centres the caption in 148 units, then moves it left: a width of 100 leaves 24, less 40 for
    // back and play or 20 for scores, so -16 or 4.
    button.setTextPos((CAPTION_WIDTH - width) / 2 - (b == BTN_SCORES ? SCORES_CAPTION_SHIFT : CAPTION_SHIFT), 0);
  }
}

// The order follows the tree: the environment is the parent handed to modelActor, and the hero's
// parts can be looked up only once the hero is loaded.
void eMiniTutorial::buildTutorialScene() {
  m_scene = new ePivot;
  m_scene->anim().playEndless(0, 0);
  m_environment = new eEnvironment("UntitledEnvironment");
  m_scene->attachChild(m_environment.get(), -1);
  m_heroModel = modelActor(HERO_MODEL, "VimboDwenn tutorial", m_environment.get());
  m_nunchuck = heroNode(m_heroModel.get(), "+nunchuck", true);
  m_cable = heroNode(m_heroModel.get(), "+cable", false);
  m_wiimote = heroNode(m_heroModel.get(), "wiimote", false);
  m_dogModel = modelActor(DOG_MODEL, "BraskFendor tutorial", m_environment.get());
  m_dogModel->setVisMask(ALL_VIS_GROUPS);
  for (int i = 0; i < m_dogModel->childCount(); ++i) m_dogModel->child(i)->setVisMask(ALL_VIS_GROUPS);
}

// Loops over pointers to the members so that the references themselves are cleared. A model
// already released is skipped, so a second call changes nothing.
void eMiniTutorial::releaseModels() {
  for (eRefPtr<Actor>* model : {&m_dogModel, &m_heroModel})
    if (*model) {
      (*model)->detach();
      validateTriMeshes(model->get());  // the stored model must not keep the scene it leaves
      *model = nullptr;
    }
  // These nodes belong to the hero and must not be used once it is released.
  m_nunchuck = m_cable = m_wiimote = nullptr;
}

void eMiniTutorial::placeModels() {
  if (!m_heroModel || !m_dogModel) return;
  m_heroModel->restart(&m_scene->anim());
  m_dogModel->restart(&m_scene->anim());
  eSRP srp = eSRP::identity();
  srp.pos = MODEL_PLACE;
  srp.scale = MODEL_SCALE;
  srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, MODEL_TURN);
  m_heroModel->setSRP(srp);
  // The hero's world transform must be brought up to date before the dog copies it, or the dog
  // would land where the hero stood before setSRP.
  m_heroModel->computeWorldSRP();
  m_dogModel->setSRP(m_heroModel->world());
  // The dog starts hidden, in the same place as the hero; drawTutorialScene aims its camera by
  // whether the hero is shown.
  m_dogModel->clearFlags(eNode::SHOWN);
}

// ---- drawing ----

void eMiniTutorial::drawText(eDrawContext& ctx, const eWString& text, float x, float y, float scale, bool keepX,
                             const float rgb[3], float alpha, bool shadow) {
  eFont* font = builtInFont.get();
  if (!font) return;
  ctx.setMaterial(font, 0);
  font->drawText(text.c_str(), x, y, scale, keepX, rgb, alpha, false, shadow, true);
  // The font is shared, so a style left by this text would otherwise carry over to the next one.
  font->resetStyle();
}

// The order is the layering: bar, box, contents, mask, title. The mask fills the same rectangle as
// the box and has to follow the contents to lie over them.
void eMiniTutorial::drawPage(eDrawContext& ctx) {
  const float w = virtualScreenWidth();
  drawPicture(ctx, TEX_BAR, 0, m_barPosY + m_titleOffset, w, m_barHeight, 1);
  if (m_heroModel) {
    m_heroModel->setPosition({m_heroOffset + HERO_X + m_dwennPos.x, m_dwennPos.y + HERO_Y, HERO_Z});
    m_heroModel->invalidateBound();
  }
  drawPicture(ctx, TEX_BOX, m_boxPos.x + m_boxOffset, m_boxPos.y, m_boxSize.x, m_boxSize.y, 1);
  // A pending show and a requested hide count as visible too, so the description is not drawn
  // during either change.
  if (m_hofVisible || m_hofShowPending || m_hofHideRequested)
    drawHighscoreTable(ctx, m_textPos.x + m_boxOffset - 50, m_boxPos.y + 130, m_boxPos.y + 250, 50, 0.75f);
  else
    drawDescription(ctx);
  drawPicture(ctx, TEX_BOX_MASK, m_boxPos.x + m_boxOffset, m_boxPos.y, m_boxSize.x, m_boxSize.y, 1);
  drawText(ctx, m_title, 0, m_titlePos.y + m_titleOffset, TITLE_SCALE, false, WHITE, 1, true);
}

void eMiniTutorial::drawDescription(eDrawContext& ctx) {
  eFont* font = builtInFont.get();
  if (!font) return;
  // The height of the letter A serves as the line height. Without that glyph h is 0 and the method
  // leaves before dividing by it.
  const eGlyph* a = font->findGlyph(u'A') >= 0 ? &font->glyph(font->findGlyph(u'A')) : nullptr;
  const float glyphHeight = a ? a->height * a->textureHeight : 0;
  const float h = glyphHeight * m_descriptionScale;
  if (h <= 0) return;
  const int visible = int((m_textSize.y + DESCRIPTION_SLACK) / h);
  const float position = float(m_lineCount) * m_scroll;
  const int first = int(position);
  const float fraction = position - float(first);
  LineCutter cut{*font, m_description, m_textMarginLeft, m_textMarginRight, m_descriptionScale};
  eWString line;
  bool separator = false;
  int index = 0;
  // Cutting restarts at the top on each draw, since a line's index in m_description is found by
  // adding up the lines before it.
  for (int n = 0; n < first + visible && cut.next(line, separator); ++n) {
    if (line.length() == 0) break;
    const int lineIndex = index;
    // The separator is not part of line but has its own colour entry, so it is counted as well.
    index += line.length() + (separator ? 1 : 0);
    if (n < first) continue;
    const int shown = n - first + 1;
    float alpha = 1;
    if (shown == 1) alpha = 1 - fraction;
    if (shown == visible) alpha = fraction;
    drawColouredLine(ctx, line, lineIndex, m_textPos.x + m_boxOffset,
                     m_textPos.y - fraction * h + float(shown - 1) * h - DESCRIPTION_SLACK, m_descriptionScale, alpha);
  }
}

void eMiniTutorial::drawColouredLine(eDrawContext& ctx, const eWString& line, int firstIndex, float x, float y,
                                     float scale, float alpha) {
  eFont* font = builtInFont.get();
  if (!font) return;
  ctx.setMaterial(font, 0);
  const char16_t* t = line.c_str();
  // Counts characters, not glyphs, so a tag moves it by its whole length. A firstIndex that does
  // not match the line's place in m_description would shift the colours.
  int entry = firstIndex;
  const auto colourAt = [this](int i) {
    const eArray<ePoint3>& colours = m_coloured.colours;
    return colours.count() == 0 ? ePoint3{1, 1, 1} : colours[i < colours.count() ? i : colours.count() - 1];
  };
  while (*t) {
    const char16_t c = *t++;
    const ePoint3 colour = colourAt(entry);
    int index;
    int used = 1;
    if (isTagIntroducer(c)) {
      const int consumed = font->parseTag(t, &index);
      t += consumed;
      used += consumed;
    } else {
      index = font->findGlyph(c);
    }
    entry += used;
    // A tag that yields no glyph draws nothing and takes no width; entry has already moved past
    // it.
    if (index == eFont::NO_GLYPH) continue;
    if (c == ACUTE_I) {
      glColor4f(colour.x, colour.y, colour.z, alpha);
      font->drawGlyph(index, x, y - 1, scale, false, false, nullptr);
    }
    glColor4f(colour.x, colour.y, colour.z, alpha);
    font->drawGlyph(index, x, y, scale, false, false, nullptr);
    x += font->getGlyphAdvance(index) * scale;
  }
  font->resetStyle();
}

// Draws the models inside the overlay with a camera of their own, then puts back the depth
// function, GL projection, ambient colour, cull face, pass filter and cull state. A further state
// change here needs its own save and restore, or whatever is drawn next inherits it.
void eMiniTutorial::drawTutorialScene(eDrawContext& ctx) {
  if (!m_scene) return;
  const uint32_t savedDepth = setDepthFunc(GL_LEQUAL);
  eMatrix4 savedProjection;
  getProjectionMatrix(savedProjection);
  ctx.setPerspective(SCENE_FOV, getViewportAspect(), SCENE_NEAR, SCENE_FAR);
  // Depth values already in the buffer could hide the models. What is cleared here is not put
  // back.
  clearDepthAndStencil();
  // The dog's camera is used when the hero is hidden and also when there is no hero at all.
  const bool heroShown = m_heroModel && m_heroModel->hasFlags(eNode::SHOWN);
  ctx.matrixStack.push();
  ctx.matrixStack.loadIdentity();
  ctx.matrixStack.lookAt(heroShown ? HERO_EYE : DOG_EYE, heroShown ? HERO_TARGET : DOG_TARGET, ePoint3{0, 0, 1});
  ctx.invalidateLoadedTransform();
  ctx.loadMatrixStackTop();
  static const float NO_AMBIENT[4] = {0, 0, 0, 0};
  const ePoint4 savedAmbient{ctx.ambientColor()[0], ctx.ambientColor()[1], ctx.ambientColor()[2],
                             ctx.ambientColor()[3]};
  ctx.setAmbientColor(NO_AMBIENT);
  const uint32_t savedCull = ctx.cullFace();
  ctx.setCullFace(eDrawContext::FACE_FRONT);
  const uint32_t savedPass = ctx.passFilter;
  const uint32_t savedCullState = ctx.cullState;
  ctx.cullState = eObserver::VF_INSIDE;
  for (uint32_t pass : SCENE_PASSES) {
    ctx.passFilter = pass;
    m_scene->outerDraw(ctx);
  }
  ctx.passFilter = savedPass;
  ctx.cullState = savedCullState;
  ctx.setCullFace(savedCull);
  const float ambient[4] = {savedAmbient.x, savedAmbient.y, savedAmbient.z, savedAmbient.w};
  ctx.setAmbientColor(ambient);
  ctx.matrixStack.pop();
  ctx.invalidateLoadedTransform();
  // The context keeps the frame's projection for the full-screen effects; GL gets back the overlay's.
  if (eObserver* observer = ctx.observer)
    ctx.setPerspective(observer->fov(), getViewportAspect() * splitScreenAspectScale, observer->nearDistance(),
                       observer->farDistance());
  // This has to follow setPerspective, which would replace the projection loaded here. The matrix
  // mode then returns to model-view for the code that draws next.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(savedProjection.m);
  glMatrixMode(GL_MODELVIEW);
  setDepthFunc(savedDepth);
}
