/*
 * Installs the scene and camera lookups, which give null while there is no application.
 */
#include "particle/linkParticleApplication.h"

#include "engine/app/Application.h"
#include "particle/ParticleEmiter.h"

void linkParticleApplication() {
  applicationScene = [] { return theApplication ? theApplication->getScene() : nullptr; };
  applicationCamera = [] { return theApplication ? theApplication->getObserver() : nullptr; };
}
