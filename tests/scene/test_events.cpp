/*
 * Checks how actions turn into messages, at once or through the scene's event queue, and how a
 * table of actions fires, rearms and archives. Firing with no delay reaches the target inside the
 * call; a delayed action waits in the scene's eEventSys until update moves the time past its due
 * moment. RecorderNode keeps the names and senders it received, so order and origin can be
 * compared.
 */
#include <gtest/gtest.h>

#include "SceneTestUtil.h"
#include "engine/scene/Scene.h"
#include "engine/script/events/EventSys.h"

TEST(EventSys, ImmediateDelayedAndOnceOnlyActions) {
  eRefPtr<eScene> scene(new eScene);
  RecorderNode* target = new RecorderNode("target", scene.get());
  eAction now(target, "now", nullptr, 0, true);
  now.fire(scene.get(), nullptr);
  EXPECT_EQ(target->received, (std::vector<std::string>{"now"}));  // sent inside fire
  // Firing an action made with the last argument true disables it, so the second fire sends
  // nothing.
  EXPECT_FALSE(now.isEnabled());
  now.fire(scene.get(), nullptr);
  EXPECT_EQ(target->received.size(), 1u);

  eAction later(target, "later", new eString2("p"), 2, false);
  later.fire(scene.get(), nullptr);
  eEventSys& es = scene->eventSys();
  es.update(1);
  es.update(1);  // due exactly now: runs in the next update
  EXPECT_EQ(target->received.size(), 1u);
  es.update(0.001f);
  EXPECT_EQ(target->received, (std::vector<std::string>{"now", "later"}));
  // The sender is the node passed to fire, kept along with the waiting event.
  EXPECT_EQ(target->senders.back(), scene.get());

  // Fired in the order c, a, d, b with delays 3, 1, 4, 2, so only sorting by due time gives a, b,
  // c, d when one large update releases them all.
  eAction queued[] = {eAction(target, "c", nullptr, 3, false), eAction(target, "a", nullptr, 1, false),
                      eAction(target, "d", nullptr, 4, false), eAction(target, "b", nullptr, 2, false)};
  for (eAction& a : queued) a.fire(scene.get(), nullptr);
  EXPECT_EQ(es.pendingCount(), 4);
  target->received.clear();
  es.update(10);
  EXPECT_EQ(target->received, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(EventSys, TablesRearmAndArchiveTheirActions) {
  eRefPtr<eScene> scene(new eScene);
  // The node has no parent, so this pointer is what keeps the target alive for the test.
  eRefPtr<RecorderNode> holder(new RecorderNode);
  RecorderNode* target = holder.get();
  eRefPtr<eActionTable> table(new eActionTable);
  table->append(eAction(target, "once", nullptr, 0, true));
  eAction named;
  named.setTargetName("$observer");
  table->append(named);
  table->fireAll(scene.get(), nullptr);
  table->fireAll(scene.get(), nullptr);
  EXPECT_EQ(target->received.size(), 1u);
  // Restart enables the spent action again, which lets the third fireAll deliver a second message.
  table->restart();
  table->fireAll(scene.get(), nullptr);
  EXPECT_EQ(target->received.size(), 2u);
  // The kind follows from the name "$observer"; no node was ever set as target.
  EXPECT_EQ(table->at(1).targetKind(), eAction::TARGET_OBSERVER);

  std::vector<uint8_t> bytes = saveToBytes(table.get());
  eRefPtr<eActionTable> back = loadFromBytes<eActionTable>(bytes);
  ASSERT_EQ(back->count(), 2);
  EXPECT_STREQ(back->at(0).message().c_str(), "once");
  EXPECT_TRUE(back->at(0).isOnce());
  EXPECT_STREQ(back->at(1).targetName().c_str(), "$observer");
  EXPECT_EQ(back->at(1).targetKind(), eAction::TARGET_OBSERVER);
  EXPECT_EQ(saveToBytes(back.get()), bytes);
}
