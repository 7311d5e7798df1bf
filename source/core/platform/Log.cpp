/*
 * Reports fatal errors and warnings, and replaces the global allocation operators with counting
 * ones. A report takes two steps: the location call stores file, line and errno in the shared
 * state, then the reporter formats the message and uses them. A fatal error goes to the console,
 * the open log file, the debugger output and the message box hook, and ends in an exception or in
 * process exit. Failed allocations take the same fatal path. The settings are shared by the whole
 * process, while quiet mode is counted for each thread.
 */
#include "core/platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "port/console/Console.h"

namespace {
// Longer messages are cut to fit, terminator included.
constexpr int MESSAGE_WORK_AREA = 10240;
constexpr int MAX_LOG_FILE_NAME = 127;
const char* const DEFAULT_LOG_FILE_NAME = "pammaro.log";

struct ReporterState {
  const char* file = nullptr;
  int line = 0;
  int savedErrno = 0;
  bool throwExceptions = true;
  bool warningsFatal = false;
  int warningCount = 0;
  bool noMessageBox = false;
  char logFileName[MAX_LOG_FILE_NAME + 1] = {};
  FILE* logFile = nullptr;
  eMessageBoxHook messageBox = nullptr;
};
ReporterState s_log;
// A count rather than a flag, so nested eQuietErrors objects work and quiet mode ends with the
// outermost one.
thread_local int t_quietErrors = 0;

// The sink outlives the standard streams, which flush into it at exit.
struct SilenceStandardStreams {
  // Only the C++ streams are silenced; the reporter itself writes with printf, which does not pass
  // through these buffers.
  SilenceStandardStreams() {
    eDebugStreambuf* sink = new eDebugStreambuf;
    std::cout.rdbuf(sink);
    std::clog.rdbuf(sink);
    std::cerr.rdbuf(sink);
  }
} s_silenceStandardStreams;

void toLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void toLog(const char* fmt, ...) {
  if (!s_log.logFile) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(s_log.logFile, fmt, ap);
  va_end(ap);
}

void showBox(eMessageBoxKind kind, const char* text) {
  if (s_log.noMessageBox || !s_log.messageBox) return;
  s_log.messageBox(kind, kind == eMessageBoxKind::Error ? "Pammaro Error" : "Pammaro Warning", text);
}
}  // namespace

eLogfReporter eLogf_SetLocation(const char* file, int line) {
  // errno is saved here, before formatting or output can change it. The eFatal and eWarning macros
  // make this call before their message arguments are evaluated.
  s_log.savedErrno = errno;
  s_log.file = file;
  s_log.line = line;
  return reinterpret_cast<eLogfReporter>(&eLogf_Error);
}

void eLogf_Error(const char* fmt, ...) {
  char message[MESSAGE_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);

  const int because = s_log.savedErrno;
  // Cleared once taken, even for a quiet error, so a later direct call of eLogf_Error does not
  // report an old cause.
  s_log.savedErrno = 0;
  if (t_quietErrors) throw eErrorfException(eString(message));
  // A message of several lines starts on a line of its own; a single-line one follows the location
  // directly.
  const char separator = strchr(message, '\n') ? '\n' : ' ';
  const char* file = s_log.file ? eLogf_StripDirectory(s_log.file) : "";
  setConsoleColor(CONSOLE_LIGHT_RED);
  printf("\nError[%s(%i)]:%c", file, s_log.line, separator);
  toLog("\nError[%s(%i)]:%c", file, s_log.line, separator);
  printf("%s\n", message);
  toLog("%s\n", message);
  portDebugOutput(message);
  if (because != 0) {
    printf("because: [%i] %s\n", because, strerror(because));
    toLog("because: [%i] %s\n", because, strerror(because));
  }
  restoreConsoleColor();
  fflush(stdout);
  if (!s_log.noMessageBox) {
    // The log is closed before the hook runs, so its text is already written out while the box is
    // up. From here on toLog drops what it is given.
    eLogf_Exit();
    showBox(eMessageBoxKind::Error, message);
  }
  // Throwing is the default; with it switched off the process ends with exit code 1.
  if (s_log.throwExceptions) throw eErrorfException(eString(message));
  exit(1);
}

