/*
 * Holds the state of a text flasher that runs on one clock. An index means the same copy in the
 * positions, transforms and fields, so the three arrays must keep the same order and length.
 */
#pragma once
// eUIReloadText: flashes the language text "reload" in three copies, each larger and more tilted than the last,
// until the script calls reload.
#include "core/lang/String.h"
#include "ui/UIItemBase.h"

class eTextField;

class eUIReloadText : public eUIItemBase {
  E_DECLARE_CLASS(eUIReloadText)
 public:
  static constexpr int COPIES = 3;
  static constexpr int TEXT_CHARS = 40;
  // The clock wraps at CYCLE, which lies beyond the boundaries at 20, 40 and 60 that update
  // derives from STEP; both are in the units of the animation step.
  static constexpr float CYCLE = 90;
  static constexpr float STEP = 20;

  eUIReloadText();
  ~eUIReloadText() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void showText();
  void reload();
  bool isRunning() const { return m_running; }
  float clock() const { return m_clock; }
  eTextField* copy(int i) const { return m_fields[i].get(); }
  eTransform* copyTransform(int i) const { return m_transforms[i].get(); }
  const eWString& text() const { return m_text; }

  static constexpr ePoint2 DEFAULT_TEXT_POS[COPIES] = {{160, 200}, {115, 120}, {70, 30}};
  ePoint2 m_textPos[COPIES] = {DEFAULT_TEXT_POS[0], DEFAULT_TEXT_POS[1], DEFAULT_TEXT_POS[2]};

 private:
  bool m_running = false;
  float m_clock = 0;
  bool m_leftSide = false;
  eWString m_text;
  eRefPtr<eTransform> m_transforms[COPIES];
  eRefPtr<eTextField> m_fields[COPIES];
};
