#pragma once
// eCursor: the pointer image drawn over the whole screen for one player or both, following the pad's pointer.
// Cursors stack per slot: activating one remembers the cursor it displaced, passivating puts that one back.
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eDrawContext;
class eMaterial;

class eCursor : public Gadget {
  E_DECLARE_CLASS(eCursor)
 public:
  static constexpr int E_MAX_CURSORS = 2;
  static constexpr const char* CURSOR_FOLDER = "menu\\UserInterface\\cursors\\";

  eCursor();
  eCursor(const eString& fileName, float size);
  ~eCursor() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void enterState(State* state) override;
  void leaveState(State* state) override;
  void restart() override;

  void activate();
  void passivate();
  static void setGlobalAlpha(float a);
  static float globalAlpha();
  // Stores the cursor as the slot's active one and answers the one it displaced.
  static eCursor* setActiveCursor(eCursor* cursor, int slot);
  static eCursor* activeCursor(int slot);

  eMaterial* material(int player) const { return m_materials[player].get(); }
  eCursor* oldCursor(int slot) const { return m_oldCursors[slot]; }
  int32_t playerIndex() const { return m_playerIndex; }

  eString m_cursorFileName;
  eString m_cursorFileName2;
  float m_size = -1;
  ePoint2 m_offset{0.5f, 0.5f};
  ePoint2 m_viewportScaleLo{0, 0};
  ePoint2 m_viewportScaleHi{1, 1};
  int32_t m_playerIndex = -1;
  float m_playRadius = 0.03f;
  float m_sensitivity = 0.45f;

 private:
  friend void drawCursors(eDrawContext& ctx);
  void loadMaterials();
  void leaveSlots();
  void draw(eDrawContext& ctx, int padRecord, bool bright) const;

  eRefPtr<eMaterial> m_materials[E_MAX_CURSORS];
  eCursor* m_oldCursors[E_MAX_CURSORS] = {};  // not counted; dropped when that cursor is destroyed
  State* m_state = nullptr;
};

// Draws the active cursors over the frame; the game's draw calls it once after the scene.
void drawCursors(eDrawContext& ctx);
