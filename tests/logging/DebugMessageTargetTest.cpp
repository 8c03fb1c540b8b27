// SPDX-License-Identifier: GPL-3.0-or-later
// The debugger output target: standard error, lines of its own level only.

#include "DebugMessageTarget.h"
#include "LogTestSupport.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Collects what is written to standard error while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        // Anything still buffered must go to the old destination before the descriptor is
        // switched.
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file_);
    }
    // Ends the capture: standard error is restored first, so later output is not collected.
    std::string text()
    {
        restore();
        std::string text;
        // The duplicated descriptor shares its file offset with file_, which therefore stands at
        // the end of what was written.
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    void restore()
    {
        // Runs from text() and again from the destructor; -1 marks that the descriptor is already
        // back.
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::FILE *file_;
    int saved_;
};

using DebugMessageTargetTest = LogStateTest;

TEST_F(DebugMessageTargetTest, WritesWholeLinesOfExactlyItsOwnLevel)
{
    DebugMessageTarget target(Debug);
    ASSERT_TRUE(attachMessageTarget(&target));
    logFlags = FlattenLines;
    StderrCapture capture;
    LogMessage(Info, "offered but not written").send();
    LogMessage(Debug, "written\nonce").send();
    LogMessage(Paranoid, "not built").send();
    // Calls the target directly, past the dispatcher, to test its own level check.
    target.outputMessage(Paranoid, "above its level\n");
    const std::string text = capture.text();
    // The prefix "D YYYY/MM/DD hh:mm:ss.mmm" and two spaces take 27 characters, "written once" and
    // its newline 13.
    EXPECT_EQ(text.size(), 27u + 13u);
    EXPECT_EQ(text.substr(0, 2), "D ");
    EXPECT_EQ(text.substr(27), "written once\n");
}

TEST(ProcessDebugTarget, HasLevel6FromTheStart)
{
    EXPECT_EQ(debugTarget.level, Debug);
}

}  // namespace
