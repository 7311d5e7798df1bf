/*
 * Runs and draws HUD strips on which symbols travel toward an accept point, in a base form and in
 * piano, banjo and cooking variants. Scripts drive a bar through the native functions: they add
 * symbols, advance the scroll, hide symbols and set the multiplier. begin() hangs the bursts, the
 * multiplier text and a draw proxy under the item's root, update() advances the timers and draw()
 * paints the strip. draw() fixes the order of the painting steps, and the variants override single
 * steps. The cooking bar moves the symbols themselves, where the others compare fixed symbol times
 * with one shared scroll value.
 */
#include "ui/hudfx/MusicBoxBar.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/platform/Log.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/render/TextTags.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "port/gl/GL.h"

// The piano and banjo classes have no handler of their own, since they declare no script
// properties or functions beyond those of the base bar.
E_IMPLEMENT_TABLE_CLASS(eMusicBoxBar, eMusicBoxBar, &eMusicBoxBar::classHandler)
E_IMPLEMENT_TABLE_CLASS(eMusicBoxBarPiano, eMusicBoxBarPiano, nullptr)
E_IMPLEMENT_TABLE_CLASS(eMusicBoxBarBanjo, eMusicBoxBarBanjo, nullptr)
E_IMPLEMENT_TABLE_CLASS(eCookingBar, eCookingBar, &eCookingBar::classHandler)

namespace {
constexpr float BURST_START[2] = {23, 278};
constexpr float BURST_RAISE = 83;
constexpr float BASE_BURST_X = 21;
constexpr float PIANO_BURST_X[2] = {150, 247};
constexpr float BANJO_BURST_X = -221;
constexpr float EAT_BURST_SHIFT = 80;
constexpr float MULTIPLIER_TEXT_X = 512;
constexpr float MULTIPLIER_GLYPH_SCALE = 0.8f;
constexpr float MULTIPLIER_TEXT_RGBA[4] = {0.8f, 0.8f, 1.0f, 0.8f};
constexpr float MULTIPLIER_TEXT_SHIFT[2] = {10, 66};
constexpr float RATING_X = 120;
constexpr float RATING_RGB[3] = {0.7f, 0.7f, 1.0f};
// Indexed by the rating, so the order must follow the rating values, with RATE_PERFECT as the last
// valid index.
constexpr const char* RATING_TAGS[] = {"statistic_num_ok", "statistic_num_good", "statistic_num_great",
                                       "statistic_num_perfect"};
// Half the distance between the two accept points: they lie 48 pixels to either side of the
// screen's centre.
constexpr float PIANO_ACCEPT_GAP = 48;
// Symbols travel two pixels per unit of song time; those more than SYMBOL_AHEAD ahead are not drawn yet.
constexpr float SYMBOL_AHEAD = 400;
constexpr float PIANO_SYMBOL_BEHIND = -30;
constexpr float SYMBOL_SIDE = 32;
constexpr float SYMBOL_GROW = 1.5f;
constexpr float SYMBOL_BREATH = 0.1f;
constexpr float COOKING_SYMBOL_SIDE = 48;
constexpr float SHAKING_TILE = 64;
constexpr float HAND_SIDE = 40;
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180;

// The casts are unchecked, so a native may be registered only for the class, or a base of the
// class, that it casts to.
eMusicBoxBar* bar(eObject* object) { return static_cast<eMusicBoxBar*>(object); }
eCookingBar* cooking(eObject* object) { return static_cast<eCookingBar*>(object); }

// An empty name yields a null material and no file access, so a script can leave a texture out.
eRefPtr<eMaterial> barMaterial(const eString& name, bool repeat) {
  if (name.isEmpty()) return eRefPtr<eMaterial>();
  return createMaterialFromFile(name, eMaterial::TM_BLEND, repeat, false);
}

// Depth-first search that returns the first emitter found, so in an effect with several emitters
// the child order decides which one the bar plays. A null node or a tree without an emitter gives
// null.
eParticleEmiter* findEmitter(eNode* node) {
  if (!node) return nullptr;
  if (node->isKindOf<eParticleEmiter>()) return static_cast<eParticleEmiter*>(node);
  if (!node->isKindOf<eGroup>()) return nullptr;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i)
    if (eParticleEmiter* e = findEmitter(group->child(i))) return e;
  return nullptr;
}

// The burst effect from the shared cache; a missing archive leaves the bar without that burst.
eRefPtr<eParticleEmiter> loadBurst(const eString& name) {
  try {
    eRefPtr<eRefCounter> object = eResourceStorage::instance().getObject(name, &loadParticleResource);
    eNode* node = object && object->isKindOf<eNode>() ? static_cast<eNode*>(object.get()) : nullptr;
    // The returned pointer counts the emitter itself, so it stays alive even if the group it was
    // found in is released. An object that is not a node ends up as a null burst, which the
    // callers check for.
    return eRefPtr<eParticleEmiter>(findEmitter(node));
  } catch (const eFileNotFoundException&) {
    printf("WARNING: music box bar: no burst effect '%s'.\n", name.c_str());
    return eRefPtr<eParticleEmiter>();
  }
}

