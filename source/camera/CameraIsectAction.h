#pragma once
// eCameraIsectAction: where the camera may stand when it wants its eye at a point looking at a target
// ("cameraCDR"). It collects the level polygons inside a box-shaped volume between the target and the eye,
// classifies which faces of the volume they cut and turns, pitches or pulls the camera in accordingly.
// Collision spheres and cylinders never block; they only add a small automatic swing. One query for the program.
// Its post-draw hook draws a top view of the last query.
#include <cstdint>

#include "core/lang/String.h"
#include "engine/app/Application.h"
#include "engine/physics/IsectAction.h"

// The caller's memory between queries.
struct eCameraResponseRecord {
  float yawMemory = 0;      // -1..1, positive after yaw-right responses
  float responseCode = -1;  // the last response's code
  float playerYaw = 0;      // the caller's yaw input; a swing against it is suppressed

  void init() { *this = eCameraResponseRecord{}; }
  void clearPlayerYaw() { playerYaw = 0; }
};

class eCameraIsectAction : public eIsectAction, public ePostDrawCallback {
 public:
  static constexpr float CAMERA_RADIUS = 29;
  static constexpr int MAX_POLYGONS = 68;
  static constexpr int MAX_POLYGON_VERTICES = 13;
  static constexpr float QUERY_MARGIN = 2 * CAMERA_RADIUS;
  static constexpr float EXTRA_PLANE_REACH = 60;
  // Excluded collision groups: bits 3 (camera deflectors' invisible walls) and 5.
  static constexpr uint32_t EXCLUDED_GROUPS = 40;
  // Meshes and shapes in this collision group count only near the camera, and shapes not at all.
  static constexpr uint16_t NEAR_ONLY_GROUP = 0x10;
  static constexpr int32_t WATER_FLAG = 0x10000000;
  static constexpr int DISABLE_KEY = 108;
  static constexpr int DEBUG_TEXT_KEY = 41;
  static constexpr int TOP_VIEW_KEY = 88;
  static constexpr int DEBUG_GRAPH_PAGE = 5;
  // Half the width of the top view's window around the target, in world units.
  static constexpr float TOP_VIEW_HALF_SIZE = 300;
  static constexpr float NO_CONTACT = 3.37e38f;

  enum Code : int {
    RT_NONE = 0,
    RT_RD_TUNING = 5,
    RT_YRR_BT = 10,
    RT_YRR_PRU = 15,
    RT_YRR_PRD = 20,
    RT_YRR_SIMPLE = 25,
    RT_YRL_BT = 30,
    RT_YRL_PRU = 35,
    RT_YRL_PRD = 40,
    RT_YRL_SIMPLE = 45,
    RT_PRD_YRL = 50,
    RT_PRD_YRR = 55,
    RT_RD = 60,
    RT_SEP_YRR_RD = 65,
    RT_SEP_YRL_RD = 70,
    RT_SEP_RD = 75,
    RT_PRD = 80,
    RT_PRU = 85,
    RT_FLOOR_DOWN = 90,
    RT_FAIL = 95,
  };
  // Clip-plane bits.
  enum Face : uint8_t { FACE_B = 1, FACE_T = 2, FACE_R = 4, FACE_L = 8, FACE_N = 16, FACE_F = 32 };

  struct Plane {
    ePoint3 n{0, 0, 1};
    float d = 0;
    float distance(const ePoint3& p) const { return n.dot(p) + d; }
    static Plane through(const ePoint3& normal, const ePoint3& p) { return Plane{normal, -normal.dot(p)}; }
  };
  struct Vertex {
    ePoint3 p;
    uint8_t bits;
  };
  struct Polygon {
    Vertex v[MAX_POLYGON_VERTICES];
    int count = 0;
    Plane plane;
    uint8_t bits = 0;
  };

  static eCameraIsectAction& instance();
  // The response code's name, the debug graph's label for it.
  static const char* codeName(int code);
  // "CLIP: " and the letters "BTRLNF", a clear bit shown as '_'.
  static eString clipText(uint8_t flags);
  // The counters of the last query.
  eString countersText() const;
  // The top view of the last query, while its debug key is on.
  void postDraw(eDrawContext& ctx) override;

