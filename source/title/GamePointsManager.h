#pragma once
// eGamePointsManager: the program's "theGamePointsManager": a pool of speech bubbles with a number that rise from
// where a player scored and fade out, animated once per simulation step as a post-update listener.
#include <cstdint>
#include <vector>

#include "core/math/Maths.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eBillboard;
class eMaterial;
class eNode;
class eScene;
class eTextField;
class eTransform;

class eGamePointsManager : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eGamePointsManager)
 public:
  static constexpr const char* GADGET_NAME = "theGamePointsManager";
  static constexpr const char* GROUP_NAME = "PointsGroup";
  static constexpr const char* BUBBLE_MATERIAL = "menu\\UserInterface\\shapeRecognition\\dymek.tga";
  static constexpr int BUBBLES = 20;
  static constexpr float BUBBLE_SIZE = 128;
  static constexpr int TEXT_CHARACTERS = 5;
  static constexpr float RISE = 256;
  static constexpr float TURNED_RISE = 1256;
  // A bubble fades over the last quarter of its time.
  static constexpr float FADE_START = 0.75f;

  struct Bubble {
    eRefPtr<eNode> bubble;
    eRefPtr<eTransform> xform;
    eRefPtr<eTransform> textXform;
    eRefPtr<eBillboard> billboard;
    eRefPtr<eTextField> text;
    bool active = false;
    bool negative = false;
    float elapsed = 0;
    float duration = 0;
    ePoint3 start{0, 0, 0};
    ePoint3 end{0, 0, 0};
    ePoint3 rise{0, 0, RISE};
  };

  eGamePointsManager();
  ~eGamePointsManager() override;
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate*) override {}
  void restart() override;
  void postUpdate() override;

  // Nothing is shown while every bubble is busy.
  void showPoints(const ePoint3& where, int points, float duration, float size);
  void rotateBillboard(bool on);

  int bubbleCount() const { return int(m_bubbles.size()); }
  const Bubble& bubble(int i) const { return *m_bubbles[size_t(i)]; }
  eNode* pointsGroup() const { return m_group.get(); }

 private:
  Bubble* createBubble();
  void hide(Bubble& b);
  void releaseBubbles();

  std::vector<Bubble*> m_bubbles;  // owned
  eRefPtr<eNode> m_group;
  eRefPtr<eMaterial> m_material;
  // The scene whose listeners this manager joined.
  eScene* m_listenedScene = nullptr;
};

eGamePointsManager& theGamePointsManager();
