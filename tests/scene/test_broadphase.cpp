#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "SceneTestUtil.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
eALBoxCoords cube(float x, float y, float z, float half = 1) {
  return eALBoxCoords{{x - half, y - half, z - half, x + half, y + half, z + half}};
}

// A box that records its overlap events.
class RecBox : public eALBox {
 public:
  void overlapBegin(eALBox* other) override {
    events.push_back("begin");
    eALBox::overlapBegin(other);
  }
  void overlapEnd(eALBox* other) override {
    events.push_back("end");
    eALBox::overlapEnd(other);
  }
  std::vector<std::string> events;
};

bool overlapsAll(const eALBox* a, const eALBox* b) {
  return (eALBox::pairBits(a, b) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL;
}

bool contains(const eArray<eNode*>& list, const eNode* n) { return list.indexOf(const_cast<eNode*>(n)) >= 0; }

// Each listed box knows exactly the listed boxes that it overlaps on x and y in the lists' order, once each.
void expectPlaneOverlapsExact(const eCollisionMgr& mgr) {
  auto listed = [&](int id) { return mgr.axis(0).isLinked(id) && mgr.axis(1).isLinked(id); };
  for (int i = 0; i < mgr.boxCount(); ++i) {
    if (!listed(i)) continue;
    const PlaneList& plane = mgr.planeOverlaps(i);
    std::vector<int32_t> got(plane.begin(), plane.end()), want;
    for (int j = 0; j < mgr.boxCount(); ++j)
      if (j != i && listed(j) && mgr.axis(0).overlaps(i, j) && mgr.axis(1).overlaps(i, j)) want.push_back(j);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << "plane overlaps of box " << i;
  }
}

// Every pair's bits and every active box's colliders agree with a direct test of the coordinates. Static boxes
// start with their template's colliders, so their own lists are left to the tests that make them.
void expectConsistent(eCollisionMgr& mgr) {
  int registered = 0;
  for (int i = 0; i < mgr.boxCount(); ++i) {
    eALBox* a = mgr.boxAt(i);
    if (!a || !a->isRegistered()) continue;
    ++registered;
    eALBoxCoords ca = a->getBox();
    for (int j = 0; j < mgr.boxCount(); ++j) {
      eALBox* b = mgr.boxAt(j);
      if (!b || b == a || !b->isRegistered()) continue;
      eALBoxCoords cb = b->getBox();
      bool overlap = true;
      for (int axis = 0; axis < 3; ++axis)
        overlap = overlap && ca.v[axis] < cb.v[axis + 3] && cb.v[axis] < ca.v[axis + 3];
      ASSERT_EQ(overlapsAll(a, b), overlap) << "boxes " << i << " and " << j;
      if (a->kind() != eALBox::PASSIVE && a->kind() != eALBox::STATIC && a->kind() >= b->kind()) {
        ASSERT_EQ(contains(a->colliders(), b->owner()), overlap) << "colliders of " << i << " for " << j;
      }
    }
  }
  for (int axis = 0; axis < 2; ++axis) ASSERT_TRUE(mgr.axis(axis).isConsistent(2 * registered));
  ASSERT_TRUE(mgr.zAxis().isConsistent(2 * registered));
  expectPlaneOverlapsExact(mgr);
}

struct BroadPhase : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eCollisionMgr& mgr = scene->collisionMgr();

  Actor* actor(const char* name, const eALBoxCoords& box) {
    Actor* a = new Actor(name, scene.get());
    new eALBox(a, box);
    return a;
  }
  eNode* passive(const char* name, const eALBoxCoords& box) {
    eNode* n = new RecorderNode(name, scene.get());
    new eALBox(n, box);
    return n;
  }
};
}  // namespace

TEST_F(BroadPhase, TouchingFacesOverlapOnlyWhenTheNewMaximumMeetsTheOldMinimum) {
  Actor* a = actor("a", eALBoxCoords{{0, 0, 0, 1, 1, 1}});
  Actor* right = actor("right", eALBoxCoords{{1, 0, 0, 2, 1, 1}});
  Actor* left = actor("left", eALBoxCoords{{-1, 0, 0, 0, 1, 1}});
  EXPECT_FALSE(overlapsAll(a->getALBox(), right->getALBox()));
  EXPECT_TRUE(overlapsAll(a->getALBox(), left->getALBox()));
  EXPECT_TRUE(contains(a->getALBox()->colliders(), left));
}

TEST_F(BroadPhase, AJumpPastAnotherBoxBeginsAndEndsTheOverlapInOneMove) {
  eNode* n = new eNode("n", scene.get());
  auto* box = new RecBox;
  box->bindToNode(n, cube(-5, 0, 0));
  passive("fixed", cube(0, 0, 0));
  box->setBox(cube(5, 0, 0));
  EXPECT_EQ(box->events, (std::vector<std::string>{"begin", "end"}));
  expectConsistent(mgr);
}

// A box that a callback moves along z as a walk begins its overlap must see the overlap on x and y that the walk
// found a moment before: here it ends the overlap that has just begun.
TEST_F(BroadPhase, AMoveInsideACallbackSeesThePlaneOverlapItsWalkJustFound) {
  struct Mover : eALBox {
    eALBox* target = nullptr;
    eALBoxCoords to{};
    void overlapBegin(eALBox* other) override {
      eALBox::overlapBegin(other);
      if (eALBox* t = std::exchange(target, nullptr)) t->setBox(to);
    }
  };
  Actor* walker = new Actor("walker", scene.get());
  auto* box = new Mover;
  box->bindToNode(walker, cube(-5, 0, 0));
  Actor* other = actor("other", cube(0, 0, 0));
  box->target = other->getALBox();
  box->to = cube(0, 0, 10);
  box->setBox(cube(0, 0, 0));
  EXPECT_FALSE(overlapsAll(box, other->getALBox()));
  EXPECT_FALSE(contains(box->colliders(), other));
  EXPECT_FALSE(contains(other->getALBox()->colliders(), walker));
  expectConsistent(mgr);
}

TEST_F(BroadPhase, KindsDecideWhoCollectsWhom) {
  Actor* a = actor("a", cube(0, 0, 0));
  Actor* b = actor("b", cube(0.5f, 0, 0));
  eNode* p = passive("p", cube(0, 0.5f, 0));
  eNode* q = passive("q", cube(0, 0, 0.5f));
  EXPECT_TRUE(contains(a->getALBox()->colliders(), b));
  EXPECT_TRUE(contains(a->getALBox()->colliders(), p));
  EXPECT_TRUE(contains(b->getALBox()->colliders(), a));
  EXPECT_TRUE(p->getALBox()->colliders().isEmpty());
  EXPECT_TRUE(overlapsAll(p->getALBox(), q->getALBox()));
  EXPECT_EQ(a->getALBox()->kind(), eALBox::ACTIVE);
  EXPECT_EQ(p->getALBox()->kind(), eALBox::PASSIVE);
}

