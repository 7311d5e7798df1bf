// Archives that once freed objects while they loaded, read past objects, crashed on ending or leaked (also through
// reference cycles): each is
// loaded in a child process, which must end with a clean load (exit 0) or a fatal error naming the file
// (exit 1), never by a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/script/runtime/Actor.h"

namespace {

// Exit codes of the child bodies below, beside 0 (clean) and 1 (fatal error).
enum ChildFault { LEAKED = 10, WRONG_RESULT = 11, NO_FATAL_ERROR = 12 };

struct ChildOutcome {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::string errors;  // what the child printed
};

// Runs body in a forked child whose fatal errors end the process with exit code 1.
ChildOutcome runInChild(const std::function<int()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    eLogf_SetNoMessageBox();
    eLogf_SetThrowExceptions(false);
    const int code = body();
    fflush(stdout);
    fflush(stderr);
    _exit(code);
  }
  close(pipeEnds[1]);
  ChildOutcome outcome;
  char chunk[4096];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) outcome.errors.append(chunk, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

void expectCleanLoad(const ChildOutcome& outcome) {
  EXPECT_EQ(outcome.signal, 0) << outcome.errors;
  EXPECT_TRUE(outcome.exited && outcome.code == 0) << "exit code " << outcome.code << "\n" << outcome.errors;
}

void expectFatalNaming(const ChildOutcome& outcome, const std::string& message) {
  EXPECT_EQ(outcome.signal, 0) << outcome.errors;
  EXPECT_TRUE(outcome.exited && outcome.code == 1) << "exit code " << outcome.code << "\n" << outcome.errors;
  EXPECT_NE(outcome.errors.find(message), std::string::npos) << outcome.errors;
}

// Objects and allocations alive now; a load and release that leaves them unchanged leaked nothing.
struct LiveCounts {
  int objects = eObject::liveCount();
  long allocations = memLiveAllocations();
  bool operator==(const LiveCounts&) const = default;
};

eRefPtr<eRefCounter> loadFile(const std::string& name) {
  eObject* root =
      loadArchive(Archive::Source::file(name.c_str()), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  return eRefPtr<eRefCounter>(root && root->isKindOf<eRefCounter>() ? static_cast<eRefCounter*>(root) : nullptr);
}

eRefPtr<eRefCounter> loadBytes(const std::string& bytes, size_t size) {
  eObject* root = loadArchive(Archive::Source::memory(bytes.data(), int32_t(size)), Archive::SCENE_MIN_VERSION,
                              Archive::SCENE_VERSION);
  return eRefPtr<eRefCounter>(root && root->isKindOf<eRefCounter>() ? static_cast<eRefCounter*>(root) : nullptr);
}

// A quad mesh with a box tree beside a mesh on a copy of its vertex set, which shares the arrays and the tree.
void addMeshAndClone(eGroup* parent) {
  eRefPtr<eGeoSet> set = createQuadGeoSet(2, 2, ePoint4{0, 0, 0, 1}, false);
  set->buildAABBTree();
  auto bitmap = eRefPtr<eBitmap>(new eBitmap(2, 2, eBitmap::RGBA8));
  bitmap->clear(0xff00ff00u);
  eRefPtr<eMaterial> material(new eMaterial(new eTexture(bitmap.get())));
  parent->attachChild(createTriMeshNode(material.get(), "quad", set.get()).get());
  Cloner cloner;
  parent->attachChild(createTriMeshNode(material.get(), "copy", cloner.cloneAs(set.get())).get());
}

// Proxies of both kinds; in the archive only the proxies refer to their targets, which held keeps meanwhile.
void addProxies(eGroup* parent, std::vector<eRefPtr<eRefCounter>>& held) {
  eRefPtr<eScene> house(new eScene);
  house->attachChild(new eTransform("wall", nullptr));
  auto* target = new eXRefTarget("levels/house.ar", house.get());
  held.emplace_back(target);
  parent->attachChild(new eXRefProxy(target));
  auto* flame = new eAnimBillboardTarget;
  held.emplace_back(flame);
  flame->name = "fx/flame.ifl";
  parent->attachChild(new eAnimBillboardProxy(flame));
}

class ArchiveLoading : public testing::Test {
 protected:
  void SetUp() override { eResourceStorage::instance().clearAll(); }
  void TearDown() override {
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
  }

  std::string save(const std::string& name, eObject* root) {
    files.write(name, "");
    saveArchive(name.c_str(), root, Archive::SCENE_VERSION);
    eScene::setCurrent(nullptr);
    return name;
  }
  std::string bytesOf(const std::string& name) const { return TestFiles::read(files.gameDirectory() / name); }

  TestFiles files;
};

TEST_F(ArchiveLoading, AMeshSavedBesideItsCloneKeepsTheSharedBoxTreeAliveWhileItLoads) {
  eRefPtr<eGroup> group(new eGroup("meshes", nullptr));
  addMeshAndClone(group.get());
  auto* first = static_cast<eTriMesh*>(group->child(0));
  auto* second = static_cast<eTriMesh*>(group->child(1));
  ASSERT_NE(first->geoSet(), second->geoSet());
  ASSERT_EQ(first->geoSet()->boxTree(), second->geoSet()->boxTree());
  const std::string file = save("meshes.ar", group.get());

  expectCleanLoad(runInChild([&] {
    eRefPtr<eRefCounter> root = loadFile(file);
    auto* loaded = static_cast<eGroup*>(root.get());
    for (int i = 0; i < 2; ++i)
      if (!static_cast<eTriMesh*>(loaded->child(i))->geoSet()->boxTree()) return int(WRONG_RESULT);
    return 0;
  }));
}

TEST_F(ArchiveLoading, ASceneWhoseLegacyListNamesTheSceneItselfLoads) {
  eRefPtr<eScene> scene(new eScene);
  const float marker[3] = {0.125f, 0.375f, 0.625f};
  scene->setBackgroundColor(marker[0], marker[1], marker[2]);
  std::string bytes = bytesOf(save("self.ar", scene.get()));
  // The background colour is followed by the legacy list's count: one entry, the scene (index 0, tag 2).
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(marker), sizeof marker));
  ASSERT_NE(at, std::string::npos);
  const size_t count = at + sizeof marker;
  const int32_t list[2] = {1, 2};
  bytes.replace(count, 4, reinterpret_cast<const char*>(list), sizeof list);
  const std::string file = "self.ar";
  files.write(file, bytes);

  expectCleanLoad(runInChild([&] {
    eRefPtr<eRefCounter> root = loadFile(file);
    return root && root->isKindOf<eScene>() && static_cast<eScene*>(root.get())->backgroundColor()[1] == marker[1]
               ? 0
               : int(WRONG_RESULT);
  }));
}

