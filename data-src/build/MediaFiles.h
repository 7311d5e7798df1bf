#pragma once
// The demo-data builder: one writer per kind of data, each writing its files below media/.
#include <cstdint>

class eGeoSet;
class eObject;

// Writes one file whole below the media folder (the game directory while building), making its folders.
void writeMediaFile(const char* path, const void* data, int32_t n);
// Writes the object graph as a scene-version archive below the media folder.
void writeArchiveFile(const char* path, eObject* root);

void writeConfigFile();
void writeLanguageFiles();
// The four font archives; with a path, also a C++ source holding them as the built-in byte blocks.
void writeFonts(const char* blockSource);
// The waves under sound/ and the music tracks under music/.
void writeSoundFiles();
// The menus' pictures under menu/ and their sounds under sound/menu/.
void writeDemoMenu();
// The item totals of the demo's levels and the game camera's shake track.
void writeDemoSession();
void writeDemoHud();
// Every script class of data-src/scripts under scripts/.
void writeScripts();
// The box builder gives no normals: each triangle of the set gets its face normal.
void addFaceNormals(eGeoSet* set);
