/*
 * Checks the dialogue writer from the language table to the shared text lines on the HUD. The
 * fixture writes a small table and loads it; setText then looks up a tag and lays its text out in
 * lines, and advance types, holds, scrolls and fades them while a listening actor counts the
 * "textFinished" events. The line and marker fields are static and shared by the writers, so a
 * writer has to be ended and released before the HUD goes down. The second fixture compiles a
 * script, where begin collects the spoken tags and the voice sets the typing pace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "HudScene.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/sound/Sample.h"
#include "engine/sound/Snd.h"
#include "engine/sound/SoundDevice.h"
#include "gadgets/ScriptedGadgets.h"
#include "synthSound.h"
#include "ui/Speaking.h"
#include "ui/TextWriterEx.h"

namespace {
constexpr int RATE = 22050;

// Empties the language table: the language files of "en" with no rows.
template <typename Files>
void clearLanguage(const Files& files) {
  // A language file is UTF-16 with the low byte first: the two mark bytes, then each ASCII
  // character followed by a zero byte.
  std::string comment = "\xFF\xFE";
  for (char c : std::string("// none\r\n")) comment += std::string{c, '\0'};
  files.write("localization/en/lang_en.ini", comment);
  files.write("localization/lang_extra.ini", comment);
  theLang.setLanguage("en");
  theLang.load();
}

// An actor that counts the "textFinished" events it receives.
struct Listener : Actor {
  int finished = 0;
  int receiveMsg(eMsg* msg) override {
    if (msg->is("textFinished")) ++finished;
    // The base class still gets the message, so counting does not change how the actor reacts.
    return Actor::receiveMsg(msg);
  }
};

struct TextWriter : HudScene {
  DataRoot root;
  eRefPtr<Listener> speaker{new Listener};
  eRefPtr<eTextWriterEx> writer{new eTextWriterEx};
  const bool wasReady = soundReady, wasOff = soundOff;

  void SetUp() override {
    HudScene::SetUp();
    eLogf_SetThrowExceptions(true);
    loadBuiltInFonts(false);
    clearLanguage(root);
    writeTexts({{"one", 0, "Hi there"},
                {"three", 0, "first line|second line|third line"},
                {"thirty", 1, "abcdefghijklmnopqrstuvwxyzabcd"},
                {"12", 1, "Spoken"},
                {"coins", 0, "Got $n coins"},
                {"lead", 0, "$n coins"},
                {"long", 0, "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"}});
    speaker->setName("speaker");
  }
  void TearDown() override {
    if (writer->isBegun()) writer->end();
    // Dropping the last writer also takes the shared lines out of the HUD, which has to happen
    // while the HUD still exists.
    writer = nullptr;
    releaseAllSamples();
    soundReady = wasReady;
    soundOff = wasOff;
    levelLoading = false;
    // The language table is global, so the texts of this test are cleared for the next one.
    clearLanguage(root);
    HudScene::TearDown();
  }
  struct Row {
    const char* tag;
    int audio;
    const char* text;
  };
  // The language table looks tags up in sorted order.
  void writeTexts(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return strcmp(a.tag, b.tag) < 0; });
    std::string bytes = "\xFF\xFE";
    for (const Row& r : rows)
      for (char c : std::string(r.tag) + ", " + std::to_string(r.audio) + ",\"" + r.text + "\"\r\n")
        bytes += std::string{c, '\0'};
    root.write("writer.ini", bytes);
    theLang.loadFile("writer.ini");
  }
  void start() { writer->begin(speaker.get(), nullptr); }
  // Advances one unit at a time until the writer goes idle or finishes; answers the units taken.
  int runUntil(bool (*done)(const eTextWriterEx&), int limit = 1000) {
    for (int t = 1; t <= limit; ++t) {
      writer->advance(1);
      if (done(*writer)) return t;
    }
    // Tells a writer that never got there from one that did; valid answers start at 1.
    return -1;
  }
};
}  // namespace

TEST_F(TextWriter, OneLineIsTypedHeldFinishedOnceAndFadedOut) {
  start();
  writer->setText("one", false);
  EXPECT_EQ(writer->glyphs(0), 8);
  EXPECT_EQ(eTextWriterEx::displayOwner(), speaker.get());
  const int finishedAt = runUntil([](const eTextWriterEx& w) { return w.isFinished(); });
  // The 8 glyphs, space included, take 3 units each, and the line is held for a while after the
  // last one.
  ASSERT_GT(finishedAt, 8 * 3);
  EXPECT_EQ(speaker->finished, 1);
  EXPECT_TRUE(writer->isFading());
  EXPECT_TRUE(writer->status("isWorking", nullptr) == false);
  const int fadedAt = runUntil([](const eTextWriterEx& w) { return w.isIdle(); });
  EXPECT_EQ(fadedAt, 8);  // the first step past the 7 units of the fade
  EXPECT_EQ(speaker->finished, 1);
  EXPECT_FALSE(eTextWriterEx::lineField(0)->flags() & eNode::ENABLED);
}

TEST_F(TextWriter, KeptLastLineSendsTextFinishedOnEveryStep) {
  writer->m_hideLastLine = false;
  start();
  writer->setText("one", false);
  ASSERT_GT(runUntil([](const eTextWriterEx& w) { return w.isFinished(); }), 0);
  for (int i = 0; i < 5; ++i) writer->advance(1);
  // One event from the step that finished the text and five from the steps after it.
  EXPECT_EQ(speaker->finished, 6);
  EXPECT_FALSE(writer->isFading());
  EXPECT_TRUE(eTextWriterEx::lineField(0)->flags() & eNode::ENABLED);
}

TEST_F(TextWriter, ThirdLineScrollsTheSecondUp) {
  start();
  writer->setText("three", false);
  EXPECT_EQ(writer->glyphs(0), 10);
  EXPECT_EQ(writer->glyphs(1), 11);
  runUntil([](const eTextWriterEx& w) { return w.glyphs(0) == 11; });
  // The old second line is line 0 now, shown opaque; the third is typed below it.
  EXPECT_EQ(writer->glyphs(1), 10);
  EXPECT_EQ(writer->line(), 1);
  EXPECT_FLOAT_EQ(eTextWriterEx::lineField(0)->colors(0)[3], 1);
  ASSERT_GT(runUntil([](const eTextWriterEx& w) { return w.isFinished(); }), 0);
  EXPECT_EQ(speaker->finished, 1);
}

TEST_F(TextWriter, EmptyTagFadesTheTextAndHidesTheMarker) {
  start();
  writer->setText("one", false);
  // Ten units at 3 per letter leave the text half typed, so the empty tag cuts it off and no
  // "textFinished" is sent.
  for (int i = 0; i < 10; ++i) writer->advance(1);
  // The marker is switched on by hand, so the check below shows that setText hides it.
  eTextWriterEx::markerField()->setFlags(eNode::SHOWN);
  writer->setText("", false);
  EXPECT_TRUE(writer->isFading());
  EXPECT_FALSE(eTextWriterEx::markerField()->flags() & eNode::SHOWN);
  EXPECT_GT(runUntil([](const eTextWriterEx& w) { return w.isIdle(); }), 0);
  EXPECT_EQ(speaker->finished, 0);
}

TEST_F(TextWriter, VariableIsReplacedUnlessItLeadsTheText) {
  writer->m_variableName = "$n";
  start();
  // The value is set before setText, which puts it into the text.
  writer->setVarValue(12);
  writer->setText("coins", false);
  EXPECT_EQ(writer->text(), eWString(u"Got 12coins"));
  writer->setText("lead", false);
  EXPECT_EQ(writer->text(), eWString(u"$n coins"));
}

TEST_F(TextWriter, LetterTimeFollowsTheVoice) {
  start();
  writer->setLetterTimeFromDuration(615);
  EXPECT_FLOAT_EQ(writer->letterTime(), 3);  // no text yet
  writer->setText("thirty", false);
  writer->setLetterTimeFromDuration(615);
  // 15 units are kept back from the voice and the rest is shared among the 30 letters: (615 - 15)
  // / 30 = 20. A voice of 15 leaves nothing to share, so the lower limit applies.
  EXPECT_FLOAT_EQ(writer->letterTime(), 20);
  writer->setLetterTimeFromDuration(15);
  EXPECT_FLOAT_EQ(writer->letterTime(), eTextWriterEx::MIN_LETTER_TIME);
}

TEST_F(TextWriter, ChecksAndMisuseAreFatal) {
  start();
  const std::string missing = fatalMessageOf([&] { writer->checkTag("nope", "setText", nullptr); });
  EXPECT_EQ(missing.rfind("setText/checkTag: Tag <nope> not found in state <>.", 0), 0u) << missing;
  EXPECT_EQ(fatalMessageOf([&] { writer->setActor(4); }), "eTextWriter::setActor() param out of range ! Param == 4 \n");
  // The second argument asks for a spoken text, which a writer without voice mode refuses.
  const std::string unvoiced = fatalMessageOf([&] { writer->setText("one", true); });
  EXPECT_EQ(unvoiced.rfind("setTag(): property 'isVoiceMode' should be set.", 0), 0u) << unvoiced;
  const std::string index = fatalMessageOf([&] { writer->checkAnim("talk", 0, nullptr); });
  EXPECT_EQ(index.rfind("setAnim/checkAnim: Actor index 0 is wrong.", 0), 0u) << index;
}

TEST_F(TextWriter, LastWriterTakesTheSharedDisplayAlong) {
  start();
  ASSERT_NE(eTextWriterEx::lineField(0), nullptr);
  // This reference keeps the field alive after the writers' shared pointer is cleared, so its
  // parent can still be looked at.
  eRefPtr<eTextField> line = eTextWriterEx::lineField(0);
  ASSERT_NE(line->parent(), nullptr);
  writer->end();
  writer = nullptr;
  EXPECT_EQ(eTextWriterEx::lineField(0), nullptr);
  EXPECT_EQ(line->parent(), nullptr);
  // TearDown calls isBegun on the writer and needs an object there.
  writer = new eTextWriterEx;
}

// A writer that lives on into the next level shows the shared lines in that level's HUD.
TEST_F(TextWriter, DisplayMovesToTheNewLevelsHud) {
  start();
  writer->end();
  ui.end();
  ui.begin(nullptr, nullptr);
  start();
  // The shared display hangs in the last UI group, with one node between the group and the line.
  eGroup* common = ui.uiGroup(ui.uiGroupCount() - 1);
  ASSERT_NE(eTextWriterEx::lineField(0)->parent(), nullptr);
  EXPECT_EQ(eTextWriterEx::lineField(0)->parent()->parent(), common);
}

// A line with more glyphs than the shared field holds gets a field sized to it in the same place.
TEST_F(TextWriter, LongLineAtASmallSizeGetsAWiderField) {
  // At this size the 78 glyphs stay on one line instead of being broken into several.
  writer->m_textSize = 0.1f;
  start();
  writer->setText("long", false);
  ASSERT_EQ(writer->glyphs(0), 78);
  EXPECT_EQ(eTextWriterEx::lineField(0)->glyphCount(), 78);
  EXPECT_GT(eTextWriterEx::lineField(0)->capacity(), 78);
}

namespace {
// A compiled talker class whose writer speaks through the actor's own eSpeaking.
struct ScriptedWriter : testing::Test {
  ScriptedScene s;
  const bool wasReady = soundReady, wasOff = soundOff;
  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    useOfflineSoundDevice();
    clearLanguage(s.files);
    std::string bytes = "\xFF\xFE";
    // The rows are written in sorted order, "12" before "one", as the table's lookup needs.
    for (char c : std::string("12, 1,\"Spoken\"\r\none, 0,\"Hi there\"\r\n")) bytes += std::string{c, '\0'};
    s.files.write("talk.ini", bytes);
    theLang.loadFile("talk.ini");
    const std::vector<int16_t> frames(size_t(2 * RATE), 20000);
    const std::vector<uint8_t> image = makeWave(frames, 1, RATE);
    s.files.write("sound/voices_en/0012.wav", std::string(image.begin(), image.end()));
  }
  void TearDown() override {
    releaseAllSamples();
    soundReady = wasReady;
    soundOff = wasOff;
    levelLoading = false;
    clearLanguage(s.files);
  }
};
}  // namespace

// A voice first asked for in the middle of a level is fatal in the sample cache: the writer finds the spoken tags
// of its script at begin and they load with the level; its speaker then plays them and sets the typing pace.
TEST_F(ScriptedWriter, SpokenTagsOfTheScriptLoadWithTheLevel) {
  Actor* a = s.add(
      "?actor Talker {\n  gadget eSpeaking speaking\n  gadget eTextWriterEx writer(isVoiceMode = true)\n"
      "  enter {\n    writer.setText(\"one\")\n    writer.setTag(\"12\")\n  }\n}\n");
  ASSERT_NE(a, nullptr);
  // begin and uploadAllSpeech run as part of loading; the flag is cleared before the script
  // starts, so speaking "12" has to find its sample already loaded.
  levelLoading = true;
  a->begin();
  auto* writer = static_cast<eTextWriterEx*>(a->findGadget(eTextWriterEx::staticTypeInfo()));
  auto* speaking = static_cast<eSpeaking*>(a->findGadget(eSpeaking::staticTypeInfo()));
  ASSERT_NE(writer, nullptr);
  // The script names two tags, but only "12" is marked as spoken.
  ASSERT_EQ(writer->samplePaths().count(), 1);
  EXPECT_EQ(writer->speaker(0), speaking);
  uploadAllSpeech();
  levelLoading = false;
  a->startScript();
  EXPECT_TRUE(writer->hasVoice());
  ASSERT_NE(speaking->sample(), nullptr);
  // The two-second voice lasts 60.5 units; less the 15 kept back, they are shared among the 6
  // letters of "Spoken", about 7.6 each.
  EXPECT_FLOAT_EQ(writer->letterTime(), (60.5f - 15) / 6);
  EXPECT_TRUE(eTextWriterEx::markerField()->flags() & eNode::SHOWN);
}

TEST_F(ScriptedWriter, UnknownTagInTheScriptStopsTheLevelAtBegin) {
  Actor* a = s.add("?actor Teller {\n  gadget eTextWriterEx writer\n  enter {\n    writer.setText(\"nope\")\n  }\n}\n");
  ASSERT_NE(a, nullptr);
  // The tag is checked in begin, before the enter block that uses it has run.
  const std::string report = fatalMessageOf([&] { a->begin(); });
  EXPECT_EQ(report.rfind("setText/checkTag: Tag <nope> not found in state <", 0), 0u) << report;
}
