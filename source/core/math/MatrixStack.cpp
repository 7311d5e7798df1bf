/*
 * Keeps nested transforms in a fixed array whose entry 0 is the base. A push copies the current
 * entry, the transform calls change only that copy, and a pop uncovers the untouched parent.
 * Pushes and pops have to balance before end().
 */
#include "core/math/MatrixStack.h"

#include "core/platform/Log.h"

void eMatrixStack::reset() {
  m_top = 0;
  loadIdentity();
}

void eMatrixStack::end() {
  if (m_top != 0) eFatal("eMatrixStack::end(): stack is not empty.");
}

void eMatrixStack::push() {
  // With 64 entries and one taken by the base, 63 nested pushes fit and the 64th is fatal.
  if (m_top + 1 >= MAX_MATRIX_STACK_DEPTH)
    eFatal("eMatrixStack::push(): more than MAX_MATRIX_STACK_DEPTH (%d) entries.", MAX_MATRIX_STACK_DEPTH);
  m_entries[m_top + 1] = m_entries[m_top];
  ++m_top;
}

void eMatrixStack::pop() {
  if (m_top == 0)
    eFatal("eMatrixStack::pop(): stack is empty (base entry of MAX_MATRIX_STACK_DEPTH (%d)).",
           MAX_MATRIX_STACK_DEPTH);
  --m_top;
}

void eMatrixStack::multiply(const eMatrix4& n, float factor) {
  eMatrixStackEntry& e = top();
  eMatrix4::multiplyTo(n, e.matrix, e.matrix);
  e.scale *= factor;
}

void eMatrixStack::translate(const ePoint3& v) {
  eMatrix4 t = eMatrix4::identity();
  t.m[12] = v.x;
  t.m[13] = v.y;
  t.m[14] = v.z;
  multiply(t, 1);
}

void eMatrixStack::scaleUniform(float s) {
  eMatrixStackEntry& e = top();
  // Elements 12 to 14 hold the translation, so stopping at 12 scales the axes and leaves the
  // origin where it is.
  for (int i = 0; i < 12; ++i) e.matrix.m[i] *= s;
  e.scale *= s;
}

void eMatrixStack::ortho(float left, float right, float bottom, float top, float near, float far) {
  eMatrix4 o{};
  o.at(0, 0) = 2 / (right - left);
  o.at(1, 1) = 2 / (top - bottom);
  o.at(2, 2) = -2 / (far - near);
  o.at(3, 0) = -(right + left) / (right - left);
  o.at(3, 1) = -(top + bottom) / (top - bottom);
  o.at(3, 2) = -(far + near) / (far - near);
  o.at(3, 3) = 1;
  multiply(o, 1);
}

void eMatrixStack::lookAt(const ePoint3& eye, const ePoint3& target, const ePoint3& up) {
  ePoint3 z = (eye - target).normalize();
  // An up parallel to the viewing direction would give a zero cross product, hence no x axis.
  ePoint3 x = up.cross(z).normalize();
  ePoint3 y = z.cross(x).normalize();
  eMatrix4 r{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1}};
  multiply(r, 1);
  translate(-eye);
}
