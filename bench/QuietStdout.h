#pragma once
// Sends stdout to /dev/null for the object's life: a level start's console lines would drown the report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class QuietStdout {
 public:
  QuietStdout() : m_saved(dup(1)) {
    fflush(stdout);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    close(sink);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(m_saved, 1);
    close(m_saved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int m_saved;
};
