// SPDX-License-Identifier: GPL-3.0-or-later
// Collapsing runs of identical messages into summary lines.

#include "LogTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

Tokens operator+(Tokens a, const Tokens &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void sendTimes(int times, const char *text, int level = Info)
{
    for (int i = 0; i < times; ++i)
        LogMessage(level, "%s", text).send();
}

// What reached a target: a message as its text without the line feed, a
// summary as "S" and its count. A summary must carry the text of the message
// it stands for with one line feed, the lower-case letter of its level and
// that level.
Tokens tokens(const RecordingTarget &target, const std::string &summarised)
{
    static const std::string repeated = "Repeated ";
    static const std::string times = " times: ";
    Tokens result;
    for (const RecordedLine &recorded : target.lines()) {
        const std::string &line = recorded.line;
        const std::string text = line.substr(LogPrefixLength);
        if (text.compare(0, repeated.size(), repeated) != 0) {
            result.push_back(text.substr(0, text.size() - 1));
            continue;
        }
        EXPECT_TRUE(hasPrefix(line, "fsewitdp-"[recorded.level])) << line;
        const std::size_t countEnd = text.find(times);
        if (countEnd == std::string::npos) {
            ADD_FAILURE() << "malformed summary: " << line;
            continue;
        }
        EXPECT_EQ(text.substr(countEnd + times.size()), summarised + "\n") << line;
        result.push_back("S" + text.substr(repeated.size(), countEnd - repeated.size()));
    }
    return result;
}

class RepeatCollapseTest : public LogStateTest {
protected:
    void SetUp() override
    {
        LogStateTest::SetUp();
        ASSERT_TRUE(attachMessageTarget(&target));
    }

    RecordingTarget target{Other};
};

// A run of message M, then message O: what reaches the target while the run
// goes on, and what follows when O ends it. A count that is a milestone shows
// during the run; any other count of 2 or more only when the run ends.
TEST_F(RepeatCollapseTest, RunsGiveTwoMessagesMilestonesAndAFinalSummary)
{
    const Tokens twice{"M", "M"};
    const Tokens tens{"S10", "S11", "S20", "S30", "S40", "S50", "S60", "S70", "S80", "S90"};
    const struct {
        int sends;
        Tokens duringRun;
        Tokens afterOther;
    } cases[] = {
        {1, {"M"}, {"O"}},
        {2, twice, {"O"}},
        {3, twice, {"S2", "O"}},
        {4, twice, {"S3", "O"}},
        {11, twice + Tokens{"S10"}, {"O"}},
        {12, twice + Tokens{"S10", "S11"}, {"O"}},
        {13, twice + Tokens{"S10", "S11"}, {"S12", "O"}},
        {26, twice + Tokens{"S10", "S11", "S20"}, {"S25", "O"}},
        {101, twice + tens + Tokens{"S100"}, {"O"}},
        {111, twice + tens + Tokens{"S100", "S110"}, {"O"}},
        {121, twice + tens + Tokens{"S100", "S110"}, {"S120", "O"}},
        {201, twice + tens + Tokens{"S100", "S110", "S200"}, {"O"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sends);
        LogStateTest::SetUp();
        RecordingTarget run(Other);
        ASSERT_TRUE(attachMessageTarget(&run));
        sendTimes(c.sends, "M");
        EXPECT_EQ(tokens(run, "M"), c.duringRun);
        sendTimes(1, "O");
        EXPECT_EQ(tokens(run, "M"), c.duringRun + c.afterOther);
    }
}

TEST_F(RepeatCollapseTest, SummaryHasLowerCaseLetterAndReachesOnlyTargetsOfItsLevel)
{
    RecordingTarget narrow(Error);
    ASSERT_TRUE(attachMessageTarget(&narrow));
    sendTimes(4, "disk low", Warning);
    sendTimes(1, "other", Info);

    const std::vector<RecordedLine> lines = target.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(hasPrefix(lines[2].line, 'w')) << lines[2].line;
    EXPECT_EQ(lines[2].line.substr(27), "Repeated 3 times: disk low\n");
    EXPECT_EQ(lines[2].level, Warning);
    EXPECT_TRUE(narrow.lines().empty());
}

TEST_F(RepeatCollapseTest, TimeStampsAreNotComparedButLevelsAre)
{
    // Two builds of the same text in different milliseconds.
    LogMessage first(Info, "same");
    std::string firstLine = first.line();
    std::unique_ptr<LogMessage> second;
    do {
        second = std::make_unique<LogMessage>(Info, "same");
    } while (firstLine == second->line());
    first.send();
    second->send();
    first.send();
    LogMessage(Warning, "same").send();
    LogMessage(Info, "same").send();
    EXPECT_EQ(tokens(target, "same"), (Tokens{"same", "same", "S2", "same", "same"}));
}

TEST_F(RepeatCollapseTest, WithoutCollapseRepeatsEveryMessageIsDispatched)
{
    logFlags = FlattenLines;
    sendTimes(12, "M");
    EXPECT_EQ(target.lines().size(), 12u);
}

// The remembered text holds 1022 characters with the line feed. A longer one
// is not remembered, so its repeats are dispatched whole; one that fits gives
// a summary cut to the summary buffer, still ending with a line feed.
TEST_F(RepeatCollapseTest, LongFinishedTextsNeverOverflowRememberedTextOrSummary)
{
    const std::string fits(1021, 'f');
    for (int i = 0; i < 3; ++i)
        LogMessage(fits.c_str(), Info).send();
    const std::string tooLong(1022, 'l');
    for (int i = 0; i < 3; ++i)
        LogMessage(tooLong.c_str(), Info).send();
    sendTimes(1, "O");

    const std::vector<RecordedLine> lines = target.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].line.substr(27), fits + "\n");
    EXPECT_EQ(lines[1].line.substr(27), fits + "\n");
    const std::string &summary = lines[2].line;
    EXPECT_EQ(summary.size(), 1023u);
    EXPECT_EQ(summary.substr(27, 18), "Repeated 2 times: ");
    EXPECT_EQ(summary.find('\n'), 1022u);
    EXPECT_EQ(summary.substr(45, 977), fits.substr(0, 977));
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(lines[i].line.substr(27), tooLong + "\n") << i;
    EXPECT_EQ(lines[6].line.substr(27), "O\n");
}

}  // namespace
