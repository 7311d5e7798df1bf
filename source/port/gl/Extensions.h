#pragma once
// OpenGL extension look-up by name over GLEW: entry points resolved once a context is current.

// Resolves the extension entry points of the current context; false when GLEW cannot.
bool initGLExtensions();
// True when every extension of the space-separated list is present in the current context.
bool isGLExtensionSupported(const char* names);
