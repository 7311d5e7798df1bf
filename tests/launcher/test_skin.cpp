/*
 * Checks the skin code from its text parsing up to its reaction to the mouse. Most tests write a
 * small skin file and its bitmaps into a temporary folder, load them into a Skin, and then send
 * pointer events and read back state, notifications or the changed rectangle. The order of events
 * matters, because a press, the moves after it and the release share state inside the Skin.
 * Smaller tests cover the item splitter, the mask region and the picture loader on their own.
 */
#include <gtest/gtest.h>

#include "LauncherTestSupport.h"
#include "Skin.h"

using launcher::MouseButton;
using launcher::Skin;
using launcher::SkinError;
using launcher::SkinRect;
using launcher::splitItems;
using launcher_test::Rgb;

namespace {

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};

class SkinTest : public launcher_test::TempFolderTest {
protected:
  // A skin of a 200 x 100 black mask with the given sections after BITMAPINFO.
  std::string writeSkin(const std::string& sections, const std::string& name = "skin.ini") {
    // Rewrites mask.bmp on each call, so a test that needs another mask has to write its skin file
    // itself.
    launcher_test::writeSolidBmp(path("mask.bmp"), 200, 100, BLACK);
    // The sections follow directly after MaskBitmap, so text that starts with a bare key, such as
    // MouseOnBitmap, still belongs to BITMAPINFO.
    launcher_test::writeText(path(name), "[Version]\r\nVer=210\r\n[BITMAPINFO]\r\nMaskBitmap=mask.bmp\r\n" + sections);
    return path(name);
  }
};

}  // namespace

