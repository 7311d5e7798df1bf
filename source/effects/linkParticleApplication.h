#pragma once
// Gives the emitters the running application's scene and camera.
void linkParticleApplication();
