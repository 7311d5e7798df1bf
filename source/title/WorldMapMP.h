#pragma once
// eWorldMapMP: the multiplayer hub's map: one film strip of the levels tagged for multiplayer ("mp" or "duel"), no
// chapters, movies or back button, and two start buttons: a duel (two players on a duel level) and a sequence.
#include <vector>

#include "title/WorldMap.h"

class eWorldMapMP : public eWorldMap {
  E_DECLARE_CLASS(eWorldMapMP)
 public:
  static constexpr const char* SEQUENCE_ICON = "menu\\UserInterface\\Common\\ekrany_001.tga";
  static constexpr const char* DUEL_ICON = "menu\\UserInterface\\Common\\ekrany_002.tga";
  static constexpr const char* REMOTE_PICTURE = "menu\\UserInterface\\Common\\wii_control.tga";
  // The buttons show once the board is unrolled this far down the screen.
  static constexpr float BOARD_SHOWN = 430;
  static constexpr float BOARD_REACH = 490;
  static constexpr int DUEL_PLAYERS = 2;

  void begin(Actor* actor, State* state) override;
  void restart() override;
  void draw(eDrawContext& ctx) override;

  int levelIdOf(int entry) const override;
  void initializeWorldList() override;
  int getSelectedLevelIndex() const override;
  void updateButtons(float alpha) override;
  bool isMPLevelRequested() const override;
  void createButtons() override;
  void setMode(int mode) override;
  void loadWorldTextures() override;
  void selectLevel(int level) override;
  bool isWorldUnlocked(int) const override { return true; }
  bool isMultiplayerMap() const override { return true; }

  // The level offered at the entry: its index minus one.
  const std::vector<int>& multiplayerLevels() const { return m_levels; }

 private:
  // The selected level is a duel level and exactly two players play.
  bool isDuelOffered() const;

  std::vector<int> m_levels;
  eRefPtr<eMaterial> m_sequenceIcon, m_duelIcon, m_remotePicture;
};
