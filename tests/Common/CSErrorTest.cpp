// Message objects: report lines, counting, disabled warnings, the error limit and
// the exit function, and whole lines from two threads.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "Common/CSError.h"
#include "TestSupport.h"

namespace {

// kUncounted's extra 0 keeps it out of GetErrCount; the tests see it only through
// HaveUncountedErrors. kStrange has severity 9, which is printed as "Unknown".
const CSError kWarn(CSErr_Warning, "CSTEST0001", "warned %d");
const CSError kWarnOther(CSErr_Warning, "CSTEST0009", "other %s");
const CSError kNote(CSErr_Note, "CSTEST0002", "noted %s");
const CSError kError(CSErr_Error, "CSTEST0003", "failed: %s");
const CSError kUncounted(CSErr_Error, "CSTEST0004", "command failed", 0);
const CSError kAbort(CSErr_Abort, "CSTEST0005", "aborted");
const CSError kStrange(static_cast<CSErr_Type>(9), "CSTEST0006", "odd");

// The fixture sends reports to m_out and removes the error limit with SetMaxErrorCount(0), keeping
// the previous limit. TearDown restores that limit, turns warnings back on and uninstalls the
// stream, so no test leaks settings into the next.
class CSErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSError::InstallStream(&m_out);
        m_previousLimit = CSError::SetMaxErrorCount(0);
    }
    void TearDown() override
    {
        CSError::SetMaxErrorCount(m_previousLimit);
        CSError::DisableAllWarnings = 0;
        CSError::UnInstallStream();
    }
    // Returns the collected text and empties the stream, so each check sees only the lines written
    // since the last Take.
    std::string Take()
    {
        std::string text = m_out.str();
        m_out.str("");
        return text;
    }

    std::ostringstream m_out;
    int m_previousLimit = 10;
    // While m_exit lives, the exit function throws korvantest::ExitCalled with the status. The
    // tests catch it instead of the process ending.
    korvantest::ScopedThrowingExit m_exit;
};

TEST_F(CSErrorTest, ReportLinesOfEverySeverityAndLocationForm)
{
    // Each case pairs a report with the single line it must write. A null file drops the file
    // part, the L form adds "(line n)", the LC form adds "(line n, col m)", and Assert prints
    // empty fields for null texts.
    struct Case {
        std::function<void()> report;
        const char* line;
    } cases[] = {
        {[] { kWarn.PrintSource(nullptr, 3); }, "Warning: CSTEST0001: warned 3\n"},
        {[] { kWarn.PrintSource("a.vhd", 4); }, "Warning: CSTEST0001: a.vhd: warned 4\n"},
        {[] { kNote.PrintSourceL("a.vhd", 12, "x"); },
         "Note: CSTEST0002: a.vhd: (line 12): noted x\n"},
        {[] { kError.PrintSourceL(nullptr, 7, "y"); }, "Error: CSTEST0003: (line 7): failed: y\n"},
        {[] { kError.PrintSourceLC("b.vhd", 5, 9, "z"); },
         "Error: CSTEST0003: b.vhd: (line 5, col 9): failed: z\n"},
        {[] { kError.PrintSourceLC(nullptr, 5, 9, "z"); },
         "Error: CSTEST0003: (line 5, col 9): failed: z\n"},
        {[] { kStrange.PrintSource(nullptr); }, "Unknown: CSTEST0006: odd\n"},
        {[] { CSError::Assert("prog.cpp", 40, "p != 0", "no parent"); },
         "Debug Assert: CSASSERT: prog.cpp: (line 40): p != 0: no parent\n"},
        {[] { CSError::Assert("prog.cpp", 41, nullptr, nullptr); },
         "Debug Assert: CSASSERT: prog.cpp: (line 41): : \n"},
    };
    for (const Case& c : cases) {
        c.report();
        EXPECT_EQ(Take(), c.line);
    }
}

