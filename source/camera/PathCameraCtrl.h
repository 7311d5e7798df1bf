#pragma once
// ePathCamCtrl: moves a named camera along the spline path of its position animation, keeping it at the
// camera's optimal distance from the game's camera target, at most the camera's path speed per frame unit,
// optionally sliding it sideways and setting its height. Without a path the camera stays and looks at its
// look target or along its own axis.
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/scene/CameraCtrl.h"

class eBezierSplineNode;
class eCamera;

class ePathCamCtrl : public eCameraCtrl {
  E_DECLARE_CLASS(ePathCamCtrl)
 public:
  static constexpr float WALK_STEP = 0.001f;
  static constexpr float STALL_DISTANCE = 0.00001f;
  static constexpr float BISECTION_EPSILON = 1e-6f;
  static constexpr int MAX_HALVINGS = 100;
  static constexpr int MAX_SEARCH_NESTING = 4;
  static constexpr int FIRST_SEARCH_SUBDIVISION = 6;
  static constexpr float FIRST_SEARCH_SAMPLES_PER_KNOT = 7;
  // Archives from this version on store the height and both beyond flags.
  static constexpr int32_t VERSION_HEIGHT = 124;
  static constexpr float FINISHED_TIME = 0.99f;
  enum Placement : int32_t { PATH_POINT = 0, TARGET_HEIGHT = 1, SIDE_AND_HEIGHT = 2, SIDE_ONLY = 3 };
  enum DistanceMode : int32_t { ALONG_TANGENT = 0, STRAIGHT = 1 };
  static constexpr int DEBUG_TEXT_KEY = 41;
  static constexpr int DEBUG_GRAPH_PAGE = 4;

  // What one optimal-distance search did: its walk steps each way and its halvings.
  struct SearchTrace {
    int forwardSteps = 0;
    int backwardSteps = 0;
    int halvings = 0;
  };

  ePathCamCtrl();
  explicit ePathCamCtrl(eCamera* owner);
  ePathCamCtrl(const ePathCamCtrl* source, Cloner& cloner);
  ~ePathCamCtrl() override;
  eObject* clone(Cloner& cloner) override { return new ePathCamCtrl(this, cloner); }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void serialize(Archive& ar) override;

  void update(eObserver* observer, float dt, float time) override;
  [[noreturn]] void cameraHook(int) override;
  void restart(eObserver* observer) override { startAtOptimal(observer, 0); }
  void setPathTarget(eCameraViewTarget* target) override { m_target = target; }
  eCameraViewTarget* pathTarget() const override { return m_target; }
  void startAtOptimal(eObserver* observer, int searchMode) override;
  bool isPathFinished() const override;
  bool runsOnPath() const override { return m_path != nullptr; }
  // The state record: the path time and the target link.
  void serializeState(Archive& ar);

  float distance(const ePoint3& p, float t) const;
  float findFirstOptimal(const ePoint3& p, const ePoint3& observer);
  float bisect(const ePoint3& p, float candidate, float time, bool flag, int* halvings = nullptr) const;
  // The search's two debug lines: the distances and the path time before it, and the time and error after it.
  static eString searchText(float optimal, float actual, float timeBefore);
  static eString resultText(float timeAfter, float errorAfter);
  void place(eObserver* observer, const ePoint3& p) const;
  float time() const { return m_time; }
  void setTime(float t) { m_time = t; }
  eBezierSplineNode* path() const { return m_path; }
  void setPath(eBezierSplineNode* path) { m_path = path; }
  eCamera* ownerCamera() const { return m_ownerCamera; }
  static int liveCount() { return s_liveCount; }

  int32_t m_distanceMode = ALONG_TANGENT;
  bool m_useZ = false;
  bool m_returnAtEnd = true;
  bool m_beyondStart = false;
  bool m_beyondEnd = true;
  int32_t m_placementMode = PATH_POINT;
  float m_height = 180;
  float m_sideMin = -9999;
  float m_sideMax = 9999;
  ePoint3 m_fixedPosition{0, 0, 0};

 private:
  float findFirstOptimalInRange(const ePoint3& p, const ePoint3& observer, float a, float b, float step, int depth);
  SearchTrace searchOptimal(const ePoint3& p, float budget);
  void publishSearch(const SearchTrace& trace, const ePoint3& p, float actual, float timeBefore) const;

  eCamera* m_ownerCamera = nullptr;     // not counted: the camera owns its controller
  eBezierSplineNode* m_path = nullptr;  // not counted: a node of the camera's level
  eCameraViewTarget* m_target = nullptr;
  float m_time = 0;
  int32_t m_searchMode = 0;

  static inline int s_liveCount = 0;
};
