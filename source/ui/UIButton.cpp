/*
 * Draws a menu button with textures, caption and tooltip, and turns the pad cursor into hover,
 * press and click. draw drives the input: it measures the time since the last frame, passes cursor
 * and button state to update, then picks the look from m_pressed and the hit rectangle. Clicks are
 * not sent out but read through wasClicked. The button hangs in the scene through m_proxy, and
 * s_buttons lists the live buttons. layoutCaption keeps the hit rectangle in step with position
 * and text, so the setters that change these call it.
 */
#include "ui/UIButton.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "port/gl/GL.h"
#include "ui/UIManager.h"
#include "ui/toUpperWide.h"

namespace {
constexpr float HOVER_PAN_LEFT = 0.6f;
constexpr float HOVER_PAN_SPAN = 1.2f;
constexpr float IDLE_SHADOW_SHIFT = 4;
constexpr float HOVER_SHADOW_SHIFT = 2;
// Just whether the two styles are nonzero reaches drawText.
constexpr int IDLE_SHADOW_STYLE = 9;
constexpr int IDLE_CAPTION_STYLE = 1;
constexpr float TOOLTIP_OVERHANG = 15;
constexpr float TOOLTIP_PADDING = 7;
constexpr float TOOLTIP_ALPHA = 0.75f;
constexpr float TOOLTIP_RGB[3] = {1, 1, 0.5f};
constexpr float BLACK[3] = {0, 0, 0};
constexpr const char* HOVERED_SUFFIX = "Hovered";
constexpr const char* PRESSED_SUFFIX = "Pressed";
constexpr const char* TEXTURE_EXTENSION = ".tga";

// Does not own the buttons: the constructor adds each one and the destructor removes it.
std::vector<eUIButton*> s_buttons;

// The height of the font's "A" at the scale, which the captions and tooltips use as their line height.
float lineHeight(const eFont* font, float scale) {
  if (!font) return 0;
  const int index = font->findGlyph(u'A');
  if (index < 0) return 0;
  const eGlyph& g = font->glyph(index);
  // The glyph height is a share of the texture's height: 0.125 of 256 at scale 0.5 gives 16.
  return g.height * float(g.textureHeight) * scale;
}

eRefPtr<eMaterial> buttonTexture(const eString& path) {
  return createMaterialFromFile(path, eMaterial::TM_BLEND, false, false);
}

double nowSeconds() {
  using namespace std::chrono;
  // A steady clock does not run backwards, so a change of system time cannot give draw a negative
  // frame time.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

eUIButton::eUIButton(eUIItemBase* parent, float x, float y, float size, const eString& folder, const eString& name,
                     float clickRate, float alpha, bool clickOnRelease, const char* soundFile)
    : eUIButton(parent, x, y, size, size, folder, name, clickRate, alpha, clickOnRelease, soundFile) {}

eRefPtr<eUIButton> eUIButton::eUIButtonScaled(eUIItemBase* parent, float x, float y, float w, float h,
                                              const eString& folder, const eString& name, float clickRate,
                                              float alpha, bool clickOnRelease, const char* soundFile) {
  return eRefPtr<eUIButton>(new eUIButton(parent, x, y, w, h, folder, name, clickRate, alpha, clickOnRelease,
                                          soundFile));
}

eUIButton::eUIButton(eUIItemBase* parent, float x, float y, float w, float h, const eString& folder,
                     const eString& name, float clickRate, float alpha, bool clickOnRelease, const char* soundFile) {
  // Without a parent group the last group of the UI manager is used; if there is none either, the
  // proxy stays unattached.
  eGroup* group = parent ? parent->getRoot() : nullptr;
  if (!group && theUIManager().uiGroupCount() > 0)
    group = theUIManager().uiGroup(theUIManager().uiGroupCount() - 1);
  m_proxy = new eDrawProxy(this);
  if (group) group->attachChild(m_proxy.get(), -1);
  // A null emitter just leaves the button silent on hover.
  m_soundEmitter = currentMenuEmitter ? currentMenuEmitter() : nullptr;
  m_hoverSound = findOrLoadSample(soundFile ? soundFile : DEFAULT_HOVER_SOUND, false, false);
  // An empty name gives a button without textures. folder must bring its own separator: "menu/"
  // and "play" load menu/play.tga, menu/playHovered.tga and menu/playPressed.tga.
  if (!name.isEmpty()) {
    const eString base = folder + name;
    m_normalTexture = buttonTexture(base + TEXTURE_EXTENSION);
    m_hoveredTexture = buttonTexture(base + HOVERED_SUFFIX + TEXTURE_EXTENSION);
    m_pressedTexture = buttonTexture(base + PRESSED_SUFFIX + TEXTURE_EXTENSION);
  }
  m_alpha = alpha;
  m_position = {x, y};
  m_size = {w, h};
  m_clickOnRelease = clickOnRelease;
  // clickRate is in clicks per second: 2 gives an interval of half a second, in ticks.
  m_clickInterval = TICKS_PER_SECOND / clickRate;
  // Zeroes m_offset, which layoutCaption reads, so it has to come first, as do position, size and
  // font.
  resetState();
  m_font = builtInExtraFont.get();
  layoutCaption();
  s_buttons.push_back(this);
}

eUIButton::~eUIButton() {
  auto it = std::find(s_buttons.begin(), s_buttons.end(), this);
  // The last entry fills the gap, which avoids shifting the others but changes their order.
  if (it != s_buttons.end()) {
    *it = s_buttons.back();
    s_buttons.pop_back();
  }
  // The proxy may outlive the button in its group; it must not draw a deleted target.
  if (m_proxy) m_proxy->detach();
}

// Also lifts m_locked, which would make wasClicked fail and mute the hover sound.
void eUIButton::show() {
  m_visible = true;
  m_locked = false;
  m_proxy->setFlags(eNode::ENABLED);
}

void eUIButton::hide() {
  m_visible = false;
  m_proxy->clearFlags(eNode::ENABLED);
}

void eUIButton::enableInput() {
  m_active = true;
  m_proxy->setFlags(eNode::ENABLED);
}

void eUIButton::disableInput() {
  m_active = false;
  m_proxy->clearFlags(eNode::ENABLED);
}

// After disableInput m_visible may still be set, but the cleared ENABLED flag makes this false.
bool eUIButton::isVisible() const { return m_visible && (m_proxy->flags() & eNode::ENABLED); }

void eUIButton::setPosition(float x, float y) {
  m_position = {x, y};
  // The old pointer was judged against the old place; the next update supplies a new one.
  m_pointer = {0, 0};
  resetState();
  layoutCaption();
}

void eUIButton::setTextScale(float s) {
  m_textScale = s;
  layoutCaption();
}

void eUIButton::setTextPos(float x, float y) {
  m_textPos = {x, y};
  layoutCaption();
}

void eUIButton::setFont(eFont* font) {
  m_font = font;
  layoutCaption();
}

void eUIButton::setCenteredCaption(bool on) {
  m_centeredCaption = on;
  layoutCaption();
}

// Capitals are applied only if the extra font is set at this moment. A later setFont does not
// convert the text.
void eUIButton::setCaption(const eWString& text) {
  m_caption = m_font && m_font == builtInExtraFont.get() ? toUpperWide(text) : text;
  layoutCaption();
}

// Both sides are raised to capitals, so the match holds whether or not setCaption changed the
// text.
bool eUIButton::captionEquals(const eWString& other) const {
  return toUpperWide(m_caption) == toUpperWide(other);
}

void eUIButton::setTooltip(const char* key, float scale, float delay) {
  appendTooltipText(theLang.convertText(key), scale, delay);
}

// Adds to the lines already there, while scale, delay and material replace the earlier ones for
// the whole tooltip.
void eUIButton::appendTooltipText(const eWString& text, float scale, float delay) {
  m_tooltipDelay = delay;
  m_tooltipTimer = 0;
  m_tooltipScale = scale;
  m_tooltipMaterial = new eMaterial;
  m_tooltipMaterial->setFlags(uint8_t((m_tooltipMaterial->flags() & ~eMaterial::BLEND_MASK) |
                                      (eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT) | eMaterial::TWO_SIDED));
  eFont* font = builtInFont.get();
  // Without a font the width cannot be measured, so the text goes in as one line.
  if (!font || font->getTextWidth(text.c_str(), scale) <= virtualScreenWidth()) {
    m_tooltipLines.append(text);
    return;
  }
  eWString rest = text;
  // Ends on the first empty line, so it relies on getLine shortening rest with each call.
  for (;;) {
    eWString line;
    bool hardBreak = false;
    font->getLine(line, rest, 0, 0, scale, true, &hardBreak);
    if (line.length() == 0) break;
    m_tooltipLines.append(line);
  }
}

// Clock and last click are zeroed together, since a click time ahead of the clock would block
// wasClicked. The proxy's flag is not touched, so isVisible stays false for a hidden button
// although m_visible is set again.
void eUIButton::resetState() {
  m_lastClickTime = 0;
  m_clock = 0;
  m_offset = {0, 0};
  m_tooltipTimer = 0;
  m_visible = true;
  m_active = true;
  m_locked = false;
  m_tooltipShown = false;
  m_pressed = false;
  m_clicked = false;
}

// The hit rectangle encloses button and caption, so the text can be clicked too. A 64 by 64 button
// at (100, 100) with text at (80, 10) measuring 120 by 20 reaches from 100 to 300 across and from
// 100 to 164 down. A centred caption counts as having no size.
void eUIButton::layoutCaption() {
  m_captionWidth = m_captionHeight = 0;
  if (m_caption.length() > 0 && !m_centeredCaption && m_font) {
    m_captionWidth = m_font->getTextWidth(m_caption.c_str(), m_textScale);
    m_captionHeight = lineHeight(m_font, m_textScale);
  }
  const float left = m_offset.x + m_position.x, top = m_offset.y + m_position.y;
  m_hitRect[0] = std::min(left, left + m_textPos.x);
  m_hitRect[1] = std::min(top, top + m_textPos.y);
  m_hitRect[2] = std::max(left + m_size.x, left + m_textPos.x + m_captionWidth);
  m_hitRect[3] = std::max(top + m_size.y, top + m_textPos.y + m_captionHeight);
}

// m_pointer holds fractions of the screen and is scaled to virtual units first. The edges count as
// inside.
bool eUIButton::isCursorInside() const {
  const float px = m_pointer.x * virtualScreenWidth(), py = m_pointer.y * virtualScreenHeight();
  return m_hitRect[0] <= px && px <= m_hitRect[2] && m_hitRect[1] <= py && py <= m_hitRect[3];
}

void eUIButton::update(float x, float y, bool held, float seconds) {
  // Taken before the pointer moves; comparing it with the new position is how entry is noticed.
  const bool wasInside = isCursorInside();
  m_pointer = {x, y};
  m_clock += seconds * TICKS_PER_SECOND;
  if (!m_tooltipShown) {
    m_tooltipTimer += seconds * TICKS_PER_SECOND;
    m_tooltipShown = m_tooltipTimer >= m_tooltipDelay;
  }
  // Leaving hides the tooltip and restarts its delay. m_pressed is left for draw to clear.
  if (!isCursorInside()) {
    m_tooltipShown = false;
    m_tooltipTimer = 0;
    return;
  }
  // Plays once on entry. The pan runs from 0.6 at the left of the screen through 0 in the middle
  // to -0.6 at the right.
  if (!wasInside && !m_locked && m_soundEmitter && m_hoverSound)
    m_soundEmitter->playSample(m_hoverSound, 1, 1, HOVER_PAN_LEFT - HOVER_PAN_SPAN * x, nullptr);
  // Needs m_pressed from the previous frame, so it must run before the next line overwrites it.
  if (m_clickOnRelease && m_pressed && !held) m_clicked = true;
  m_pressed = held;
}

// The interval also counts from a reset, when clock and last click are both 0, so a fresh button
// ignores clicks for that long. Without m_clickOnRelease a held button reports again after each
// interval; with it, a release that comes too early stays pending until the interval is over or
// the cursor leaves.
bool eUIButton::wasClicked() {
  if (!m_visible || m_locked || !m_active || m_alpha < MIN_ALPHA) return false;
  const bool trigger = m_clickOnRelease ? m_clicked : m_pressed;
  if (!trigger || m_clock <= m_lastClickTime + m_clickInterval || !isCursorInside()) return false;
  m_lastClickTime = m_clock;
  m_clicked = false;
  return true;
}

void eUIButton::draw(eDrawContext& ctx) {
  const double now = nowSeconds();
  // The first draw has no earlier frame to measure from and counts as 0 seconds.
  const float seconds = m_lastDrawSeconds < 0 ? 0 : float(now - m_lastDrawSeconds);
  m_lastDrawSeconds = now;
  if (!m_active) return;
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  // Puts y = 0 at the top, as the positions and the hit rectangle expect.
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  // Below MIN_ALPHA the pointer and clock stand still, and wasClicked refuses as well.
  if (m_alpha >= MIN_ALPHA) {
    float px = 0, py = 0;
    getPadCursorPos(px, py);
    update(px, py, isPadButtonDown(ACTION_BUTTON), seconds);
  }
  const bool inside = isCursorInside();
  bool hovered = false;
  if (inside) {
    hovered = !m_pressed;
  } else {
    // Sliding off the button cancels a press and an unclaimed click.
    m_pressed = m_clicked = false;
  }
  // A button lacking one of the three shows only its caption.
  if (m_normalTexture && m_hoveredTexture && m_pressedTexture) {
    eMaterial* texture = inside && m_pressed ? m_pressedTexture.get()
                         : inside            ? m_hoveredTexture.get()
                                             : m_normalTexture.get();
    ctx.setMaterial(texture, 0);
    glColor4f(1, 1, 1, m_alpha);
    drawQuad2D(m_position.x + m_offset.x, m_position.y + m_offset.y, m_size.x, m_size.y);
  }
  if (m_caption.length() > 0 && m_font) {
    ctx.setMaterial(m_font, 0);
    drawCaption(hovered);
  }
  if (m_tooltipLines.count() > 0 && m_tooltipShown) drawTooltip(ctx);
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}

void eUIButton::drawCaption(bool hovered) {
  const float bx = m_position.x + m_offset.x + m_textPos.x, by = m_position.y + m_offset.y + m_textPos.y;
  const float caption[3] = {m_captionColor.x, m_captionColor.y, m_captionColor.z};
  const float shadow[3] = {m_shadowColor.x, m_shadowColor.y, m_shadowColor.z};
  if (!hovered && !m_pressed) {
    // The shadow is drawn first so that the caption covers it.
    const float shift = IDLE_SHADOW_SHIFT * m_textScale;
    m_font->drawText(m_caption.c_str(), bx + shift, by + shift, m_textScale, true, shadow, m_shadowColor.w * m_alpha,
                     false, false, IDLE_SHADOW_STYLE != 0);
    m_font->drawText(m_caption.c_str(), bx, by, m_textScale, true, caption, m_captionColor.w * m_alpha, false, false,
                     IDLE_CAPTION_STYLE != 0);
    return;
  }
  const float m = hovered ? HOVER_FACTOR : PRESS_FACTOR;
  // Moves the origin by half the change in size, so the text scales about its centre: at a factor
  // of 1.1 a caption 200 wide starts 10 further left and ends 10 further right.
  const float x = bx + (1 - m) * m_captionWidth / 2, y = by + (1 - m) * m_captionHeight / 2;
  const float alpha = m_shadowColor.w * m_alpha;
  if (hovered)
    m_font->drawText(m_caption.c_str(), x + HOVER_SHADOW_SHIFT * m, y + HOVER_SHADOW_SHIFT * m, m_textScale * m,
                     true, shadow, alpha, false, false, false);
  m_font->drawText(m_caption.c_str(), x, y, m_textScale * m, true, caption, alpha, false, false, false);
}

void eUIButton::drawTooltip(eDrawContext& ctx) {
  eFont* font = builtInFont.get();
  if (!font) return;
  const float lh = lineHeight(font, m_tooltipScale);
  const float n = float(m_tooltipLines.count());
  // Lines stack up from the bottom edge. With a height of 480 and two lines of 16 the text starts
  // at 448, and the box spans 441 to 487, past the edge.
  const float y0 = virtualScreenHeight() - n * lh;
  const float w = virtualScreenWidth();
  if (m_tooltipMaterial) {
    ctx.setMaterial(m_tooltipMaterial.get(), 0);
    drawTintedQuad2D(-TOOLTIP_OVERHANG, y0 - TOOLTIP_PADDING, w + 2 * TOOLTIP_OVERHANG, n * lh + 2 * TOOLTIP_PADDING,
                     TOOLTIP_RGB, TOOLTIP_ALPHA * m_alpha);
  }
  for (int i = 0; i < m_tooltipLines.count(); ++i)
    font->drawText(m_tooltipLines[i].c_str(), 0, y0 + float(i) * lh, m_tooltipScale, false, BLACK, m_alpha, false,
                   false, true);
}

void eUIButton::resetAllUIButtons() {
  for (eUIButton* b : s_buttons) b->resetState();
}

// action must not create or delete buttons, since that would change s_buttons during the loop.
void eUIButton::forEachLiveButton(const std::function<void(eUIButton&)>& action) {
  for (eUIButton* b : s_buttons) action(*b);
}

// Once a button has been deleted, the first and last entries need not be the oldest and newest.
eUIButton* eUIButton::getFirstUIButton() { return s_buttons.empty() ? nullptr : s_buttons.front(); }
eUIButton* eUIButton::getLastUIButton() { return s_buttons.empty() ? nullptr : s_buttons.back(); }
int eUIButton::liveButtonCount() { return int(s_buttons.size()); }
