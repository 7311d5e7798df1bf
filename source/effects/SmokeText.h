#pragma once
// eSmokeText: words written in smoke that fly across the player's UI from a start point to an end point,
// growing as they go; up to ten words are in flight at once.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eTransform;

class eSmokeTextItem : public eRefCounter {
 public:
  eArray<eRefPtr<eNode>> meshes;
  eRefPtr<eTransform> transform;
  ePoint3 start{0, 0, 0};
  ePoint3 end{0, 0, 0};
  float time = 0;
  bool active = false;
};

class eSmokeText : public Gadget {
  E_DECLARE_CLASS(eSmokeText)
 public:
  static constexpr int ITEM_COUNT = 10;
  // The word index that has no image.
  static constexpr int MISSING_WORD = 3;
  static constexpr float FLIGHT_TIME = 150;
  static constexpr float ICON_WIDTH = 280;
  static constexpr float ICON_HEIGHT = 210;
  static constexpr float START_SCALE = 0.1f;
  static constexpr float SCALE_GROWTH = 1.5f;
  static constexpr const char* IMAGE_FOLDER = "menu\\UserInterface\\shapeRecognition\\";
  static constexpr const char* TRANSFORM_NAME = "eSmokeTextXform";

  eSmokeText();
  ~eSmokeText() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void sayNextWord(float value);

  int itemCount() const { return m_items.count(); }
  eSmokeTextItem* item(int i) const { return m_items[i].get(); }
  int wordMeshCount() const { return m_wordMeshes.count(); }
  eNode* wordMesh(int i) const { return m_wordMeshes[i].get(); }

  eString smokeFilePrefix = "dymek";
  int32_t meshCount = 11;
  float startPosX = 100, startPosY = 350, endPosX = 700, endPosY = -100;

 private:
  void releaseItems();
  void setPath(eSmokeTextItem* item) const;

  eArray<eRefPtr<eSmokeTextItem>> m_items;
  eArray<eRefPtr<eNode>> m_wordMeshes;
};
