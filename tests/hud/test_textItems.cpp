/*
 * Checks the HUD's text item, the timer built around a text, and the icon list. The fixture puts
 * the pictures and an image list in place before an item's begin loads them, and sets the
 * animation's delta to one second, so that run can count seconds by counting updates. Counts and
 * messages go in, and the tests read back the text, the colours, the slide state and, through
 * Listener, the events sent to the owner.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/app/TextField.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/ImageFileList.h"
#include "engine/scene/Transform.h"
#include "hud/HudScene.h"
#include "ui/IconList.h"
#include "ui/TextItem.h"

namespace {
// A data root holding the alarm clock's image list; its pictures and the timer's pane are stored in memory.
struct TextItems : HudScene {
  DataRoot root;
  eAnimate anim;
  void SetUp() override {
    HudScene::SetUp();
    root.write("menu/UserInterface/Common/zegar/zegar_01.ifl", "z1.tga\r\nz2.tga\r\n");
    storePicture("menu\\UserInterface\\Common\\zegar\\z1.tga");
    storePicture("menu\\UserInterface\\Common\\zegar\\z2.tga");
    storePicture("menu\\UserInterface\\Common\\pane.tga");
    anim.setLastDelta(eUITimerItem::TICKS_PER_SECOND);
  }
  // Runs the timer one second per update; answers the texts shown after each.
  std::string run(eUITimerItem& timer, int seconds) {
    std::string shown;
    for (int i = 0; i < seconds; ++i) {
      timer.update(&anim);
      shown += std::string(timer.text().c_str()) + " ";
    }
    return shown;
  }
};

struct Listener : Actor {
  int receiveMsg(eMsg* msg) override {
    // Keeps the name of each message in order, so comparing the whole string shows both that an
    // event came once and that no other came with it.
    heard += std::string(msg->name().c_str()) + " ";
    return 1;
  }
  std::string heard;
};
}  // namespace

TEST_F(TextItems, ATextItemShowsThePrefixAndTheCount) {
  eRefPtr<eUITextItem> item(new eUITextItem);
  item->m_prefix = "x ";
  item->m_color = int32_t(0x336699FFu);
  item->begin(hero.get(), nullptr);
  ASSERT_NE(item->textField(), nullptr);
  // Two characters of prefix and ten digits, just enough for the 12 characters of "x 2147483008"
  // below.
  EXPECT_EQ(item->textField()->capacity(), 12);
  EXPECT_STREQ(item->text().c_str(), "x 0");
  // Red is the highest byte of the colour: 0x33 is 51 / 255 = 0.2, and the blue 0x99 is 153 / 255
  // = 0.6.
  EXPECT_NEAR(item->textField()->colors(0)[0], 0.2f, 1e-6f);
  EXPECT_NEAR(item->textField()->colors(1)[2], 0.6f, 1e-6f);
  // Floats of this size lie 128 apart, so the literal is rounded to 2147483008 before the item
  // sees it.
  item->onCountChanged(2147483000.5f, 0, 0);
  EXPECT_STREQ(item->text().c_str(), "x 2147483008");
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  item->end();
  EXPECT_EQ(item->textField(), nullptr);
}

TEST_F(TextItems, AHiddenTextFieldIsNeverMadeAndTheItemStillShows) {
  eRefPtr<eUITextItem> item(new eUITextItem);
  item->m_hideTextField = true;
  item->begin(hero.get(), nullptr);
  EXPECT_EQ(item->textField(), nullptr);
  // Both calls have to cope with the text field that was not made; the count still makes the item
  // slide in.
  item->setColor(0);
  item->onCountChanged(4, 10, 0);
  EXPECT_STREQ(item->text().c_str(), "");
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  item->end();
}

TEST_F(TextItems, OnlyALowerCaseIflEndingIsAnImageList) {
  storePicture("menu\\UserInterface\\face.IFL");
  eRefPtr<eUITextItem> still(new eUITextItem);
  // The upper-case ending makes this an ordinary picture name, looked up under menu\UserInterface
  // like the list below.
  still->m_iconFileName = "face.IFL";
  still->begin(hero.get(), nullptr);
  ASSERT_NE(still->stillIcon(), nullptr);
  EXPECT_EQ(still->stillIcon()->parent()->child(0), still->stillIcon());  // the root's first child
  EXPECT_EQ(still->iconList(), nullptr);
  still->end();
  eRefPtr<eUITextItem> animated(new eUITextItem);
  animated->m_iconFileName = "Common\\zegar\\zegar_01.ifl";
  animated->begin(hero.get(), nullptr);
  EXPECT_EQ(animated->stillIcon(), nullptr);
  ASSERT_NE(animated->iconList(), nullptr);
  EXPECT_EQ(animated->iconList()->frameCount(), 2);
  animated->end();
}

TEST_F(TextItems, ATimerCountsUpAndFinishesOnce) {
  eRefPtr<Listener> owner(new Listener);
  eRefPtr<eUITimerItem> timer(new eUITimerItem);
  timer->m_maxCounter = 3;
  timer->begin(owner.get(), nullptr);
  timer->restart();
  EXPECT_STREQ(timer->text().c_str(), "00:00");
  EXPECT_EQ(run(*timer, 2), "00:00 00:00 ");  // stopped
  timer->receiveMsg(eRefPtr<eMsg>(new eMsg("start")).get());
  EXPECT_TRUE(timer->status("isStarted", nullptr));
  // The third second reaches the maximum: the timer sends "finished", stops itself and leaves the
  // text at 00:03 for the other two updates.
  EXPECT_EQ(run(*timer, 5), "00:01 00:02 00:03 00:03 00:03 ");
  EXPECT_EQ(owner->heard, "finished ");
  EXPECT_FALSE(timer->isStarted());
  EXPECT_FALSE(timer->isAlarm());  // no alarm phase set
  timer->end();
}

TEST_F(TextItems, ATimerCountsDownAndRingsItsAlarm) {
  eRefPtr<Listener> owner(new Listener);
  eRefPtr<eUITimerItem> timer(new eUITimerItem);
  timer->m_showElapsedTime = false;
  timer->m_maxCounter = 65;
  timer->m_alarmSeconds = 2;
  timer->begin(owner.get(), nullptr);
  timer->restart();
  EXPECT_STREQ(timer->text().c_str(), "01:05");
  timer->start();
  // 65 - 62 leaves 3 seconds, one more than the alarm phase of 2; the next update enters it.
  run(*timer, 62);
  EXPECT_STREQ(timer->text().c_str(), "00:03");
  EXPECT_FALSE(timer->isAlarm());
  EXPECT_EQ(run(*timer, 1), "00:02 ");
  EXPECT_TRUE(timer->isAlarm());
  EXPECT_FLOAT_EQ(timer->textField()->colors(0)[1], 0);  // red
  timer->stop();
  EXPECT_EQ(run(*timer, 3), "00:02 00:02 00:02 ");
  EXPECT_TRUE(timer->isAlarm());  // a stopped timer keeps its alarm
  timer->start();
  // The count stops at zero instead of going below, and the third update does not send "finished"
  // again.
  EXPECT_EQ(run(*timer, 3), "00:01 00:00 00:00 ");
  EXPECT_EQ(owner->heard, "finished ");
  // Rewinding keeps it stopped, alarm off and in its own colour.
  timer->setCounter(10);
  EXPECT_STREQ(timer->text().c_str(), "00:10");
  EXPECT_FALSE(timer->isAlarm());
  EXPECT_FLOAT_EQ(timer->textField()->colors(0)[1], 1);
  EXPECT_FLOAT_EQ(timer->counterSeconds(), 10);
  timer->end();
}

TEST_F(TextItems, AnIconListShowsOnlyPicturesItHas) {
  for (int i = 1; i <= 3; ++i)
    storePicture(("menu\\UserInterface\\Common\\key" + std::to_string(i) + ".tga").c_str());
  eRefPtr<eUIIconList> list(new eUIIconList);
  list->m_iconFilePrefix = "key";
  list->m_numIcons = 3;
  list->begin(hero.get(), nullptr);
  EXPECT_EQ(list->iconCount(), 3);
  EXPECT_EQ(list->iconTransform()->parent(), nullptr);
  list->showIcon(3);
  // showIcon counts from 1, selected from 0.
  EXPECT_EQ(list->selected(), 2);
  EXPECT_EQ(list->iconTransform()->parent(), static_cast<eGroup*>(list->getRoot()));
  EXPECT_NE(list->iconQuad()->material(), nullptr);
  for (int outside : {0, 4, -1}) {
    // A valid picture is shown first, so that each number outside the range has something to take
    // away: the selection, the material and the place under the root.
    list->showIcon(1);
    list->showIcon(outside);
    EXPECT_EQ(list->selected(), -1) << outside;
    EXPECT_EQ(list->iconQuad()->material(), nullptr) << outside;
    EXPECT_EQ(list->iconTransform()->parent(), nullptr) << outside;
  }
  list->showIcon(1);
  list->restart();
  EXPECT_EQ(list->selected(), -1);
  list->end();
}
