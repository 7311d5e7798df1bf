/*
 * Keeps one on-screen text display that all writers share, and takes a text through layout,
 * typing, scrolling, holding and fading. begin() builds or adopts the display, resolves the actors
 * in voice mode and then walks the script's code to check what it will send. Script messages enter
 * through classHandler(); setText() resets the typing state and layoutText() cuts the text into
 * the two lines. From then on postUpdate() calls advance() until a fade ends and m_idle stops it.
 * The display in s_display outlives a single writer and is taken down by the destructor of the
 * last one.
 */
#include "ui/TextWriterEx.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/speechRoutines.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"
#include "engine/sound/Sample.h"
#include "ui/Speaking.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eTextWriterEx, eTextWriterEx, &eTextWriterEx::classHandler)

#define writerFatal(...) (eLogf_SetLocation("eTextWriterEx", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr uint32_t LINE_HIDE_FLAGS = eNode::ENABLED | eNode::INITIALLY_ENABLED;
// The voice path's prefix that an upload replaces: "voices_" and a two-letter language code.
constexpr int VOICE_PREFIX_CHARS = 9;
constexpr const char* VOICES_PREFIX = "voices_";
constexpr float SCROLL_LEAD = 0.001f;

// The lines and the marker exist once for all writers. The first begin() builds them, not the
// constructor, so exists can be false while writers is above zero.
struct SharedDisplay {
  eRefPtr<eGroup> group;
  eRefPtr<eTextField> lines[eTextWriterEx::LINES];
  eRefPtr<eTextField> marker;
  bool exists = false;
  // The actor whose writer last laid out a line. restart() and end() compare it with their own
  // actor, so that they do not release a display that carries another writer's text.
  Actor* owner = nullptr;  // not counted
  int writers = 0;
};
SharedDisplay s_display;

eTextWriterEx* self(eObject* object) { return static_cast<eTextWriterEx*>(object); }

// The argument comes either directly in an eStringMsg or boxed as an eString2 in an eRefMsg. out
// is written only on success; on any other type the caller falls through to the default handler.
bool stringArgument(eMsg* msg, eString* out) {
  if (msg->isKindOf<eStringMsg>()) {
    *out = static_cast<eStringMsg*>(msg)->value;
    return true;
  }
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eString2>()) return false;
  *out = static_cast<eString2*>(v)->getValue();
  return true;
}

