#pragma once
// HUD items that show a quantity as a filled bar: a bar mesh under the item's root, the same with an extension
// for maxima above a threshold, and a bar of three pictures drawn straight in screen space.
#include "ui/BarModifiers.h"
#include "ui/UIItemBase.h"

class eMaterial;
class eTransform;
class eTriMesh;

// A bar mesh filled to the counter's share of its maximum, with an optional picture drawn over it.
class eUIBarItem : public eUIItemBase {
  E_DECLARE_CLASS(eUIBarItem)
 public:
  eUIBarItem();
  ~eUIBarItem() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void onCountChanged(float count, float maxCount, int powerupType) override;

  eBarMeshModyfier* barModifier() const { return m_barModifier.get(); }
  eTriMesh* barMesh() const { return m_barMesh.get(); }
  eNode* foreground() const { return m_foreground.get(); }

  float m_width = 128;
  float m_height = 48;
  float m_foregroundWidth = 128;
  float m_foregroundHeight = 64;
  eString m_foregroundName;

 protected:
  eRefPtr<eBarMeshModyfier> m_barModifier;
  eRefPtr<eTriMesh> m_barMesh;
  eRefPtr<eNode> m_foreground;
};

// A bar item whose maxima above maxUnextendedCount add an extension bar, in a frame, right of the plain bar.
class eUIExtendedBarItem : public eUIBarItem {
  E_DECLARE_CLASS(eUIExtendedBarItem)
 public:
  eUIExtendedBarItem();
  ~eUIExtendedBarItem() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void onCountChanged(float count, float maxCount, int powerupType) override;

  eBarMeshModyfier* extensionModifier() const { return m_extModifier.get(); }
  eTriMesh* extensionMesh() const { return m_extMesh.get(); }
  eNode* extensionFrame() const { return m_extFrame.get(); }
  eTransform* extensionTransform() const { return m_extTransform.get(); }

  float m_maxUnextendedCount = 100;
  eString m_extName;

 private:
  eRefPtr<eBarMeshModyfier> m_extModifier;
  eRefPtr<eTrivialMeshModifier> m_frameModifier;
  eRefPtr<eTriMesh> m_extMesh;
  eRefPtr<eNode> m_extFrame;
  eRefPtr<eTransform> m_extTransform;
};

// A bar, its border and an icon, three textured quads drawn at screenPos through a draw proxy; the script sets
// its value and maximum.
class eUIBarItem2 : public eUIItemBase, public eDrawProxyTarget {
  E_DECLARE_CLASS(eUIBarItem2)
 public:
  eUIBarItem2();
  ~eUIBarItem2() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void draw(eDrawContext& ctx) override;

  void setMax(float m);
  void setValue(float v);
  float fraction() const { return m_fraction; }
  float value() const { return m_value; }
  float maximum() const { return m_maximum; }

  eString m_barTextureName;
  eString m_borderTextureName;
  eString m_iconTextureName;
  ePoint2 m_barSize{100, 30};
  ePoint2 m_borderSize{104, 34};
  ePoint2 m_iconSize{32, 32};
  ePoint2 m_barOffset{2, 2};
  ePoint2 m_iconOffset{0, 0};
  float m_defaultMax = 100;

 private:
  void updateFraction() { m_fraction = m_maximum > 0 ? m_value / m_maximum : 0; }

  eRefPtr<eMaterial> m_barMaterial;
  eRefPtr<eMaterial> m_borderMaterial;
  eRefPtr<eMaterial> m_iconMaterial;
  eRefPtr<eDrawProxy> m_proxy;
  float m_fraction = 0;
  float m_value = 0;
  float m_maximum = 0;
};