// Without a current scene the step is 0, so timers and symbols stand still.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->lastStep() : 0;
}

// Stack natives find their arguments below the top in declaration order: time at top[-2], type at
// top[-1]. Returning top - 2 removes both, so the number must match the signature given in
// classHandler.
ScriptCell* nativeAddSymbol(eObject* o, ScriptCell* top) {
  bar(o)->addSymbol(cellToFloat(top[-2]), cellToInt(top[-1]));
  return top - 2;
}
ScriptCell* nativeSetMultiplierOffset(eObject* o, ScriptCell* top) {
  bar(o)->setMultiplierOffset(cellToFloat(top[-2]), cellToFloat(top[-1]));
  return top - 2;
}
// Simple natives must return a cell even when declared void; the comma expression makes the call
// and then yields 0.
ScriptCell nativeUpdateSymbolBar(eObject* o, ScriptCell v) { return bar(o)->updateSymbolBar(cellToFloat(v)), 0; }
ScriptCell nativeHideSymbol(eObject* o, ScriptCell v) { return bar(o)->hideSymbol(cellToFloat(v)), 0; }
ScriptCell nativeSetMultiplier(eObject* o, ScriptCell v) { return bar(o)->setMultiplier(cellToFloat(v)), 0; }
ScriptCell nativeSetMultiplierCounter(eObject* o, ScriptCell v) {
  return bar(o)->setMultiplierCounter(cellToFloat(v)), 0;
}
ScriptCell nativeSetTempo(eObject* o, ScriptCell v) { return bar(o)->setTempo(cellToFloat(v)), 0; }
ScriptCell nativeGetMultiplier(eObject* o, ScriptCell) { return cellFromFloat(bar(o)->getMultiplier()); }
ScriptCell nativeEnableInterface(eObject* o, ScriptCell v) { return bar(o)->enableInterface(cellToInt(v) != 0), 0; }
ScriptCell nativeEat(eObject* o, ScriptCell v) { return cellFromInt(cooking(o)->eatSymbolInAcceptBar(cellToInt(v))); }
ScriptCell nativeReset(eObject* o, ScriptCell) { return cooking(o)->reset(), 0; }
ScriptCell nativeIsShaking(eObject* o, ScriptCell) { return cellFromInt(cooking(o)->isShaking()); }
}  // namespace

// ---- eMusicBoxBar ----

eMusicBoxBar::eMusicBoxBar() = default;

eMusicBoxBar::~eMusicBoxBar() {
  // The root outlives the bar in its UI group: its proxy must not draw a deleted target.
  if (m_proxy) m_proxy->detach();
}

// Can run again on the same bar: old transforms and the old proxy are detached before new ones
// replace them, otherwise the root would keep both sets. The variants call this first and then set
// their own accept positions, because it resets m_acceptX.
void eMusicBoxBar::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_timeOnScreen = -1;
  m_acceptX = BASE_ACCEPT_X;
  m_showOnDemand = false;
  m_useCommonGroup = true;
  // Nothing is drawn until a script calls enableInterface with true.
  m_interfaceEnabled = false;
  const eString* names[MATERIALS] = {&m_materialLeftHand,   &m_materialRightHand,     &m_materialRightHandAlternative,
                                     &m_materialLeftHandAletrantive, &m_materialMultiplier, &m_materialMultiplierBar,
                                     &m_materialBar,        &m_materialAcceptPoint,   &m_materialTimeBar};
  // A name's position in the list above decides which MAT_ index its material gets, so the list
  // and the enum must keep the same order. The accept point is the one texture loaded without
  // repeat; the banjo strip depends on repeating.
  for (int i = 0; i < MATERIALS; ++i) m_materials[i] = barMaterial(*names[i], i != MAT_ACCEPT_POINT);
  const eString* files[BURSTS] = {&m_fileParticleCorrectRed, &m_fileParticleCorrectGreen};
  const char* transformNames[BURSTS] = {"_particleCorrectXformRed", "_particleCorrectXformGreen"};
  for (int i = 0; i < BURSTS; ++i) {
    if (m_burstXforms[i]) m_burstXforms[i]->detach();
    m_bursts[i] = loadBurst(*files[i]);
    m_burstXforms[i] = new eTransform(transformNames[i], nullptr);
    m_root->attachChild(m_burstXforms[i].get(), -1);
    if (m_bursts[i]) {
      // The emitter comes from a loaded effect and may still hang under a parent there, so it has
      // to leave that parent before it joins this bar's transform.
      m_bursts[i]->detach();
      m_burstXforms[i]->attachChild(m_bursts[i].get(), -1);
    }
  }
  placeBursts(BURST_START[0], BURST_START[0], BURST_START[1]);
  if (m_proxy) m_proxy->detach();
  m_proxy = new eDrawProxy(this);
  m_root->attachChild(m_proxy.get(), -1);
  m_multiplierScale = 0.75f;
  m_multiplierOffset[0] = m_multiplierOffset[1] = 0;
  if (m_multiplierXform) m_multiplierXform->detach();
  m_multiplierXform = new eTransform("multiplierTFXform", nullptr);
  m_root->attachChild(m_multiplierXform.get(), -1);
  m_multiplierField = new eTextField(MULTIPLIER_CHARS);
  // With the scale of 0.75 set above, the text starts at x = 512 * 0.75 = 384.
  // setMultiplierOffset() later overwrites this position.
  m_multiplierField->x = MULTIPLIER_TEXT_X * m_multiplierScale;
  m_multiplierField->y = 0;
  m_multiplierField->scale = MULTIPLIER_GLYPH_SCALE * m_multiplierScale;
  m_multiplierField->setColor(MULTIPLIER_TEXT_RGBA[0], MULTIPLIER_TEXT_RGBA[1], MULTIPLIER_TEXT_RGBA[2],
                              MULTIPLIER_TEXT_RGBA[3], -1);
  m_multiplierField->setFlags(eNode::ENABLED);
  m_multiplierXform->attachChild(m_multiplierField.get(), -1);
}