bool floatArgument(eMsg* msg, float* out) {
  if (msg->isKindOf<eFloatMsg>()) {
    *out = static_cast<eFloatMsg*>(msg)->value;
    return true;
  }
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

eFont* lineFont() {
  eTextField* field = s_display.lines[0].get();
  eFont* font = field ? field->getFont() : nullptr;
  return font ? font : builtInFont.get();
}

// Counts glyphs and not characters, because typing colours letters by glyph index. The character
// count stands in only when there is no font at all.
int glyphCountOf(const eWString& text) {
  eFont* font = lineFont();
  return font ? font->countGlyphs(text.c_str()) : text.length();
}

bool subtitlesOn() { return !eTextWriterEx::subtitlesSwitch || *eTextWriterEx::subtitlesSwitch != 0; }

bool lenientLinker() { return NodeRefLinker::failMode != NodeRefLinker::FAIL_FATAL; }

// Walks the code of a state tree and checks each constant tag and animation name sent to one writer.
class eTextWriterTagChecker : public StateAction, public CodeAction2 {
 public:
  eTextWriterTagChecker(eTextWriterEx* writer, int slot, const Script* script)
      : m_writer(writer), m_slot(slot), m_script(script) {}

  void visitState(State* state) override {
    m_state = state;
    visitRoutines(state);
  }
  // Remembers the gadget slot the code has just fetched. Fetching a target through one of the
  // overrides below forgets it again, so a send to another object is not taken for one to the
  // writer.
  int onGetGadget(int slot) override {
    m_addressed = slot;
    return 0;
  }
  int onOwner() override { return forget(); }
  int onGetNode(int) override { return forget(); }
  int onGetGlobalGadget(int) override { return forget(); }
  int onGetGlobalNode(int) override { return forget(); }
  int onPushString(int index) override {
    // An index outside the constant table gives an empty string, which the length test in onSend()
    // skips for setText and setTag.
    m_string = index >= 0 && index < m_script->stringConstCount() ? m_script->stringConst(index) : eString();
    m_hasString = true;
    return 0;
  }
  int onPushFloat(float value) override {
    m_number = value;
    m_hasNumber = true;
    return 0;
  }
  int onPushInt(int32_t value) override {
    m_number = float(value);
    m_hasNumber = true;
    return 0;
  }
  // For code that fetches gadget 3, pushes "intro" and sends setText, m_addressed is 3 and
  // m_string is "intro"; if the writer sits in slot 3, the tag goes to checkTag(). A send with no
  // constant pushed since the previous send is not checked.
  int onSend(int messageIndex, int) override {
    if (m_addressed == m_slot && messageIndex >= 0 && messageIndex < m_script->stringConstCount()) {
      const eString& message = m_script->stringConst(messageIndex);
      if ((message.equals("setText") || message.equals("setTag")) && m_hasString && m_string.length() > 0)
        m_writer->checkTag(m_string, message.c_str(), m_state);
      else if (message.equals("setAnim") && m_hasString)
        m_writer->checkAnim(m_string, m_actorIndex, m_state);
      else if (message.equals("setActor") && m_hasNumber && m_number >= 0)
        m_actorIndex = int(m_number);
    }
    // Constants count for one send only. Left set, they would be taken for the argument of a later
    // send that computes its own.
    m_hasString = m_hasNumber = false;
    return forget();
  }

 private:
  int forget() {
    m_addressed = -1;
    return 0;
  }

  eTextWriterEx* m_writer;
  int m_slot;
  const Script* m_script;
  State* m_state = nullptr;
  int m_addressed = -1;
  eString m_string;
  bool m_hasString = false;
  float m_number = 0;
  bool m_hasNumber = false;
  // Kept across sends and states, so an animation is checked against the last constant setActor
  // met in the order of the walk. It is -1 until there is one.
  int m_actorIndex = -1;
};
}  // namespace

// ---- eTagCheckerInterface ----

void eTagCheckerInterface::uploadSpeech() {
  for (eString& path : m_samplePaths) {
    // checkTag() built the path with the text language, and the voice language may differ. With
    // "de", "voices_en/a" keeps "/a" from index 9 on and becomes "voices_de/a". The result has the
    // same form, so a later upload can replace the code again.
    path = eString(VOICES_PREFIX) + theLang.voiceLanguage() + path.mid(VOICE_PREFIX_CHARS, path.length());
    findOrLoadSample(path.c_str(), true, false);
  }
}

// ---- eTextWriterEx ----

eTextWriterEx::eTextWriterEx() {
  ++s_display.writers;
  for (eString& name : m_actorNames) name = ".";
}

eTextWriterEx::~eTextWriterEx() {
  if (m_registered) removeSpeechUploader(this);
  if (--s_display.writers < 0) {
    s_display.writers = 0;
    error("eTextWriter instance counter < 0");
  }
  // Only the last writer takes the display down, and only if some begin() built it. Each node is
  // detached first, because clearing this pointer alone would leave it attached to its parent.
  if (!s_display.exists || s_display.writers > 0) return;
  for (eRefPtr<eTextField>& field : s_display.lines) {
    if (field) field->detach();
    field = nullptr;
  }
  if (s_display.marker) s_display.marker->detach();
  s_display.marker = nullptr;
  if (s_display.group) s_display.group->detach();
  s_display.group = nullptr;
  s_display.owner = nullptr;
  s_display.exists = false;
}

eTextField* eTextWriterEx::lineField(int i) { return s_display.lines[i].get(); }
eTextField* eTextWriterEx::markerField() { return s_display.marker.get(); }
Actor* eTextWriterEx::displayOwner() { return s_display.owner; }
int eTextWriterEx::liveWriters() { return s_display.writers; }

namespace {
// The last group in the manager's list, or null when there is none; begin() then leaves the
// display under the parent it has.
eGroup* commonUIGroup() {
  eUIManager& ui = theUIManager();
  return ui.uiGroupCount() > 0 ? ui.uiGroup(ui.uiGroupCount() - 1) : nullptr;
}
}  // namespace

