#pragma once
// eCameraDeflector: keeps the follow camera away from its actor. It registers with the game camera, holds the
// radii and heights of the space the camera avoids, and while a deflection runs takes the actor's invisible
// camera walls out of the camera collision and fades a deflection amount out.
#include "engine/script/runtime/Gadget.h"

class eGameCamera;
class eNode;

class eCameraDeflector : public Gadget {
  E_DECLARE_CLASS(eCameraDeflector)
 public:
  static constexpr float INACTIVE = 3.37e38f;
  static constexpr float AMOUNT_TO_DURATION = 0.1f;
  static constexpr float MAX_FADE = 30;
  static constexpr float MIN_FADE = 15;
  // The camera collision group that the walls leave while a deflection runs.
  static constexpr uint16_t CAMERA_WALL_GROUP = 8;
  static constexpr const char* WOOD_WALL_PATH[2] = {"!invisibleface", "!invisibleface_wood"};
  static constexpr const char* WALL_PATH[2] = {"!invisibleface", "!invisibleface"};

  ~eCameraDeflector() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;

  void startDeflection(float dt, float amount);
  void stopDeflection(bool restoreWalls);
  float deflectionValue() const;
  bool isActive() const { return m_deflectTime != INACTIVE; }
  float deflectDuration() const { return m_deflectDuration; }
  float deflectTime() const { return m_deflectTime; }
  eNode* wall() const { return m_wall; }
  eNode* woodWall() const { return m_woodWall; }

  float m_r1 = 470;
  float m_h1 = 180;
  float m_h12 = -30;
  float m_r2 = 750;
  float m_h2 = 500;

 private:
  void setWallsBlocking(bool blocking);

  float m_deflectTime = INACTIVE;
  float m_deflectAmount = 0;
  float m_deflectDuration = 0;
  eNode* m_woodWall = nullptr;  // not counted: nodes of the actor's level
  eNode* m_wall = nullptr;
  eGameCamera* m_camera = nullptr;  // not counted: where this deflector registered
};
