/*
 * Feeds eLang small language files written under a test directory and checks the entries, the
 * error texts and the choice of language. LangFiles writes the main file and the extra one, which
 * load reads into one sorted list. The parsing tests use a local eLang, while the option test goes
 * through the class handler and acts on the shared theLang. The language has to be chosen before
 * load, since it decides which file is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TestFiles.h"
#include "core/lang/Message.h"
#include "engine/app/theLang.h"
#include "engine/scene/Node.h"

namespace {
// UTF-16 little-endian bytes of a text.
std::string utf16(const std::u16string& text) {
  // The low byte goes first: U+20AC becomes the bytes AC 20.
  std::string bytes;
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

// A language file of the given lines, each ending in CR LF, after a byte-order mark.
std::string langFile(const std::u16string& lines) { return utf16(u"\uFEFF" + lines); }

std::u16string wide(const eWString& s) { return std::u16string(s.c_str(), size_t(s.length())); }

// Language files for "en" under the test's game directory; theLang is back to "en" afterwards.
class LangFiles : public TestFiles {
 public:
  // By default the extra file holds just a comment line, so it exists for load but adds no entry.
  LangFiles(const std::u16string& language, const std::u16string& extra = u"// none\r\n") {
    write("localization/en/lang_en.ini", langFile(language));
    write("localization/lang_extra.ini", langFile(extra));
  }
  // Runs also when an ASSERT leaves the test early, so a language chosen on the shared theLang
  // doesn't reach the next test.
  ~LangFiles() { theLang.setLanguage("en"); }
};

void appendTag(const eString& tag, const eWString&, void* user) {
  *static_cast<std::string*>(user) += std::string(tag.c_str()) + " ";
}

// Sends the option as a class message with no object. The result is 1 when the option was taken
// and -1 when it was refused.
int offerOption(const char* option) {
  eRefPtr<eRefMsg> msg = new eRefMsg("parseOption", new eString2(option));
  return eLang::staticTypeInfo()->classHandler()(nullptr, msg.get());
}
}  // namespace

TEST(Lang, ReadsTagsFlagsAndTextsSortedAcrossBothFiles) {
  // Blanks and tabs around the tag and the flag are dropped. A value runs to the last quote of its
  // line, so the inner quotes of B_SAY stay. Tags are narrowed to one byte a character, U+0142 to
  // B3 as in Windows code page 1250, while values keep their UTF-16 text.
  LangFiles files(u"// menu\r\n\r\n  MENU_OK , 0 ,\"OK\"\r\nB_SAY,\t12 ,\"say \"hi\"\"\r\n"
                  u"tag_\u0142,1,\"\u0142\u20AC\"\r\n",
                  u"A_FIRST,0,\"\"\r\n");
  eLang lang;
  lang.load();
  ASSERT_EQ(lang.entryCount(), 4);
  // Starts as the opposite of the expected flag, so a convert that left it alone would show.
  bool audio = true;
  EXPECT_EQ(wide(lang.convert("MENU_OK", &audio)), u"OK");
  EXPECT_FALSE(audio);
  EXPECT_EQ(wide(lang.convert("B_SAY", &audio)), u"say \"hi\"");
  EXPECT_TRUE(audio);
  EXPECT_EQ(wide(lang.convertText("tag_\xB3")), u"\u0142\u20AC");
  EXPECT_EQ(wide(lang.convertText("A_FIRST")), u"");
  // An empty tag is no error: it gives an empty text and clears the flag that B_SAY, with its 12,
  // had set.
  EXPECT_EQ(wide(lang.convert("", &audio)), u"");
  EXPECT_FALSE(audio);
  EXPECT_TRUE(lang.hasTag("A_FIRST"));
  EXPECT_FALSE(lang.find("MENU_O", &audio));

  // The order goes by byte value, so the lowercase tag comes last, and A_FIRST leads although it
  // stands in the extra file.
  std::string order;
  lang.forEach(appendTag, &order);
  EXPECT_EQ(order, "A_FIRST B_SAY MENU_OK tag_\xB3 ");
  EXPECT_EQ(engineErrorOf([&] { lang.convertText("MISSING"); }), "eLang::convert(): tag <MISSING> not found.");
}

TEST(Lang, ReplacesOnlyTheFirstOccurrence) {
  LangFiles files(u"SCORE,0,\"%n of %n\"\r\n");
  eLang lang;
  lang.load();
  EXPECT_EQ(wide(lang.convertAndReplace("SCORE", u"%n", u"two")), u"two of %n");
  EXPECT_EQ(wide(lang.convertAndReplaceNumber("SCORE", u"%n", -7)), u"-7 of %n");
  // A placeholder that doesn't occur leaves the text as it is.
  EXPECT_EQ(wide(lang.convertAndReplace("SCORE", u"%x", u"two")), u"%n of %n");
}

TEST(Lang, FormatErrorsNameTheFileTheLineAndTheFault) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  const std::string name = "localization/en/lang_en.ini";
  // The first two cases are raw bytes of odd size, 3 and 7, which can't be UTF-16. Blank and
  // comment lines count towards the reported line number. The quotes must touch the comma and the
  // line end, and a single quote can't both open and close a value. A tag of 256 characters fails
  // in a buffer of 256 because the terminator needs a place too.
  const Case cases[] = {
      {"\xFF\xFE\r", "localization/en/lang_en.ini: invalid unicode file (size = 3)."},
      {"A,0,\"x\"", "localization/en/lang_en.ini: invalid unicode file (size = 7)."},
      {langFile(u"A,0,\"x\"\n"), "localization/en/lang_en.ini: must end with w-cr-lf."},
      {langFile(u"A,0,\"x\"\r\n\r\nB, 0, \"x\"\r\n"),
       "localization/en/lang_en.ini(3): bad format for value - (\"text\" expected). Tag name B"},
      {langFile(u"A,0,\"x\" \r\n"), "localization/en/lang_en.ini(1): bad format for value - (\"text\" expected). Tag name A"},
      {langFile(u"A,0,\"\r\n"), "localization/en/lang_en.ini(1): bad format for value - (\"text\" expected). Tag name A"},
      {langFile(u"// c\r\n , 0,\"x\"\r\n"), "localization/en/lang_en.ini(2): empty token while scanning 'tag'."},
      {langFile(u"A,\r\n"), "localization/en/lang_en.ini(1): broken line while scanning 'audioFlag' (ltrim)."},
      {langFile(u"A 0 \"x\"\r\n"), "localization/en/lang_en.ini(1): broken line while scanning 'tag' (process)."},
      {langFile(u"A,0x1,\"x\"\r\n"), "localization/en/lang_en.ini(1): number expected while scanning 'audioFlag'."},
      {langFile(u"\u20AC,0,\"x\"\r\n"), "localization/en/lang_en.ini(1): 0x20AC is invalid ansi character name."},
      {langFile(std::u16string(256, u'T') + u",0,\"x\"\r\n"),
       "localization/en/lang_en.ini(1): buffer overrun while scanning 'tag' (buffer capacity = 256)."},
      {langFile(u"A," + std::u16string(64, u'1') + u",\"x\"\r\n"),
       "localization/en/lang_en.ini(1): buffer overrun while scanning 'audioFlag' (buffer capacity = 64)."},
  };
  for (const Case& c : cases) {
    TestFiles files;
    files.write(name, c.bytes);
    files.write("localization/lang_extra.ini", langFile(u"\r\n"));
    eLang lang;
    EXPECT_EQ(engineErrorOf([&] { lang.load(); }), c.message) << c.message;
  }
}

TEST(Lang, LongestTagAndFlagFit) {
  // One character below the overruns in the error cases: 255 and 63 leave room for the terminator.
  // The number is far too large for an int, yet the flag must still come out set.
  LangFiles files(std::u16string(255, u'T') + u"," + std::u16string(63, u'9') + u",\"x\"\r\n");
  eLang lang;
  lang.load();
  bool audio = false;
  EXPECT_TRUE(lang.find(std::string(255, 'T').c_str(), &audio));
  EXPECT_TRUE(audio);
}

TEST(Lang, ATagStandsOnceAcrossBothFiles) {
  // The second SAME differs in flag and text, and still it is an error and not an override.
  LangFiles files(u"A,0,\"x\"\r\nSAME,0,\"x\"\r\n", u"SAME,1,\"y\"\r\n");
  eLang lang;
  EXPECT_EQ(engineErrorOf([&] { lang.load(); }), "theLang: Duplicate tag 'SAME' in language 'en'.");
}

TEST(Lang, LanguageOptionChoosesTheFilesAndTheVoices) {
  LangFiles files(u"WHICH,0,\"en\"\r\n");
  files.write("localization/fr/lang_fr.ini", langFile(u"WHICH,0,\"fr\"\r\n"));
  EXPECT_EQ(offerOption("-lang=fr"), 1);
  EXPECT_STREQ(theLang.language().c_str(), "fr");
  EXPECT_STREQ(theLang.voiceLanguage().c_str(), "fr");
  theLang.load();
  EXPECT_EQ(wide(theLang.convertText("WHICH")), u"fr");

  // Choosing a language succeeds without its files; only load misses them. The voices fall back to
  // "en" here, unlike for "fr".
  EXPECT_EQ(offerOption("-lang=nl"), 1);
  EXPECT_STREQ(theLang.voiceLanguage().c_str(), "en");
  EXPECT_EQ(engineErrorOf([] { theLang.load(); }), "File not found: localization/nl/lang_nl.ini");

  // The option is matched with its case and needs the "=". A refused option leaves the earlier
  // "nl" in place.
  EXPECT_EQ(offerOption("-Lang=de"), -1);
  EXPECT_EQ(offerOption("-language"), -1);
  EXPECT_STREQ(theLang.language().c_str(), "nl");
  eMsg other("parseOption");
  EXPECT_EQ(eLang::handleClassMsg(nullptr, &other), -1);
}

TEST(Lang, PrintsTheLanguageAndEveryEntry) {
  LangFiles files(u"B,0,\"b\u00E9\"\r\nA,0,\"a\"\r\n");
  eLang lang;
  lang.load();
  testing::internal::CaptureStdout();
  lang.print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "langID:   en\nA = a\nB = b\xC3\xA9\n");
}

TEST(Lang, EveryBuiltLanguageFileLoads) {
  // Both paths are global, so they are put back at the end. The loop uses EXPECT and not ASSERT,
  // which would return before that.
  const eString oldGame = getGameDirectory(), oldRemote = getRemoteCommonPath();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  for (const char* code : {"pl", "en", "de", "es", "it", "fr", "nl"}) {
    eLang lang;
    lang.setLanguage(code);
    EXPECT_EQ(engineErrorOf([&] { lang.load(); }), "<no error>") << code;
    EXPECT_TRUE(lang.hasTag("mp_waiting_for_server")) << code;
  }
  setGameDirectory(oldGame);
  setRemoteCommonPath(oldRemote);
}
