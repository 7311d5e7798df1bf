#pragma once
// eVimboLoadingScreen: the title's loading screen: its logo over one of five small scenes, chosen at random for each
// load, whose animation follows the loading progress.
#include <cstdint>
#include <vector>

#include "core/lang/Object.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "framework/LoadingScreen.h"

class eVimboLoadingScreen : public eLoadingScreen {
  E_DECLARE_CLASS(eVimboLoadingScreen)
 public:
  static constexpr int SCENES = 5;
  static constexpr const char* FOLDER = "menu\\UserInterface\\loadingScreen\\";
  // The scenes that end in a bang switch to it from this progress on.
  static constexpr float BANG_PROGRESS = 0.9f;

  enum Scene : int32_t { RIDER = 0, SAFE, TRAIN, GUN, DYNAMITE };
  enum Picture : int {
    LOGO = 0, FRENCH_LOGO, GUN_PICTURE, BULLET, BANG, CACTUS, SMALL_CACTUS, GROUND, MOUNTAIN, VILLAINS,
    DYNAMITE_PICTURE, FUSE, BURNING_FUSE, SAFE_PICTURE, STAR, TRACK, WAGON, EXPLOSION, SHORT_FUSE, DYNAMITE_STICK,
    PICTURE_COUNT
  };

  // One picture of a scene at its place: a picture or a frame of the horse or train list, repeated across u.
  struct Placed {
    int picture;
    float x, y, w, h;
    float repeatsU = 1;
    int list = -1;
    float frame = 0;
  };
  enum List : int { HORSE_LIST = 0, TRAIN_LIST };

  // The logo and the scene at the progress on a view of the size, in drawing order.
  static std::vector<Placed> layout(int scene, float progress, float width, float height, bool french);

  eRefPtr<eBitmap> loadBackground(const char*, int) override { return nullptr; }
  void drawBackground(eDrawContext&) override {}
  void drawText(eDrawContext&, float, float) override {}
  void drawProgress(eDrawContext& ctx, float progress, float brightness) override;
  // Chooses the scene (one value of the shared random generator) and loads its pictures.
  void loadBarMaterial() override;
  void releaseBarMaterial() override;

  int scene() const { return m_scene; }
  // The picture of the scene as the random value picks it.
  static int sceneFor(float random);
  eMaterial* picture(int p) const { return m_pictures[p].get(); }
  bool isLoaded() const { return m_pictures[LOGO] != nullptr; }

 private:
  eRefPtr<eMaterial> m_pictures[PICTURE_COUNT];
  eRefPtr<eIfl> m_horse, m_train;
  int32_t m_scene = RIDER;
};
