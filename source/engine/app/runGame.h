#pragma once
// The program's whole run, from the start banner to "the End.": main calls it with its arguments.

// Answers 0 after a normal run; a fatal error ends the process with exit code 1.
int runGame(int argc, char** argv);
