#pragma once
// The frame tests' surroundings: home folders in a temporary folder, and a test application.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/TestFiles.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"

// HOME and the XDG folders below a fresh temporary folder, which is also the current folder.
class FrameFolders : public TestFiles {
 public:
  FrameFolders() : m_cwd(std::filesystem::current_path()) {
    setenv("HOME", (root() / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
    std::filesystem::current_path(gameDirectory());
  }
  ~FrameFolders() { std::filesystem::current_path(m_cwd); }

 private:
  std::filesystem::path m_cwd;
};

// The engine's application without language files; it asks to quit after quitAfterFrames frames.
class TestApplication : public eApplication {
 public:
  bool start() override {
    createObserver();
    return true;
  }
  void afterTick() override {
    if (++frames == quitAfterFrames) requestQuit();
  }
  int frames = 0;
  int quitAfterFrames = 3;
};

inline bool g_factoryFails = false;