void eTextWriterEx::buildDisplay() {
  s_display.group = new eGroup;
  s_display.group->setName(GROUP_NAME);
  for (eRefPtr<eTextField>& field : s_display.lines) {
    field = new eTextField(LINE_CHARS);
    s_display.group->attachChild(field.get(), 0);
  }
  s_display.marker = new eTextField(MARKER_CHARS);
  s_display.marker->setName(MARKER_NAME);
  s_display.marker->setFont(builtInFont.get());
  s_display.marker->x = MARKER_X;
  s_display.marker->y = MARKER_Y;
  s_display.marker->setWideText(MARKER_TEXT);
  s_display.group->attachChild(s_display.marker.get(), 0);
  s_display.exists = true;
}

void eTextWriterEx::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!s_display.exists) buildDisplay();
  // A display that outlived its level's HUD moves to this level's common group.
  eGroup* common = commonUIGroup();
  if (common && s_display.group->parent() != common) {
    s_display.group->detach();
    common->attachChild(s_display.group.get(), -1);
  }
  for (int i = 0; i < ICONS; ++i) {
    m_iconMaterials[i] = nullptr;
    if (m_iconNames[i].isEmpty()) continue;
    eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(m_iconNames[i], &loadBitmapResource);
    m_iconMaterials[i] = new eMaterial(bitmap.get());
    // The old blend mode is masked out before TM_BLEND goes in, since OR alone would mix the two
    // values. The other flags stay as they were.
    m_iconMaterials[i]->setFlags(uint8_t((m_iconMaterials[i]->flags() & ~eMaterial::BLEND_MASK) |
                                         (eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT) | eMaterial::TWO_SIDED));
  }
  // end() undoes this registration and the next one. The scene's listener list is what brings
  // postUpdate(), and with it the typing.
  if (theApplication) theApplication->addPostDrawCallback(this);
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
  m_coloured[0] = m_coloured[1] = -1;
  m_actors.clear();
  m_speakers.clear();
  // Must come before runChecker(), because checkAnim() looks its actor up in m_actors. Outside
  // voice mode both lists stay empty.
  if (m_isVoiceMode) resolveActors();
  // A repeated begin() starts the voice list over. checkTag() registers the uploader when it adds
  // the first path, so the old registration and the old paths must both be gone before the check
  // runs.
  if (m_registered) removeSpeechUploader(this);
  m_registered = false;
  m_samplePaths.clear();
  runChecker(state);
}

// Fills m_actors and m_speakers with one entry per actor name, so that the number given to
// setActor() indexes both lists.
void eTextWriterEx::resolveActors() {
  Actor* self = owner();
  eScene* scene = eScene::current();
  for (int i = 0; i < ACTORS; ++i) {
    const int saved = NodeRefLinker::failMode;
    // Silences the linker for this one lookup, so that a miss is dealt with below according to the
    // saved mode.
    NodeRefLinker::failMode = NodeRefLinker::FAIL_SILENT;
    NodeRefLinker linker;
    eNode* found = linker.resolve(scene, self, name() + eString::format("actor%d", i + 1), m_actorNames[i],
                                  Actor::staticTypeInfo());
    // Restored before lenientLinker() reads it, which would otherwise see FAIL_SILENT and accept
    // every missing actor.
    NodeRefLinker::failMode = saved;
    if (!found || !found->isKindOf<Actor>()) {
      if (!lenientLinker()) writerFatal("Actor %s not found ", m_actorNames[i].c_str());
      // The writer's own actor fills the empty place, which keeps the later actors at their index.
      found = self;
    }
    Actor* actor = static_cast<Actor*>(found);
    m_actors.append(actor);
    Gadget* speaking = actor->findGadget(eSpeaking::staticTypeInfo());
    // Appended even when null, to stay in step with m_actors. Code that uses an entry has to test
    // it first.
    m_speakers.append(static_cast<eSpeaking*>(speaking));
    if (!speaking)
      error("Cannot found eSpeaking gadget\nin actor '%s' / '%s'.", actor->name().c_str(),
            getRelativeNodePath(actor, nullptr).c_str());
  }
}

