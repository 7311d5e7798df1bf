/*
 * Checks how script diagnostics are held back, printed, counted and summed up at the end of a
 * compile stage. A pending syntax error waits until a more specific message, another pending error
 * or a flush settles it. stageSummary turns the collected messages into one engine error and
 * empties the list, or ends the process in exit mode. This state is shared by the whole process,
 * so the fixture clears it after a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"

namespace {
// A location that starts and ends at the same point; fields not set here are zero.
TokenLocation at(int line, int column) {
  TokenLocation l{};
  l.firstLine = line;
  l.firstColumn = column;
  l.lastLine = line;
  l.lastColumn = column;
  l.fileName = "a.def";
  return l;
}

// Each line of the text behind the game directory, as diagnostics are printed.
std::string withDirectory(const std::string& lines) {
  // Expects the last line to end in a newline too, because the next start is taken from the
  // newline found.
  std::string text;
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = lines.find('\n', start);
    text += getGameDirectory().c_str() + lines.substr(start, end - start + 1);
  }
  return text;
}

class ErrorListTest : public testing::Test {
 protected:
  // Both the collected messages and the column offset would otherwise carry over into the next
  // test.
  void TearDown() override {
    discardDiagnostics();
    setErrorColumnOffset(0);
  }
  // The summary text of the stage, or "<no error>".
  static std::string summary(const char* stage) {
    return engineErrorOf([&] { stageSummary(stage, "scripts/a.def"); });
  }
};

TEST_F(ErrorListTest, PendingSyntaxErrorGivesWayToASpecificMessageOfItsLine) {
  struct Case {
    const char* name;
    int specificLine;  // 0: none follows
    int nextPendingLine;  // 0: none follows
    const char* printed;
  };
  const Case cases[] = {
      {"same line", 3, 0, "a.def(3,5):  missing identifier after 'x'.\n"},
      {"other line", 4, 0, "a.def(3,2):  parse error\na.def(4,5):  missing identifier after 'x'.\n"},
      {"alone", 0, 0, "a.def(3,2):  parse error\n"},
      {"replaced", 0, 3, "a.def(3,2):  parse error\na.def(3,2):  parse error\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    setPendingSyntaxError("parse error", at(3, 2));
    if (c.specificLine) reportAt(at(c.specificLine, 5), "missing identifier after '%s'.", "x");
    if (c.nextPendingLine) setPendingSyntaxError("parse error", at(c.nextPendingLine, 2));
    flushPendingSyntaxError();
    // The first flush empties the slot, so the second must print and count nothing.
    flushPendingSyntaxError();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, withDirectory(c.printed)) << c.name;
    // The messages used here take one line each, so the newlines printed equal the diagnostics
    // counted. A swallowed error is not counted.
    EXPECT_EQ(diagnosticCount(), int(std::count(out.begin(), out.end(), '\n'))) << c.name;
    discardDiagnostics();
  }
}

TEST_F(ErrorListTest, DiagnosticsCarryTheColumnOffsetAndReachTheSummary) {
  // The offset is added when a position is printed: column 0 becomes 1 and column 4 becomes 5.
  setErrorColumnOffset(1);
  testing::internal::CaptureStdout();
  reportAt(at(2, 0), "bad suffix '%c'.", 'q');
  reportAtPosition("b.def", 7, 4, "'%s' is not a gadget.", "g");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string dir = getGameDirectory().c_str();
  EXPECT_EQ(out, dir + "a.def(2,1):  bad suffix 'q'.\n" + dir + "b.def(7,5):  'g' is not a gadget.\n");
  EXPECT_EQ(diagnosticCount(), 2);
  EXPECT_EQ(summary("semantic check"), dir + "a.def(2,1):  bad suffix 'q'.\n" + dir +
                                           "b.def(7,5):  'g' is not a gadget.\n\nsemantic check - 2 error(s)\n\n"
                                           "while compiling 'scripts/a.def'");
  EXPECT_EQ(diagnosticCount(), 0);
  // The summary above emptied the list, so the next stage starts clean and raises no error.
  EXPECT_EQ(summary("code generator"), "<no error>");
}

TEST_F(ErrorListTest, StageSummaryCollectsNineteenDiagnostics) {
  // Only the first 19 texts are kept and "more" stands for the rest, but the total still says 25.
  for (int i = 1; i <= 25; ++i) addDiagnostic(eString::format("e%i", i));
  std::string expected = "e1";
  for (int i = 2; i <= MAX_COLLECTED_DIAGNOSTICS; ++i) expected += "\ne" + std::to_string(i);
  expected += "\n  --- more --- \n\nparse - 25 error(s)\n\nwhile compiling 'a.def'";
  EXPECT_EQ(engineErrorOf([] { stageSummary("parse", "a.def"); }), expected);
  EXPECT_EQ(diagnosticCount(), 0);
  EXPECT_NO_THROW(stageSummary("parse", "a.def"));
}

TEST_F(ErrorListTest, StageSummaryEndsTheProcessInExitMode) {
  // The block runs in a child process. A death test matches only stderr, so stdout is first
  // redirected there.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        setErrorExitMode(true);
        addDiagnostic("x");
        addDiagnostic("y");
        stageSummary("parse", "a.def");
      },
      testing::ExitedWithCode(1), "^2 error\\(s\\) in parse\n$");
  // The mode set in the child did not reach this process. Without diagnostics, the summary returns
  // even in exit mode.
  setErrorExitMode(true);
  EXPECT_NO_FATAL_FAILURE(stageSummary("parse", "a.def"));
  setErrorExitMode(false);
}
}  // namespace
