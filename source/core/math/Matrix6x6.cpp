/*
 * Inverts a matrix by triangulating a working copy while the same row steps act on an identity,
 * then solving the inverse column by column from the last row up; rows are exchanged only in perm.
 */
#include "core/math/Matrix6x6.h"

#include <cmath>

void Matrix6x6::setIdentity() {
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= N; ++c) at(r, c) = r == c ? 1.0f : 0.0f;
}

float Matrix6x6::invertLU(Matrix6x6& out, const Matrix6x6& a) {
  // Working on a copy lets out be the same matrix as a.
  Matrix6x6 lu = a;
  Matrix6x6 rhs;
  rhs.setIdentity();
  // Rows stay in place; perm[i] is the row used as the i-th.
  int perm[N + 1];
  float rowScale[N + 1];
  float sign = 1;
  for (int i = 1; i <= N; ++i) {
    perm[i] = i;
    rowScale[i] = 0;
    for (int j = 1; j <= N; ++j) rowScale[i] = std::fmax(rowScale[i], std::fabs(lu.at(i, j)));
  }
  // Pivots are compared relative to their row's largest original element: 2 in a row of maximum
  // 100 scores 0.02 and loses to 1 in a row of maximum 1.
  auto scaled = [&](int row, int col) { return rowScale[row] != 0 ? std::fabs(lu.at(row, col)) / rowScale[row] : 0; };

  for (int k = 1; k < N; ++k) {
    int pivot = k;
    float best = scaled(perm[k], k);
    for (int i = k + 1; i <= N; ++i) {
      float v = scaled(perm[i], k);
      if (v > best) best = v, pivot = i;
    }
    if (pivot != k) {
      int t = perm[k];
      perm[k] = perm[pivot];
      perm[pivot] = t;
      sign = -sign;
    }
    int p = perm[k];
    for (int i = k + 1; i <= N; ++i) {
      int r = perm[i];
      float f = lu.at(r, k) / lu.at(p, k);
      for (int j = k + 1; j <= N; ++j) lu.at(r, j) -= f * lu.at(p, j);
      lu.at(r, k) = f;
      for (int j = 1; j <= N; ++j) rhs.at(r, j) -= f * rhs.at(p, j);
    }
  }

  for (int c = 1; c <= N; ++c) {
    float x[N + 1];
    for (int i = N; i >= 1; --i) {
      float sum = 0;
      for (int j = i + 1; j <= N; ++j) sum += lu.at(perm[i], j) * x[j];
      x[i] = (rhs.at(perm[i], c) - sum) / lu.at(perm[i], i);
    }
    for (int i = 1; i <= N; ++i) out.at(i, c) = x[i];
  }

  // Each row exchange negates the determinant, so the product of the pivots starts from sign.
  float det = sign;
  for (int i = 1; i <= N; ++i) det *= lu.at(perm[i], i);
  return det;
}