eRefPtr<eRefCounter> loadHouse(const eString& name) { return loadFile(name.c_str()); }

TEST_F(ArchiveLoading, AReferencedSceneUnderTwoSpellingsIsOneTargetAndItsCopiesAreScenes) {
  eRefPtr<eScene> house(new eScene);
  house->attachChild(new eTransform("roof", nullptr));
  save("levels/house.ar", house.get());

  expectCleanLoad(runInChild([&] {
    eRefPtr<eScene> level(new eScene);
    eScene::setCurrent(level.get());
    eRefPtr<eXRefProxy> a = createXRefProxy("levels/house.ar");
    eRefPtr<eXRefProxy> b = createXRefProxy("Levels\\House.ar");
    if (a->target() != b->target() || eXRefManager::getXRefManager()->targetCount() != 1) return int(WRONG_RESULT);
    // The storage hands out a copy of a scene that is in use; the copy runs as a scene.
    eRefPtr<eScene> held = eResourceStorage::instance().getObject<eScene>("levels/house.ar", &loadHouse);
    eRefPtr<eScene> copy = eResourceStorage::instance().getObject<eScene>("levels/house.ar", &loadHouse);
    if (copy == held || !copy->isKindOf<eScene>() || copy->childCount() != 1) return int(WRONG_RESULT);
    copy->update(1, 1);
    eScene::setCurrent(level.get());
    return 0;
  }));
}