void eMusicBoxBar::placeBursts(float redX, float greenX, float y) {
  const float xs[BURSTS] = {redX, greenX};
  for (int i = 0; i < BURSTS; ++i)
    if (m_burstXforms[i]) {
      m_burstXforms[i]->setPosition({xs[i], y, 0});
      m_burstXforms[i]->invalidateBound();
    }
}

// A burst that could not be loaded is null and is skipped.
void eMusicBoxBar::fireBurst(int burst) {
  if (m_bursts[burst]) m_bursts[burst]->restartThenPlay();
}

// Drops the song: symbols, scroll, tempo and rating go back to their start, so scripts must add
// the symbols again afterwards.
void eMusicBoxBar::restart() {
  eUIItemBase::restart();
  m_symbols = eArray<Symbol>();
  m_scroll = 0;
  m_tempo = RESTART_TEMPO;
  m_rating = NO_RATING;
  m_timeOnScreen = -1;
  m_showTime = 0.1f;
  show();
  // Zero makes the hand icons invisible for the first draw; decayPulses() then lifts them to their
  // resting size of 1.
  for (float& p : m_handPulse) p = 0;
}

void eMusicBoxBar::update(eAnimate* anim) {
  eUIItemBase::update(anim);
  const float dt = sceneStep();
  m_ratingTimer -= dt;
  // The timer is held at 0 after it runs out, so it cannot drift further negative, and the rating
  // disappears at the same moment.
  if (m_ratingTimer < 0) {
    m_ratingTimer = 0;
    m_rating = NO_RATING;
  }
  // With autoUpdateTime off, the scroll advances only through updateSymbolBar calls from outside
  // this method.
  if (m_autoUpdateTime) updateSymbolBar(dt);
}

// An index outside the pulse table is ignored. Between pulses the value shrinks once per draw, not
// by elapsed time.
void eMusicBoxBar::pulseHand(int index) {
  if (index >= 0 && index < PULSES) m_handPulse[index] = PULSE_PEAK;
}

void eMusicBoxBar::addSymbol(float time, int type) { m_symbols.append(Symbol{type, time, 1}); }

// The scroll is song time multiplied by tempo. Drawing compares it with tempo * symbol time, so a
// symbol reaches the accept point when the two are equal.
void eMusicBoxBar::updateSymbolBar(float dt) { m_scroll += m_tempo * dt; }

void eMusicBoxBar::hideSymbol(float time) {
  for (Symbol& s : m_symbols) {
    // The comparison is exact, so the caller must pass the very value given to addSymbol. The loop
    // does not stop at the first match: symbols that share a time are hidden together. The two
    // alternative hand types disappear without a burst.
    if (s.time != time) continue;
    s.visible = 0;
    if (s.type == LEFT_HAND) fireBurst(RED);
    if (s.type == RIGHT_HAND) fireBurst(GREEN);
  }
}

void eMusicBoxBar::setMultiplier(float value) {
  if (!m_multiplierField) return;
  char text[MULTIPLIER_CHARS + 1];
  // The fraction is cut off, so 2.9 shows as "x2". The buffer holds MULTIPLIER_CHARS plus the
  // terminator, and longer text is truncated.
  snprintf(text, sizeof text, "x%d", int(value));
  m_multiplierField->setText(text);
}

void eMusicBoxBar::setMultiplierCounter(float value) { m_multiplierCounter = value; }

// A new rating replaces the one on screen and restarts its time. The hand matters to the piano
// bar, which uses it to choose where the text appears.
void eMusicBoxBar::showRating(int rating, int hand) {
  m_rating = rating;
  m_ratingHand = float(hand);
  m_ratingTimer = RATING_TIME;
}

