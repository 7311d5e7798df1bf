#pragma once
// ePersistentFloatRef: a Float whose value lives in a persistent float cell of the game session, shared by the
// scripts of every level; its class handler also takes the options that preset the persistent defaults.
#include "engine/gadgets/ValueGadgets.h"

class ePersistentFloatRef : public Float {
  E_DECLARE_CLASS(ePersistentFloatRef)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;
  float get() override;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void checkCell() const;
  void load();
  void store();

  int32_t m_id = 0;
};

// "-setpf<id>=<value>" and "-setpb<id>": true when the option is one of them (fatal when it is malformed).
bool parsePersistentOption(const char* option);