TEST_F(BroadPhase, UntouchFollowsOnlyATouch) {
  auto* a = static_cast<RecorderNode*>(passive("a", cube(0, 0, 0)));
  auto* b = static_cast<RecorderNode*>(passive("b", cube(0.5f, 0, 0)));
  b->getALBox()->setBox(cube(10, 0, 0));
  EXPECT_TRUE(a->received.empty());
  b->getALBox()->setBox(cube(0.5f, 0, 0));

  sendTouchMessages(a->getALBox(), b, true);
  EXPECT_EQ(a->received, (std::vector<std::string>{"touch"}));
  EXPECT_EQ(a->senders.back(), b);
  EXPECT_EQ(b->received, (std::vector<std::string>{"touch"}));
  EXPECT_EQ(b->senders.back(), a);
  sendTouchMessages(a->getALBox(), b, true);  // already touching: nothing more
  EXPECT_EQ(a->received.size(), 1u);

  b->getALBox()->setBox(cube(10, 0, 0));
  EXPECT_EQ(a->received, (std::vector<std::string>{"touch", "untouch"}));
  EXPECT_EQ(b->received, (std::vector<std::string>{"touch", "untouch"}));
  EXPECT_FALSE(eALBox::isTouching(a->getALBox(), b->getALBox()));
}

TEST_F(BroadPhase, LeavingTheSceneEndsOverlapsSilentlyAndFreesTheId) {
  Actor* a = actor("a", cube(0, 0, 0));
  auto* b = static_cast<RecorderNode*>(passive("b", cube(0.5f, 0, 0)));
  sendTouchMessages(a->getALBox(), b, true);
  b->received.clear();
  int32_t freedId = b->getALBox()->id();
  eRefPtr<eNode> keep(b);
  b->detach();
  EXPECT_FALSE(b->getALBox()->isRegistered());
  EXPECT_FALSE(contains(a->getALBox()->colliders(), b));
  EXPECT_TRUE(b->received.empty());
  eNode* c = passive("c", cube(50, 0, 0));
  EXPECT_EQ(c->getALBox()->id(), freedId);
  EXPECT_FALSE(overlapsAll(a->getALBox(), c->getALBox()));  // the reused id starts with clear pair bits
  expectConsistent(mgr);
}

namespace {
// A box that runs a step when one of its overlaps ends, and shows its archived pair table.
class SteppingBox : public eALBox {
 public:
  void overlapEnd(eALBox* other) override {
    eALBox::overlapEnd(other);
    if (onEnd) std::exchange(onEnd, nullptr)();
  }
  uint8_t archivedNibble(int32_t lowId) {
    scene()->collisionMgr().catchUpPairs(this);
    return uint8_t((archivedPairs()[lowId >> 1] >> (lowId & 1)) & PAIR_BITS);
  }
  std::function<void()> onEnd;
};
}  // namespace

// A box above a leaving one keeps the axis bits that the pair had when the leaving box came to it in the order of
// the ids: before the callbacks of the overlaps that end below it, after those above it, even when the callbacks
// move it.
TEST_F(BroadPhase, ABoxThatLeavesLeavesTheBitsOfTheMomentItsOverlapsEnd) {
  for (bool movedBoxFirst : {true, false}) {
    SCOPED_TRACE(movedBoxFirst ? "the moved box below the partner" : "the moved box above the partner");
    eRefPtr<eScene> world(new eScene);
    eScene::setCurrent(world.get());
    auto* leaving = new SteppingBox;
    leaving->bindToNode(new Actor("leaving", world.get()), cube(0, 0, 0));
    eALBox* boxes[2];
    for (int i = 0; i < 2; ++i) {
      auto* box = new SteppingBox;
      box->bindToNode(new Actor("n", world.get()), cube(0, 0, 0));
      boxes[i] = box;
    }
    // The partner overlaps all the way; the moved box only on x, and on y alone after the move.
    eALBox* moved = boxes[movedBoxFirst ? 0 : 1];
    eALBox* partner = boxes[movedBoxFirst ? 1 : 0];
    moved->setBox(cube(1.5f, 5, 5));
    leaving->onEnd = [&] { moved->setBox(cube(5, 1.5f, 5)); };
    const int32_t leavingId = leaving->id();
    ASSERT_TRUE(overlapsAll(leaving, partner));
    leaving->unregister();
    const uint8_t want = movedBoxFirst ? eALBox::OVERLAP_X : eALBox::OVERLAP_Y;
    EXPECT_EQ(static_cast<SteppingBox*>(moved)->archivedNibble(leavingId), want);
    EXPECT_EQ(static_cast<SteppingBox*>(partner)->archivedNibble(leavingId), eALBox::OVERLAP_ALL);
    moved->setBox(cube(9, 9, 9));  // the bits stay as they were taken
    EXPECT_EQ(static_cast<SteppingBox*>(moved)->archivedNibble(leavingId), want);
    world = nullptr;
  }
  eScene::setCurrent(scene.get());
}

TEST_F(BroadPhase, CoordinatesAreClampedInsideTheGuards) {
  eNode* n = passive("n", cube(0, 0, 0));
  passive("m", cube(3, 0, 0));
  float nan = std::nanf("");
  n->getALBox()->setBoxCoords(nan, -1e30f, -INFINITY, 1e30f, nan, INFINITY);
  eALBoxCoords c = n->getALBox()->getBox();
  EXPECT_EQ(c.v[0], 0);
  EXPECT_EQ(c.v[1], -AxisList::MAX_COORD);
  EXPECT_EQ(c.v[2], -AxisList::MAX_COORD);
  EXPECT_EQ(c.v[3], AxisList::MAX_COORD);
  EXPECT_EQ(c.v[5], AxisList::MAX_COORD);
  expectConsistent(mgr);
  n->getALBox()->setCenter(nan, 0, 0);
  expectConsistent(mgr);
}

