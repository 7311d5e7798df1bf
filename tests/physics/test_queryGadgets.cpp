/*
 * Runs a trace gadget against a floor quad at z = -50 and checks where its trace ends, its
 * collision status and its statistics. The fixture begins the gadget on an actor first and then
 * writes its float properties through the class's type information. With the fixture's settings a
 * trace ends at the hero of the installed host or, without a hero, on the axis; two tests change
 * the axis property to look at the ground instead.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsTestUtil.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/QueryGadgets.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Sets a float property the way a state's assignment does: at the offset the class declares.
class FloatPropSetter : public eEnumMsg {
 public:
  FloatPropSetter(const char* name, float value) : m_name(name), m_value(value) {}
  void enumFloatProp(const char* name, int applyOffset, float) override {
    if (std::strcmp(name, m_name) == 0) offset = applyOffset;
  }
  // The class handler lists the gadget's properties to this object, and enumFloatProp() keeps the
  // offset of the matching name. An unknown name leaves -1, and the assertion returns before
  // anything is written.
  void apply(Gadget* gadget) {
    gadget->getTypeInfo()->classHandler()(gadget, this);
    ASSERT_GE(offset, 0) << m_name;
    std::memcpy(reinterpret_cast<char*>(gadget) + offset, &m_value, sizeof m_value);
  }
  int offset = -1;

 private:
  const char* m_name;
  float m_value;
};

void setFloatProp(Gadget* gadget, const char* name, float value) {
  FloatPropSetter setter(name, value);
  // The setter lives on the stack; holding a reference keeps a balanced ref and release during the
  // enumeration from bringing its count to zero.
  setter.ref();
  setter.apply(gadget);
}

struct TraceGadget : testing::Test {
  ColliderScene world;
  Actor* actor = new Actor("looker", world.scene.get());
  eRefPtr<eTraceGadget> gadget{new eTraceGadget};

  void SetUp() override {
    new eALBox(actor, eALBoxCoords{{-100, -100, -100, 100, 100, 100}});
    world.add(makeMesh(floorQuad(-50, -50, 50, 50, -50)).get());
    gadget->begin(actor, nullptr);
    setFloatProp(gadget.get(), "traceAxsis", 5);
    setFloatProp(gadget.get(), "interpolationFactorAtStart", 1);
  }
};
}  // namespace

TEST_F(TraceGadget, AimingAtTheHeroWithoutAHeroTracesAlongTheAxis) {
  ASSERT_EQ(currentHero(), nullptr);
  gadget->trace(100);
  EXPECT_TRUE(gadget->status("isCollision", nullptr));
  EXPECT_TRUE(gadget->lastTrace().end() == (ePoint3{0, 0, -100}));
}

TEST_F(TraceGadget, AimingAtTheHeroEndsAtTheInstalledHostsHero) {
  struct Host final : eGadgetHost {
    Actor* hero = nullptr;
    Actor* getHero() const override { return hero; }
  } host;
  host.hero = new Actor("hero", world.scene.get());
  host.hero->setPositionXYZ(0, 0, 80);
  host.hero->setWorldSRP(host.hero->local());
  setGadgetHost(&host);
  gadget->trace(100);
  // Taken out before the checks, because the host is a local object and the global pointer would
  // outlive it.
  setGadgetHost(nullptr);
  EXPECT_EQ(currentHero(), nullptr);
  EXPECT_TRUE(gadget->lastTrace().end() == (ePoint3{0, 0, 80}));
  EXPECT_FALSE(gadget->status("isCollision", nullptr));
}

TEST_F(TraceGadget, ADownwardTraceFindsTheGround) {
  setFloatProp(gadget.get(), "traceAxsis", -1);
  gadget->trace(-100);
  EXPECT_TRUE(gadget->status("isCollision", nullptr));
  EXPECT_FLOAT_EQ(gadget->lastTrace().abovePoint().z, -50) << "both thresholds lie at the end";
}

TEST_F(TraceGadget, ItsTracerCountsEveryTraceAndMesh) {
  setFloatProp(gadget.get(), "traceAxsis", -1);
  EXPECT_EQ(gadget->lastTrace().statisticsLine(), "no traces");
  gadget->trace(-100);
  gadget->trace(-10);
  // Two objects over two traces print as 1.00. rfind() from position 0 tests for a prefix, so the
  // rest of the line may vary.
  const std::string line = gadget->lastTrace().statisticsLine().c_str();
  EXPECT_EQ(line.rfind("2 traces, 2 objects [  1.00 o/t], ", 0), 0u) << line;
}