TEST(SplitItems, KeepsBlanksBeforeSeparatorsAndUnquotes) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // Blanks before an item are dropped but those after it stay, as in "a ". Doubled quotes inside a
  // quoted item become one, a separator at the end adds no empty item, and empty text gives no
  // items at all.
  const Case cases[] = {
      {"BUTTON_PLAY, 10, 20", {"BUTTON_PLAY", "10", "20"}},
      {"  a ,b,  c", {"a ", "b", "c"}},
      {"\"x, \"\"y\"\"\", z", {"x, \"y\"", "z"}},
      {"one two,", {"one two"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitItems(c.text, ','), c.items) << c.text;
}

TEST(RegionFromMask, GivesOneRectanglePerOpaqueRunRowByRow) {
  launcher::Picture mask;
  mask.resize(8, 3, 255);
  auto paint = [&](int x, int y) { std::fill_n(mask.pixel(x, y), 3, 0); };
  for (int x = 2; x < 5; ++x) paint(x, 0);
  paint(0, 1);
  paint(7, 1);
  // Right and bottom are exclusive: the painted pixels 2 to 4 of row 0 become {2, 0, 5, 1}. Row 1
  // has two separate runs, and row 2 is all key colour and gives nothing.
  std::vector<SkinRect> expected = {{2, 0, 5, 1}, {0, 1, 1, 2}, {7, 1, 8, 2}};
  EXPECT_EQ(launcher::regionFromMask(mask, 0x00FFFFFF, 0), expected);
}

TEST(RegionFromMask, ToleranceWidensTheKeyPerChannel) {
  launcher::Picture mask;
  mask.resize(4, 1);
  // The key is 250 per channel and the tolerance 10, counted upwards only. The first two colours
  // lie at 250 or above in each channel and are transparent; 249 and 240 fall below the key, and
  // one such channel is enough to make a pixel opaque.
  const uint8_t colours[4][3] = {{250, 250, 250}, {255, 252, 251}, {249, 255, 255}, {255, 255, 240}};
  for (int x = 0; x < 4; ++x) std::copy_n(colours[x], 3, mask.pixel(x, 0));
  std::vector<SkinRect> expected = {{2, 0, 4, 1}};
  EXPECT_EQ(launcher::regionFromMask(mask, 0x00FAFAFA, 0x000A0A0A), expected);
}

TEST_F(SkinTest, LoadsMaskShapeAndHotAreaKinds) {
  // Black covers x 1 to 4 in row 0 and x 2 to 4 in row 1, which gives the two rectangles expected
  // below. The skin file names the mask in capitals, so the load also has to find it regardless of
  // case.
  launcher_test::writeBmp(path("mask.bmp"), 6, 2, [](int x, int y) { return x >= 1 + y && x < 5 ? BLACK : WHITE; });
  launcher_test::writeText(path("shape.ini"),
                           "[Version]\r\nVer=210\r\n[BITMAPINFO]\r\nMaskBitmap=MASK.BMP\r\n"
                           "[HOTAREAINFO]\r\nCount=4\r\n"
                           "1=PLAIN, 0, 0, 2, 2, hint\r\n"
                           "2=TOGGLE, 2, 0, 2, 2, hint, FALSE\r\n"
                           "3=RADIO, 4, 0, 2, 2, hint, TRUE, modes\r\n"
                           "4=NINE, 0, 0, 1, 1, hint, TRUE, modes, extra\r\n");
  Skin skin;
  skin.loadSkinFile(path("shape.ini"));
  std::vector<SkinRect> expected = {{1, 0, 5, 1}, {2, 1, 5, 2}};
  EXPECT_EQ(skin.region(), expected);
  EXPECT_EQ(skin.width(), 6);
  EXPECT_FALSE(skin.hoverPictures());
  // The number of items decides the kind: six make a plain area, a seventh makes a toggle with its
  // state, and an eighth names the group. With nine items the state still counts but the group
  // stays empty.
  const auto& areas = skin.hotAreas();
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_FALSE(areas[0].isToggle);
  EXPECT_TRUE(areas[1].isToggle);
  EXPECT_FALSE(areas[1].checked);
  EXPECT_TRUE(areas[2].isToggle);
  EXPECT_EQ(areas[2].group, "modes");
  EXPECT_TRUE(areas[3].isToggle);
  EXPECT_TRUE(areas[3].checked);
  EXPECT_EQ(areas[3].group, "");
}

TEST_F(SkinTest, BadLinesFailNamingTheFileAndTheFaultAndKeepTheOldSkin) {
  struct Case {
    const char* sections;
    const char* fault;
  };
  // The first case fails because the splitter keeps the blank after 10. The last announces a bar
  // but gives no line for it, so the default text NOT_DEFINED is taken as a picture's file name.
  const Case cases[] = {
      {"[HOTAREAINFO]\r\nCount=1\r\n1=BUTTON_PLAY, 10 , 20, 30, 40, Play\r\n", "item 2 \"10 \" is not an integer"},
      {"[HOTAREAINFO]\r\nCount=1\r\n1=BUTTON_PLAY, 10, 20, 30\r\n", "4 items where at least 6 are needed"},
      {"[HOTAREAINFO]\r\nCount=257\r\n", "exceeds MAX_HOT_AREAS (256)"},
      {"[HOTAREAINFO]\r\nCount=-1\r\n", "Count -1 is negative"},
      {"[TRACKBARINFO]\r\nCount=65\r\n", "exceeds MAX_TRACK_BARS (64)"},
      {"[DISPLAYINFO]\r\nCount=1\r\n1=D, Arial, FALSE, FALSE, big, 0, 0, 0\r\n", "item 5 \"big\" is not an integer"},
      {"[TRACKBARINFO]\r\nCount=1\r\n", "NOT_DEFINED can't be opened"},
  };
  Skin skin;
  // Written under its own name, so that the bad files, which all use skin.ini, do not overwrite
  // it.
  skin.loadSkinFile(writeSkin("[HOTAREAINFO]\r\nCount=1\r\n1=GOOD, 0, 0, 5, 5, hint\r\n", "good.ini"));
  for (const Case& c : cases) {
    std::string file = writeSkin(c.sections);
    try {
      skin.loadSkinFile(file);
      ADD_FAILURE() << "loaded: " << c.sections;
    } catch (const SkinError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    // A failed load must leave the earlier skin whole. The count alone would not show that, since
    // some bad files also announce one area, so the id is checked too.
    ASSERT_EQ(skin.hotAreas().size(), 1u);
    EXPECT_EQ(skin.hotAreas()[0].id, "GOOD");
  }
}

TEST_F(SkinTest, OldVersionsAndGifPicturesAreReportedAndTheLoadGoesOn) {
  launcher_test::writeSolidBmp(path("mask.bmp"), 20, 10, BLACK);
  launcher_test::writeText(path("old.ini"), "[Version]\r\nVer=200\r\n[BITMAPINFO]\r\nMaskBitmap=mask.bmp\r\n"
                                            "MouseOnBitmap=hover.gif\r\n");
  Skin skin;
  std::vector<std::string> messages;
  // Has to be set before the load, because the messages arrive while the file is being read.
  skin.onMessage = [&](const std::string& text) { messages.push_back(text); };
  skin.loadSkinFile(path("old.ini"));
  EXPECT_EQ(messages, (std::vector<std::string>{"Skin File is an old version.\rPlease use skin builder to update it.",
                                                "No GIF support!"}));
  EXPECT_EQ(skin.version(), 200);
  // The skin counts as having hover pictures although the GIF was not loaded.
  EXPECT_TRUE(skin.hoverPictures());
  EXPECT_EQ(skin.width(), 20);
}

TEST_F(SkinTest, WithoutPicturesTheFirstPictureLoadFails) {
  // There is no BITMAPINFO section, so no mask is named and the load ends in an error.
  launcher_test::writeText(path("empty.ini"), "[Version]\r\nVer=210\r\n");
  Skin skin;
  EXPECT_THROW(skin.loadSkinFile(path("empty.ini")), SkinError);
}

TEST_F(SkinTest, ReleaseReportsTheElementUnderThePointer) {
  Skin skin;
  skin.loadSkinFile(writeSkin(
      "[HOTAREAINFO]\r\nCount=2\r\n1=A, 0, 0, 50, 50, a\r\n2=B, 100, 0, 50, 50, b\r\n"
      "[DISPLAYINFO]\r\nCount=1\r\n1=SCORE, Arial, TRUE, FALSE, 10, $0000FF, 120, 10, Number, 42, score, 20, 20\r\n"));
  std::vector<std::string> ups;
  skin.onMouseUpNotify = [&](const std::string& id, MouseButton, unsigned, int32_t, int32_t) { ups.push_back(id); };

  // A press on a hot area answers false; one on bare skin, as at 70, 70 below, answers true.
  EXPECT_FALSE(skin.mouseDown(MouseButton::left, 0, 10, 10));
  skin.mouseUp(MouseButton::left, 0, 110, 40);
  EXPECT_FALSE(skin.mouseDown(MouseButton::left, 0, 10, 10));
  // The point 125, 15 lies in area B and also in the display SCORE, which spans 120 to 140 across
  // and 10 to 30 down. The display is the one reported.
  skin.mouseUp(MouseButton::left, 0, 125, 15);
  EXPECT_TRUE(skin.mouseDown(MouseButton::left, 0, 70, 70));
  skin.mouseUp(MouseButton::left, 0, 70, 70);
  EXPECT_EQ(ups, (std::vector<std::string>{"B", "SCORE", ""}));
  // Releasing elsewhere does not clear the pressed mark of A; the next pointer move does.
  EXPECT_TRUE(skin.hotAreas()[0].pressed);
  skin.mouseMove(0, 70, 70);
  EXPECT_FALSE(skin.hotAreas()[0].pressed);
  skin.mouseMove(0, 125, 15);
  EXPECT_EQ(skin.hintText(), "score");
}

TEST_F(SkinTest, RightPressNeitherTogglesNorMovesTheWindow) {
  Skin skin;
  skin.loadSkinFile(writeSkin("[HOTAREAINFO]\r\nCount=1\r\n1=T, 0, 0, 50, 50, t, FALSE\r\n"));
  // A start value other than empty proves that the handler ran: a right press does notify, but
  // with an empty id even though the pointer is on T.
  std::string downId = "unset";
  skin.onMouseDownNotify = [&](const std::string& id, MouseButton, unsigned, int32_t, int32_t) { downId = id; };
  EXPECT_FALSE(skin.mouseDown(MouseButton::right, 0, 10, 10));
  EXPECT_EQ(downId, "");
  EXPECT_FALSE(skin.hotAreas()[0].checked);
  EXPECT_FALSE(skin.hotAreas()[0].pressed);
}

TEST_F(SkinTest, PressingAGroupedToggleUnchecksTheOtherMember) {
  Skin skin;
  skin.loadSkinFile(writeSkin(
      "[HOTAREAINFO]\r\nCount=2\r\n1=LOW, 0, 0, 50, 50, low, TRUE, detail\r\n2=HIGH, 100, 0, 50, 50, high, FALSE, detail\r\n"));
  skin.mouseDown(MouseButton::left, 0, 110, 10);
  skin.mouseUp(MouseButton::left, 0, 110, 10);
  EXPECT_FALSE(skin.hotAreas()[0].checked);
  EXPECT_TRUE(skin.hotAreas()[1].checked);
  // Pressing the checked member again must not uncheck it, unlike a toggle that merely flips its
  // state.
  skin.mouseDown(MouseButton::left, 0, 110, 10);
  skin.mouseUp(MouseButton::left, 0, 110, 10);
  EXPECT_TRUE(skin.hotAreas()[1].checked);
}

TEST_F(SkinTest, TrackBarClicksStopAtTheEndsOfTheTrack) {
  launcher_test::writeSolidBmp(path("thumb.bmp"), 10, 8, {128, 128, 128});
  Skin skin;
  // The track is 110 long and the thumb 10, so the thumb can travel 100 pixels and offset equals
  // position. The second bar is as long as its thumb, which leaves a travel of 0.
  skin.loadSkinFile(writeSkin("[TRACKBARINFO]\r\nCount=2\r\n1=VOLUME, thumb.bmp, thumb.bmp, 20, 40, 110, H, 50\r\n"
                              "2=FULL, thumb.bmp, thumb.bmp, 20, 80, 10, H, 30\r\n"));
  const auto& volume = skin.trackBars()[0];
  EXPECT_EQ(volume.offset, 50);
  std::vector<int32_t> positions;
  skin.onTrackBarNotify = [&](const std::string&, int32_t position) { positions.push_back(position); };

  struct Click {
    int32_t x;
    int32_t position;
    int32_t offset;
  };
  // With the thumb centred on the pointer, 5 - 5 gives 0, and 108 - 5 = 103 stops at 100. The
  // third click changes nothing, so only two positions are notified.
  const Click clicks[] = {{20 + 5, 0, 0}, {20 + 108, 100, 100}, {20 + 200, 100, 100}};
  for (const Click& c : clicks) {
    EXPECT_TRUE(skin.mouseDown(MouseButton::left, 0, c.x, 44)) << c.x;
    skin.mouseUp(MouseButton::left, 0, c.x, 44);
    EXPECT_EQ(volume.position, c.position) << c.x;
    EXPECT_EQ(volume.offset, c.offset) << c.x;
  }
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 100}));

  const auto& full = skin.trackBars()[1];
  EXPECT_EQ(full.offset, 0);
  // With no room to travel, neither the press nor the drag may move this thumb, and working out
  // its position must not divide by the travel of 0.
  EXPECT_FALSE(skin.mouseDown(MouseButton::left, 0, 25, 84));
  skin.mouseMove(0, 200, 84);
  skin.mouseUp(MouseButton::left, 0, 200, 84);
  EXPECT_EQ(full.position, 0);
  EXPECT_EQ(full.offset, 0);
}