// Compiled code names a gadget by its index in the actor's list, so the writer looks for its own
// slot by pointer before the walk. Without a state or a script nothing is checked.
void eTextWriterEx::runChecker(State* state) {
  Actor* actor = owner();
  if (!state || !actor || !actor->script()) return;
  int slot = -1;
  for (int i = 0; i < actor->gadgets.count(); ++i)
    if (actor->gadgets[i].get() == this) slot = i;
  eTextWriterTagChecker checker(this, slot, actor->script());
  state->traverse(checker);
}

void eTextWriterEx::checkTag(const eString& tag, const char* messageName, State* state) {
  // Without a language table (tools that start a level to record or compile it) there is nothing to check.
  if (theLang.entryCount() == 0) return;
  bool audio = false;
  if (!theLang.find(tag.c_str(), &audio))
    error("%s/checkTag: Tag <%s> not found in state <%s>.", messageName, tag.c_str(),
          state && owner() ? state->getQualifiedName(owner()->script()).c_str() : "");
  if (!audio) return;
  // The first voiced tag registers the uploader and later ones only add their path. A tag used
  // twice is listed twice.
  if (m_samplePaths.count() == 0) {
    addSpeechUploader(this);
    m_registered = true;
  }
  m_samplePaths.append(voiceFileName(tag, theLang.language()));
}

void eTextWriterEx::checkAnim(const eString& name, int actorIndex, State* state) {
  if (actorIndex < 0 || actorIndex >= m_actors.count()) error("setAnim/checkAnim: Actor index %i is wrong.", actorIndex);
  Actor* actor = m_actors[actorIndex];
  if (actor->anim().findTrack(name.c_str()) < 0 && !lenientLinker())
    error("setAnim/checkAnim: Anim <%s> not found in actor #%i (%s) in state <%s>.", name.c_str(), actorIndex,
          actor->name().c_str(), state && owner() ? state->getQualifiedName(owner()->script()).c_str() : "");
}

// Cuts the first line off text and returns it, leaving the rest in text for the next call.
// Wrapping measures with the built-in font; without one the whole text becomes a single line.
eWString eTextWriterEx::getLine(eWString& text) {
  eWString line;
  eFont* font = builtInFont.get();
  if (!font) {
    line = text;
    text = eWString();
    return line;
  }
  bool hardBreak = false;
  font->getLine(line, text, m_leftMargin, m_rightMargin - eFont::LINE_MARGIN, m_textSize, false, &hardBreak);
  return line;
}

void eTextWriterEx::setLineText(int i, const eWString& text) {
  eRefPtr<eTextField>& field = s_display.lines[i];
  if (!field) return;
  const int glyphs = glyphCountOf(text);
  // One place of the capacity stays free: with LINE_CHARS at 61, 60 glyphs fit, while 61 glyphs
  // bring in a new field with a capacity of 62. It takes over font, position, scale and flags.
  if (glyphs >= field->capacity()) {
    eRefPtr<eTextField> wider = new eTextField(glyphs + 1);
    wider->setFont(field->getFont());
    wider->x = field->x;
    wider->y = field->y;
    wider->scale = field->scale;
    wider->setFlags(field->flags());
    eGroup* parent = field->parent();
    // The index is found before detach(), so that the new field takes the old one's place among
    // the group's children.
    int index = 0;
    while (parent && index < parent->childCount() && parent->child(index) != field.get()) ++index;
    field->detach();
    if (parent) parent->attachChild(wider.get(), index);
    field = wider;
  }
  field->setWideText(text.c_str());
}

