#pragma once
// What the match asks of the menu on screen: its clock, holding its START until the key is released, and its
// refusal sound. The menu framework fills the hooks in before main; without a menu on screen they do nothing.
struct eMatchMenuHooks {
  // The menu's clock in seconds; 0 without a menu.
  float (*menuTime)() = nullptr;
  void (*blockStart)() = nullptr;
  void (*playCantEnterSound)() = nullptr;
};
inline eMatchMenuHooks matchMenuHooks;
