/*
 * The handler only stores the signal's number and puts both signals back to their default action,
 * which is allowed inside a handler; other code polls the number through portQuitSignal().
 */
#include "port/display/QuitSignals.h"

#include <csignal>

namespace {
constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGINT};
volatile std::sig_atomic_t s_quitSignal = 0;

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void onQuitSignal(int signal) {
  s_quitSignal = signal;
  for (int s : QUIT_SIGNALS) setAction(s, SIG_DFL);
}
}  // namespace

void portWatchQuitSignals() {
  for (int s : QUIT_SIGNALS) setAction(s, onQuitSignal);
}

int portQuitSignal() { return s_quitSignal; }