// Works from m_text in two situations. After setText() or a finished fade m_prepared is false and
// the text is built from the tag. After a scroll it is true, so the text that advance() has
// shortened is kept.
void eTextWriterEx::layoutText() {
  if (!m_prepared) {
    m_hasVoice = false;
    m_text = eWString();
    if (!m_textKey.isEmpty()) {
      bool audio = false;
      if (theLang.find(m_textKey.c_str(), &audio)) m_text = theLang.convert(m_textKey.c_str(), &m_hasVoice);
    }
    if (!m_variableName.isEmpty()) {
      const eWString name = eWString::eWStringFromString(m_variableName);
      const int p = m_text.findString(name);
      if (p > 0) {
        // The character after the name goes too. With the name "%n", the value 3 and the text "Got
        // %n% of 5", p is 4 and end is 7, which gives "Got 3 of 5".
        const int end = std::min(p + name.length() + 1, m_text.length());
        m_text = m_text.left(p) + eWString::eWStringFromInt(m_varValue) + m_text.mid(end, m_text.length());
      }
    }
    m_prepared = true;
  }
  // The cutting eats a copy, because the next scroll and setLetterTimeFromDuration() still need
  // m_text whole.
  eWString copy = m_text;
  for (int i = 0; i < LINES; ++i) {
    const int before = copy.length();
    eWString line = getLine(copy);
    if (i == 0) {
      // With the blank or break the cutter consumed after the line, so that a scroll starts at the next word.
      m_firstLineLength = before - copy.length();
      if (s_display.lines[0] && !s_display.lines[0]->getFont()) s_display.lines[0]->setFont(builtInFont.get());
    }
    m_glyphs[i] = glyphCountOf(line);
    // True when nothing is left after this line. The value from the last pass tells advance()
    // whether to hold the page or scroll.
    m_lastPage = copy.length() == 0;
    // An empty first line blanks both fields. A text of one line leaves here at i = 1, with
    // m_glyphs[1] at 0.
    if (line.length() == 0) {
      setLineText(i, eWString());
      if (i == 0) setLineText(1, eWString());
      return;
    }
    s_display.owner = owner();
    eTextField* field = s_display.lines[i].get();
    if (!field) continue;
    float x = m_leftMargin;
    // Half of the free width is added to the left margin: 400 units left over with a margin of 50
    // put the line at x = 250.
    if (m_centerText) {
      eFont* font = lineFont();
      const float width = font ? font->getTextWidth(line.c_str(), m_textSize) : 0;
      x = m_leftMargin +
          (virtualScreenWidth() - eFont::LINE_MARGIN - std::max(m_leftMargin, eFont::LINE_MARGIN) - width) / 2;
    }
    field->x = x;
    field->y = m_topMargin + m_lineSpacing * float(i);
    field->scale = m_textSize;
    setLineText(i, line);
    // setLineText() may have put a wider field in this place, so the pointer is read again before
    // flags and colour are set.
    field = s_display.lines[i].get();
    field->setFlags(eNode::ENABLED);
    if (i == 1 || m_lastPage)
      field->setColor(0, 0, 0, 0, -1);
    else
      field->setColor(1, 1, 1, 1, -1);
  }
}

// Serves both messages: each restarts the typing at the first letter, while a spoken text also
// shows the marker and starts the current actor's voice.
void eTextWriterEx::setText(const eString& tag, bool spoken) {
  if (spoken) {
    if (!m_isVoiceMode) error("setTag(): property 'isVoiceMode' should be set.");
    if (s_display.marker) s_display.marker->setFlags(eNode::SHOWN);
  }
  m_holdTime = 0;
  m_finished = false;
  m_lastPage = false;
  m_letter = 0;
  m_line = 0;
  m_idle = false;
  // A fade already under way keeps its clock, so an empty tag that arrives during it does not
  // start the fade over.
  if (!m_fading) m_elapsed = 0;
  // An empty tag takes the current text away: m_idle is already cleared, so advance() runs the
  // fade and then blanks the lines.
  if (tag.isEmpty()) {
    m_fading = true;
    if (!spoken && s_display.marker) s_display.marker->clearFlags(eNode::SHOWN);
    return;
  }
  m_noText = false;
  m_textKey = tag;
  // Makes layoutText() build m_text from the new tag; with the flag still set it would lay out the
  // old text again.
  m_prepared = false;
  layoutText();
  m_fading = false;
  m_coloured[0] = m_coloured[1] = -1;
  for (const eRefPtr<eTextField>& field : s_display.lines)
    if (field) field->setColor(1, 1, 1, 0, -1);
  // Without a voice for the tag, or without an eSpeaking gadget in the current actor, the text is
  // typed in silence.
  if (spoken && m_hasVoice && m_currentActor < m_speakers.count() && m_speakers[m_currentActor]) {
    eSpeaking* speaker = m_speakers[m_currentActor];
    speaker->textWriter = this;
    speaker->speak(tag);
  }
}

