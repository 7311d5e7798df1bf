#pragma once
// The rhythm minigames' HUD bars: note symbols scroll along a strip towards an accept point, a progress line
// grows under it, hand icons pulse, a multiplier gauge fills and a rating word pops up after a hit. The piano
// has two accept points, the banjo one row per string, and the cooking bar moves its symbols by themselves
// through an accept zone where they slow down and can be eaten. The bar judges nothing: the minigame or the
// script tells it what to show.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "ui/UIItemBase.h"

class eMaterial;
class eParticleEmiter;
class eTextField;
class eTransform;

class eMusicBoxBar : public eUIItemBase, public eDrawProxyTarget {
  E_DECLARE_CLASS(eMusicBoxBar)
 public:
  enum SymbolType : int32_t {
    LEFT_HAND = 1,
    RIGHT_HAND = 2,
    RIGHT_HAND_ALTERNATIVE = 3,
    LEFT_HAND_ALTERNATIVE = 4,
    SHAKING_START = 5,
    SHAKING_END = 6,
  };
  enum Rating : int32_t { NO_RATING = -1, RATE_OK = 0, RATE_GOOD = 1, RATE_GREAT = 2, RATE_PERFECT = 3 };
  static constexpr int PULSES = 5;
  static constexpr float PULSE_PEAK = 1.5f;
  static constexpr float PULSE_DECAY = 0.05f;
  static constexpr float RATING_TIME = 8;
  static constexpr float RESTART_TEMPO = 0.15f;
  static constexpr float BASE_ACCEPT_X = 106;
  // A symbol further right than this is not drawn.
  static constexpr float MAX_SYMBOL_X = 800;
  static constexpr int MULTIPLIER_CHARS = 10;

  struct Symbol {
    int32_t type;
    float time;  // song time; the cooking bar's current x
    uint8_t visible;
  };

  eMusicBoxBar();
  ~eMusicBoxBar() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void draw(eDrawContext& ctx) override;

  virtual void pulseHand(int index);
  virtual void addSymbol(float time, int type);
  virtual void updateSymbolBar(float dt);
  virtual void hideSymbol(float time);
  virtual void setMultiplier(float value);
  virtual void setMultiplierCounter(float value);
  virtual void showRating(int rating, int hand);
  virtual void drawAcceptPoint(eDrawContext& ctx);
  virtual void drawSymbol(eDrawContext& ctx, int x, int type);
  virtual void bindSymbolMaterial(int type, eDrawContext& ctx);
  virtual void drawHands(eDrawContext& ctx);

  void setTempo(float t) { m_tempo = t; }
  float getMultiplier() const { return m_multiplierCounter / 10; }
  void enableInterface(bool on) { m_interfaceEnabled = on; }
  void setMultiplierOffset(float x, float y);
  // The progress line's length: the song's share played, times the overlay width; 0 without a song length.
  float progressWidth() const;
  // The rating word as drawn: the language text without its closing colon.
  static eWString ratingText(int rating);

  const eArray<Symbol>& symbols() const { return m_symbols; }
  float scroll() const { return m_scroll; }
  float tempo() const { return m_tempo; }
  float handPulse(int i) const { return m_handPulse[i]; }
  int rating() const { return m_rating; }
  float ratingTimer() const { return m_ratingTimer; }
  float acceptX() const { return m_acceptX; }
  eTextField* multiplierField() const { return m_multiplierField.get(); }
  eTransform* burstTransform(int i) const { return m_burstXforms[i].get(); }
  eParticleEmiter* burst(int i) const { return m_bursts[i].get(); }

  float m_barYPosition = 393;
  float m_multiplierSmallOffset[2] = {184, -4};
  bool m_autoUpdateTime = false;
  eString m_materialLeftHand{"menu\\UserInterface\\musicBox\\left.tga"};
  eString m_materialRightHand{"menu\\UserInterface\\musicBox\\right.tga"};
  eString m_materialRightHandAlternative{"menu\\UserInterface\\musicBox\\rightAlternative.tga"};
  eString m_materialLeftHandAletrantive{"menu\\UserInterface\\musicBox\\leftAlternative.tga"};
  eString m_materialBar{"menu\\UserInterface\\Common\\tanczenie\\pasek.tga"};
  eString m_materialAcceptPoint{"menu\\UserInterface\\Common\\tanczenie\\kolko.tga"};
  eString m_materialTimeBar{"menu\\UserInterface\\musicBox\\timeBar.tga"};
  eString m_materialRateOk{"menu\\UserInterface\\musicBox\\ok.tga"};
  eString m_materialRateGood{"menu\\UserInterface\\musicBox\\good.tga"};
  eString m_materialRatGreat{"menu\\UserInterface\\musicBox\\great.tga"};
  eString m_materialRatePerfect{"menu\\UserInterface\\musicBox\\perfect.tga"};
  eString m_materialMultiplier{"menu\\UserInterface\\Common\\loading.tga"};
  eString m_materialMultiplierBar{"menu\\UserInterface\\Common\\loading_bar.tga"};
  eString m_fileParticleCorrectRed{"particle\\fx\\noteonRed.ar"};
  eString m_fileParticleCorrectGreen{"particle\\fx\\noteonGreen.ar"};

