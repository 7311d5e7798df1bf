/*
 * Exercises eMatrixStack by transforming points with its top matrix and comparing where they land,
 * which also pins down the order and handedness of the transforms. Misuse of the stack, such as
 * unbalanced or excess pushes, is checked through the text of the fatal message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/math/MatrixStack.h"
#include "core/platform/Log.h"
#include "core/FatalMessage.h"

namespace {
::testing::AssertionResult near3(const ePoint3& got, const ePoint3& want) {
  if (got.equalsWithin(want, 1e-4f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << want;
}

// gtest builds a new fixture for each test, so no entry or transform carries over from one to the
// next.
class MatrixStack : public ::testing::Test {
 protected:
  ePoint3 apply(const ePoint3& p) const { return stack.top().matrix.transformPointCopy(p); }
  eMatrixStack stack;
};

TEST_F(MatrixStack, BalancedFramePassesEndAndAnExtraPushIsFatal) {
  stack.begin();
  stack.loadIdentity();
  stack.push();
  stack.push();
  stack.pop();
  stack.pop();
  stack.end();
  stack.push();
  EXPECT_EQ(fatalMessageOf([&] { stack.end(); }), "eMatrixStack::end(): stack is not empty.");
}

TEST_F(MatrixStack, PushPastTheLimitAndPopAtTheBaseAreFatal) {
  EXPECT_NE(fatalMessageOf([&] { stack.pop(); }).find("MAX_MATRIX_STACK_DEPTH"), std::string::npos);
  // The base entry takes one of the 64 levels, so 63 pushes fill the stack and the next one is
  // fatal.
  for (int i = 1; i < eMatrixStack::MAX_MATRIX_STACK_DEPTH; ++i) stack.push();
  EXPECT_NE(fatalMessageOf([&] { stack.push(); }).find("MAX_MATRIX_STACK_DEPTH (64)"), std::string::npos);
  // The refused push must leave the depth unchanged: had it counted, this pop would free no level
  // and the push after it would be fatal.
  stack.pop();
  stack.push();
}

TEST_F(MatrixStack, PushCopiesTheTopAndPopRestoresIt) {
  stack.translate({1, 2, 3});
  stack.push();
  stack.scaleUniform(5);
  // Scaling acts about the local origin, so the origin stays where the translation put it.
  EXPECT_TRUE(near3(apply({0, 0, 0}), {1, 2, 3}));
  stack.translate({1, 0, 0});
  stack.pop();
  EXPECT_TRUE(near3(apply({0, 0, 0}), {1, 2, 3}));
  EXPECT_EQ(stack.getScale(), 1);

  stack.push();
  stack.loadBase();
  EXPECT_TRUE(near3(apply({0, 0, 0}), {1, 2, 3}));
  stack.reset();
  EXPECT_TRUE(near3(apply({4, 5, 6}), {4, 5, 6}));
}

TEST_F(MatrixStack, ScalesAccumulate) {
  stack.loadIdentity();
  stack.multiplySRP(eSRP{eQuat::identity(), {0, 0, 0}, 2});
  stack.scaleUniform(3);
  EXPECT_EQ(stack.getScale(), 6);
  EXPECT_TRUE(near3(apply({1, 0, 0}), {6, 0, 0}));
}

TEST_F(MatrixStack, MultipliedTransformsActInTheLocalSpace) {
  eMatrix4 quarterTurn;
  quarterTurn.setAxisAngle({0, 0, 1}, E_PI / 2);
  stack.multiply(quarterTurn, 1);
  stack.translate({1, 0, 0});
  // The local origin moves to (1, 0, 0) first and is then turned to (0, -1, 0), so a positive
  // angle about z takes +x to -y. In the opposite order the result would be (1, 0, 0).
  EXPECT_TRUE(near3(apply({0, 0, 0}), {0, -1, 0}));

  stack.reset();
  stack.multiplySRP(eSRP{eQuat::identity(), {10, 0, 0}, 1});
  stack.multiplySRP(eSRP{eQuat{}.setAxisAngle(0, 0, 1, E_PI / 2), {0, 0, 0}, 1});
  EXPECT_TRUE(near3(apply({1, 0, 0}), {10, -1, 0})) << "the child turns about the parent's origin";
}

TEST_F(MatrixStack, Ortho2DMapsTheScreenToTheUnitSquare) {
  stack.ortho2D(0, 640, 0, 480);
  EXPECT_TRUE(near3(apply({640, 480, 0}), {1, 1, 0}));
  EXPECT_TRUE(near3(apply({0, 0, 0}), {-1, -1, 0}));
  // Depth is scaled as well: 0 stays 0 and 500 becomes -0.5.
  EXPECT_TRUE(near3(apply({320, 240, 500}), {0, 0, -0.5f}));
}

TEST_F(MatrixStack, LookAtMakesTheViewMatrix) {
  stack.lookAt({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
  // The view looks down -z with y up, so the target 10 units ahead of the eye lands at z = -10.
  EXPECT_TRUE(near3(apply({0, 0, 0}), {0, 0, -10}));
  EXPECT_TRUE(near3(apply({0, -10, 5}), {0, 5, 0}));
  EXPECT_TRUE(near3(apply({3, 0, 0}), {3, 0, -10}));
}
}  // namespace
