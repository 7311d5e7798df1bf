/*
 * Points the emitters' two accessor hooks at the running application; both answer null while there
 * is none.
 */
#include "effects/linkParticleApplication.h"

#include "effects/particles/ParticleEmiter.h"
#include "engine/app/Application.h"

void linkParticleApplication() {
  applicationScene = [] { return theApplication ? theApplication->getScene() : nullptr; };
  applicationCamera = [] { return theApplication ? theApplication->getObserver() : nullptr; };
}
