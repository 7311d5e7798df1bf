#pragma once
// eMaterialContext: what bitmaps, textures and materials ask of the draw context, which implements it.
#include <cstdint>

class eMaterial;
class eTexTransform;

class eMaterialContext {
 public:
  // Wrap and filter bits of a texture: clamp S, clamp T, linear magnification, no mipmaps.
  virtual void setTextureParams(int32_t flags) = 0;
  // Loads the texture matrix of the transform at the context's clock; null loads the identity.
  virtual void setTexTransform(eTexTransform* transform) = 0;
  // Drops the material from the bind cache when it is the bound one.
  virtual void forgetMaterial(eMaterial* material) = 0;

  // The global draw context: registered by its constructor, cleared by its destructor.
  static eMaterialContext* global() { return s_global; }
  static void setGlobal(eMaterialContext* context) { s_global = context; }

 protected:
  ~eMaterialContext() = default;

 private:
  static inline eMaterialContext* s_global = nullptr;
};
