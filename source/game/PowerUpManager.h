#pragma once
// ePowerUpManager: the gadget that keeps a character's energy and items; the movement code reads who hit it last.
#include "engine/script/runtime/Gadget.h"

class eNode;

class ePowerUpManager : public Gadget {
  E_DECLARE_CLASS(ePowerUpManager)
 public:
  // The node that sent the latest hit, or null; dropped when that node ends.
  eNode* hitSender() const { return m_hitSender; }
  void dropHitSender(const eNode* node) {
    if (m_hitSender == node) m_hitSender = nullptr;
  }

 protected:
  eNode* m_hitSender = nullptr;  // not counted
};