  // Looks among the colliders (none: no polygons) and writes the eye the camera may use; true when the response pulled the camera in (codes 60, 65, 70, 75).
  bool cameraCDR(eCameraResponseRecord& record, ePoint3& result, const ePoint3& desiredEye, const ePoint3& target,
                 float heightOffset, const eColliderList* colliders, bool tuning, bool ignoreWater, float tuningDistance,
                 bool altInput, float dt);

  // The query's parts, public for the tests.
  void buildVolume(const ePoint3& eye, const ePoint3& target);
  void addWorldTriangle(const ePoint3 corners[3], bool nearOnly);
  void addShape(const ePoint3& centre, float radius);
  void resetQuery();

  int visitSphNode(eSphNode* node) override;
  int visitCylNode(eCylNode* node) override;
  void getBounds(eBox3& out) override { out = m_queryBox; }
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;
  int rejectGeometry(eTriMesh* mesh) override;

  int polygonCount() const { return m_polygonCount; }
  const Polygon& polygon(int i) const { return m_polygons[i]; }
  uint8_t clipFlags() const { return m_clipFlags; }
  int polysInside() const { return m_polysInside; }
  int trianglesTested() const { return m_trianglesTested; }
  int leftCount() const { return m_leftCount; }
  int rightCount() const { return m_rightCount; }
  float yawSwing() const { return m_yawSwing; }
  float pitchSwing() const { return m_pitchSwing; }
  const Plane& clipPlane(int bit) const { return m_clip[bit]; }
  const ePoint3& sideAxis() const { return m_right; }
  const ePoint3& upAxis() const { return m_up; }
  // Swept sphere of the camera's radius against a convex polygon: the travel to the first contact.
  static float responseSpherePoly(const ePoint3& start, const ePoint3& direction, const Polygon& polygon);

 private:
  bool respondFrom(const ePoint3& eye, ePoint3& result, float tuningDistance);
  bool decide(const ePoint3& eye, ePoint3& result);
  bool yawSolver(bool right, const int* set, int count, bool sweep, const ePoint3& e0, ePoint3& out);
  bool pitchSolver(bool up, const int* set, int count, const ePoint3& e0, ePoint3& out);
  bool pullIn(const int* set, int count, bool mayGoClose, float tuning, const ePoint3& e0, ePoint3& out);
  bool floorResponse(const ePoint3& e0, ePoint3& out);
  float extent(const int* set, int count, const Plane& plane) const;
  float elevation(const ePoint3& p, const ePoint3& towardEye) const;
  ePoint3 rotateAboutSide(const ePoint3& v, float angle) const;
  bool clipPolygon(Polygon& poly, const Plane& plane, uint8_t bit) const;
  // The texts, the graph page and the drawing hook of the debug keys.
  void publishDebug(const eCameraResponseRecord& record, float autoYawDegrees);

  // The volume of the last build.
  ePoint3 m_target{0, 0, 0};
  ePoint3 m_eye{0, 0, 0};
  ePoint3 m_n{0, 1, 0};
  ePoint3 m_right{1, 0, 0};
  ePoint3 m_up{0, 0, 1};
  float m_distance = 0;
  Plane m_eyePlane;
  Plane m_lateralPlane;
  Plane m_clip[6];
  Plane m_extraPlane;
  eBox3 m_queryBox = eBox3::empty();

  Polygon m_polygons[MAX_POLYGONS];
  int m_polygonCount = 0;
  int m_left[MAX_POLYGONS] = {};
  int m_leftCount = 0;
  int m_right2[MAX_POLYGONS] = {};
  int m_rightCount = 0;
  int m_all[MAX_POLYGONS] = {};
  int m_trianglesTested = 0;
  int m_verticesKept = 0;
  int m_polysInside = 0;
  int m_polysInBoth = 0;
  uint8_t m_clipFlags = 0;
  float m_yawSwing = 0;
  float m_pitchSwing = 0;

  bool m_ignoreWater = false;
  bool m_tuning = false;
  bool m_altInput = false;
  float m_dt = 0;
  int m_yawDirection = 0;  // 0 none, 2 right, 3 left
  int m_code = RT_NONE;
  // The eyes of the last query, for the top view: as asked and as answered.
  ePoint3 m_desiredEye{0, 0, 0};
  ePoint3 m_resultEye{0, 0, 0};
};
