#pragma once
// Four floats that GCC and Clang keep in one SIMD register where the target has them, in scalars elsewhere.
// Every operation works lane by lane with the rounding of the scalar one, so results do not change.
#include <cstdint>
#include <cstring>

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 loadFloat4(const void* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeFloat4(void* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// The lanes of minFloat(a, b) and maxFloat(a, b).
inline Float4 minFloat4(Float4 a, Float4 b) { return b < a ? b : a; }
inline Float4 maxFloat4(Float4 a, Float4 b) { return b > a ? b : a; }

// Each lane of x limited to lo .. hi, a NaN lane to lo: (x > lo ? x : lo), then (c < hi ? c : hi).
inline Float4 clampFloat4(Float4 x, Float4 lo, Float4 hi) {
#if defined(__SSE__)
  // The instructions give their second operand when the first is NaN.
  return __builtin_ia32_minps(__builtin_ia32_maxps(x, lo), hi);
#else
  const Float4 c = x > lo ? x : lo;
  return c < hi ? c : hi;
#endif
}

// Whether lanes 0 to 2 of a comparison mask are all set.
inline bool allXYZ(Int4 mask) { return (mask[0] & mask[1] & mask[2]) != 0; }

inline Float4 splat(float f) { return Float4{f, f, f, f}; }
