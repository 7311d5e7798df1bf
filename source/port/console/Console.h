#pragma once
// Console text colours (ANSI on a terminal) and the debugger output (stderr).

// Sets a console text attribute (1-15); -1 restores the default colour.
void portConsoleSetColor(int attribute);
void portDebugOutput(const char* text);