TEST_F(BroadPhase, RandomMovesKeepPairsAndCollidersExact) {
  // spread: boxes overlap a few others; column: crowded on x and y and spread along z, so that every box overlaps
  // most others on x and y and their lists of such boxes are long.
  struct Layout {
    const char* name;
    float xy, z;  // half the width of the area across x and y, and along z
  };
  for (const Layout& l : {Layout{"spread", 20, 20}, Layout{"column", 3, 40}}) {
    SCOPED_TRACE(l.name);
    mgr.reset();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> placeXY(-l.xy, l.xy), placeZ(-l.z, l.z), step(-3, 3), size(0.5f, 4);
    std::vector<eALBox*> boxes;
    for (int i = 0; i < 40; ++i) {
      float h = size(random);
      eALBoxCoords c = cube(placeXY(random), placeXY(random), placeZ(random), h);
      eNode* n = i % 3 ? static_cast<eNode*>(actor("a", c)) : passive("p", c);
      boxes.push_back(n->getALBox());
    }
    expectConsistent(mgr);
    for (int round = 0; round < 150; ++round) {
      for (eALBox* b : boxes) {
        eALBoxCoords c = b->getBox();
        if (round % 10 == 9) {
          float h = size(random);
          b->setBox(cube(placeXY(random), placeXY(random), placeZ(random), h));  // a jump
        } else {
          b->setCenter((c.v[0] + c.v[3]) / 2 + step(random), (c.v[1] + c.v[4]) / 2 + step(random),
                       (c.v[2] + c.v[5]) / 2 + step(random));
        }
      }
      expectConsistent(mgr);
      if (HasFatalFailure()) return;
    }
  }
}

namespace {
// The overlap events of every box, in the order they come: (box id, other box id, begin or end).
using OverlapLog = std::vector<std::tuple<int, int, bool>>;

class LoggingBox : public eALBox {
 public:
  explicit LoggingBox(OverlapLog& log) : m_log(log) {}
  void overlapBegin(eALBox* other) override { m_log.emplace_back(id(), other->id(), true); }
  void overlapEnd(eALBox* other) override { m_log.emplace_back(id(), other->id(), false); }
  // The pair table as the box's archive record holds it.
  std::vector<uint8_t> archivedTable() {
    scene()->collisionMgr().catchUpPairs(this);
    const eArray<uint8_t> pairs = archivedPairs();
    return std::vector<uint8_t>(pairs.begin(), pairs.end());
  }

 private:
  OverlapLog& m_log;
};

// Sweep and prune as the lists are meant to work: one sorted list of end points per axis, a pair's bit of an
// axis flipped by every pass that counts, its events when all three bits come or go.
class ReferenceSweep {
 public:
  explicit ReferenceSweep(OverlapLog& log) : m_log(log) {}

  void insert(int box, const eALBoxCoords& c) {
    // The id's nibbles go from the tables above it; the box's own table starts clear.
    for (auto& [high, table] : m_kept) table.erase(box);
    m_kept[box].clear();
    m_listed.insert(box);
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<End>& list = m_lists[axis];
      size_t i = 0;
      for (; i < list.size() && list[i].value <= c.v[axis]; ++i) toggle(box, list[i].box, axis);
      list.insert(list.begin() + ptrdiff_t(i), End{c.v[axis], box, 0});
      size_t j = i + 1;
      for (; j < list.size() && list[j].value <= c.v[axis + 3]; ++j)
        if (!list[j].isMax) toggle(box, list[j].box, axis);
      list.insert(list.begin() + ptrdiff_t(j), End{c.v[axis + 3], box, 1});
    }
  }

  void move(int box, const eALBoxCoords& c) {
    for (int axis = 0; axis < 3; ++axis) {
      for (int isMax = 0; isMax < 2; ++isMax) {
        std::vector<End>& list = m_lists[axis];
        size_t p = 0;
        while (list[p].box != box || list[p].isMax != isMax) ++p;
        const End e{c.v[axis + 3 * isMax], box, isMax};
        // Backwards when below the previous value, past the values at or above it; else forwards past those below.
        if (p > 0 && e.value < list[p - 1].value) {
          for (; p > 0 && list[p - 1].value >= e.value; --p) {
            passBy(e, list[p - 1], axis);
            std::swap(list[p - 1], list[p]);
          }
        }
        for (; p + 1 < list.size() && list[p + 1].value < e.value; ++p) {
          passBy(e, list[p + 1], axis);
          std::swap(list[p], list[p + 1]);
        }
        list[p].value = e.value;
      }
    }
  }

  // A box that leaves ends its overlaps with the other boxes in the order of their ids, and its pairs go; the
  // boxes above it keep the pair's touch and axis bits as they were.
  void remove(int box) {
    m_listed.erase(box);
    for (int high : m_listed)
      if (high > box) m_kept[high][box] = nibble(high, box);
    m_kept.erase(box);
    std::vector<int> others;
    for (const End& e : m_lists[0])
      if (e.box != box && !e.isMax) others.push_back(e.box);
    std::sort(others.begin(), others.end());
    for (int other : others) {
      if (m_bits[{std::max(box, other), std::min(box, other)}] != 7) continue;
      m_log.emplace_back(box, other, false);
      m_log.emplace_back(other, box, false);
    }
    for (auto it = m_bits.begin(); it != m_bits.end();)
      it = it->first.first == box || it->first.second == box ? m_bits.erase(it) : std::next(it);
    for (auto it = m_touch.begin(); it != m_touch.end();)
      it = it->first == box || it->second == box ? m_touch.erase(it) : std::next(it);
    for (std::vector<End>& list : m_lists)
      list.erase(std::remove_if(list.begin(), list.end(), [box](const End& e) { return e.box == box; }), list.end());
  }

 private:
  struct End {
    float value;
    int box;
    int isMax;
  };

  void passBy(const End& e, const End& q, int axis) {
    if (q.isMax != e.isMax && q.box != e.box) toggle(e.box, q.box, axis);
  }

  void toggle(int a, int b, int axis) {
    int high = std::max(a, b), low = std::min(a, b);
    uint8_t& bits = m_bits[{high, low}];
    bool was = bits == 7;
    bits = uint8_t(bits ^ (1 << axis));
    if (bits == 7 || was) {
      m_log.emplace_back(high, low, !was);
      m_log.emplace_back(low, high, !was);
    }
    if (was) m_touch.erase({high, low});
  }

 public:
  void touch(int a, int b) { m_touch.insert({std::max(a, b), std::min(a, b)}); }
  // The archived table of a listed box: the nibbles of the listed boxes below it from the lists, those of ids
  // whose boxes left as kept.
  std::vector<uint8_t> table(int box) const {
    std::vector<uint8_t> bytes(size_t((box + 1) / 2), 0);
    for (int low = 0; low < box; ++low) {
      uint8_t n = 0;
      if (m_listed.count(low)) {
        n = nibble(box, low);
      } else if (auto it = m_kept.find(box); it != m_kept.end()) {
        if (auto k = it->second.find(low); k != it->second.end()) n = k->second;
      }
      bytes[size_t(low / 2)] = uint8_t(bytes[size_t(low / 2)] | (n << (low & 1)));
    }
    return bytes;
  }

