#pragma once
// Four floats that GCC and Clang keep in one SIMD register where the target has them, in scalars elsewhere; the
// particle loops use them for four-float entries, lane by lane with the same operations as the scalar formulas.
#include <cstring>

typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const void* f) {
  Float4 v;
  std::memcpy(&v, f, sizeof(v));
  return v;
}

inline void store4(void* to, Float4 v) { std::memcpy(to, &v, sizeof(v)); }