void eMusicBoxBar::setMultiplierOffset(float x, float y) {
  m_multiplierOffset[0] = x;
  m_multiplierOffset[1] = y;
  if (!m_multiplierField) return;
  m_multiplierField->x = x - MULTIPLIER_TEXT_SHIFT[0];
  m_multiplierField->y = y - MULTIPLIER_TEXT_SHIFT[1];
  // Moving the multiplier also blanks its text, so setMultiplier() has to be called afterwards to
  // show a number again.
  m_multiplierField->setText("");
}

// The time of the symbol added last counts as the song's length, which assumes symbols are added
// in time order. Scroll / tempo gives back the elapsed time: with scroll 60, tempo 2 and a last
// time of 120, 30 / 120 fills a quarter of the screen width. The early returns prevent division by
// zero. The result is not limited, so it exceeds the screen width once the song time passes the
// last symbol.
float eMusicBoxBar::progressWidth() const {
  if (m_symbols.count() == 0) return 0;
  const float length = m_symbols[m_symbols.count() - 1].time;
  if (m_tempo == 0 || length == 0) return 0;
  return m_scroll / m_tempo / length * virtualScreenWidth();
}

// An unknown rating or a missing language tag gives an empty text. Otherwise the end of the
// translation is cut off: two characters in French, one in other languages.
eWString eMusicBoxBar::ratingText(int rating) {
  if (rating < 0 || rating > RATE_PERFECT || !theLang.hasTag(RATING_TAGS[rating])) return eWString();
  const eWString& text = theLang.convertText(RATING_TAGS[rating]);
  const int cut = strcmp(textLanguage(), "fr") == 0 ? 2 : 1;
  return text.left(text.length() - cut);
}

void eMusicBoxBar::bindMaterial(eDrawContext& ctx, const eRefPtr<eMaterial>& material) {
  ctx.setMaterial(material.get(), 0);
  // The GL colour persists between draws, so it is set back to white to keep an earlier tint off
  // the textured quads.
  glColor4f(1, 1, 1, 1);
}

// Template for all the bars: burst placement, bar, symbols, then the tail. Later steps paint over
// earlier ones, so moving a piece to another step changes what covers it. Lighting is switched off
// for the flat quads and restored only if it was on before, and the projection push must be
// matched by the pop.
void eMusicBoxBar::draw(eDrawContext& ctx) {
  if (!m_interfaceEnabled || m_symbols.count() == 0) return;
  placeDrawBursts();
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  drawBar(ctx);
  drawSymbols(ctx);
  drawTail(ctx);
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}

void eMusicBoxBar::placeDrawBursts() { placeBursts(BASE_BURST_X, BASE_BURST_X, m_barYPosition - BURST_RAISE); }

void eMusicBoxBar::drawBar(eDrawContext& ctx) {
  const float y = m_barYPosition, a = m_acceptX, w = virtualScreenWidth();
  bindMaterial(ctx, m_materials[MAT_BAR]);
  // The two strip pieces leave a gap from a - 12 to a + 42. The accept point's quad runs from a -
  // 16 to a + 48 and so covers both edges of the gap.
  drawQuad2D(0, y + 2, a - 12, 24);
  drawQuad2D(a + 42, y + 2, w - (a + 26), 24);
  bindMaterial(ctx, m_materials[MAT_TIME_BAR]);
  drawQuad2D(0, y + 32, progressWidth(), 4);
}

void eMusicBoxBar::drawSymbols(eDrawContext& ctx) {
  for (const Symbol& s : m_symbols) {
    if (!s.visible) continue;
    // m is the distance still to go, 0 at the moment of the hit. There x is acceptX - 8, and a
    // symbol at its average side of 48 is centred on acceptX + 16, the middle of the accept quad.
    // With m = 10 it is drawn 20 pixels further right.
    const float m = m_tempo * s.time - m_scroll;
    if (m >= -m_acceptX && m < SYMBOL_AHEAD) drawSymbol(ctx, int(m_acceptX + 2 * m - 8), s.type);
  }
}

void eMusicBoxBar::drawTail(eDrawContext& ctx) {
  drawAcceptPoint(ctx);
  drawMultiplier(ctx);
  drawHands(ctx);
  drawRating(RATING_X);
}

void eMusicBoxBar::drawAcceptPoint(eDrawContext& ctx) {
  bindMaterial(ctx, m_materials[MAT_ACCEPT_POINT]);
  drawQuad2D(m_acceptX - 16, m_barYPosition - 17, 64, 64);
}

void eMusicBoxBar::drawSymbol(eDrawContext& ctx, int x, int type) {
  if (float(x) > MAX_SYMBOL_X) return;
  bindSymbolMaterial(type, ctx);
  // The size swings between 1.35 and 1.65 times SYMBOL_SIDE as the symbol moves, repeating every
  // 180 pixels. At x = 45 the sine is 1, so f = 1.65 and the side is 52.8. The y term takes off
  // half of the growth, which keeps the symbol's vertical centre at m_barYPosition + 16.
  const float f = SYMBOL_GROW * (1 + SYMBOL_BREATH * std::sin(2 * float(x) * DEGREES_TO_RADIANS));
  drawQuad2D(float(x), m_barYPosition + SYMBOL_SIDE / 2 * (1 - f), SYMBOL_SIDE * f, SYMBOL_SIDE * f);
}