 private:
  uint8_t nibble(int high, int low) const {
    auto it = m_bits.find({high, low});
    const uint8_t bits = it == m_bits.end() ? 0 : it->second;
    uint8_t n = m_touch.count({high, low}) ? eALBox::TOUCH : 0;
    for (int axis = 0; axis < 3; ++axis)
      if (bits & (1 << axis)) n = uint8_t(n | (eALBox::OVERLAP_X << (2 * axis)));
    return n;
  }

  std::vector<End> m_lists[3];
  std::map<std::pair<int, int>, uint8_t> m_bits;
  std::set<std::pair<int, int>> m_touch;        // by higher and lower id
  std::set<int> m_listed;
  std::map<int, std::map<int, uint8_t>> m_kept;  // by higher id: the nibbles of lower ids whose boxes left
  OverlapLog& m_log;
};
}  // namespace

TEST_F(BroadPhase, RandomInsertsAndMovesGiveTheEventsOfAPlainSweep) {
  // coarse: few boxes on a grid of whole units, so that many end points are equal, with jumps; fine: many boxes
  // on a flat layout taking small steps, most of which pass no end point or one or two, as in a level; churn:
  // the fine layout with boxes leaving and coming back between the moves, under ids that are handed out again,
  // and the coarse one so too. Pairs touch now and then; every box's archived pair table is checked, and the
  // scene's teardown ends the overlaps as the boxes leaving one by one do.
  struct Layout {
    const char* name;
    unsigned seed;
    int boxes, extentXY, extentZ, step, minSize, maxSize, jumpEvery, rounds;
    float unit;
    size_t minEvents;
    int churn;  // boxes that leave and come back in each round
  };
  const Layout layouts[] = {{"coarse", 13, 30, 12, 12, 3, 1, 4, 7, 200, 1.0f, 1000, 0},
                            {"fine", 17, 80, 160, 16, 3, 4, 24, 0, 300, 0.25f, 1000, 0},
                            {"churn", 19, 60, 40, 8, 2, 2, 12, 0, 200, 0.5f, 1000, 3},
                            {"coarse churn", 29, 40, 10, 10, 2, 1, 4, 9, 150, 1.0f, 1000, 5}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    std::mt19937 random(l.seed);
    std::uniform_int_distribution<int> placeXY(-l.extentXY, l.extentXY), placeZ(-l.extentZ, l.extentZ),
        step(-l.step, l.step), size(l.minSize, l.maxSize);
    auto randomBox = [&] {
      eALBoxCoords c;
      for (int axis = 0; axis < 3; ++axis) {
        c.v[axis] = l.unit * float(axis == 2 ? placeZ(random) : placeXY(random));
        c.v[axis + 3] = c.v[axis] + l.unit * float(size(random));
      }
      return c;
    };
    OverlapLog got, want;
    ReferenceSweep reference(want);
    eRefPtr<eScene> world(new eScene);
    std::vector<eALBox*> boxes, away;
    for (int i = 0; i < l.boxes; ++i) {
      eALBoxCoords c = randomBox();
      auto* box = new LoggingBox(got);
      box->bindToNode(new eNode("n", world.get()), c);
      ASSERT_EQ(box->id(), i);
      reference.insert(i, c);
      boxes.push_back(box);
    }
    auto expectSameEvents = [&](int round) {
      // Boxes registered since the lists were last read begin their overlaps when the lists are read.
      world->collisionMgr().settle();
      size_t k = 0;
      while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
      auto show = [](const OverlapLog& log, size_t at) {
        if (at >= log.size()) return std::string("none");
        return std::to_string(std::get<0>(log[at])) + "," + std::to_string(std::get<1>(log[at])) + "," +
               std::to_string(std::get<2>(log[at]));
      };
      ASSERT_EQ(got, want) << "round " << round << " first difference at " << k << " of " << got.size() << "/"
                           << want.size() << " got " << show(got, k) << " want " << show(want, k);
    };
    auto expectSameTables = [&](int round) {
      for (eALBox* box : boxes) {
        if (box->isRegistered()) {
          ASSERT_EQ(static_cast<LoggingBox*>(box)->archivedTable(), reference.table(box->id()))
              << "round " << round << " box " << box->id();
        }
      }
    };
    for (int round = 0; round < l.rounds; ++round) {
      if (l.churn && round % 3 == 1) {
        ASSERT_NO_FATAL_FAILURE(expectSameTables(round));
      }
      for (eALBox* box : boxes) {
        if (!box->isRegistered()) continue;
        eALBoxCoords c = box->getBox();
        if (l.jumpEvery && round % l.jumpEvery == 3) {
          c = randomBox();
        } else {
          for (int axis = 0; axis < 3; ++axis) {
            float d = l.unit * float(step(random));
            c.v[axis] += d, c.v[axis + 3] += d;
          }
        }
        box->setBox(c);
        reference.move(box->id(), c);
      }
      ASSERT_NO_FATAL_FAILURE(expectSameEvents(round));
      for (int n = 0; n < l.churn; ++n) {
        eALBox* a = boxes[std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(random)];
        eALBox* b = boxes[std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(random)];
        if (a != b && a->isRegistered() && b->isRegistered() && !eALBox::isTouching(a, b)) {
          sendTouchMessages(a, b->owner(), true);
          reference.touch(a->id(), b->id());
        }
      }
      for (int n = 0; n < l.churn; ++n) {
        eALBox* leaving = boxes[std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(random)];
        if (leaving->isRegistered()) {
          reference.remove(leaving->id());
          leaving->unregister();
          away.push_back(leaving);
        }
        if (away.size() > 1) {
          eALBox* back = away.front();
          away.erase(away.begin());
          back->setBox(randomBox());
          back->registerInScene();
          ASSERT_TRUE(back->isRegistered());
          reference.insert(back->id(), back->getBox());
        }
      }
      ASSERT_NO_FATAL_FAILURE(expectSameEvents(round));
      if (l.churn && round % 3 == 2) {
        ASSERT_NO_FATAL_FAILURE(expectSameTables(round));
      }
      ASSERT_NO_FATAL_FAILURE(expectPlaneOverlapsExact(world->collisionMgr()));
      // The z keys are renumbered when they run out, with no change to the order.
      if (round % 50 == 49) world->collisionMgr().zAxis().renumberKeys();
    }
    EXPECT_GT(want.size(), l.minEvents);
    const int listed = 2 * (l.boxes - int(away.size()));
    for (int axis = 0; axis < 2; ++axis) EXPECT_TRUE(world->collisionMgr().axis(axis).isConsistent(listed));
    EXPECT_TRUE(world->collisionMgr().zAxis().isConsistent(listed));
    // The scene's children leave in order, the first first.
    for (int i = 0; i < world->childCount(); ++i)
      if (eALBox* box = world->child(i)->getALBox(); box->isRegistered()) reference.remove(box->id());
    world = nullptr;
    ASSERT_EQ(got, want) << "teardown";
  }
}