TEST_F(SkinTest, DraggingAVerticalThumbKeepsTheGrabAndStopsAtBothEnds) {
  launcher_test::writeSolidBmp(path("thumb.bmp"), 8, 10, {128, 128, 128});
  Skin skin;
  skin.loadSkinFile(writeSkin("[TRACKBARINFO]\r\nCount=1\r\n1=V, thumb.bmp, thumb.bmp, 30, 0, 60, V\r\n"));
  const auto& bar = skin.trackBars()[0];
  // Grabs the thumb 4 pixels below its top. The travel is 60 - 10 = 50, so a move to 29 gives the
  // offset 29 - 4 = 25, which is position 50. Moves to 90 and -40 go beyond the ends and stop at
  // 50 and 0.
  EXPECT_FALSE(skin.mouseDown(MouseButton::left, 0, 33, 4));
  skin.mouseMove(0, 33, 29);
  EXPECT_EQ(bar.offset, 25);
  EXPECT_EQ(bar.position, 50);
  skin.mouseMove(0, 33, 90);
  EXPECT_EQ(bar.offset, 50);
  EXPECT_EQ(bar.position, 100);
  skin.mouseMove(0, 33, -40);
  EXPECT_EQ(bar.offset, 0);
  EXPECT_EQ(bar.position, 0);
}