void eMusicBoxBar::bindSymbolMaterial(int type, eDrawContext& ctx) {
  switch (type) {
    case LEFT_HAND: bindMaterial(ctx, m_materials[MAT_LEFT]); break;
    case RIGHT_HAND: bindMaterial(ctx, m_materials[MAT_RIGHT]); break;
    case RIGHT_HAND_ALTERNATIVE: bindMaterial(ctx, m_materials[MAT_RIGHT_ALTERNATIVE]); break;
    case LEFT_HAND_ALTERNATIVE: bindMaterial(ctx, m_materials[MAT_LEFT_ALTERNATIVE]); break;
    // An unknown type binds nothing, so its quad is drawn with whatever material was bound before.
    default: break;
  }
}

// The symbol type also serves as the index into m_handPulse, so these four types must stay within
// the pulse table. The icons grow from their fixed corner as the pulse rises.
void eMusicBoxBar::drawHands(eDrawContext& ctx) {
  struct Hand {
    int type;
    float x;
  };
  const Hand hands[] = {{LEFT_HAND_ALTERNATIVE, 16}, {LEFT_HAND, 48}, {RIGHT_HAND, 80}, {RIGHT_HAND_ALTERNATIVE, 112}};
  for (const Hand& h : hands) {
    const float side = HAND_SIDE * m_handPulse[h.type];
    bindSymbolMaterial(h.type, ctx);
    drawQuad2D(h.x, m_barYPosition - 64, side, side);
  }
  decayPulses();
}

// Called at the end of both drawHands() versions; an override that leaves it out would keep the
// hands at their peak size. The floor of 1 is the resting size.
void eMusicBoxBar::decayPulses() {
  for (float& p : m_handPulse) {
    p -= PULSE_DECAY;
    if (p < 1) p = 1;
  }
}

void eMusicBoxBar::drawMultiplier(eDrawContext& ctx) {
  // The counter is mapped to a value from 1 upwards and fill is counter / 90: a counter of 45
  // gives 5.5 and a half-full bar, 90 gives 10 and a full one.
  const float value = m_multiplierCounter / 10 + 1;
  const float fill = (value - 1) / 9;
  const float s = m_multiplierScale;
  if (m_multiplierXform) {
    const float c = m_root ? m_root->world().pos.x : 0;
    // From 10 on the number has two digits, so the text is shifted by a larger amount.
    const float k = value < 10 ? 34 : 42;
    m_multiplierXform->setPosition({s * (c - s * k) - c, -8, 0});
    m_multiplierXform->invalidateBound();
  }
  const float ox = m_multiplierOffset[0], oy = m_multiplierOffset[1];
  bindMaterial(ctx, m_materials[MAT_MULTIPLIER_BAR]);
  // The texture's u range ends at fill as well, so the bar is uncovered from the left instead of
  // being squeezed. The frame is drawn after it and lies on top.
  drawQuad2DUV(ox + 16 + 8 * s, oy + 20 + 12 * s, 244 * fill * s, 44 * s, 0, 0, fill, 1);
  bindMaterial(ctx, m_materials[MAT_MULTIPLIER]);
  drawQuad2D(ox + 16, oy + 20, 256 * s, 64 * s);
}

void eMusicBoxBar::drawRating(float x) {
  if (m_rating < 0) return;
  eFont* font = builtInFont.get();
  if (!font) return;
  // The text shrinks as the timer runs down: a timer of 4 gives (0.45 + 0.6) * 0.7 = 0.735, and 0
  // gives 0.42. The width is measured at the same scale, so the text stays centred on x.
  const float s = (m_ratingTimer * 0.9f * 0.125f + 0.6f) * 0.7f;
  const eWString text = ratingText(m_rating);
  const float width = font->getTextWidth(text.c_str(), s);
  font->drawText(text.c_str(), x - width / 2, m_barYPosition - 8 - 32 * s, s, true, RATING_RGB, s, false, false, true);
}