// Lists long enough that their walks fetch ahead give the events of short lists: the same boxes move among many
// still ones, on a grid of whole units so that many values are equal. The still boxes lie far above on z: they add
// passes, and no events with the moving boxes once they are in.
TEST_F(BroadPhase, WalksOfLongListsGiveTheEventsOfShortOnes) {
  constexpr int MOVERS = 40, STILL = 16400, ROUNDS = 120;
  std::mt19937 random(31);
  std::uniform_int_distribution<int> place(-12, 12), size(1, 4), step(-3, 3), row(-8000, 8000);
  auto gridBox = [&](int x, int y, int z) {
    return eALBoxCoords{{float(x), float(y), float(z), float(x + size(random)), float(y + size(random)),
                         float(z + size(random))}};
  };
  OverlapLog shortLog, longLog, stillLog;
  eRefPtr<eScene> shortWorld(new eScene), longWorld(new eScene);
  std::vector<eALBox*> shortBoxes, longBoxes;
  for (int i = 0; i < MOVERS; ++i) {
    const eALBoxCoords c = gridBox(place(random), place(random), place(random));
    for (auto [world, log, boxes] :
         {std::tie(shortWorld, shortLog, shortBoxes), std::tie(longWorld, longLog, longBoxes)}) {
      auto* box = new LoggingBox(log);
      box->bindToNode(new eNode("n", world.get()), c);
      boxes.push_back(box);
    }
  }
  for (int i = 0; i < STILL; ++i) {
    const eALBoxCoords c = gridBox(row(random), place(random), 1000);
    (new LoggingBox(stillLog))->bindToNode(new eNode("still", longWorld.get()), c);
  }
  // The boxes go in when the lists are first read, the still ones with passes of their z ends by the moving ones.
  shortWorld->collisionMgr().settle();
  longWorld->collisionMgr().settle();
  longLog = shortLog;
  for (int round = 0; round < ROUNDS; ++round) {
    for (int b = 0; b < MOVERS; ++b) {
      eALBoxCoords c = shortBoxes[size_t(b)]->getBox();
      if (round % 7 == 3) {
        c = gridBox(place(random), place(random), place(random));
      } else {
        for (int axis = 0; axis < 3; ++axis) {
          const float d = float(step(random));
          c.v[axis] += d, c.v[axis + 3] += d;
        }
      }
      shortBoxes[size_t(b)]->setBox(c);
      longBoxes[size_t(b)]->setBox(c);
    }
    ASSERT_EQ(longLog, shortLog) << "round " << round;
  }
  EXPECT_GT(shortLog.size(), size_t(500));
  for (int axis = 0; axis < 2; ++axis)
    EXPECT_TRUE(longWorld->collisionMgr().axis(axis).isConsistent(2 * (MOVERS + STILL)));
}

// A box whose z maximum lies below its minimum goes in with the passes of its ends' places, so that the
// colliders follow the lists' overlaps through the moves after it.
TEST_F(BroadPhase, BoxesInvertedOnZKeepCollidersInStepWithTheLists) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> place(-6, 6), step(-1, 1);
  std::vector<eALBox*> boxes;
  for (int i = 0; i < 30; ++i) {
    const float x = float(place(random)), y = float(place(random)), z = float(place(random));
    eALBoxCoords c = cube(x, y, z, 2);
    if (i % 5 == 4) std::swap(c.v[2], c.v[5]);
    boxes.push_back(actor("a", c)->getALBox());
  }
  for (int round = 0; round < 40; ++round) {
    for (eALBox* b : boxes) {
      eALBoxCoords c = b->getBox();
      for (int axis = 0; axis < 3; ++axis) {
        const float d = float(step(random));
        c.v[axis] += d, c.v[axis + 3] += d;
      }
      b->setBox(c);
    }
    for (eALBox* a : boxes)
      for (eALBox* b : boxes)
        if (a != b) {
          ASSERT_EQ(contains(a->colliders(), b->owner()), overlapsAll(a, b)) << "round " << round;
        }
  }
  ASSERT_TRUE(mgr.zAxis().isConsistent(2 * 30));
}

TEST_F(BroadPhase, StaticBoxesTakeOverTheTemplateState) {
  eNode* touched = passive("touched", cube(0, 0.5f, 0));  // below the entry, so in the entry's pair table
  Actor* entry = actor("entry", cube(0, 0, 0));
  eNode* wall = passive("wall", cube(0.5f, 0, 0));
  Actor* away = actor("away", cube(40, 0, 0));
  sendTouchMessages(entry->getALBox(), touched, true);
  // Projectiles enter at the entry one after another: each new one takes the entry's state.
  auto throwAt = [&](const char* name) {
    mgr.setTemplateBox(entry->getALBox());
    eNode* projectile = new eNode(name, nullptr);
    auto* box = new RecBox;
    box->setKind(eALBox::STATIC);
    box->bindToNode(projectile, cube(100, 100, 100));
    scene->attachChild(projectile);
    mgr.setTemplateBox(nullptr);
    return box;
  };
  RecBox* first = throwAt("first");
  RecBox* second = throwAt("second");
  for (RecBox* box : {first, second}) {
    ASSERT_TRUE(box->isRegistered());
    EXPECT_EQ(box->getBox().v[0], -1);
    EXPECT_TRUE(overlapsAll(box, entry->getALBox()));
    EXPECT_TRUE(overlapsAll(box, wall->getALBox()));
    EXPECT_FALSE(overlapsAll(box, away->getALBox()));
    EXPECT_TRUE(eALBox::isTouching(box, touched->getALBox())) << "the touch bits come with the pair table";
    EXPECT_FALSE(eALBox::isTouching(box, entry->getALBox()));
  }
  EXPECT_TRUE(overlapsAll(first, second));
  // The entry's colliders, which hold no static box and not the entry itself.
  EXPECT_EQ(second->colliders().count(), 2);
  EXPECT_TRUE(contains(second->colliders(), wall));
  EXPECT_TRUE(contains(second->colliders(), touched));
  // The new box begins its overlaps with the template and the static boxes above the other boxes only.
  EXPECT_EQ(second->events, (std::vector<std::string>{"begin", "begin"}));
  EXPECT_TRUE(contains(first->colliders(), second->owner())) << "a static box above learns of the new one";
  EXPECT_FALSE(contains(entry->getALBox()->colliders(), second->owner()));
  expectConsistent(mgr);

  wall->getALBox()->setBox(cube(30, 0, 0));
  EXPECT_FALSE(contains(second->colliders(), wall));
  away->getALBox()->setBox(cube(0, 0, 0.5f));
  EXPECT_TRUE(contains(second->colliders(), away));
  eNode* secondOwner = second->owner();
  secondOwner->detach();  // frees the node and its box
  EXPECT_FALSE(contains(first->colliders(), secondOwner));
  expectConsistent(mgr);
}