void eLogf_Warning(const char* fmt, ...) {
  char message[MESSAGE_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  // The finished message is passed through "%s", so a percent sign in it is not taken for a format
  // again. A warning made fatal is not counted.
  if (s_log.warningsFatal) eFatal("%s", message);
  ++s_log.warningCount;
  portDebugOutput(message);
  showBox(eMessageBoxKind::Warning, message);
}

eQuietErrors::eQuietErrors() { ++t_quietErrors; }
eQuietErrors::~eQuietErrors() { --t_quietErrors; }

void eLogf_SetThrowExceptions(bool on) { s_log.throwExceptions = on; }
bool eLogf_ThrowsExceptions() { return s_log.throwExceptions; }
void eLogf_SetWarningsFatal() { s_log.warningsFatal = true; }
int eLogf_WarningCount() { return s_log.warningCount; }
void eLogf_SetNoMessageBox() { s_log.noMessageBox = true; }
void eLogf_SetMessageBoxHook(eMessageBoxHook hook) { s_log.messageBox = hook; }

void eLogf_ShowMessageBox(const char* title, const char* text) {
  if (!s_log.noMessageBox && s_log.messageBox) {
    s_log.messageBox(eMessageBoxKind::Information, title, text);
    return;
  }
  portDebugOutput((std::string(title) + ": " + text).c_str());
}

// Accepts both kinds of slash and returns a pointer into path, which must therefore outlive the
// result. "core/math/Maths.h" gives "Maths.h"; a path ending in a slash gives an empty string.
const char* eLogf_StripDirectory(const char* path) {
  const char* cut = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') cut = p + 1;
  return cut;
}

void eLogf_SetFileName(const char* name) {
  strncpy(s_log.logFileName, name, MAX_LOG_FILE_NAME);
  // strncpy writes no terminator when the name fills the 127 characters, so it is set here.
  s_log.logFileName[MAX_LOG_FILE_NAME] = 0;
}

void eLogf_SetDefaultFileName() {
  // A name set earlier is kept.
  if (!s_log.logFileName[0]) eLogf_SetFileName(DEFAULT_LOG_FILE_NAME);
}

const char* eLogf_GetFileName() { return s_log.logFileName; }

void eLogf_Reopen() {
  if (!s_log.logFile || s_log.logFile == stdout || s_log.logFile == stderr) return;
  fclose(s_log.logFile);
  // Append mode keeps what was logged before the file was closed.
  s_log.logFile = fopen(s_log.logFileName, "at");
  if (!s_log.logFile) {
    printf("WARNING: reopen logFile failed. using stdout.\n");
    // Falling back to stdout keeps later log lines visible.
    s_log.logFile = stdout;
  }
}

void eLogf_Exit() {
  if (!s_log.logFile) return;
  fprintf(s_log.logFile, "%s: eLogf_Exit\n", __DATE__);
  // stdout stays open because the reporter still prints to it.
  if (s_log.logFile != stdout) fclose(s_log.logFile);
  // The null pointer makes a second call do nothing.
  s_log.logFile = nullptr;
}

void setConsoleColor(int attribute) { portConsoleSetColor(attribute); }
void restoreConsoleColor() { portConsoleSetColor(-1); }

namespace {
std::ostream& streamColor(std::ostream& os, int attribute) {
  if (&os == &std::cout) {
    // Text still buffered has to go out before the colour changes, or it would appear in the new
    // one. Streams other than cout leave the console alone.
    os.flush();
    fflush(stdout);
    portConsoleSetColor(attribute);
  }
  return os;
}
}  // namespace

std::ostream& colorBlue(std::ostream& os) { return streamColor(os, CONSOLE_BLUE); }
std::ostream& colorGreen(std::ostream& os) { return streamColor(os, CONSOLE_GREEN); }
std::ostream& colorCyan(std::ostream& os) { return streamColor(os, CONSOLE_CYAN); }
std::ostream& colorRed(std::ostream& os) { return streamColor(os, CONSOLE_RED); }
std::ostream& colorMagenta(std::ostream& os) { return streamColor(os, CONSOLE_MAGENTA); }
std::ostream& colorYellow(std::ostream& os) { return streamColor(os, CONSOLE_YELLOW); }
std::ostream& colorLightBlue(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_BLUE); }
std::ostream& colorLightGreen(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_GREEN); }
std::ostream& colorLightCyan(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_CYAN); }
std::ostream& colorLightRed(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_RED); }
std::ostream& colorLightMagenta(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_MAGENTA); }
std::ostream& colorLightYellow(std::ostream& os) { return streamColor(os, CONSOLE_LIGHT_YELLOW); }
std::ostream& colorWhite(std::ostream& os) { return streamColor(os, CONSOLE_WHITE); }
std::ostream& endlDefaultColor(std::ostream& os) {
  // -1 is the attribute that restores the default colour.
  streamColor(os, -1);
  return os << std::endl;
}

// ---- memory ----

namespace {
// Relaxed order is enough, as the number is only a tally and guards no other data.
std::atomic<long> s_liveAllocations{0};
void* s_leakCheckPointer = nullptr;

void* countedAlloc(size_t size) {
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  void* p = malloc(size ? size : 1);
  if (!p) memAllocFailed(size);
  s_liveAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}
void countedFree(void* p) noexcept {
  // Deleting null is legal and was never counted, so it must not lower the tally.
  if (!p) return;
  s_liveAllocations.fetch_sub(1, std::memory_order_relaxed);
  free(p);
}
}  // namespace

// The memAlloc functions bypass the tally. Their blocks belong to memFree; delete would subtract
// an allocation that was never added.
void* memAlloc(size_t size) { return malloc(size); }
void memAllocFailed(size_t size) { eFatal("Failed to allocate %zu bytes\n", size); }
void* memAllocChecked(size_t size) {
  void* p = malloc(size ? size : 1);
  if (!p) memAllocFailed(size);
  return p;
}
void memFree(void* block) { free(block); }
void memSetLeakCheckPointer(void* address) { s_leakCheckPointer = address; }
long memLiveAllocations() { return s_liveAllocations.load(std::memory_order_relaxed); }

// The allocating and releasing forms are replaced together, so each counted block is also counted
// out. Failure here is the fatal error, not std::bad_alloc.
void* operator new(size_t size) { return countedAlloc(size); }
void* operator new[](size_t size) { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }
// Unlike the plain form, this one returns null on failure and reports nothing.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = malloc(size ? size : 1);
  if (p) s_liveAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}
// Forwards to the single-object form, which does the counting.
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
