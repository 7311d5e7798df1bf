// The contact notifier: one event per contact begun and ended, left before right, the turn away from a wall.
#include "ScriptedGadgets.h"
#include "engine/gadgets/ContactNotifier.h"

namespace {
// Only the left contact has a handler, so the script line in the output can come from that event
// alone.
constexpr const char* WALLED = R"(?actor Walled {
  gadget eContactNotifier contacts(allowRotationModification = true rotationStep = 90.0)
  when contacts.leftContact() {
    println("script: left")
  }
}
)";

// Plays one whole frame: open it, add the contacts, then send the messages. The rotation is passed
// by reference, so a turn made in one frame is carried into the next call.
std::string frame(eContactNotifier* c, int32_t bits, eQuat& rotation) {
  StdoutCapture out;
  c->beginFrame();
  c->addContact(bits);
  c->sendContactMessages(rotation);
  return out.take();
}
}  // namespace

TEST(ContactNotifier, EachContactBeginsAndEndsOnceAndTheLeftWallTurnsTheHero) {
  ScriptedScene s;
  Actor* a = s.add(WALLED);
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* c = static_cast<eContactNotifier*>(a->findGadget(eContactNotifier::staticTypeInfo()));
  s.scene->anim().setLastDelta(1);
  eQuat rotation = eQuat::identity();
  using C = eContactNotifier;
  EXPECT_EQ(frame(c, C::CONTACT_LEFT | C::CONTACT_RIGHT, rotation), "script: left\nleftContact\nrightContact\n");
  eQuat quarter;
  // The angle counts 65536 units to the full circle: 90 x 182.04445 gives 16384, a quarter turn.
  quarter.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(90 * 182.04445f));
  // The dot product of two unit quaternions is 1 when they hold the same rotation.
  EXPECT_NEAR(rotation.dot(quarter), 1, 1e-5f);  // left wins: +90 degrees
  EXPECT_TRUE(c->status("leftContact", nullptr));
  EXPECT_EQ(frame(c, C::CONTACT_LEFT | C::CONTACT_RIGHT, rotation), "");
  // Contacts that begin are reported before those that end, even within the same frame.
  EXPECT_EQ(frame(c, C::CONTACT_FRONT, rotation), "frontContact\nleftContactOff\nrightContactOff\n");
  EXPECT_FALSE(c->status("leftContact", nullptr));
  // The front contact is still held from the frame before, so without the restart this second
  // report would be empty.
  c->restart();
  EXPECT_EQ(frame(c, C::CONTACT_FRONT, rotation), "frontContact\n");  // reported again after a restart
}
