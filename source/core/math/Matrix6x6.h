#pragma once
// Matrix6x6: a dense 6x6 float matrix, row-major, inverted by LU elimination with scaled partial pivoting.

struct Matrix6x6 {
  static constexpr int N = 6;

  float m[N * N];

  // Rows and columns counted from 1.
  float& at(int row, int col) { return m[(row - 1) * N + (col - 1)]; }
  float at(int row, int col) const { return m[(row - 1) * N + (col - 1)]; }

  void setIdentity();
  // out := a^-1; answers det(a). There is no singularity test: a singular a gives non-finite elements.
  static float invertLU(Matrix6x6& out, const Matrix6x6& a);
};