// Spreads a duration over the glyphs after setting HOLD_TIME aside. For d = 135 and 40 glyphs,
// (135 - 15) / 40 gives 3 per letter. A duration below 15 comes out negative and is raised to
// MIN_LETTER_TIME.
void eTextWriterEx::setLetterTimeFromDuration(float d) {
  if (m_text.length() == 0) {
    m_letterTime = DEFAULT_LETTER_TIME;
    return;
  }
  const int glyphs = std::max(glyphCountOf(m_text), 1);
  m_letterTime = std::clamp((d - HOLD_TIME) / float(glyphs), MIN_LETTER_TIME, MAX_LETTER_TIME);
}

void eTextWriterEx::colourLetter(float alpha) {
  if (eTextField* field = s_display.lines[m_line].get()) field->setGlyphColor(m_letter, 1, 1, 1, alpha);
}

// An idle writer costs nothing per step and leaves the shared lines alone, which matters when
// another writer is using them.
void eTextWriterEx::postUpdate() {
  if (m_idle) return;
  eScene* scene = eScene::current();
  advance(scene ? scene->lastStep() : 0);
}

// Either fades the whole text or types it. Typing finishes at most one letter per call, however
// large dt is, and time left over counts towards the next letter.
void eTextWriterEx::advance(float dt) {
  m_elapsed += dt;
  if (m_fading) {
    // Falls in a straight line over FADE_TIME: 3.5 of 7 gives an alpha of 0.5.
    const float a = m_elapsed < FADE_TIME ? 1 - m_elapsed / FADE_TIME : 0;
    for (int i = 0; i < LINES; ++i)
      if (m_coloured[i] >= 0 && s_display.lines[i]) s_display.lines[i]->setColor(1, 1, 1, a, m_coloured[i]);
    // Laying out an empty text resets the glyph counts along with the fields. m_idle then keeps
    // postUpdate() away until the next setText().
    if (m_elapsed > FADE_TIME) {
      m_textKey = eString();
      m_text = eWString();
      m_prepared = false;
      layoutText();
      m_coloured[0] = m_coloured[1] = -1;
      m_fading = false;
      for (const eRefPtr<eTextField>& field : s_display.lines) {
        if (!field) continue;
        field->setWideText(u"");
        field->clearFlags(eNode::ENABLED);
      }
      if (s_display.marker) s_display.marker->clearFlags(eNode::SHOWN);
      m_idle = true;
    }
  } else if (m_elapsed >= m_letterTime) {
    colourLetter(1);
    // Any value from 0 up marks the line as having typed letters; the fade skips a line that is
    // still at -1.
    m_coloured[m_line] = m_letter + 2;
    ++m_letter;
    const bool endOfLine = (m_line == 0 && m_letter > m_glyphs[0]) ||
                           (m_line == 1 && m_letter > m_glyphs[1] && !m_lastPage);
    // The letter index is pinned to the end of the line, so that it does not run on while
    // m_holdTime grows towards HOLD_TIME.
    if (m_lastPage && m_letter > m_glyphs[m_line]) {
      m_letter = m_glyphs[m_line];
      m_holdTime += dt;
    }
    const bool hold = m_holdTime > HOLD_TIME;
    if (endOfLine || hold) {
      ++m_line;
      if (!hold && m_line <= 1) {
        m_letter = 0;
      } else {
        m_line = 1;
        m_letter = 0;
        if (m_lastPage && !m_noText) {
          m_fading = m_hideLastLine;
          // The fade-out takes its whole time from the end of the hold.
          if (m_fading) m_elapsed = 0;
          if (owner()) sendMsgByName(owner(), "textFinished");
          m_finished = true;
          return;
        }
        m_text = m_text.mid(std::min(m_firstLineLength, m_text.length()), m_text.length());
        // The subtraction below still takes a whole letter time. With a letter time of 3, 2.999 -
        // 3 leaves -0.001, so the new line starts its first letter from zero with no time carried
        // over.
        m_elapsed = m_letterTime - SCROLL_LEAD;
        if (!(m_lastPage && m_noText && !m_hideLastLine)) layoutText();
        m_letter = 0;
      }
    }
    m_elapsed -= m_letterTime;
    m_letter %= LETTER_WRAP;
  } else {
    // The letter in progress fades in: 1.5 of a letter time of 3 gives an alpha of 0.5.
    colourLetter(std::clamp(m_elapsed / m_letterTime, 0.0f, 1.0f));
  }
  // With subtitles off, only texts that have a voice are hidden. This comes after the typing so
  // that it overrides the colours just set, while the timing and "textFinished" go on as usual.
  if (!subtitlesOn() && m_hasVoice)
    for (const eRefPtr<eTextField>& field : s_display.lines)
      if (field) field->setColor(0, 0, 0, 0, -1);
}

