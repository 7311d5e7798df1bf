/*
 * Declares two counters: the base owns the picture grid and the value shown in it, and the life
 * counter adds a background, an icon and its own begin. The public fields hold the layout; picture
 * positions and sizes are taken from them when the grid is built, so a later change needs
 * createBullets again.
 */
#pragma once
// HUD counters shown as a grid of small pictures (bullets, lives), the first `value` of them visible; the life
// counter adds a background and an icon.
#include "ui/UIItemBase.h"

class eMaterial;

class eUIBulletCounter : public eUIItemBase {
  E_DECLARE_CLASS(eUIBulletCounter)
 public:
  eUIBulletCounter();
  ~eUIBulletCounter() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void onCountChanged(float count, float maxCount, int powerupType) override;
  void show() override;
  void hide() override;
  // Drops the grid that is there and builds a new one from the layout fields; begin calls it.
  virtual void createBullets();

  void setValue(int32_t n);
  void setMaxRows(int32_t n);
  void updateBullets();

  int32_t value() const { return m_value; }
  int32_t rowLimit() const { return m_rowLimit; }
  int32_t bulletCount() const { return m_bullets.count(); }
  // The index is not checked here and must lie below bulletCount().
  eTriMesh* bullet(int i) const { return m_bullets[i].get(); }
  eTransform* cell(int i) const { return m_cells[i].get(); }

  eString m_textureName;
  float m_bulletsOffsetX = 0;
  float m_bulletsOffsetY = 0;
  float m_bulletWidth = 64;
  float m_bulletHeight = 64;
  float m_bulletSpacingX = 0;
  float m_bulletSpacingY = 0;
  int32_t m_maxBulletsInRow = 6;
  int32_t m_maxRows = 2;
  int32_t m_defaultValue = 6;
  bool m_horizontalOrientation = true;

 private:
  void dropBullets();

  // Both arrays have the same length and order: m_cells[k] is the parent of m_bullets[k].
  eArray<eRefPtr<eTriMesh>> m_bullets;
  eArray<eRefPtr<eTransform>> m_cells;
  eRefPtr<eMaterial> m_material;
  int32_t m_rowLimit = 2;
  // setValue keeps this between 0 and rows times columns; restart copies m_defaultValue as it is.
  int32_t m_value = 0;
};

class eUILifeCounter : public eUIBulletCounter {
  E_DECLARE_CLASS(eUILifeCounter)
 public:
  eUILifeCounter();
  ~eUILifeCounter() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;

  eNode* icon() const { return m_icon.get(); }
  eNode* background() const { return m_background.get(); }
  eTransform* backgroundTransform() const { return m_bgTransform.get(); }
  eTransform* iconTransform() const { return m_iconTransform.get(); }

  eString m_iconFileName;
  float m_iconWidth = 64;
  float m_iconHeight = 64;
  eString m_bgFileName;
  float m_bgWidth = 64;
  float m_bgHeight = 64;
  ePoint2 m_bgOffset{0, 0};

 private:
  // Null while its file name is empty, so callers of icon() must allow for that.
  eRefPtr<eNode> m_icon;
  eRefPtr<eNode> m_background;
  eRefPtr<eTransform> m_bgTransform;
  eRefPtr<eTransform> m_iconTransform;
};
