#pragma once
// A hidden GLUT window with a GL 1.x compatibility context, for tests run under Xvfb.

constexpr int PORT_GL_TEST_WINDOW_SIZE = 256;

// Opens the window once and makes its context current, with the extensions resolved;
// false when no X display can be opened.
bool portGlTestContext();