TEST_F(BroadPhase, FlushedRequestsMakeStaticAndRequestBoxes) {
  eNode* target = passive("target", cube(0, 0, 0));
  eNode* decor = new eNode("decor", scene.get());
  eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
  request->node = target;
  request->nodes.append(decor);
  request->box = cube(0, 0, 0, 2);
  mgr.queueAxisListRequest(request.get());
  mgr.setTemplateBox(target->getALBox());
  int32_t end = mgr.boxCount();
  mgr.flushRequests();
  EXPECT_EQ(mgr.templateBox(), nullptr);
  EXPECT_EQ(decor->getALBox()->kind(), eALBox::STATIC);
  EXPECT_FALSE(decor->getALBox()->isRegistered());
  EXPECT_EQ(decor->getALBox()->id(), end);
  EXPECT_EQ(target->getALBox()->kind(), eALBox::REQUEST);
  EXPECT_TRUE(target->getALBox()->isRegistered());
  EXPECT_EQ(target->getALBox()->id(), end + 1);
  Actor* visitor = actor("visitor", cube(1, 1, 1));
  EXPECT_TRUE(contains(target->getALBox()->colliders(), visitor));
  expectConsistent(mgr);
}

TEST_F(BroadPhase, ArchivedListsComeBackWorkingAndBadRecordsAreFatal) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> place(-10, 10);
  for (int i = 0; i < 12; ++i) {
    auto* watcher = new eObserver;
    scene->attachChild(watcher);
    new eALBox(watcher, cube(place(random), place(random), place(random), 3));
    passive("p", cube(place(random), place(random), place(random), 2));
  }
  passive("marker", eALBoxCoords{{12345.5f, 0, 0, 12346.5f, 1, 1}});
  std::vector<uint8_t> bytes = saveToBytes(scene.get());
  {
    eRefPtr<eScene> back = loadFromBytes<eScene>(bytes);
    eScene::setCurrent(scene.get());
    EXPECT_EQ(saveToBytes(back.get()), bytes);
    expectConsistent(back->collisionMgr());
    for (int i = 0; i < back->childCount(); ++i)
      back->child(i)->getALBox()->setCenter(place(random), place(random), place(random));
    expectConsistent(back->collisionMgr());
  }
  {
    // Boxes whose maximum lies below their minimum are listed too; loading finds their plane overlaps.
    eRefPtr<eScene> other(new eScene);
    eScene::setCurrent(other.get());
    for (int i = 0; i < 6; ++i) {
      eNode* n = new eNode("n", other.get());
      new eALBox(n, cube(place(random), place(random), place(random), 4));
    }
    (new eALBox(new eNode("inverted x", other.get()), cube(0, 0, 0, 8)))->setBox(eALBoxCoords{{4, -8, -8, -4, 8, 8}});
    (new eALBox(new eNode("inverted y", other.get()), cube(0, 0, 0, 9)))->setBox(eALBoxCoords{{-9, 9, -9, 9, -9, 9}});
    eRefPtr<eScene> back = loadFromBytes<eScene>(saveToBytes(other.get()));
    expectPlaneOverlapsExact(back->collisionMgr());
    EXPECT_FALSE(back->collisionMgr().planeOverlaps(6).empty());
    eScene::setCurrent(scene.get());
  }

  // The marker's minimum x entry: value, id, is max 0, axis 0, then its two links.
  float marker = 12345.5f;
  auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&marker),
                        reinterpret_cast<uint8_t*>(&marker) + 4);
  ASSERT_NE(at, bytes.end());
  size_t entry = size_t(at - bytes.begin());
  auto corrupt = [&](long offset, int32_t value, size_t width) {
    std::vector<uint8_t> bad = bytes;
    memcpy(&bad[size_t(long(entry) + offset)], &value, width);
    return fatalMessageOf([&] { loadFromBytes<eScene>(bad); });
  };
  EXPECT_NE(corrupt(12, 77, 4).find("has a broken link 77"), std::string::npos);
  EXPECT_NE(corrupt(4, 500, 2).find("mislabelled end point"), std::string::npos);
  EXPECT_NE(corrupt(-4, 40000, 4).find("outside 0 .. MAX_BOXES"), std::string::npos);
  EXPECT_NE(corrupt(8, 1, 4).find("broken"), std::string::npos);
  eScene::setCurrent(scene.get());
}

namespace {
// A node that leaves the scene when it is untouched, as a pickup may.
class LeavesOnUntouch : public eNode {
 public:
  LeavesOnUntouch(const char* name, eGroup* parent) : eNode(name, parent) {}
  int receiveMsg(eMsg* msg) override {
    if (msg->is("untouch") && parent()) detach();
    return 1;
  }
};
}  // namespace

TEST_F(BroadPhase, ANodeThatLeavesOnUntouchDuringItsMoveLeavesTheListsWhole) {
  auto* wall = static_cast<RecorderNode*>(passive("wall", cube(0, 0, 0)));
  eNode* post = passive("post", cube(20, 0, 0));
  auto* pickup = new LeavesOnUntouch("pickup", scene.get());
  eRefPtr<eNode> keep(pickup);
  new eALBox(pickup, cube(0.5f, 0, 0));
  sendTouchMessages(wall->getALBox(), pickup, true);
  pickup->getALBox()->setBox(cube(30, 0, 0));  // the walk of its minimum ends the touch, then post is passed
  EXPECT_FALSE(pickup->getALBox()->isRegistered());
  EXPECT_EQ(pickup->getALBox()->getBox().v[0], 29);
  EXPECT_EQ(wall->received.back(), "untouch");
  post->getALBox()->setBox(cube(29, 0, 0));
  expectConsistent(mgr);
}