// Declares properties and natives when asked to enumerate, then passes every message on to the
// base class, enumeration included, so inherited members are declared too.
int eMusicBoxBar::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    using B = eMusicBoxBar;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("barYPosition", offsetof(B, m_barYPosition), 393);
    e->enumFloatProp("multiplierSmallOffset.x", offsetof(B, m_multiplierSmallOffset), 184);
    e->enumFloatProp("multiplierSmallOffset.y", offsetof(B, m_multiplierSmallOffset) + sizeof(float), -4);
    e->enumBoolProp("autoUpdateTime", offsetof(B, m_autoUpdateTime), false);
    struct NameProp {
      const char* name;
      int offset;
      const char* value;
    };
    // These strings are the names scripts use, odd spellings included; changing one would break
    // the scripts that set it. The offsets must point to eString members, as all entries go
    // through enumStringProp.
    const NameProp names[] = {
        {"materialLeftHand", int(offsetof(B, m_materialLeftHand)), "menu\\UserInterface\\musicBox\\left.tga"},
        {"materialLeftHandAletrantive", int(offsetof(B, m_materialLeftHandAletrantive)),
         "menu\\UserInterface\\musicBox\\leftAlternative.tga"},
        {"materialRightHand", int(offsetof(B, m_materialRightHand)), "menu\\UserInterface\\musicBox\\right.tga"},
        {"materialRightHandAlternative", int(offsetof(B, m_materialRightHandAlternative)),
         "menu\\UserInterface\\musicBox\\rightAlternative.tga"},
        {"materialAcceptPoint", int(offsetof(B, m_materialAcceptPoint)),
         "menu\\UserInterface\\Common\\tanczenie\\kolko.tga"},
        {"materialTimeBar", int(offsetof(B, m_materialTimeBar)), "menu\\UserInterface\\musicBox\\timeBar.tga"},
        {"materialRateOk", int(offsetof(B, m_materialRateOk)), "menu\\UserInterface\\musicBox\\ok.tga"},
        {"materialRateGood", int(offsetof(B, m_materialRateGood)), "menu\\UserInterface\\musicBox\\good.tga"},
        {"materialRatGreat", int(offsetof(B, m_materialRatGreat)), "menu\\UserInterface\\musicBox\\great.tga"},
        {"materialRatePerfect", int(offsetof(B, m_materialRatePerfect)), "menu\\UserInterface\\musicBox\\perfect.tga"},
        {"materialMultiplier", int(offsetof(B, m_materialMultiplier)), "menu\\UserInterface\\Common\\loading.tga"},
        {"materialMultiplierBar", int(offsetof(B, m_materialMultiplierBar)),
         "menu\\UserInterface\\Common\\loading_bar.tga"},
        {"materialBar", int(offsetof(B, m_materialBar)), "menu\\UserInterface\\Common\\tanczenie\\pasek.tga"},
        {"fileParticleCorrectGreen", int(offsetof(B, m_fileParticleCorrectGreen)), "particle\\fx\\noteonGreen.ar"},
        {"fileParticleCorrectRed", int(offsetof(B, m_fileParticleCorrectRed)), "particle\\fx\\noteonRed.ar"},
    };