TEST_F(SkinTest, PointerMovesChangeOnlyTheHoveredArea) {
  launcher_test::writeSolidBmp(path("hover.bmp"), 200, 100, WHITE);
  Skin skin;
  skin.loadSkinFile(writeSkin("MouseOnBitmap=hover.bmp\r\n[HOTAREAINFO]\r\nCount=2\r\n1=A, 10, 20, 30, 40, a\r\n"
                              "2=B, 100, 0, 50, 50, b\r\n"));
  ASSERT_TRUE(skin.hoverPictures());
  skin.mouseMove(0, 15, 25);
  EXPECT_EQ(skin.takeChanged(), (SkinRect{0, 0, 200, 100}));
  skin.mouseMove(0, 16, 26);  // the one full repaint after entering the area
  EXPECT_EQ(skin.takeChanged(), (SkinRect{0, 0, 200, 100}));
  skin.mouseMove(0, 17, 27);
  // Area A is 30 x 40 at 10, 20, so its rectangle ends at 40, 60. Only from the third move on is
  // the change limited to it.
  EXPECT_EQ(skin.takeChanged(), (SkinRect{10, 20, 40, 60}));
  EXPECT_EQ(skin.canvas().pixel(12, 22)[0], 255);
  // Taking the changed rectangle also clears it, so a second call without a new event finds
  // nothing.
  EXPECT_TRUE(skin.takeChanged().empty());

  // Leaving the area changes nothing at once; the next move repaints the whole skin, erasing the highlight.
  skin.mouseMove(0, 70, 70);
  EXPECT_TRUE(skin.takeChanged().empty());
  skin.mouseMove(0, 71, 70);
  EXPECT_EQ(skin.takeChanged(), (SkinRect{0, 0, 200, 100}));
  EXPECT_EQ(skin.canvas().pixel(12, 22)[0], 0);
}