TEST_F(ArchiveLoading, AnActorLoadedBegunWithoutAScriptEndsSafelyAndSavesAsLoaded) {
  eRefPtr<eScene> scene(new eScene);
  auto* actor = new Actor("statue", nullptr);
  actor->setFlags(Actor::BEGUN);
  scene->attachChild(actor);
  const std::string file = save("begun.ar", scene.get());
  const std::string saved = bytesOf(file);
  actor->clearFlags(Actor::BEGUN);

  expectCleanLoad(runInChild([&] {
    eRefPtr<eRefCounter> root = loadFile(file);
    Archive again;
    again.SaveOpen(Archive::SCENE_VERSION);
    eObject* object = root.get();
    again.SerializeObject(&object);
    again.SaveClose();
    if (std::string(reinterpret_cast<const char*>(again.buffer()), size_t(again.length())) != saved)
      return int(WRONG_RESULT);
    beginScene(static_cast<eScene*>(root.get()));
    endScene(static_cast<eScene*>(root.get()));
    return 0;
  }));
}

TEST_F(ArchiveLoading, ProxiesHoldTheTargetsTheyLoadAndReleaseThemWithThemselves) {
  std::vector<eRefPtr<eRefCounter>> targets;
  eRefPtr<eScene> scene(new eScene);
  addProxies(scene.get(), targets);
  const std::string file = save("proxies.ar", scene.get());

  expectCleanLoad(runInChild([&] {
    loadFile(file);
    const LiveCounts before;
    {
      eRefPtr<eRefCounter> root = loadFile(file);
      auto* loaded = static_cast<eScene*>(root.get());
      auto* xref = static_cast<eXRefProxy*>(loaded->child(0));
      auto* billboard = static_cast<eAnimBillboardProxy*>(loaded->child(1));
      if (!xref->target() || !xref->target()->root() || !billboard->target()) return int(WRONG_RESULT);
    }
    return LiveCounts() == before ? 0 : int(LEAKED);
  }));
}

TEST_F(ArchiveLoading, AFatalLoadErrorReleasesEveryObjectMadeSoFar) {
  std::vector<eRefPtr<eRefCounter>> targets;
  eRefPtr<eScene> scene(new eScene);
  addMeshAndClone(scene.get());
  addProxies(scene.get(), targets);
  auto* actor = new Actor("statue", nullptr);
  actor->className = "statue.def";
  scene->attachChild(actor);
  const std::string file = save("level.ar", scene.get());
  const std::string bytes = bytesOf(file);

  // Every cut of the archive fails, and takes back all it made.
  expectCleanLoad(runInChild([&] {
    eLogf_SetThrowExceptions(true);
    const int report = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    auto failsAt = [&](size_t cut) {
      try {
        loadBytes(bytes, cut);
      } catch (const eErrorfException&) {
        return true;
      }
      return false;
    };
    failsAt(bytes.size() - 1);
    const LiveCounts before;
    for (size_t cut = 12; cut < bytes.size(); ++cut) {
      if (!failsAt(cut)) return int(NO_FATAL_ERROR);
      if (!(LiveCounts() == before)) {
        dprintf(report, "leak after a cut at %zu of %zu bytes\n", cut, bytes.size());
        return int(LEAKED);
      }
    }
    return 0;
  }));

  const std::string cut = "cut.ar";
  files.write(cut, bytes.substr(0, bytes.size() / 2));
  const ChildOutcome outcome = runInChild([&] {
    loadFile(cut);
    return int(NO_FATAL_ERROR);
  });
  expectFatalNaming(outcome, "archive " + cut + " failed to read.");
}

