#pragma once
// eMatrixStack: the fixed-depth stack of transforms, each with its accumulated uniform scale, that drawing walks.
#include "core/math/Maths.h"

struct eMatrixStackEntry {
  eMatrix4 matrix;
  float scale;
};

class eMatrixStack {
 public:
  static constexpr int MAX_MATRIX_STACK_DEPTH = 64;

  eMatrixStack() { reset(); }

  // The base entry becomes the top, holding the identity.
  void reset();
  void begin() {}
  // Fatal unless every push was popped.
  void end();
  void push();
  void pop();

  eMatrixStackEntry& top() { return m_entries[m_top]; }
  const eMatrixStackEntry& top() const { return m_entries[m_top]; }
  void loadIdentity() { load(eMatrix4::identity(), 1); }
  void load(const eMatrix4& matrix, float scale) { m_entries[m_top] = {matrix, scale}; }
  void loadBase() { m_entries[m_top] = m_entries[0]; }
  eMatrix4 getMatrix() const { return top().matrix; }
  float getScale() const { return top().scale; }

  // top := n * top: n acts in the local space of what is already on the stack.
  void multiply(const eMatrix4& n, float factor);
  void multiplySRP(const eSRP& t) { multiply(t.toMatrix(), t.scale); }
  void translate(const ePoint3& v);
  void scaleUniform(float s);
  void ortho(float left, float right, float bottom, float top, float near, float far);
  void ortho2D(float left, float right, float bottom, float top) { ortho(left, right, bottom, top, -1000, 1000); }
  // The view of a camera at eye looking at target with up as its up direction.
  void lookAt(const ePoint3& eye, const ePoint3& target, const ePoint3& up);

 private:
  eMatrixStackEntry m_entries[MAX_MATRIX_STACK_DEPTH];
  int m_top = 0;
};
