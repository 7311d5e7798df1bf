#pragma once
// eThread: a worker thread of the network layer: routine, parameter and priority, started and joined explicitly.
// A priority the system refuses is dropped and the thread runs at its default.
#include <atomic>
#include <cstdint>
#include <thread>

struct eThread {
  using Routine = int (*)(void* parameter);

  // Priorities in the scale the network code uses.
  static constexpr int PRIORITY_LOWEST = -2;
  static constexpr int PRIORITY_NORMAL = 0;
  static constexpr int PRIORITY_TIME_CRITICAL = 15;

  eThread() = default;
  eThread(const eThread&) = delete;
  eThread& operator=(const eThread&) = delete;
  // Joins a thread still running.
  ~eThread();

  // Fills the record; creates no thread.
  void init(Routine routine, void* parameter, uint32_t creationFlags = 0, uint32_t stackSize = 0,
            bool inheritable = false);
  // Fatal "[thread] CreateThread() failed." when no thread can be made.
  void start();
  // Answers whether the system took the priority; the thread runs either way.
  bool setPriority(int priority);
  void join();
  // Ends the calling thread, which must be this one, with exit code 0; fatal "[thread] ExitThread failed." when
  // called from another thread.
  [[noreturn]] void exit();
  bool isStarted() const { return m_thread.joinable(); }
  int exitCode() const { return m_exitCode; }

 private:
  Routine m_routine = nullptr;
  void* m_parameter = nullptr;
  std::atomic<int64_t> m_systemId{0};
  int m_exitCode = 0;
  std::thread m_thread;
};