// A counted reference to a record still being read would make that record hold itself; one to a record already
// read is no cycle.
TEST_F(ArchiveLoading, ACountedReferenceBackToARecordThatHoldsItIsRefused) {
  enum Named { SCENE, PARENT, SIBLING };
  const struct {
    Named modifier;
    const char* cycleTo;  // nullptr: loads
  } cases[] = {{SCENE, "eScene (reference 0)"}, {PARENT, "eTransform"}, {SIBLING, nullptr}};
  for (const auto& c : cases) {
    eRefPtr<eScene> scene(new eScene);
    auto* sibling = new eTransform("sibling", nullptr);
    scene->attachChild(sibling);
    auto* parent = new eTransform("parent", nullptr);
    scene->attachChild(parent);
    eRefPtr<eGeoSet> set = createQuadGeoSet(2, 2, ePoint4{0, 0, 0, 1}, false);
    parent->attachChild(createTriMeshNode(nullptr, "quad", set.get()).get());
    eRefCounter* named[] = {scene.get(), parent, sibling};
    set->setModifier(named[c.modifier]);
    const std::string file = save("cycle" + std::to_string(c.modifier) + ".ar", scene.get());
    set->setModifier(nullptr);
    SCOPED_TRACE(file);

    const ChildOutcome outcome = runInChild([&] {
      loadFile(file);
      const LiveCounts before;
      {
        eRefPtr<eRefCounter> root = loadFile(file);
        if (!root || static_cast<eScene*>(root.get())->childCount() != 2) return int(WRONG_RESULT);
      }
      return LiveCounts() == before ? 0 : int(LEAKED);
    });
    if (c.cycleTo)
      expectFatalNaming(outcome, file + ": eGeoSet refers back to " + c.cycleTo);
    else
      expectCleanLoad(outcome);
  }

  // A node saved below its parent: the parent's record, read for the node's dropped parent reference, lists the
  // node still being read as its child. That is no cycle; the node loads as a tree of its own.
  {
    eRefPtr<eGroup> top(new eGroup("top", nullptr));
    auto* middle = new eGroup("middle", top.get());
    new eNode("leaf", middle);
    const std::string file = save("middle.ar", middle);
    expectCleanLoad(runInChild([&] {
      loadFile(file);
      const LiveCounts before;
      {
        eRefPtr<eRefCounter> root = loadFile(file);
        auto* loaded = static_cast<eGroup*>(root.get());
        if (loaded->name() != eString("middle") || loaded->childCount() != 1) return int(WRONG_RESULT);
      }
      return LiveCounts() == before ? 0 : int(LEAKED);
    }));
  }

  // A group that lists its own parent as its child.
  eRefPtr<eGroup> outer(new eGroup("outer", nullptr));
  outer->attachChild(new eGroup("inner", nullptr));
  std::string bytes = bytesOf(save("outer.ar", outer.get()));
  const int32_t innerChildren[2] = {1, 2};  // the count, then the object entered first
  ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
  bytes.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(innerChildren), sizeof innerChildren);
  const std::string file = "outer.ar";
  files.write(file, bytes);
  const ChildOutcome outcome = runInChild([&] {
    loadFile(file);
    return int(NO_FATAL_ERROR);
  });
  expectFatalNaming(outcome, file + ": eGroup refers back to eGroup (reference 0), whose record holds it");
}

TEST_F(ArchiveLoading, ABitmapBufferWhoseSizeOverflowsIsRejected) {
  EXPECT_EQ(eBitmap::dataSize(INT32_MAX, INT32_MAX, eBitmap::RGBA8), INT64_MAX);
  EXPECT_EQ(eBitmap::dataSize(INT32_MAX, INT32_MAX, eBitmap::DXT1), int64_t(INT32_MAX) * INT32_MAX / 2);

  // The magic "velm", the version and count, then a bitmap record of 2 x 2 pixels in a buffer of INT32_MAX x
  // INT32_MAX.
  const int32_t record[] = {0x6d6c6576, Archive::SCENE_VERSION, 1, 0, 0x1001, 2, 2, INT32_MAX, INT32_MAX,
                            eBitmap::RGBA8, 0, 0, 0, 0};
  const std::string file = "huge.ar";
  files.write(file, std::string(reinterpret_cast<const char*>(record), sizeof record));
  const ChildOutcome outcome = runInChild([&] {
    loadFile(file);
    return int(NO_FATAL_ERROR);
  });
  expectFatalNaming(outcome, "archive " + file + " failed to read.");
}

}  // namespace
