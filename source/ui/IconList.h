#pragma once
// A HUD item showing one of a numbered set of pictures at a time, picked by the script.
#include "ui/UIItemBase.h"

class eUIIconList : public eUIItemBase {
  E_DECLARE_CLASS(eUIIconList)
 public:
  static constexpr const char* ICON_FOLDER = "menu\\UserInterface\\Common\\";

  eUIIconList();
  ~eUIIconList() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void restart() override;

  // Pictures are numbered from 1; a number outside 1 to the loaded count hides the picture.
  void showIcon(int32_t number);
  void hideIcon();
  int32_t selected() const { return m_selected; }
  int32_t iconCount() const { return m_materials.count(); }
  eTriMesh* iconQuad() const { return m_quad.get(); }
  eTransform* iconTransform() const { return m_transform.get(); }

  eString m_iconFilePrefix;
  int32_t m_numIcons = 0;
  ePoint2 m_iconPos{0, 0};
  ePoint2 m_iconSize{64, 64};
  float m_iconAlpha = 1;
  bool m_centerHorizontally = true;
  bool m_centerVertically = true;

 private:
  eArray<eRefPtr<eMaterial>> m_materials;
  eRefPtr<eTriMesh> m_quad;
  eRefPtr<eTransform> m_transform;
  int32_t m_selected = -1;
};
