#pragma once
// The small dialog that asks for a video mode before the game window opens.

// Shows "Vimbo Dwenn Config" with the modes in a choice and a "Full Screen" box, until "Play" is
// pressed; false (the inputs left as they were) when no dialog can be shown.
bool portVideoModeDialog(const char* const* labels, int count, int* choice, bool* fullScreen);
