/*
 * Runs a routine on a std::thread; exit() leaves it by an exception caught in the thread's own
 * lambda, so the destructors on its stack still run.
 */
#include "net/driver/Thread.h"

#include <system_error>

#include "core/platform/Log.h"
#include "port/net/NetSocket.h"

namespace {
// Thrown by eThread::exit through the routine's frames; the thread's own frame takes it.
struct ThreadExit {};
}  // namespace

eThread::~eThread() { join(); }

void eThread::init(Routine routine, void* parameter, uint32_t, uint32_t, bool) {
  m_routine = routine;
  m_parameter = parameter;
}

void eThread::start() {
  try {
    m_thread = std::thread([this] {
      m_systemId = ePortNet::currentThreadId();
      try {
        m_exitCode = m_routine(m_parameter);
      } catch (const ThreadExit&) {
        m_exitCode = 0;
      }
    });
  } catch (const std::system_error&) {
    eFatal("[thread] CreateThread() failed.");
  }
}

bool eThread::setPriority(int priority) {
  if (!isStarted()) return false;
  while (m_systemId == 0) std::this_thread::yield();
  return ePortNet::setThreadPriority(m_systemId, priority);
}

void eThread::join() {
  // A thread cannot wait for its own end, so a join from inside is ignored, as is one before the
  // start.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void eThread::exit() {
  if (!isStarted() || m_thread.get_id() != std::this_thread::get_id()) eFatal("[thread] ExitThread failed.");
  throw ThreadExit{};
}