// InternalError prints no code, counts as one error and calls the exit function with status 1.
// FAIL catches the case where the exit function is not called.
TEST_F(CSErrorTest, InternalErrorHasNoCodeAndEndsTheRun)
{
    try {
        CSError::InternalError("Common/x.cpp", 88, "bad state");
        FAIL() << "the exit function was not called";
    } catch (const korvantest::ExitCalled& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(Take(), "Internal Error: Common/x.cpp: (line 88): bad state\n");
    EXPECT_EQ(CSError::GetErrCount(), 1);
}

TEST_F(CSErrorTest, AbortCountsAndEndsTheRun)
{
    EXPECT_THROW(kAbort.PrintSource(nullptr), korvantest::ExitCalled);
    EXPECT_EQ(Take(), "Abort: CSTEST0005: aborted\n");
    EXPECT_EQ(CSError::GetErrCount(), 1);
}

// Notes are counted neither as warnings nor as errors, and kUncounted is not counted as an error.
// ClearErrors resets both counts but leaves HaveUncountedErrors as it was. Earlier tests may
// already have raised that value, hence GE.
TEST_F(CSErrorTest, CountsBySeverity)
{
    kWarn.PrintSource(nullptr, 1);
    kNote.PrintSource(nullptr, "n");
    kError.PrintSource(nullptr, "e");
    kError.PrintSource(nullptr, "e");
    kUncounted.PrintSource(nullptr);
    EXPECT_EQ(CSError::GetWarningCount(), 1);
    EXPECT_EQ(CSError::GetErrCount(), 2);
    int uncountedBefore = CSError::HaveUncountedErrors();
    EXPECT_GE(uncountedBefore, 1);
    CSError::ClearErrors();
    EXPECT_EQ(CSError::GetWarningCount(), 0);
    EXPECT_EQ(CSError::GetErrCount(), 0);
    EXPECT_EQ(CSError::HaveUncountedErrors(), uncountedBefore);
}

TEST_F(CSErrorTest, DisabledWarningsAreDroppedCaseBlind)
{
    // The code is matched regardless of case, and only warnings are dropped: an error or a note
    // with the same code still prints.
    CSError::DisableWarning("cstest0001");
    kWarn.PrintSource(nullptr, 1);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(CSError::GetWarningCount(), 0);
    kWarnOther.PrintSource(nullptr, "still");
    EXPECT_EQ(Take(), "Warning: CSTEST0009: other still\n");

    const CSError errorWithDisabledCode(CSErr_Error, "CSTEST0001", "an error");
    errorWithDisabledCode.PrintSource(nullptr);
    EXPECT_EQ(Take(), "Error: CSTEST0001: an error\n");
    const CSError noteWithDisabledCode(CSErr_Note, "CSTEST0001", "a note");
    noteWithDisabledCode.PrintSource(nullptr);
    EXPECT_EQ(Take(), "Note: CSTEST0001: a note\n");

    // The dropped report left the lock free for another thread.
    std::thread other([] { kNote.PrintSource(nullptr, "from thread"); });
    other.join();
    EXPECT_EQ(Take(), "Note: CSTEST0002: noted from thread\n");
}

TEST_F(CSErrorTest, DisablingAllDropsEveryWarning)
{
    // "ALL" sets DisableAllWarnings to 1, which TearDown resets. Notes are still printed
    // afterwards.
    CSError::DisableWarning("ALL");
    EXPECT_EQ(CSError::DisableAllWarnings, 1);
    kWarnOther.PrintSource(nullptr, "x");
    CSError::DisableWarning("CSTEST0042");
    kNote.PrintSource(nullptr, "kept");
    EXPECT_EQ(Take(), "Note: CSTEST0002: noted kept\n");
}

TEST_F(CSErrorTest, ErrorLimitEndsTheRunAfterTheOffendingLine)
{
    // Uncounted errors do not approach the limit of 2. The third counted error still prints its
    // line, then the termination line, and exits with 1.
    CSError::SetMaxErrorCount(2);
    kError.PrintSource(nullptr, "1");
    kError.PrintSource(nullptr, "2");
    for (int i = 0; i < 5; ++i)
        kUncounted.PrintSource(nullptr);
    Take();
    try {
        kError.PrintSource(nullptr, "3");
        FAIL() << "the limit did not end the run";
    } catch (const korvantest::ExitCalled& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(Take(),
              "Error: CSTEST0003: failed: 3\nTerminating run because of too many errors!\n");
}

TEST_F(CSErrorTest, NoLimitMeansNoEnd)
{
    CSError::SetMaxErrorCount(0);
    for (int i = 0; i < 50; ++i)
        kError.PrintSource(nullptr, "again");
    EXPECT_EQ(CSError::GetErrCount(), 50);
}

TEST_F(CSErrorTest, LongTextsAreTruncatedNotOverflowed)
{
    std::string huge(9000, 'h');
    kNote.PrintSource(nullptr, huge.c_str());
    std::string line = Take();
    // The formatted text, "noted " plus 9000 characters, is cut to 4095 characters after the
    // prefix. One more character is added for the newline.
    EXPECT_EQ(line.size(), std::string("Note: CSTEST0002: ").size() + 4095 + 1);
}

TEST_F(CSErrorTest, TwoThreadsWriteWholeLines)
{
    auto reportMany = [](const char* who) {
        for (int i = 0; i < 1000; ++i)
            kNote.PrintSource(nullptr, who);
    };
    // 2 * 1000 lines must each equal one whole report. Any mixed line is a failure.
    std::thread a(reportMany, "first-thread-text");
    std::thread b(reportMany, "second-thread-text");
    a.join();
    b.join();
    std::istringstream lines(Take());
    std::string line;
    int first = 0, second = 0;
    while (std::getline(lines, line)) {
        if (line == "Note: CSTEST0002: noted first-thread-text")
            ++first;
        else if (line == "Note: CSTEST0002: noted second-thread-text")
            ++second;
        else
            ADD_FAILURE() << "interleaved line: " << line;
    }
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(second, 1000);
}

TEST(CSErrorProcess, ErrorLimitExitsTheProcessWithStatusOne)
{
    // RunInChild runs the lambda in a separate process. With std::exit installed, the third error
    // really ends that process, and the parent sees status 1.
    int status = korvantest::RunInChild([] {
        std::ostringstream sink;
        CSError::InstallStream(&sink);
        CSSetSafeExitFunc(&std::exit);
        CSError::SetMaxErrorCount(2);
        for (int i = 0; i < 3; ++i)
            kError.PrintSource(nullptr, "child");
        _exit(0); // not reached: the third error ends the process
    });
    EXPECT_EQ(status, 1);
}

} // namespace