 protected:
  enum Burst : int { RED = 0, GREEN = 1, BURSTS = 2 };
  enum MaterialSlot : int {
    MAT_LEFT,
    MAT_RIGHT,
    MAT_RIGHT_ALTERNATIVE,
    MAT_LEFT_ALTERNATIVE,
    MAT_MULTIPLIER,
    MAT_MULTIPLIER_BAR,
    MAT_BAR,
    MAT_ACCEPT_POINT,
    MAT_TIME_BAR,
    MATERIALS
  };

  void placeBursts(float redX, float greenX, float y);
  void fireBurst(int burst);
  void drawMultiplier(eDrawContext& ctx);
  void drawRating(float x);
  void decayPulses();
  void bindMaterial(eDrawContext& ctx, const eRefPtr<eMaterial>& material);
  // Each kind's own parts of the draw: the bursts' places, then between the projection's push and pop the
  // strip and progress line, the symbols, and the rest in the kind's order.
  virtual void placeDrawBursts();
  virtual void drawBar(eDrawContext& ctx);
  virtual void drawSymbols(eDrawContext& ctx);
  virtual void drawTail(eDrawContext& ctx);

  eRefPtr<eDrawProxy> m_proxy;
  eRefPtr<eTextField> m_multiplierField;
  eRefPtr<eTransform> m_multiplierXform;
  eRefPtr<eMaterial> m_materials[MATERIALS];
  eRefPtr<eParticleEmiter> m_bursts[BURSTS];
  eRefPtr<eTransform> m_burstXforms[BURSTS];
  eArray<Symbol> m_symbols;
  float m_acceptX = BASE_ACCEPT_X;
  float m_multiplierCounter = 0;
  float m_multiplierScale = 0.75f;
  float m_scroll = 0;
  float m_tempo = RESTART_TEMPO;
  float m_handPulse[PULSES] = {};
  int32_t m_rating = NO_RATING;
  float m_ratingTimer = 0;
  float m_ratingHand = 0;
  bool m_interfaceEnabled = false;
  float m_multiplierOffset[2] = {0, 0};
};

class eMusicBoxBarPiano : public eMusicBoxBar {
  E_DECLARE_CLASS(eMusicBoxBarPiano)
 public:
  void begin(Actor* actor, State* state) override;
  void drawAcceptPoint(eDrawContext& ctx) override;
  void drawHands(eDrawContext& ctx) override;
  float acceptXLeft() const { return m_acceptXLeft; }

 protected:
  void placeDrawBursts() override;
  void drawBar(eDrawContext& ctx) override;
  void drawSymbols(eDrawContext& ctx) override;
  void drawTail(eDrawContext& ctx) override;

 private:
  float m_acceptXLeft = 0;
};

class eMusicBoxBarBanjo : public eMusicBoxBar {
  E_DECLARE_CLASS(eMusicBoxBarBanjo)
 public:
  static constexpr float STRIP_HEIGHT = 64;
  static constexpr float STRIP_REPEATS = 5;
  void drawAcceptPoint(eDrawContext& ctx) override;
  void drawSymbol(eDrawContext& ctx, int x, int type) override;

 protected:
  void placeDrawBursts() override;
  void drawBar(eDrawContext& ctx) override;
};

class eCookingBar : public eMusicBoxBar {
  E_DECLARE_CLASS(eCookingBar)
 public:
  static constexpr float OFF_SCREEN_X = -64;
  static constexpr float ZONE_FACTOR = 0.65f;
  static constexpr float OUTSIDE_FACTOR = 1.35f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void drawAcceptPoint(eDrawContext& ctx) override;
  void bindSymbolMaterial(int type, eDrawContext& ctx) override;

  // Moves every visible symbol left by one step; symbols inside the accept zone slow down.
  void moveSymbols(float dt);
  bool eatSymbolInAcceptBar(int type);
  void reset();
  bool isShaking() const { return m_shaking; }
  int firstVisible() const { return m_firstVisible; }
  float acceptEndX() const { return m_acceptEndX; }

  eString m_materialAcceptFill{"menu\\UserInterface\\cookingBox\\acceptFill.tga"};
  eString m_materialShaking{"menu\\UserInterface\\cookingBox\\shaking.tga"};

 protected:
  void placeDrawBursts() override {}
  void drawBar(eDrawContext& ctx) override;
  void drawSymbols(eDrawContext& ctx) override;
  void drawTail(eDrawContext& ctx) override;

 private:
  bool insideZone(float x) const { return m_acceptX < x && x < m_acceptEndX; }

  int32_t m_firstVisible = 0;
  bool m_shaking = false;
  float m_acceptEndX = 0;
  eRefPtr<eMaterial> m_acceptFill;
  eRefPtr<eMaterial> m_shakingMaterial;
};