// The picture decoder trusts a BMP's header: one that claims more than the file holds must be refused at once,
// not read byte by byte past the end.
TEST_F(SkinTest, BmpHeadersThatClaimMoreThanTheFileAreRefused) {
  launcher_test::writeSolidBmp(path("good.bmp"), 8, 4, WHITE);
  const std::string good = launcher_test::readAll(path("good.bmp"));
  // Overwrites bytes of a copy from the given offset on; good itself stays intact for the next
  // case. Numbers in a BMP are little-endian, so F8 FF FF FF at the width is -8.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string b = good;
    for (uint8_t v : bytes) b[at++] = static_cast<char>(v);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"info.bmp", patched(14, {0x28, 0x00, 0x00, 0x40}), "has a damaged BMP header"},
      {"tiny.bmp", patched(14, {0x0B, 0x00, 0x00, 0x00}), "has a damaged BMP header"},
      {"colours.bmp", patched(46, {0xFF, 0xFF, 0xFF, 0xFF}), "has a damaged BMP header"},
      {"short.bmp", good.substr(0, 20), "has a damaged BMP header"},
      {"negative.bmp", patched(18, {0xF8, 0xFF, 0xFF, 0xFF}), "has a damaged BMP header"},
      {"empty.bmp", patched(22, {0x00, 0x00, 0x00, 0x00}), "has a damaged BMP header"},
      {"os2.bmp", patched(14, {0x0C, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), "exceeds MAX_PICTURE_SIDE"},
  };
  for (const auto& c : cases) {
    launcher_test::writeText(path(c.name), c.bytes);
    try {
      launcher::loadPicture(path(c.name));
      ADD_FAILURE() << c.name << " loaded";
    } catch (const launcher::PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(path(c.name) + " " + c.fault), std::string::npos) << e.what();
    }
  }
  // The unpatched file still loads, which shows that the refusals above come from the changed
  // bytes.
  EXPECT_EQ(launcher::loadPicture(path("good.bmp")).width, 8);
}