namespace {
// A scene's boxes by the order they were made in: the owners' names in each box's colliders, and the order of
// the ends on each axis.
struct BroadPhaseState {
  std::vector<std::vector<std::string>> colliders;
  std::vector<int> axes[3];  // by axis: the ends in order, as 2 * box index + is max
  bool operator==(const BroadPhaseState&) const = default;
};

BroadPhaseState stateOf(eCollisionMgr& mgr, const std::vector<eALBox*>& boxes) {
  BroadPhaseState s;
  std::map<int32_t, int> indexOfId;
  for (size_t i = 0; i < boxes.size(); ++i) {
    indexOfId[boxes[i]->id()] = int(i);
    std::vector<std::string> names;
    for (eNode* n : boxes[i]->colliders()) names.push_back(n->name().c_str());
    s.colliders.push_back(names);
  }
  auto endOf = [&](int32_t end) {
    auto it = indexOfId.find(AxisList::boxOf(end));
    return it == indexOfId.end() ? -1 : 2 * it->second + AxisList::isMaxOf(end);
  };
  for (int axis = 0; axis < 2; ++axis)
    for (int32_t p = 1; p < mgr.axis(axis).size() - 1; ++p)
      if (int e = endOf(mgr.axis(axis).at(p).end); e >= 0) s.axes[axis].push_back(e);
  std::vector<std::pair<uint64_t, int>> z;
  for (eALBox* box : boxes)
    for (int isMax = 0; isMax < 2; ++isMax) {
      const int32_t end = AxisList::endOf(box->id(), isMax);
      z.emplace_back(mgr.zAxis().positionOf(end), endOf(end));
    }
  std::sort(z.begin(), z.end());
  for (const auto& [p, e] : z) s.axes[2].push_back(e);
  return s;
}
}  // namespace

// Boxes registered one after another go into the lists together; they must end as inserting each at once does,
// and as the one-by-one insertion of a list that holds a box inverted on x (which the merge leaves alone) does:
// the same lists, the same colliders in the same order (overlaps that begin and end as a box goes in reorder
// them), the same overlaps as the boxes move on.
TEST_F(BroadPhase, BoxesRegisteredTogetherEndAsBoxesInsertedOneByOne) {
  struct Layout {
    unsigned seed;
    int boxes, extent, size;
    float unit;
  };
  // Whole units on a small grid, so that many ends are equal; and a looser spread.
  for (const Layout& l : {Layout{3, 120, 10, 6, 1.0f}, Layout{5, 300, 60, 40, 0.25f}}) {
    std::mt19937 random(l.seed);
    std::uniform_int_distribution<int> place(-l.extent, l.extent), size(0, l.size), kind(0, 3);
    std::vector<eALBoxCoords> coords;
    std::vector<int> kinds;
    for (int i = 0; i < l.boxes; ++i) {
      eALBoxCoords c;
      for (int axis = 0; axis < 3; ++axis) {
        c.v[axis] = l.unit * float(place(random));
        c.v[axis + 3] = c.v[axis] + l.unit * float(size(random));
      }
      coords.push_back(c);
      kinds.push_back(kind(random));
    }
    enum Way { TOGETHER, EACH_READ, ONE_BY_ONE };
    eRefPtr<eScene> scenes[3] = {new eScene, new eScene, new eScene};
    std::vector<eALBox*> boxes[3];
    for (int way = 0; way < 3; ++way) {
      eScene* scene = scenes[way].get();
      if (way == ONE_BY_ONE) new eALBox(new eNode("inverted", scene), eALBoxCoords{{1e6f + 1, 1e6f, 1e6f, 1e6f, 1e6f + 1, 1e6f + 1}});
      for (int i = 0; i < l.boxes; ++i) {
        const std::string name = "n" + std::to_string(i);
        eNode* node = kinds[size_t(i)] == 0 ? static_cast<eNode*>(new eNode(name.c_str(), scene))
                                            : new Actor(name.c_str(), scene);
        boxes[way].push_back(new eALBox(node, coords[size_t(i)]));
        if (way == EACH_READ) boxes[way].back()->colliders();
      }
    }
    const BroadPhaseState together = stateOf(scenes[TOGETHER]->collisionMgr(), boxes[TOGETHER]);
    ASSERT_EQ(together, stateOf(scenes[EACH_READ]->collisionMgr(), boxes[EACH_READ]));
    ASSERT_EQ(together, stateOf(scenes[ONE_BY_ONE]->collisionMgr(), boxes[ONE_BY_ONE]));
    size_t collected = 0;
    for (const auto& c : together.colliders) collected += c.size();
    EXPECT_GT(collected, size_t(l.boxes));
    std::uniform_int_distribution<int> step(-2, 2);
    for (int round = 0; round < 20; ++round) {
      std::vector<float> d(3 * size_t(l.boxes));
      for (float& v : d) v = l.unit * float(step(random));
      for (int way = 0; way < 3; ++way) {
        for (int i = 0; i < l.boxes; ++i) {
          eALBoxCoords c = boxes[way][size_t(i)]->getBox();
          for (int axis = 0; axis < 3; ++axis) c.v[axis] += d[3 * size_t(i) + size_t(axis)], c.v[axis + 3] += d[3 * size_t(i) + size_t(axis)];
          boxes[way][size_t(i)]->setBox(c);
        }
      }
      const BroadPhaseState moved = stateOf(scenes[TOGETHER]->collisionMgr(), boxes[TOGETHER]);
      ASSERT_EQ(moved, stateOf(scenes[EACH_READ]->collisionMgr(), boxes[EACH_READ])) << "round " << round;
      ASSERT_EQ(moved, stateOf(scenes[ONE_BY_ONE]->collisionMgr(), boxes[ONE_BY_ONE])) << "round " << round;
    }
    eCollisionMgr& mgr = scenes[TOGETHER]->collisionMgr();
    for (int axis = 0; axis < 2; ++axis) EXPECT_TRUE(mgr.axis(axis).isConsistent(2 * l.boxes));
    EXPECT_TRUE(mgr.zAxis().isConsistent(2 * l.boxes));
    ASSERT_NO_FATAL_FAILURE(expectPlaneOverlapsExact(mgr));
  }
}

TEST(EndKeySort, SortsAsTheWholeKeysDo) {
  std::mt19937 random(11);
  for (size_t n : {size_t(0), size_t(1), size_t(700), size_t(5000), size_t(40000)}) {
    // Few distinct values, negative ones among them, so that many keys tie on their value bits.
    std::uniform_int_distribution<int> value(-50, 50);
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = uint64_t(KeyedAxis::orderBits(float(value(random)) * 0.5f)) << 16 | uint64_t(i & 0xffff);
    std::vector<uint64_t> expected = keys, scratch;
    std::sort(expected.begin(), expected.end());
    sortByValueBits(keys, scratch);
    EXPECT_EQ(keys, expected) << n << " keys";
  }
  // Values spread widely, whose few ends that share their upper bits the final sort orders; and values that differ
  // only in their lowest bits, at random or descending, which the radix passes leave all to the final sort. Fewer
  // keys leave two bytes to it, more one.
  enum Spread { WIDE, LOW_BITS, LOW_BITS_DESCENDING };
  for (size_t n : {size_t(700), size_t(40000)}) {
    for (Spread spread : {WIDE, LOW_BITS, LOW_BITS_DESCENDING}) {
      std::uniform_real_distribution<float> wide(-4000, 4000);
      std::uniform_int_distribution<uint32_t> ulps(0, 0xffff);
      std::vector<uint64_t> keys(n);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t lowBits = spread == LOW_BITS ? ulps(random) : uint32_t(0xffff - i * 0x10000 / n);
        const uint32_t bits =
            spread == WIDE ? KeyedAxis::orderBits(wide(random)) : (KeyedAxis::orderBits(1.0f) & ~0xffffu) | lowBits;
        keys[i] = uint64_t(bits) << 16 | uint64_t(i & 0xffff);
      }
      std::vector<uint64_t> expected = keys, scratch;
      std::sort(expected.begin(), expected.end());
      sortByValueBits(keys, scratch);
      EXPECT_EQ(keys, expected) << n << " keys, spread " << spread;
    }
  }
}