// Lets the player skip a text in voice mode. Scripts learn of a skip through isWorking(), since
// the fade sends no "textFinished".
void eTextWriterEx::update(eAnimate*) {
  if (!m_isVoiceMode) return;
  if (!isPadButtonDown(SKIP_ACTION)) {
    m_skipLatch = false;
    return;
  }
  // A button held down skips once. It has to be released before it can skip the next text.
  if (m_skipLatch) return;
  m_skipLatch = true;
  m_fading = true;
  m_finished = true;
  if (m_hasVoice && m_currentActor < m_speakers.count() && m_speakers[m_currentActor])
    m_speakers[m_currentActor]->stopSpeaking();
}

// A voiced text counts as working until the typing has finished and the speaker has fallen silent,
// whichever comes later. Without a voice only the typing counts.
bool eTextWriterEx::isWorking() const {
  if (!m_hasVoice || m_speakers.count() == 0) return !m_finished;
  const eSpeaking* speaker = m_currentActor < m_speakers.count() ? m_speakers[m_currentActor] : nullptr;
  return !(m_finished && !(speaker && speaker->isSpeaking()));
}

bool eTextWriterEx::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isWorking")) return isWorking();
  return Gadget::status(name, argument);
}

// n counts from 0, so 0 stands for the actor named by "actor1Name".
void eTextWriterEx::setActor(int n) {
  if (n < 0 || n >= ACTORS) writerFatal("eTextWriter::setActor() param out of range ! Param == %d \n", n);
  m_currentActor = n;
}

void eTextWriterEx::setAnim(const eString& name) {
  // Outside voice mode m_actors is empty, so the message does nothing.
  if (m_currentActor >= m_actors.count()) return;
  Actor* actor = m_actors[m_currentActor];
  const int track = actor->anim().findTrack(name.c_str());
  if (track < 0)
    error("setAnim/hanlder: Anim <%s> not found in actor #%i (%s).", name.c_str(), m_currentActor,
          actor->name().c_str());
  actor->anim().playTrack(track, m_numInterpolationFrames, 0, 0);
}

// The writer's own actor is left out. It also stands in for actors that were not found, so those
// places are skipped as well.
void eTextWriterEx::sendToActors(const char* message) {
  Actor* self = owner();
  for (Actor* actor : m_actors)
    if (actor != self) sendMsgByName(actor, message);
}

void eTextWriterEx::restart() {
  // The lines are cleared only if this actor owns them or nobody does; otherwise a restart would
  // wipe text that another writer is showing.
  if (s_display.owner == owner() || !s_display.owner) {
    s_display.owner = nullptr;
    if (s_display.marker) s_display.marker->clearFlags(eNode::SHOWN);
    for (const eRefPtr<eTextField>& field : s_display.lines) {
      if (!field) continue;
      field->setWideText(u"");
      field->clearFlags(LINE_HIDE_FLAGS);
    }
  }
  m_letterTime = DEFAULT_LETTER_TIME;
  m_idle = true;
  m_elapsed = 0;
  m_noText = true;
  m_text = eWString();
  m_currentActor = 0;
  m_varValue = 0;
}

// The shared display stays for other writers or a later begin(). Only this actor's claim on it and
// the two callbacks are given up.
void eTextWriterEx::end() {
  if (s_display.owner == owner()) s_display.owner = nullptr;
  if (theApplication) theApplication->removePostDrawCallback(this);
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  Gadget::end();
}

