#pragma once
// The modal message box of errors and warnings, over FLTK.

enum class portMessageBoxIcon { None, Error };

// Environment variable that keeps every box away when it holds a value (the play tests' games run with it).
constexpr const char* NO_MESSAGE_BOX_VARIABLE = "PAMMARO_NO_MESSAGE_BOX";

// Shows the text under the title with one "OK" button until it is pressed or the box is closed; false when no
// box can be shown (no display, or the variable above set).
bool portMessageBox(portMessageBoxIcon icon, const char* title, const char* text);