namespace {
// A box of a subclass, whose callbacks run at once, while those of plain boxes may wait.
class AtOnceBox : public eALBox {};

// A box that reads the colliders of the boxes it begins or ends to overlap, in its callbacks.
class WatchingBox : public eALBox {
 public:
  void overlapBegin(eALBox* other) override {
    eALBox::overlapBegin(other);
    watch(other);
  }
  void overlapEnd(eALBox* other) override {
    eALBox::overlapEnd(other);
    watch(other);
  }
  std::vector<std::vector<std::string>> seen;

 private:
  void watch(const eALBox* other) {
    std::vector<std::string> names;
    for (eNode* n : other->colliders()) names.push_back(n->name().c_str());
    seen.push_back(names);
  }
};
}  // namespace

// The same boxes, plain in one scene and of a subclass in the other, take the same steps among watching boxes,
// with touches now and then: the colliders in their order, what the watchers read in their callbacks and the
// "untouch" messages come out the same. Crowded, so that many changes wait at once; in a small table and in one
// large enough that plain boxes' callbacks wait, made so by boxes standing far away.
TEST_F(BroadPhase, WaitingCallbacksOfPlainBoxesGiveWhatCallbacksAtOnceGive) {
  constexpr int BOXES = 400, WATCHERS = 6, ROUNDS = 40;
  // Tables where the calls of plain boxes are made at once, wait, and wait on their z tests too.
  for (const int far : {0, 4096, 16384}) {
    SCOPED_TRACE(far);
    std::mt19937 random(23);
    std::uniform_real_distribution<float> place(-12, 12), placeZ(-3, 3), step(-0.6f, 0.6f);
    std::uniform_int_distribution<int> kind(0, 2), pick(0, BOXES + WATCHERS - 1);
    std::vector<eALBoxCoords> coords;
    std::vector<int> kinds;
    for (int i = 0; i < BOXES + WATCHERS; ++i) {
      coords.push_back(cube(place(random), place(random), placeZ(random)));
      kinds.push_back(kind(random));
    }
    enum Way { PLAIN, AT_ONCE };
    eRefPtr<eScene> scenes[2] = {new eScene, new eScene};
    std::vector<eALBox*> boxes[2];
    std::vector<WatchingBox*> watchers[2];
    std::vector<RecorderNode*> passives[2];
    for (int way = 0; way < 2; ++way) {
      eScene* scene = scenes[way].get();
      for (int i = 0; i < far; ++i) new eALBox(new eNode("far", scene), cube(1000 + 3 * float(i), 0, 0));
      for (int i = 0; i < BOXES + WATCHERS; ++i) {
        const std::string name = "n" + std::to_string(i);
        eNode* node;
        if (kinds[size_t(i)] == 0) {
          passives[way].push_back(new RecorderNode(name.c_str(), scene));
          node = passives[way].back();
        } else {
          node = new Actor(name.c_str(), scene);
        }
        eALBox* box;
        if (i >= BOXES) {
          watchers[way].push_back(new WatchingBox);
          box = watchers[way].back();
        } else {
          box = way == PLAIN ? new eALBox : new AtOnceBox;
        }
        box->bindToNode(node, coords[size_t(i)]);
        boxes[way].push_back(box);
      }
    }
    size_t untouches = 0, longest = 0;
    for (int round = 0; round < ROUNDS; ++round) {
      std::vector<float> d(3 * size_t(BOXES + WATCHERS));
      for (float& v : d) v = step(random);
      for (int way = 0; way < 2; ++way)
        for (size_t i = 0; i < boxes[way].size(); ++i) {
          eALBoxCoords c = boxes[way][i]->getBox();
          boxes[way][i]->setCenter((c.v[0] + c.v[3]) / 2 + d[3 * i], (c.v[1] + c.v[4]) / 2 + d[3 * i + 1],
                                   (c.v[2] + c.v[5]) / 2 + d[3 * i + 2]);
        }
      // Touches between overlapping boxes, whose ends send "untouch" from the walks of the next rounds.
      for (int n = 0; n < 10; ++n) {
        const int a = pick(random);
        for (int b = 0; b < BOXES + WATCHERS; ++b) {
          if (b == a || !overlapsAll(boxes[PLAIN][size_t(a)], boxes[PLAIN][size_t(b)])) continue;
          for (int way = 0; way < 2; ++way)
            sendTouchMessages(boxes[way][size_t(a)], boxes[way][size_t(b)]->owner(), true);
          break;
        }
      }
      const BroadPhaseState plain = stateOf(scenes[PLAIN]->collisionMgr(), boxes[PLAIN]);
      ASSERT_EQ(plain, stateOf(scenes[AT_ONCE]->collisionMgr(), boxes[AT_ONCE])) << "round " << round;
      for (const auto& c : plain.colliders) longest = std::max(longest, c.size());
    }
    // Long lists, which the waiting calls search several entries at a time.
    EXPECT_GE(longest, size_t(12));
    for (int w = 0; w < WATCHERS; ++w) {
      EXPECT_FALSE(watchers[PLAIN][size_t(w)]->seen.empty());
      EXPECT_EQ(watchers[PLAIN][size_t(w)]->seen, watchers[AT_ONCE][size_t(w)]->seen) << "watcher " << w;
    }
    for (size_t i = 0; i < passives[PLAIN].size(); ++i) {
      EXPECT_EQ(passives[PLAIN][i]->received, passives[AT_ONCE][i]->received) << "passive " << i;
      untouches += size_t(std::count(passives[PLAIN][i]->received.begin(), passives[PLAIN][i]->received.end(),
                                     std::string("untouch")));
    }
    EXPECT_GT(untouches, size_t(20));
  }
}