#pragma GCC diagnostic pop
    for (const NameProp& p : names) e->enumStringProp(p.name, p.offset, p.value);
    e->enumStackProc("addSymbol", &nativeAddSymbol, type, nativeSignature(TYPE_VOID, TYPE_FLOAT, TYPE_INT));
    e->enumSimpleProc("updateSymbolBar", &nativeUpdateSymbolBar, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("hideSymbol", &nativeHideSymbol, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setMultiplier", &nativeSetMultiplier, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setMultiplierCounter", &nativeSetMultiplierCounter, type,
                      nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setTempo", &nativeSetTempo, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getMultiplier", &nativeGetMultiplier, type, nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("enableInterface", &nativeEnableInterface, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumStackProc("setMultiplierOffset", &nativeSetMultiplierOffset, type,
                     nativeSignature(TYPE_VOID, TYPE_FLOAT, TYPE_FLOAT));
  }
  return eUIItemBase::classHandler(object, msg);
}

// ---- eMusicBoxBarPiano ----

void eMusicBoxBarPiano::begin(Actor* actor, State* state) {
  eMusicBoxBar::begin(actor, state);
  // Has to follow the base begin(), which sets m_acceptX to its own default. On a screen 640 wide
  // the points lie at 368 and 272.
  m_acceptX = virtualScreenWidth() / 2 + PIANO_ACCEPT_GAP;
  m_acceptXLeft = virtualScreenWidth() / 2 - PIANO_ACCEPT_GAP;
}

void eMusicBoxBarPiano::placeDrawBursts() {
  placeBursts(PIANO_BURST_X[RED], PIANO_BURST_X[GREEN], m_barYPosition - BURST_RAISE);
}

void eMusicBoxBarPiano::drawBar(eDrawContext& ctx) {
  const float y = m_barYPosition, a = m_acceptX, l = m_acceptXLeft, w = virtualScreenWidth();
  bindMaterial(ctx, m_materials[MAT_BAR]);
  // Three pieces leave gaps of 54 pixels around the accept points: from l - 28 to l + 26 and from
  // a - 28 to a + 26.
  drawQuad2D(0, y + 2, l - 28, 24);
  drawQuad2D(l + 26, y + 2, a - l - 54, 24);
  drawQuad2D(a + 26, y + 2, w - (a + 26), 24);
  bindMaterial(ctx, m_materials[MAT_TIME_BAR]);
  drawQuad2D(0, y + 24, progressWidth(), 4);
}

void eMusicBoxBarPiano::drawSymbols(eDrawContext& ctx) {
  for (const Symbol& s : m_symbols) {
    // The piano has one lane for each hand, so the alternative types are not drawn here.
    if (!s.visible || (s.type != LEFT_HAND && s.type != RIGHT_HAND)) continue;
    const float m = m_tempo * s.time - m_scroll;
    if (m <= PIANO_SYMBOL_BEHIND || m >= SYMBOL_AHEAD) continue;
    // The left lane mirrors the right one: as m falls, left symbols move right and right symbols
    // move left, both toward the middle. With the left point at 272, m = 100 gives x = 44 and m =
    // 0 gives 244.
    if (s.type == LEFT_HAND && m >= -m_acceptXLeft) drawSymbol(ctx, int(m_acceptXLeft - 2 * m - 28), s.type);
    if (s.type == RIGHT_HAND && m >= -m_acceptX) drawSymbol(ctx, int(m_acceptX + 2 * m - 20), s.type);
  }
}

void eMusicBoxBarPiano::drawTail(eDrawContext& ctx) {
  drawAcceptPoint(ctx);
  drawMultiplier(ctx);
  // The rating appears at the accept point of the hand it belongs to; a hand other than LEFT_HAND
  // counts as right. Comparing floats is exact here because showRating() stores a converted
  // integer.
  drawRating(m_ratingHand == float(LEFT_HAND) ? m_acceptXLeft : m_acceptX);
  drawHands(ctx);
}

void eMusicBoxBarPiano::drawAcceptPoint(eDrawContext& ctx) {
  bindMaterial(ctx, m_materials[MAT_ACCEPT_POINT]);
  drawQuad2D(m_acceptX - 32, m_barYPosition - 17, 64, 64);
  drawQuad2D(m_acceptXLeft - 32, m_barYPosition - 17, 64, 64);
}

void eMusicBoxBarPiano::drawHands(eDrawContext& ctx) {
  const float y = m_barYPosition - 50;
  bindSymbolMaterial(LEFT_HAND, ctx);
  drawQuad2D(48, y, HAND_SIDE * m_handPulse[LEFT_HAND], HAND_SIDE * m_handPulse[LEFT_HAND]);
  bindSymbolMaterial(RIGHT_HAND, ctx);
  drawQuad2D(80, y, HAND_SIDE * m_handPulse[RIGHT_HAND], HAND_SIDE * m_handPulse[RIGHT_HAND]);
  decayPulses();
}

// ---- eMusicBoxBarBanjo ----

void eMusicBoxBarBanjo::placeDrawBursts() { placeBursts(BANJO_BURST_X, BANJO_BURST_X, m_barYPosition - BURST_RAISE); }

void eMusicBoxBarBanjo::drawBar(eDrawContext& ctx) {
  const float y = m_barYPosition, a = m_acceptX, w = virtualScreenWidth();
  bindMaterial(ctx, m_materials[MAT_BAR]);
  // The strip texture repeats STRIP_REPEATS times in both pieces whatever their width, so the
  // pattern is stretched differently when the pieces differ in length.
  drawQuad2DUV(0, y + 2, a - 12, STRIP_HEIGHT, 0, 0, STRIP_REPEATS, 1);
  drawQuad2DUV(a + 42, y + 2, w - (a + 26), STRIP_HEIGHT, 0, 0, STRIP_REPEATS, 1);
  bindMaterial(ctx, m_materials[MAT_TIME_BAR]);
  drawQuad2D(0, y + STRIP_HEIGHT, progressWidth(), 4);
}

void eMusicBoxBarBanjo::drawAcceptPoint(eDrawContext& ctx) {
  bindMaterial(ctx, m_materials[MAT_ACCEPT_POINT]);
  drawQuad2D(m_acceptX - 20, m_barYPosition - 18, 75, 100);
}

void eMusicBoxBarBanjo::drawSymbol(eDrawContext& ctx, int x, int type) {
  if (float(x) > MAX_SYMBOL_X) return;
  bindSymbolMaterial(type, ctx);
  const float f = SYMBOL_GROW * (1 + SYMBOL_BREATH * std::sin(2 * float(x) * DEGREES_TO_RADIANS));
  // Same breathing as in the base bar, plus a lane for each type: 15 pixels lie between
  // neighbouring type values, so type 0 is shifted by -20 and type 2 by +10.
  drawQuad2D(float(x), m_barYPosition + SYMBOL_SIDE / 2 * (1 - f) + 15 * float(type) - 20, SYMBOL_SIDE * f,
             SYMBOL_SIDE * f);
}

// ---- eCookingBar ----

void eCookingBar::begin(Actor* actor, State* state) {
  eMusicBoxBar::begin(actor, state);
  m_acceptFill = barMaterial(m_materialAcceptFill, true);
  m_shakingMaterial = barMaterial(m_materialShaking, true);
  // The accept zone is the middle third of the screen, about 213 to 427 on a width of 640. These
  // lines must follow the base begin(), which resets m_acceptX.
  m_acceptX = virtualScreenWidth() / 3;
  m_acceptEndX = 2 * virtualScreenWidth() / 3;
}

void eCookingBar::restart() {
  eMusicBoxBar::restart();
  reset();
}

// Makes the existing symbols visible again but leaves the list and the symbols' current positions
// untouched.
void eCookingBar::reset() {
  m_scroll = 0;
  m_firstVisible = 0;
  for (float& p : m_handPulse) p = 0;
  for (Symbol& s : m_symbols) s.visible = 1;
}

void eCookingBar::update(eAnimate* anim) {
  eMusicBoxBar::update(anim);
  moveSymbols(sceneStep());
}

// In this bar a symbol's time is its current x on screen, lowered at each update by tempo * dt *
// factor. The factor depends on whether the symbol is in the zone, so distances between symbols
// change as they cross its edges. Shaking is worked out afresh here: it is true only if a visible
// start or end marker was found inside the zone.
void eCookingBar::moveSymbols(float dt) {
  m_shaking = false;
  for (int i = 0; i < m_symbols.count(); ++i) {
    Symbol& s = m_symbols[i];
    if (s.time < OFF_SCREEN_X) {
      // Drawing starts at this index, which relies on the list being ordered from left to right.
      m_firstVisible = i;
      s.visible = 0;
    }
    if (s.visible) {
      float factor = OUTSIDE_FACTOR;
      if (insideZone(s.time)) {
        factor = ZONE_FACTOR;
        if (s.type == SHAKING_START || s.type == SHAKING_END) m_shaking = true;
      }
      s.time -= m_tempo * dt * factor;
    }
    if (!m_symbols[m_symbols.count() - 1].visible && owner()) sendMsgByName(owner(), "noMoreSymbols");
  }
}

// At most one symbol is taken per call, the first in list order that is visible, inside the zone
// and of the given type. The result tells the script whether there was one.
bool eCookingBar::eatSymbolInAcceptBar(int type) {
  for (Symbol& s : m_symbols) {
    if (!s.visible || !insideZone(s.time) || s.type != type) continue;
    s.visible = 0;
    placeBursts(s.time - EAT_BURST_SHIFT, s.time - EAT_BURST_SHIFT, BURST_START[1]);
    fireBurst(GREEN);
    return true;
  }
  return false;
}

void eCookingBar::bindSymbolMaterial(int type, eDrawContext& ctx) {
  if (type == SHAKING_START)
    bindMaterial(ctx, m_shakingMaterial);
  else
    eMusicBoxBar::bindSymbolMaterial(type, ctx);
}

void eCookingBar::drawBar(eDrawContext& ctx) {
  bindMaterial(ctx, m_materials[MAT_BAR]);
  drawQuad2D(0, m_barYPosition - 8, virtualScreenWidth(), 48);
  // Drawn with the bar and not in the tail, so that the symbols pass in front of the zone.
  drawAcceptPoint(ctx);
}

void eCookingBar::drawAcceptPoint(eDrawContext& ctx) {
  bindMaterial(ctx, m_acceptFill);
  drawQuad2D(m_acceptX, m_barYPosition - 17, m_acceptEndX - m_acceptX + 8, 64);
}

void eCookingBar::drawSymbols(eDrawContext& ctx) {
  const float y = m_barYPosition - 8;
  for (int i = m_firstVisible; i < m_symbols.count(); ++i) {
    const Symbol& s = m_symbols[i];
    const float x = s.time - 16;
    if (!s.visible || s.type == SHAKING_END || x > MAX_SYMBOL_X) continue;
    if (s.type != SHAKING_START) {
      bindSymbolMaterial(s.type, ctx);
      drawQuad2D(x, y, COOKING_SYMBOL_SIDE, COOKING_SYMBOL_SIDE);
      continue;
    }
    // A shaking segment runs to the next symbol; one that is last in the list has no end and is not drawn.
    if (i + 1 >= m_symbols.count()) continue;
    // The -16 shifts cancel out, so the width is the distance between the two symbols: positions
    // 300 and 428 give 128 pixels and two repeats of the 64-pixel tile. The next symbol marks the
    // end even if it is hidden.
    const float width = m_symbols[i + 1].time - 16 - x;
    bindSymbolMaterial(s.type, ctx);
    drawQuad2DUV(x, y, width, COOKING_SYMBOL_SIDE, 0, 0, width / SHAKING_TILE, 1);
  }
}

// Leaves out the hand icons, and the accept zone too, since drawBar() has already painted it.
void eCookingBar::drawTail(eDrawContext& ctx) {
  drawMultiplier(ctx);
  drawRating(RATING_X);
}

int eCookingBar::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("materialAcceptFill", offsetof(eCookingBar, m_materialAcceptFill),
                      "menu\\UserInterface\\cookingBox\\acceptFill.tga");
    e->enumStringProp("materialShaking", offsetof(eCookingBar, m_materialShaking),
                      "menu\\UserInterface\\cookingBox\\shaking.tga");
#pragma GCC diagnostic pop
    e->enumSimpleProc("eatSymbolInAcceptBar", &nativeEat, type, nativeSignature(TYPE_BOOL, TYPE_INT));
    e->enumSimpleProc("reset", &nativeReset, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("isShaking", &nativeIsShaking, type, nativeSignature(TYPE_BOOL));
  }
  return eMusicBoxBar::classHandler(object, msg);
}
