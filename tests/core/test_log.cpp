/*
 * Checks the fatal-error reporter by its printed text, the message in its eErrorfException and the
 * exit code of a child process. The capture helper supplies the first two and relies on exceptions
 * being enabled; the tests that turn them off do so inside EXPECT_EXIT, whose child process keeps
 * that setting away from the other tests.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <new>

#include "core/platform/Log.h"

namespace {
struct Report {
  std::string out;
  std::string message;
};

template <typename F>
Report capture(F f) {
  // The message stays empty when f returns without throwing.
  Report r;
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const eErrorfException& e) {
    r.message = e.getMessage().c_str();
  }
  r.out = testing::internal::GetCapturedStdout();
  return r;
}
}  // namespace

TEST(FatalReporter, HeaderSeparatorFollowsTheMessage) {
  // A leftover errno would add a "because:" line and spoil the exact match.
  errno = 0;
  Report oneLine = capture([] { eLogf_SetLocation("C:\\src\\core\\Archive.cpp", 12)("bad %s", "thing"); });
  EXPECT_EQ(oneLine.out, "\nError[Archive.cpp(12)]: bad thing\n");
  EXPECT_EQ(oneLine.message, "bad thing");

  Report twoLines = capture([] { eLogf_SetLocation("a/b/File.cpp", 7)("first\nsecond"); });
  EXPECT_EQ(twoLines.out, "\nError[File.cpp(7)]:\nfirst\nsecond\n");
}

TEST(FatalReporter, BecauseLineNamesTheErrorCapturedAtTheFailure) {
  Report r = capture([] {
    // Set inside the captured call, because capturing stdout may itself change errno.
    errno = ENOENT;
    eLogf_SetLocation("x.cpp", 1)("cannot open");
  });
  EXPECT_NE(r.out.find("because: [2] "), std::string::npos);
  Report clean = capture([] {
    errno = 0;
    eLogf_SetLocation("x.cpp", 1)("plain");
  });
  EXPECT_EQ(clean.out.find("because:"), std::string::npos);
}

TEST(FatalReporter, LongMessagesAreTruncatedNotOverrun) {
  std::string big(20000, 'x');
  Report r = capture([&] { eFatal("%s", big.c_str()); });
  // 10239 characters and a terminating zero make 10240 bytes.
  EXPECT_EQ(r.message.size(), 10239u);
}

TEST(FatalReporter, WithoutThrowingTheProcessEndsWithCodeOne) {
  EXPECT_EXIT(
      {
        eLogf_SetNoMessageBox();
        eLogf_SetThrowExceptions(false);
        eFatal("the end");
      },
      testing::ExitedWithCode(1), "");
}

TEST(FatalReporter, FatalWarningsBecomeErrors) {
  // The pattern is matched against what the child writes to stderr.
  EXPECT_EXIT(
      {
        eLogf_SetWarningsFatal();
        eLogf_SetThrowExceptions(false);
        eWarning("careful %i", 3);
      },
      testing::ExitedWithCode(1), "careful 3");
}

TEST(FatalReporter, FailedAllocationReportsTheSize) {
  Report r = capture([] {
    // This is 4611686018427387904 bytes, more than a process can be given, so the allocation
    // fails.
    void* p = ::operator new(size_t(1) << 62);
    ::operator delete(p);
  });
  EXPECT_EQ(r.message, "Failed to allocate 4611686018427387904 bytes\n");
}

TEST(FatalReporter, StandardStreamsAreSilenced) {
  testing::internal::CaptureStdout();
  std::cout << "dropped";
  std::cerr << "dropped";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(FatalReporter, StripDirectoryTakesEitherSeparator) {
  EXPECT_STREQ(eLogf_StripDirectory("a\\b/c.cpp"), "c.cpp");
  EXPECT_STREQ(eLogf_StripDirectory("c.cpp"), "c.cpp");
  EXPECT_STREQ(eLogf_StripDirectory("dir/"), "");
}
