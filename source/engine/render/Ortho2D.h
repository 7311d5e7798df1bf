#pragma once
// eOrtho2D: the group that draws its children in 2D over the frame: an orthographic window of its own, the depth
// test always passing, never culled.
#include "engine/scene/Group.h"

class eOrtho2D : public eGroup {
  E_DECLARE_CLASS(eOrtho2D)
 public:
  eOrtho2D();
  eOrtho2D(const eOrtho2D* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eOrtho2D(this, cloner); }

  void innerDraw(eDrawContext& ctx) override;
  int cullTest(eDrawContext& ctx) override;

  void setHorizontal(float left, float right);
  void setVertical(float bottom, float top);
  // On: the window is the virtual screen, y growing downwards, taken anew at every draw.
  void setFitToScreen(bool on);

  // On: the scene's walk passes the group by, and it draws only while drawing alone (drawSceneOverlay).
  void setDrawnAfterScene(bool on) { m_drawnAfterScene = on; }
  bool isDrawnAfterScene() const { return m_drawnAfterScene; }
  void setDrawingAlone(bool on) { m_drawingAlone = on; }

  bool fitsToScreen() const { return m_fitToScreen != 0; }
  float left() const { return m_left; }
  float right() const { return m_right; }
  float bottom() const { return m_bottom; }
  float top() const { return m_top; }

 private:
  void fitWindowToScreen();

  uint8_t m_fitToScreen = 1;
  bool m_drawnAfterScene = false;
  bool m_drawingAlone = false;
  float m_left = 0;
  float m_right = 0;
  float m_bottom = 0;
  float m_top = 0;
};