// Answers a request to list properties and messages, and otherwise runs script messages, returning
// 1 for those it handled. A known name with an argument of the wrong type falls through to the
// default handler.
int eTextWriterEx::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* text = eString2::staticTypeInfo();
    const eTypeInfo* number = eFloat::staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using W = eTextWriterEx;
    // Each property is tied to its member by byte offset and carries a default. The default
    // repeats the member's initial value in the class, so the two have to change together.
    e->enumFloatProp("topMargin", offsetof(W, m_topMargin), 300);
    e->enumFloatProp("leftMargin", offsetof(W, m_leftMargin), 50);
    e->enumFloatProp("rightMargin", offsetof(W, m_rightMargin), 16);
    e->enumFloatProp("textSize", offsetof(W, m_textSize), 0.5f);
    e->enumFloatProp("lineSpacing", offsetof(W, m_lineSpacing), 30);
    e->enumFloatProp("icon1PosX", offsetof(W, m_icon1PosX), 10);
    e->enumFloatProp("icon1PosY", offsetof(W, m_icon1PosY), 400);
    e->enumFloatProp("icon1Scl", offsetof(W, m_icon1Scl), 1);
    e->enumFloatProp("icon2PosX", offsetof(W, m_icon2PosX), 10);
    e->enumFloatProp("icon2PosY", offsetof(W, m_icon2PosY), 400);
    e->enumFloatProp("icon2Scl", offsetof(W, m_icon2Scl), 1);
    e->enumFloatProp("colorR", offsetof(W, m_colorR), 0.8f);
    e->enumFloatProp("colorG", offsetof(W, m_colorG), 0.8f);
    e->enumFloatProp("colorB", offsetof(W, m_colorB), 0.8f);
    const char* const iconProps[ICONS] = {"icon1Name", "icon2Name", "icon3Name"};
    for (int i = 0; i < ICONS; ++i)
      e->enumStringProp(iconProps[i], int(offsetof(W, m_iconNames) + sizeof(eString) * size_t(i)), "");
    const char* const actorProps[ACTORS] = {"actor1Name", "actor2Name", "actor3Name", "actor4Name"};
    // Array members are reached by adding whole eString sizes to the offset of the first. The
    // default "." is the value the constructor stores.
    for (int i = 0; i < ACTORS; ++i)
      e->enumStringProp(actorProps[i], int(offsetof(W, m_actorNames) + sizeof(eString) * size_t(i)), ".");
    e->enumFloatProp("numInterpolationFrames", offsetof(W, m_numInterpolationFrames), 0);
    e->enumBoolProp("isVoiceMode", offsetof(W, m_isVoiceMode), false);
    e->enumBoolProp("hideLastLine", offsetof(W, m_hideLastLine), true);
    e->enumBoolProp("centerText", offsetof(W, m_centerText), false);
    e->enumStringProp("variableName", offsetof(W, m_variableName), "");
#pragma GCC diagnostic pop
    for (const char* name : {"setText", "setTag", "addText", "setAnim"}) e->enumMessage(name, text);
    for (const char* name : {"setActor", "setLetterTime", "setVarValue", "setIcon"}) e->enumMessage(name, number);
    for (const char* name : {"hideIcon", "startMovie", "endMovie"}) e->enumMessage(name, nullptr);
    e->enumStatus("isWorking", nullptr);
    e->enumEvent("textFinished", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eTextWriterEx>()) return defaultClassHandler(object, msg);
  eTextWriterEx* w = self(object);
  eString s;
  float v = 0;
  if (msg->is("setText") && stringArgument(msg, &s)) return w->setText(s, false), 1;
  if (msg->is("setTag") && stringArgument(msg, &s)) return w->setText(s, true), 1;
  if (msg->is("setAnim") && stringArgument(msg, &s)) return w->setAnim(s), 1;
  // The number arrives as a float and is truncated, so 1.9 selects index 1.
  if (msg->is("setActor") && floatArgument(msg, &v)) return w->setActor(int(v)), 1;
  if (msg->is("setLetterTime") && floatArgument(msg, &v)) return w->setLetterTime(v), 1;
  if (msg->is("setVarValue") && floatArgument(msg, &v)) return w->setVarValue(int(v)), 1;
  if (msg->is("startMovie")) return w->sendToActors("movieStarted"), 1;
  if (msg->is("endMovie")) return w->sendToActors("movieFinished"), 1;
  // Accepted with no effect; returning 1 keeps them from the default handler.
  if (msg->is("addText") || msg->is("setIcon") || msg->is("hideIcon")) return 1;
  return defaultClassHandler(object, msg);
}
