// Loads arbitrary bytes as an archive of particle emitters, sets or weather nodes and runs what loaded: emitter
// steps, the sets' per-frame pass and the snow's frame. Every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/Snow.h"
#include "engine/scene/Transform.h"

namespace {
// Steps run at times 0 to 39, one unit apart.
constexpr int STEPS = 40;

// Handles each node by its own kind: an emitter is stepped through its whole run before the
// traversal moves on, and a node that is neither emitter nor snow is passed over.
class RunParticles : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (node->isKindOf<eParticleEmiter>()) {
      auto* emitter = static_cast<eParticleEmiter*>(node);
      eTransform* transform = emitter->getParentTransform();
      emitter->restartEmitter(1);
      emitter->setStopped(0);
      for (int i = 0; i < STEPS; ++i) {
        emitter->step(float(i), transform);
        // The child count is read afresh after every step, and children of other kinds are skipped
        // because the cast to a set is unchecked.
        for (int k = 0; k < emitter->childCount(); ++k)
          if (emitter->child(k)->isKindOf<eParticleSet>())
            static_cast<eParticleSet*>(emitter->child(k))->animate(emitter->getGlobalCtrl().block());
      }
    } else if (node->isKindOf<eSnow>()) {
      static_cast<eSnow*>(node)->buildFrame({0, 0, 0}, {0, 1, 0}, 17);
    }
    return CONTINUE;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs on the first input only, so the sine table is built once, before any
  // archive is loaded.
  static bool ready = (eLogf_SetNoMessageBox(), initDegreeSineTable(), true);
  (void)ready;
  try {
    eObject* root = loadArchive(Archive::Source::memory(data, int32_t(size)), 0, Archive::SCENE_VERSION);
    if (!root || !root->isKindOf(eNode::staticTypeInfo())) {
      // The temporary reference drops a counted root that is no node, as this return comes before
      // the owning pointer below.
      if (root && root->isKindOf(eRefCounter::staticTypeInfo())) eRefPtr<eRefCounter> drop(static_cast<eRefCounter*>(root));
      return 0;
    }
    eRefPtr<eNode> keep(static_cast<eNode*>(root));
    RunParticles run;
    keep->accept(run);
    Cloner cloner;
    // Cloning follows the run, so it copies the state the steps left; the copy is released before
    // the original.
    eRefPtr<eNode> copy(static_cast<eNode*>(cloner.clone(keep.get())));
  } catch (const eException&) {
  }
  return 0;
}
