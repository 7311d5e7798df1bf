#pragma once
// The fatal-error reporter, warnings, engine exceptions, console colours and allocation wrappers.
#include <cstddef>
#include <cstdio>
#include <ostream>

#include "core/lang/Object.h"
#include "core/lang/String.h"

using eLogfReporter = void (*)(const char* fmt, ...);

eLogfReporter eLogf_SetLocation(const char* file, int line);
[[noreturn]] void eLogf_Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void eLogf_Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void eLogf_SetThrowExceptions(bool on);
bool eLogf_ThrowsExceptions();
void eLogf_SetWarningsFatal();
// Warnings reported since the program started.
int eLogf_WarningCount();
void eLogf_SetNoMessageBox();
const char* eLogf_StripDirectory(const char* path);
inline void eLogf_Trace(const char*, ...) {}
inline void eLogf_TraceB(const char*, ...) {}
void eLogf_SetFileName(const char* name);
void eLogf_SetDefaultFileName();
const char* eLogf_GetFileName();
void eLogf_Reopen();
void eLogf_Exit();

// Shows the error or warning box; without one installed the text has already reached stderr.
enum class eMessageBoxKind { Error, Warning, Information };
using eMessageBoxHook = void (*)(eMessageBoxKind kind, const char* title, const char* text);
void eLogf_SetMessageBoxHook(eMessageBoxHook hook);
// A box of its own title through the hook; without one (or with boxes switched off) the title and
// the text go to the debugger output.
void eLogf_ShowMessageBox(const char* title, const char* text);

// Reports a fatal error at the calling line; never returns.
#define eFatal(...) (eLogf_SetLocation(__FILE__, __LINE__), eLogf_Error(__VA_ARGS__))
#define eWarning(...) (eLogf_SetLocation(__FILE__, __LINE__), eLogf_Warning(__VA_ARGS__))

class eException : public eObject {
 public:
  virtual eString getMessage() const = 0;
};

// While one lives, a fatal error on this thread only throws its eErrorfException: nothing is printed or shown,
// for a caller that reports the fault in its own words and goes on.
class eQuietErrors {
 public:
  eQuietErrors();
  ~eQuietErrors();
  eQuietErrors(const eQuietErrors&) = delete;
  eQuietErrors& operator=(const eQuietErrors&) = delete;
};

class eErrorfException : public eException {
 public:
  explicit eErrorfException(const eString& message) : m_message(message) {}
  eString getMessage() const override { return m_message; }

 private:
  eString m_message;
};

class eFileNotFoundException : public eException {
 public:
  explicit eFileNotFoundException(const eString& fileName) : m_fileName(fileName) {}
  eString getMessage() const override { return "File not found: " + m_fileName; }
  const eString& fileName() const { return m_fileName; }

 private:
  eString m_fileName;
};

// Console colours, by console text attribute.
enum eConsoleColor {
  CONSOLE_BLUE = 1,
  CONSOLE_GREEN = 2,
  CONSOLE_CYAN = 3,
  CONSOLE_RED = 4,
  CONSOLE_MAGENTA = 5,
  CONSOLE_YELLOW = 6,
  CONSOLE_LIGHT_BLUE = 9,
  CONSOLE_LIGHT_GREEN = 10,
  CONSOLE_LIGHT_CYAN = 11,
  CONSOLE_LIGHT_RED = 12,
  CONSOLE_LIGHT_MAGENTA = 13,
  CONSOLE_LIGHT_YELLOW = 14,
  CONSOLE_WHITE = 15,
};
void setConsoleColor(int attribute);
void restoreConsoleColor();
inline void consoleColorBlue() { setConsoleColor(CONSOLE_BLUE); }
inline void consoleColorGreen() { setConsoleColor(CONSOLE_GREEN); }
inline void consoleColorCyan() { setConsoleColor(CONSOLE_CYAN); }
inline void consoleColorRed() { setConsoleColor(CONSOLE_RED); }
inline void consoleColorMagenta() { setConsoleColor(CONSOLE_MAGENTA); }
inline void consoleColorYellow() { setConsoleColor(CONSOLE_YELLOW); }
inline void consoleColorLightBlue() { setConsoleColor(CONSOLE_LIGHT_BLUE); }
inline void consoleColorLightGreen() { setConsoleColor(CONSOLE_LIGHT_GREEN); }
inline void consoleColorLightCyan() { setConsoleColor(CONSOLE_LIGHT_CYAN); }
inline void consoleColorLightRed() { setConsoleColor(CONSOLE_LIGHT_RED); }
inline void consoleColorLightMagenta() { setConsoleColor(CONSOLE_LIGHT_MAGENTA); }
inline void consoleColorLightYellow() { setConsoleColor(CONSOLE_LIGHT_YELLOW); }
inline void consoleColorWhite() { setConsoleColor(CONSOLE_WHITE); }
inline void consoleColorDefault() { restoreConsoleColor(); }
std::ostream& colorBlue(std::ostream& os);
std::ostream& colorGreen(std::ostream& os);
std::ostream& colorCyan(std::ostream& os);
std::ostream& colorRed(std::ostream& os);
std::ostream& colorMagenta(std::ostream& os);
std::ostream& colorYellow(std::ostream& os);
std::ostream& colorLightBlue(std::ostream& os);
std::ostream& colorLightGreen(std::ostream& os);
std::ostream& colorLightCyan(std::ostream& os);
std::ostream& colorLightRed(std::ostream& os);
std::ostream& colorLightMagenta(std::ostream& os);
std::ostream& colorLightYellow(std::ostream& os);
std::ostream& colorWhite(std::ostream& os);
std::ostream& endlDefaultColor(std::ostream& os);

// Discards everything written to it; bound to cout, clog and cerr at start-up.
class eDebugStreambuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  int sync() override { return 0; }
  std::streamsize showmanyc() override { return -1; }
};

void* memAlloc(size_t size);
void memFree(void* block);
// malloc whose failure is the fatal "Failed to allocate" error.
void* memAllocChecked(size_t size);
[[noreturn]] void memAllocFailed(size_t size);
inline void memCheckpoint(const char*) {}
inline void memEnableLeakCheck() {}
void memSetLeakCheckPointer(void* address);

// Live-allocation count of the global allocation operation.
long memLiveAllocations();
