/*
 * Checks what the engine's lights send to GL by calling setup with a slot number and reading that
 * slot back, and how an environment shares out the eight slots while it draws its children. World
 * transforms are set by hand because most of these tests run no scene update, and the fixture puts
 * a known view at the base of the matrix stack. The tests without GL cover archives, clones, text
 * dumps and the position procedure offered to scripts.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "LightsTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "core/lang/EnumMsg.h"

namespace {
using Vec4 = std::array<float, 4>;

// Reads one parameter of a GL light; the light enums are consecutive, so the slot is added to the
// first. Attenuations fill only the first component and the others stay 0. A position comes back
// in eye space, as GL transforms it when it is set.
Vec4 lightParam(int slot, GLenum name) {
  Vec4 v{};
  glGetLightfv(GLenum(GL_LIGHT0 + slot), name, v.data());
  return v;
}

Vec4 vec(const float* c) { return {c[0], c[1], c[2], c[3]}; }

void setColours(eLight* light, Vec4 diffuse, Vec4 ambient, Vec4 specular) {
  for (int i = 0; i < 4; ++i) {
    light->diffuse[i] = diffuse[i];
    light->ambient[i] = ambient[i];
    light->specular[i] = specular[i];
  }
}

// The turn is about the z axis; the default of 0 leaves the rotation out.
eSRP placedAt(const ePoint3& pos, int32_t yaw16 = 0) {
  eSRP srp = eSRP::identity();
  srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, yaw16);
  srp.pos = pos;
  return srp;
}

// A transform whose world SRP is set directly, as the scene update would leave it.
eTransform* placedTransform(const char* name, eGroup* parent, const eSRP& world) {
  // The world SRP is stored as given and not combined with the parent's, so a caller must pass the
  // full world placement.
  auto* t = new eTransform(name, parent);
  t->setSRP(world);
  t->setWorldSRP(world);
  return t;
}

// The base class is constructed before ctx, so the GL context is asked for before the draw context
// is made.
class LightsTest : public LightsGLTest {
 protected:
  void SetUp() override {
    LightsGLTest::SetUp();
    // The view: the base entry of the matrix stack.
    ctx.matrixStack.reset();
    ctx.matrixStack.translate(VIEW_OFFSET);
  }
  // Shifts positions but not directions: a light at world z = 7 reads back as -93, while a
  // directional light is unchanged.
  static constexpr ePoint3 VIEW_OFFSET{0, 0, -100};
  eDrawContext ctx;
};

void expectNear(const Vec4& actual, const Vec4& expected) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

TEST_F(LightsTest, ColoursScaleWithTheAlphaOnlyUnderAVisibilityController) {
  eRefPtr<eOmniLight> light = new eOmniLight;
  setColours(light.get(), {1, 0.8f, 0.6f, 1}, {0.4f, 0.2f, 0.1f, 0.5f}, {0.2f, 0.2f, 0.2f, 1});
  // With no visibility controller the alpha must have no effect, so the colours read below are the
  // full ones.
  light->setAlpha(0.5f);
  light->setup(ctx, 3);
  expectNear(lightParam(3, GL_DIFFUSE), {1, 0.8f, 0.6f, 1});

  light->setVisibilityCtrl(new eFloatLeafCtrl(0.5f));
  // The update evaluates the controller; the next setup then multiplies all four components by
  // 0.5, so diffuse 0.8 becomes 0.4 and the ambient alpha 0.5 becomes 0.25.
  light->update(nullptr, 1, 0, nullptr, false);
  light->setup(ctx, 3);
  expectNear(lightParam(3, GL_DIFFUSE), {0.5f, 0.4f, 0.3f, 0.5f});
  expectNear(lightParam(3, GL_AMBIENT), {0.2f, 0.1f, 0.05f, 0.25f});
  expectNear(lightParam(3, GL_SPECULAR), {0.1f, 0.1f, 0.1f, 0.5f});
  EXPECT_EQ(getStartAlpha(light.get()), 0.5f);
}

TEST_F(LightsTest, AnOmniLightSitsInItsAncestorTransformSeenFromTheView) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eTransform* t = placedTransform("t", root.get(), placedAt({10, 20, 30}, 0x4000));
  auto* light = new eOmniLight;
  light->attachTo(t);
  light->position = {1, 0, 0};
  light->constantAttenuation = 0.5f;
  light->linearAttenuation = 0.25f;
  light->quadraticAttenuation = 0.125f;
  glMatrixMode(GL_MODELVIEW);
  // Starts from identity so that a matrix left behind by setup shows up in the check at the end.
  glLoadIdentity();
  light->setup(ctx, 7);

  // The expected value is built by hand: light space to world through the parent, then the view's
  // shift. The w of 1 marks a light with a place.
  ePoint3 world = t->world().transformPoint(light->position);
  expectNear(lightParam(7, GL_POSITION),
             {world.x + VIEW_OFFSET.x, world.y + VIEW_OFFSET.y, world.z + VIEW_OFFSET.z, 1});
  EXPECT_EQ(lightParam(7, GL_CONSTANT_ATTENUATION)[0], 0.5f);
  EXPECT_EQ(lightParam(7, GL_LINEAR_ATTENUATION)[0], 0.25f);
  EXPECT_EQ(lightParam(7, GL_QUADRATIC_ATTENUATION)[0], 0.125f);
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_EQ(modelView[0], 1);
  // Element 14 is the z translation, where the view's -100 would show if setup left its matrix
  // loaded.
  EXPECT_EQ(modelView[14], 0) << "the GL matrix is restored";
}

TEST_F(LightsTest, ADirectionalLightPointsInItsSpaceInEyeSpaceOrAtItsTarget) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eTransform* holder = placedTransform("holder", root.get(), placedAt({100, 0, 0}, 0x4000));
  auto* light = new eDirectionalLight;
  light->attachTo(holder);
  light->direction = {1, 0, 0};

  // In the holder's space: rotated by it, not moved by the view's translation.
  light->setup(ctx, 0);
  // Only the holder's rotation counts. With w = 0 neither its x = 100 nor the view's -100 enters
  // the result.
  ePoint3 turned = holder->world().rot.rotateVector(light->direction);
  expectNear(lightParam(0, GL_POSITION), {turned.x, turned.y, turned.z, 0});

  // In eye space neither the holder's rotation nor the view's applies. The view is turned here so
  // that a wrong use of it would change the (1, 0, 0) expected.
  setNodeFlag16(light, true);
  ctx.matrixStack.reset();
  ctx.matrixStack.multiplySRP(placedAt({0, 0, 0}, 0x2000));
  light->setup(ctx, 1);
  expectNear(lightParam(1, GL_POSITION), {1, 0, 0, 0});
  setNodeFlag16(light, false);
  EXPECT_FALSE(light->hasFlags(eDirectionalLight::EYE_SPACE));

  // Back to an identity view, so that the eye-space values below equal the world ones.
  ctx.matrixStack.reset();
  eTransform* target = placedTransform("target", root.get(), placedAt({40, -30, 5}));
  light->setTarget(target);
  light->setup(ctx, 2);
  // The direction runs from the target to the light's holder: 100 - 40 = 60, 0 - (-30) = 30, 0 - 5
  // = -5. It is not normalized, and setup writes it back into the light.
  EXPECT_EQ(light->direction, (ePoint3{60, 30, -5})) << "the stored direction follows the target";
  expectNear(lightParam(2, GL_POSITION), {60, 30, -5, 0});

  // Light and target now share one place, so the difference is zero and has to come through as a
  // plain zero vector.
  target->setWorldSRP(holder->world());
  light->setup(ctx, 2);
  EXPECT_EQ(light->direction, (ePoint3{0, 0, 0}));
}

TEST_F(LightsTest, AnAmbientLightGivesOnlyItsAmbientColour) {
  eRefPtr<eAmbientLight> light = new eAmbientLight;
  EXPECT_EQ(vec(light->diffuse), (Vec4{0, 0, 0, 0}));
  // Diffuse and specular are set to white on purpose: setup must send zeros for both whatever the
  // fields hold.
  setColours(light.get(), {1, 1, 1, 1}, {0.3f, 0.2f, 0.1f, 1}, {1, 1, 1, 1});
  light->setup(ctx, 2);
  expectNear(lightParam(2, GL_DIFFUSE), {0, 0, 0, 0});
  expectNear(lightParam(2, GL_AMBIENT), {0.3f, 0.2f, 0.1f, 1});
  expectNear(lightParam(2, GL_SPECULAR), {0, 0, 0, 0});
  EXPECT_TRUE(light->isInfinite());
}

TEST_F(LightsTest, LightMarkersLeaveTheMatricesAndTheLightingAsTheyWere) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eTransform* holder = placedTransform("holder", root.get(), placedAt({10, 0, 0}, 0x1000));
  auto* omni = new eOmniLight;
  omni->quadraticAttenuation = 0.01f;
  auto* aimed = new eDirectionalLight;
  aimed->setTarget(placedTransform("target", root.get(), placedAt({0, 50, 0})));
  // Four lights cover the different ways a direction or place is found: a position, a target, the
  // holder's space and eye space.
  auto* inItsSpace = new eDirectionalLight;
  auto* inEyeSpace = new eDirectionalLight;
  setNodeFlag16(inEyeSpace, true);
  ctx.lightMarkers = true;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Lighting is switched on first, so a marker that turns it off for its own drawing has to turn
  // it on again.
  glEnable(GL_LIGHTING);
  for (eLight* l : {static_cast<eLight*>(omni), static_cast<eLight*>(aimed), static_cast<eLight*>(inItsSpace),
                    static_cast<eLight*>(inEyeSpace)}) {
    l->attachTo(holder);
    l->setup(ctx, 4);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // Element 12 is the x translation; the holder's x = 10 would show here if a marker left its
    // matrix behind.
    EXPECT_EQ(modelView[12], 0) << l->getTypeInfo()->name;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << l->getTypeInfo()->name;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << l->getTypeInfo()->name;
  }
  glDisable(GL_LIGHTING);
  EXPECT_NO_THROW(ctx.matrixStack.end()) << "every push of the matrix stack is popped";
}

// Records, while the environment's subtree is drawn, which GL lights are on and where they point.
class LightProbe : public eNode {
 public:
  // The flag has to match the context's pass filter, or the probe would not be drawn and its lists
  // would stay empty.
  LightProbe() { setDrawPassFlags(DRAW_PASS_D1); }
  void innerDraw(eDrawContext& ctx) override {
    // A lit state is set before reading, so the values are those a lit mesh would be drawn with,
    // and it is taken off again afterwards.
    ctx.setMaterialState(lit.get());
    for (int i = 0; i < 8; ++i) enabled.push_back(glIsEnabled(GLenum(GL_LIGHT0 + i)) == GL_TRUE);
    for (int i = 0; i < 8; ++i) positions.push_back(lightParam(i, GL_POSITION));
    ctx.setMaterialState(nullptr);
  }
  eRefPtr<eMaterialState> lit = new eMaterialState;
  std::vector<bool> enabled;
  std::vector<Vec4> positions;
};

TEST_F(LightsTest, AnEnvironmentGivesInfiniteLightsTheLowSlotsAndOthersTheHighOnes) {
  // All eight start disabled, so a light found on inside the draw was turned on by the
  // environment.
  for (int i = 0; i < 8; ++i) glDisable(GLenum(GL_LIGHT0 + i));
  eRefPtr<eEnvironment> env = new eEnvironment("env");
  auto* omni = new eOmniLight;
  omni->position = {5, 6, 7};
  auto* sun = new eDirectionalLight;
  sun->direction = {0, 0, 1};
  auto* sky = new eAmbientLight;
  for (eLight* l : {static_cast<eLight*>(omni), static_cast<eLight*>(sun), static_cast<eLight*>(sky)}) {
    env->attachChild(l);
    // Being a child and being in the light list are separate, so each light is registered both
    // ways.
    env->addLight(l);
  }
  auto* probe = new LightProbe;
  env->attachChild(probe);
  ctx.passFilter = eNode::DRAW_PASS_D1;
  // No observer begins a frame here, so the pass and the cull state are filled in by hand before
  // the draw.
  ctx.cullState = eObserver::VF_INSIDE;
  env->outerDraw(ctx);

  // The omni light was added first but takes slot 7, counted down from the top. The sun and the
  // ambient light are infinite and take 0 and 1 in the order they were added.
  EXPECT_EQ(probe->enabled, (std::vector<bool>{true, true, false, false, false, false, false, true}));
  expectNear(probe->positions[0], {0, 0, 1, 0});
  expectNear(probe->positions[7], {5, 6, 7 + VIEW_OFFSET.z, 1});
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(glIsEnabled(GLenum(GL_LIGHT0 + i))) << "light " << i << " after the draw";
  EXPECT_EQ(sun->flags() & eNode::DRAW_PASS_BITS, eNode::DRAW_PASS_D3) << "lights are not drawn in the frame passes";
}

TEST(Lights, ArchiveAndCloneKeepEveryFieldAndTheTargetLink) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  auto* sun = new eDirectionalLight;
  sun->setName("sun");
  sun->attachTo(root.get());
  eTransform* target = placedTransform("target", root.get(), placedAt({1, 2, 3}));
  sun->direction = {0.5f, 0.25f, 1};
  sun->setTarget(target);
  setColours(sun, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.9f, 1, 0.75f, 0.125f});
  auto* lamp = new eOmniLight;
  lamp->setName("lamp");
  lamp->attachTo(root.get());
  lamp->position = {7, 8, 9};
  lamp->constantAttenuation = 2;
  lamp->linearAttenuation = 3;
  lamp->quadraticAttenuation = 4;
  auto* sky = new eAmbientLight;
  sky->setName("sky");
  sky->attachTo(root.get());

  // Runs the same checks on the loaded and the cloned tree, with how naming the one that failed.
  // The casts come before the type checks, but their results are used as lights only after the
  // ASSERTs have passed.
  auto check = [](eGroup* copy, const char* how) {
    auto* s = static_cast<eDirectionalLight*>(copy->findChild("sun"));
    auto* l = static_cast<eOmniLight*>(copy->findChild("lamp"));
    auto* a = copy->findChild("sky");
    ASSERT_TRUE(s && s->isKindOf<eDirectionalLight>()) << how;
    ASSERT_TRUE(l && l->isKindOf<eOmniLight>()) << how;
    ASSERT_TRUE(a && a->isKindOf<eAmbientLight>()) << how;
    // The link has to lead to the target inside the copied tree; a pointer to the original's
    // target would fail.
    EXPECT_EQ(s->target(), copy->findChild("target")) << how;
    EXPECT_EQ(s->direction, (ePoint3{0.5f, 0.25f, 1})) << how;
    EXPECT_EQ(vec(s->diffuse), (Vec4{0.1f, 0.2f, 0.3f, 0.4f})) << how;
    EXPECT_EQ(vec(s->ambient), (Vec4{0.5f, 0.6f, 0.7f, 0.8f})) << how;
    EXPECT_EQ(vec(s->specular), (Vec4{0.9f, 1, 0.75f, 0.125f})) << how;
    EXPECT_EQ(l->position, (ePoint3{7, 8, 9})) << how;
    EXPECT_EQ(l->constantAttenuation, 2) << how;
    EXPECT_EQ(l->linearAttenuation, 3) << how;
    EXPECT_EQ(l->quadraticAttenuation, 4) << how;
    EXPECT_EQ(vec(static_cast<eLight*>(a)->diffuse), (Vec4{0, 0, 0, 0})) << how;
  };
  eRefPtr<eGroup> loaded = loadFromBytes<eGroup>(saveToBytes(root.get()));
  check(loaded.get(), "loaded");

  // Counted after loading, so the loaded lights are already in it and the clone must add exactly
  // its own three.
  int live = eLight::liveCount();
  Cloner cloner;
  eRefPtr<eGroup> cloned = cloner.cloneAs(root.get());
  check(cloned.get(), "cloned");
  EXPECT_EQ(eLight::liveCount(), live + 3);
  EXPECT_NE(static_cast<eDirectionalLight*>(cloned->findChild("sun"))->target(), target);
}

TEST(Lights, DumpsShowColoursAttenuationAndTarget) {
  auto dump = [](eNode* n) {
    std::ostringstream os;
    n->print(os, 2);
    return os.str();
  };
  eRefPtr<eOmniLight> lamp = new eOmniLight;
  // A new light prints its defaults. With a quadratic factor of 0 there is no far attenuation
  // line; 0.25 below brings one with radius 2.
  std::string near = dump(lamp.get());
  EXPECT_NE(near.find("ambient:  1 1 1 1\ndiffuse:  1 1 1 1\nspecular: 0 0 0 0\n"), std::string::npos) << near;
  EXPECT_NE(near.find("  atten: c: 1, l: 0, q: 0\n"), std::string::npos) << near;
  EXPECT_EQ(near.find("far atten"), std::string::npos) << near;
  lamp->quadraticAttenuation = 0.25f;
  EXPECT_NE(dump(lamp.get()).find("  far atten start radius: c: 2\n"), std::string::npos);

  eRefPtr<eDirectionalLight> sun = new eDirectionalLight;
  EXPECT_NE(dump(sun.get()).find("  target = null\n"), std::string::npos);
  eRefPtr<eTransform> target = new eTransform("tgt", nullptr);
  sun->setTarget(target.get());
  std::ostringstream address;
  // The address goes through a stream as a void pointer because its text form depends on the
  // platform.
  address << static_cast<void*>(target.get());
  EXPECT_NE(dump(sun.get()).find("  target name: tgt, target address: " + address.str() + "\n"), std::string::npos);
}

// Collects the stack procedures a class declares.
class ProcCollector : public eEnumMsg {
 public:
  // Each call adds one entry to all four lists, so an index means the same procedure in each of
  // them.
  void enumStackProc(const char* name, eStackProc proc, const eTypeInfo* owner, uint32_t signature) override {
    names.push_back(name);
    procs.push_back(proc);
    owners.push_back(owner);
    signatures.push_back(signature);
  }
  std::vector<std::string> names;
  std::vector<eStackProc> procs;
  std::vector<const eTypeInfo*> owners;
  std::vector<uint32_t> signatures;
};

TEST(Lights, AnOmniLightDeclaresSetPositionForScripts) {
  eRefPtr<ProcCollector> collector = new ProcCollector;
  // The class handler is called with no object: it reports what the class declares, and the
  // collector receives it.
  eOmniLight::classHandler(nullptr, collector.get());
  ASSERT_EQ(collector->names, (std::vector<std::string>{"setPosition"}));
  EXPECT_EQ(collector->signatures[0], 476u);
  EXPECT_EQ(collector->owners[0], eOmniLight::staticTypeInfo());
  EXPECT_EQ(eOmniLight::staticTypeInfo()->classHandler(), &eOmniLight::classHandler);

  eRefPtr<eOmniLight> lamp = new eOmniLight;
  // The stack grows upwards and its top is one past the last cell. The 99 lies below the three
  // arguments, pushed as x, y, z, to show that the call leaves it alone.
  ScriptCell stack[4] = {cellFromInt(99), cellFromFloat(1.5f), cellFromFloat(-2), cellFromFloat(3)};
  ScriptCell* top = collector->procs[0](lamp.get(), stack + 4);
  // Three cells are consumed and no result is pushed, so the top falls from stack + 4 to stack +
  // 1.
  EXPECT_EQ(top, stack + 1);
  EXPECT_EQ(lamp->position, (ePoint3{1.5f, -2, 3}));
}
}  // namespace
