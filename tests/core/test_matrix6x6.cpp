/*
 * Checks Matrix6x6::invertLU, which writes the inverse to its first argument and returns the
 * determinant of its second. The cases cover diagonals, row exchanges, pivot choice and inversion
 * in place. Several of them multiply the result back by the source through expectIdentityProduct,
 * so they need no inverse written out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix6x6.h"

namespace {
constexpr int N = Matrix6x6::N;

Matrix6x6 fromRows(const float (&rows)[N][N]) {
  Matrix6x6 a;
  // at() counts from 1 and the array from 0, so at(1, 6) takes rows[0][5].
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= N; ++c) a.at(r, c) = rows[r - 1][c - 1];
  return a;
}

void expectIdentityProduct(const Matrix6x6& a, const Matrix6x6& inv, float tolerance) {
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= N; ++c) {
      // Summing in double keeps the check's own rounding well below the float error it measures.
      double sum = 0;
      for (int k = 1; k <= N; ++k) sum += double(a.at(r, k)) * inv.at(k, c);
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, tolerance) << r << "," << c;
    }
}

TEST(Matrix6x6, IdentityAndDiagonal) {
  Matrix6x6 id, out;
  id.setIdentity();
  EXPECT_EQ(Matrix6x6::invertLU(out, id), 1);
  for (int i = 0; i < N * N; ++i) EXPECT_EQ(out.m[i], id.m[i]);

  Matrix6x6 diag = id;
  for (int i = 1; i <= N; ++i) diag.at(i, i) = float(i);
  EXPECT_FLOAT_EQ(Matrix6x6::invertLU(out, diag), 720);
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= N; ++c) EXPECT_FLOAT_EQ(out.at(r, c), r == c ? 1.0f / float(r) : 0.0f);
}

TEST(Matrix6x6, ZeroLeadingElementNeedsARowExchange) {
  // Rows 1 and 2 of the identity exchanged, with a coupling term: determinant -1 * 3.
  Matrix6x6 a = fromRows({{0, 1, 0, 0, 0, 0},
                          {1, 0, 0, 0, 0, 2},
                          {0, 0, 1, 0, 0, 0},
                          {0, 0, 0, 1, 0, 0},
                          {0, 0, 0, 0, 1, 0},
                          {0, 0, 0, 0, 0, 3}});
  Matrix6x6 out;
  EXPECT_FLOAT_EQ(Matrix6x6::invertLU(out, a), -3);
  expectIdentityProduct(a, out, 1e-6f);
}

TEST(Matrix6x6, DeterminantAndInverseOfAGeneralMatrix) {
  // Blocks [[2, 1], [1, 3]], [[5, 2], [1, 1]], [[2, 7], [4, 1]] (determinants 5, 3, -26), rows 1 and 6 exchanged.
  Matrix6x6 a = fromRows({{0, 0, 0, 0, 4, 1},
                          {1, 3, 0, 0, 0, 0},
                          {0, 0, 5, 2, 0, 0},
                          {0, 0, 1, 1, 0, 0},
                          {0, 0, 0, 0, 2, 7},
                          {2, 1, 0, 0, 0, 0}});
  Matrix6x6 out;
  // The blocks give 5 * 3 * -26 = -390, and the one row exchange flips the sign.
  EXPECT_NEAR(Matrix6x6::invertLU(out, a), 390, 1e-3);
  expectIdentityProduct(a, out, 1e-5f);
}

TEST(Matrix6x6, PivotsByScaledMagnitude) {
  // Row 1 is large but its leading element is small for its row; a raw-magnitude pivot would take it
  // and lose the small elements of the inverse to cancellation.
  Matrix6x6 a;
  a.setIdentity();
  // Measured against its row's largest element, this leading 2 counts as 2 / 2e6 = 1e-6, while the
  // leading 1 of row 2 counts as 1.
  a.at(1, 1) = 2, a.at(1, 2) = 2e6f;
  a.at(2, 1) = 1, a.at(2, 2) = 1;
  Matrix6x6 out;
  float det = Matrix6x6::invertLU(out, a);
  const double exactDet = 2 - 2e6;
  EXPECT_NEAR(det, exactDet, 1e-6 * std::fabs(exactDet));
  const double exact[2][2] = {{1 / exactDet, -2e6 / exactDet}, {-1 / exactDet, 2 / exactDet}};
  // The tolerance is relative because the exact elements run from about 5e-7 to 1; a fixed 1e-4
  // would accept zero for the small ones.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_NEAR(out.at(r + 1, c + 1), exact[r][c], 1e-4 * std::fabs(exact[r][c])) << r << "," << c;
}

TEST(Matrix6x6, OutputMayBeTheInput) {
  Matrix6x6 a;
  a.setIdentity();
  a.at(1, 1) = 4, a.at(3, 5) = 2;
  // The call overwrites a, so the product check needs a copy of the source.
  Matrix6x6 original = a;
  Matrix6x6::invertLU(a, a);
  expectIdentityProduct(original, a, 1e-6f);
}
}  // namespace
