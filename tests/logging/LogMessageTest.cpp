// SPDX-License-Identifier: GPL-3.0-or-later
// Building a log line: prefix, text, flattening, cutting, the build-time and
// send-time filters, SendNow and copies.

#include "LogTestSupport.h"

#include <chrono>
#include <memory>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

// Builds messages through both LogMessage constructors, checks the finished line, and then checks
// what send() brings to a RecordingTarget. Control runs in two stages: the constructor filters and
// makes the line, and send() filters again before a target sees it. Both stages read the
// process-wide logFlags and logMaxLevel, so a test sets these before the stage it examines, and
// the base SetUp resets them between tests. The LogFilterTest cases attach a target of their own
// per table row instead of using the fixture's.
class LogMessageTest : public LogStateTest {
protected:
    // The base SetUp must run first: it overwrites logFlags and logMaxLevel, and it sends a start
    // message that would be recorded if the target were already attached.
    void SetUp() override
    {
        LogStateTest::SetUp();
        // Leaves out CollapseRepeats, so sending one message again is dispatched as it is and
        // never turns into a summary.
        logFlags = FlattenLines;
        ASSERT_TRUE(attachMessageTarget(&target));
    }

    // Recording stops above the target's own level, so levels 0 to 8 can arrive here and 9 or 255
    // cannot. Its destructor retires it when the fixture of the test goes away.
    RecordingTarget target{Other};
};

// The local date and time as the prefix shows it, for an offset of the test's
// own time zone from UTC.
std::string localStamp(std::chrono::system_clock::time_point when, std::chrono::seconds offset)
{
    using namespace std::chrono;
    // Shifting the time and then formatting it as UTC gives the local digits without reading TZ,
    // so the expected value does not depend on the zone setting under test.
    const auto shifted = when + offset;
    const std::time_t seconds = system_clock::to_time_t(shifted);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &utc);
    const auto millis = duration_cast<milliseconds>(shifted.time_since_epoch()).count() % 1000;
    // Adding 1000 and dropping the first digit pads to three places: 7 becomes "1007", then "007".
    return text + std::string(".") + std::to_string(1000 + millis).substr(1);
}

TEST_F(LogMessageTest, LineIsLetterLocalTimeWithMillisecondsTwoBlanksTextAndLineFeed)
{
    // A zone far from UTC, with half hours, so that UTC would show.
    const char *savedZone = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer hold the old value once setenv has
    // replaced it.
    const std::string saved = savedZone != nullptr ? savedZone : "";
    // POSIX counts the offset westwards, so "-05:30" means five and a half hours ahead of UTC,
    // which matches the positive offset below.
    setenv("TZ", "QRV-05:30", 1);
    tzset();
    const auto offset = std::chrono::hours(5) + std::chrono::minutes(30);
    // A thread converts each second to local time once, so the new zone shows
    // from the next second on.
    const auto changed = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    while (std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) == changed)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // The two clock readings enclose the construction, so the stamp must lie between them, both
    // ends included, as milliseconds are cut off alike on both sides.
    const auto before = std::chrono::system_clock::now();
    LogMessage message(Info, "slotStop clicked.");
    const auto after = std::chrono::system_clock::now();

    // The zone is put back before the first ASSERT, which would leave the test early and let the
    // changed zone reach later tests.
    if (savedZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ASSERT_NE(message.line(), nullptr);
    const std::string line = message.line();
    EXPECT_EQ(message.prefixLength(), 27);
    EXPECT_TRUE(hasPrefix(line, 'I')) << line;
    EXPECT_EQ(line.substr(27), "slotStop clicked.\n");
    // Skips the letter and its blank; 10 characters of date, a blank and 12 of time make 23. The
    // fields have fixed width with the largest unit first, so comparing strings compares times.
    const std::string stamp = line.substr(2, 23);
    EXPECT_LE(localStamp(before, offset), stamp);
    EXPECT_GE(localStamp(after, offset), stamp);
}

TEST_F(LogMessageTest, EachLevelHasItsLetterAndOnlyTheLowEightBitsCount)
{
    // 0x200 | Error is 0x202, whose low byte is 2. In the last row SendNow is masked out, because
    // with it the format constructor would send at once and keep no line to inspect.
    const struct {
        int argument;
        int level;
        char letter;
    } cases[] = {
        {Fatal, 0, 'F'},    {Severe, 1, 'S'}, {Error, 2, 'E'},      {Warning, 3, 'W'},
        {Info, 4, 'I'},     {Trace, 5, 'T'},  {Debug, 6, 'D'},      {Paranoid, 7, 'P'},
        {Other, 8, '-'},    {9, 9, '-'},      {255, 255, '-'},      {0x200 | Error, 2, 'E'},
        {-1 & ~SendNow, 255, '-'},
    };
    // Levels 9 and 255 lie above the attached target's level and would get no line without
    // BuildAll.
    logFlags = BuildAll;
    for (const auto &c : cases) {
        LogMessage message(c.argument, "x");
        EXPECT_EQ(message.level(), c.level) << c.argument;
        ASSERT_NE(message.line(), nullptr) << c.argument;
        EXPECT_EQ(message.line()[0], c.letter) << c.argument;
    }
}

// Control characters from outside other than tabs and line breaks are
// escaped whatever the flags.
TEST_F(LogMessageTest, LineBreaksBecomeBlanksOnlyWithFlattenLines)
{
    // A carriage return and a line feed each become a blank of their own, so "\r\n" gives two.
    // With flags 0 both stay, and the closing line feed is still added after them.
    const struct {
        uint32_t flags;
        const char *text;
        const char *expected;
    } cases[] = {
        {FlattenLines, "one\ntwo", "one two\n"},
        {FlattenLines, "\r\nboth\r\n", "  both  \n"},
        {0, "one\ntwo", "one\ntwo\n"},
        {0, "cr\r", "cr\r\n"},
        {FlattenLines, "path \x1b[2Jhidden", "path \\x1b[2Jhidden\n"},
        {0, "bell\a and delete\x7f", "bell\\x07 and delete\\x7f\n"},
        {FlattenLines, "\x01", "\\x01\n"},
        {FlattenLines, "tab\tkept", "tab\tkept\n"},
        {FlattenLines, "\xc3\xa9 UTF-8 kept", "\xc3\xa9 UTF-8 kept\n"},
    };
    for (const auto &c : cases) {
        // Flattening happens while the line is built, so the flags must be set before the two
        // constructors run.
        logFlags = c.flags;
        LogMessage formatted(Info, "%s", c.text);
        LogMessage finished(c.text, Info);
        ASSERT_NE(formatted.line(), nullptr);
        ASSERT_NE(finished.line(), nullptr);
        EXPECT_STREQ(formatted.line() + formatted.prefixLength(), c.expected) << c.text;
        EXPECT_STREQ(finished.line() + finished.prefixLength(), c.expected) << c.text;
    }
}

TEST_F(LogMessageTest, EscapesAreCutWholeAtTheRoomOfTheLineBuffer)
{
    // 990 characters, then escapes: only whole ones fit the 992 of room.
    const std::string text = std::string(990, 'x') + "\x1b\x1b";
    // An escape such as \x1b takes four characters. After 990 only two places are left, so the
    // first escape is dropped entirely and those places stay unused.
    LogMessage message(Info, "%s", text.c_str());
    ASSERT_NE(message.line(), nullptr);
    EXPECT_EQ(std::string(message.line()).substr(27), std::string(990, 'x') + "\n");
}

TEST_F(LogMessageTest, FormattedTextIsCutToTheRoomOfTheLineBuffer)
{
    const struct {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{0, 0}, {991, 991}, {992, 992}, {993, 992}, {2000, 992}};
    // The room of 992 is what a line of 1019 characters leaves after the 27 of the prefix. The
    // line feed comes on top: 993 characters of text give 27 + 992 + 1 = 1020.
    for (const auto &c : cases) {
        std::string text(c.length, 'x');
        if (c.length > 0)
            text[c.length - 1] = 'y';  // shows whether the end was kept
        LogMessage message(Info, "%s", text.c_str());
        ASSERT_NE(message.line(), nullptr);
        const std::string line = message.line();
        EXPECT_EQ(line.size(), 27 + c.kept + 1) << c.length;
        EXPECT_EQ(line.substr(27), text.substr(0, c.kept) + "\n") << c.length;
    }
}

TEST_F(LogMessageTest, TwoThousandCharacterTextGivesLineOf1019CharactersBeforeLineFeed)
{
    const std::string text(2000, 'a');
    LogMessage message(Info, "%s", text.c_str());
    ASSERT_NE(message.line(), nullptr);
    // The position of the first line feed equals the length before it, 27 + 992, and the size
    // check shows that nothing follows.
    EXPECT_EQ(std::string(message.line()).find('\n'), 1019u);
    EXPECT_EQ(std::string(message.line()).size(), 1020u);
}

TEST_F(LogMessageTest, FinishedTextIsKeptWholeWhateverItsLength)
{
    // 1023 and 100000 exceed the 992 that formatted text is cut to; finished text has no such
    // limit. Length 0 still gives a prefix and a line feed.
    for (std::size_t length : {0u, 1u, 1023u, 100000u}) {
        const std::string text(length, 't');
        LogMessage message(text.c_str(), Info);
        ASSERT_NE(message.line(), nullptr);
        EXPECT_EQ(std::string(message.line()).substr(27), text + "\n") << length;
    }
}

TEST_F(LogMessageTest, LinesAroundTheRoomInsideTheMessageAreKeptWholeAndCopiedWhole)
{
    // A message keeps a line of up to 191 characters (its terminator the
    // 192nd byte) inside itself, a longer one elsewhere; both ways, from a
    // format and from a finished text, and in a copy that outlives it.
    for (std::size_t lineLength : {190u, 191u, 192u, 193u}) {
        // Takes off the prefix and the line feed so that the whole line has the wanted length: 191
        // needs 163 characters of text.
        const std::string text(lineLength - 27 - 1, 'k');
        auto formatted = std::make_unique<LogMessage>(Info, "%s", text.c_str());
        auto finished = std::make_unique<LogMessage>(text.c_str(), Warning);
        for (auto *message : {formatted.get(), finished.get()}) {
            ASSERT_NE(message->line(), nullptr) << lineLength;
            EXPECT_EQ(std::string(message->line()).substr(27), text + "\n") << lineLength;
        }
        EXPECT_EQ(formatted->level(), Info) << lineLength;
        EXPECT_EQ(finished->level(), Warning) << lineLength;
        const LogMessage copy(*formatted);
        // Taken before the originals are destroyed. A copy that merely pointed into the original,
        // inside it or elsewhere, would then read freed memory.
        const std::string expected = formatted->line();
        formatted.reset();
        finished.reset();
        EXPECT_EQ(copy.line(), expected) << lineLength;
    }
}

TEST_F(LogMessageTest, PercentSignsInArgumentsAndZeroBytesAreHarmless)
{
    // The argument's percent signs must come out as they went in, which shows that the text is not
    // used as a format a second time.
    LogMessage percent(Info, "file %s", "100% %s %n %%");
    ASSERT_NE(percent.line(), nullptr);
    EXPECT_STREQ(percent.line() + 27, "file 100% %s %n %%\n");

    // A zero byte inside the text ends it; the line still ends with its line feed.
    LogMessage zero(Info, "ab%ccd", 0);
    ASSERT_NE(zero.line(), nullptr);
    EXPECT_STREQ(zero.line() + 27, "ab\n");
    zero.send();
    ASSERT_EQ(target.texts().size(), 1u);
    EXPECT_EQ(target.texts()[0], "ab\n");
}

TEST_F(LogMessageTest, NullTextOrFormatGivesNoLineAndSendsNothing)
{
    // Fatal is level 0 and passes the level filter, so a missing line can come only from the null
    // pointer.
    LogMessage text(nullptr, Fatal);
    LogMessage format(Fatal, nullptr);
    EXPECT_EQ(text.line(), nullptr);
    EXPECT_EQ(format.line(), nullptr);
    text.send();
    format.send();
    LogMessage copy(text);
    EXPECT_EQ(copy.line(), nullptr);
    EXPECT_TRUE(target.lines().empty());
}

TEST_F(LogMessageTest, CopyOwnsItsLineAndSendsTheSame)
{
    auto original = std::make_unique<LogMessage>(Warning, "copied %d", 42);
    LogMessage copy(*original);
    // Compares addresses, while the next check compares contents: equal text in separate storage.
    EXPECT_NE(copy.line(), original->line());
    EXPECT_STREQ(copy.line(), original->line());
    EXPECT_EQ(copy.level(), Warning);
    EXPECT_EQ(copy.prefixLength(), 27);
    const std::string expected = original->line();
    original.reset();  // the copy must not share the freed line
    copy.send();
    ASSERT_EQ(target.lines().size(), 1u);
    EXPECT_EQ(target.lines()[0].line, expected);
    EXPECT_EQ(target.lines()[0].level, Warning);
}

TEST_F(LogMessageTest, SendNowSendsAtOnceAndMessageIsKeptOnlyForAFinishedText)
{
    // The format constructor sends the line and keeps none, so the later send() adds nothing. The
    // finished text is sent by its constructor and again by send(), which makes three deliveries
    // in all. The level reads back without the SendNow bit.
    LogMessage formatted(Info | SendNow, "formatted %s", "now");
    EXPECT_EQ(formatted.line(), nullptr);
    EXPECT_EQ(formatted.level(), Info);
    formatted.send();

    LogMessage finished("finished now", Info | SendNow);
    ASSERT_NE(finished.line(), nullptr);
    finished.send();

    EXPECT_EQ(target.texts(),
              (std::vector<std::string>{"formatted now\n", "finished now\n", "finished now\n"}));
}

using LogFilterTest = LogStateTest;

// Which messages get a line at build time and which reach a target at send
// time, for the flags and the level of the one attached target.
TEST_F(LogFilterTest, BuildAndSendFiltersFollowMaxLevelAndFlags)
{
    // Attaching sets the maximum level from levelAtAttach, and changing the probe afterwards does
    // not move it. In the last row Debug (6) is above Info (4), so no line is built although the
    // probe would take it. In the AlwaysDebug row with Info twice the line is built, but the probe
    // refuses 6.
    const struct {
        const char *what;
        uint32_t flags;
        int levelAtAttach;
        int levelAfter;  // the target's level raised after attaching
        int messageLevel;
        bool built;
        bool delivered;
    } cases[] = {
        {"at the max level", 0, Debug, Debug, Debug, true, true},
        {"above the max level", 0, Debug, Debug, Paranoid, false, false},
        {"BuildAll builds but send filters", BuildAll, Debug, Debug, Paranoid, true, false},
        {"AlwaysDebug passes level 6", AlwaysDebug, Info, Debug, Debug, true, true},
        {"AlwaysDebug still needs the target", AlwaysDebug, Info, Info, Debug, true, false},
        {"AlwaysDebug is for level 6 only", AlwaysDebug, Info, Paranoid, Trace, false, false},
        {"a raised target level alone", 0, Info, Debug, Debug, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each pass, so its destructor retires it before the next row attaches
        // another and no earlier level carries over.
        RecordingTarget probe(c.levelAtAttach);
        ASSERT_TRUE(attachMessageTarget(&probe));
        probe.level = c.levelAfter;
        logFlags = c.flags;
        LogMessage message(c.messageLevel, "filtered");
        EXPECT_EQ(message.line() != nullptr, c.built);
        message.send();
        EXPECT_EQ(probe.lines().size(), c.delivered ? 1u : 0u);
    }
}

TEST_F(LogMessageTest, FilteredOutMessageIsNotFormatted)
{
    logMaxLevel = Info;

    // %n stores the number of characters written so far, so an untouched -1 proves that the format
    // was never processed. The built message stores 3 for "abc", without the 27 of the prefix.
    int formatted = -1;
    LogMessage filtered(Debug, "abc%n", &formatted);
    EXPECT_EQ(filtered.line(), nullptr);
    EXPECT_EQ(formatted, -1);

    LogMessage built(Info, "abc%n", &formatted);
    EXPECT_NE(built.line(), nullptr);
    EXPECT_EQ(formatted, 3);
}

TEST_F(LogMessageTest, SendTimeFilterReadsTheStateAtSending)
{
    // BuildAll makes the line although Debug is above Info, so the first send() is stopped by the
    // send-time filter and not by a missing line.
    logFlags = BuildAll;
    logMaxLevel = Info;
    LogMessage message(Debug, "later");
    ASSERT_NE(message.line(), nullptr);
    message.send();
    EXPECT_TRUE(target.lines().empty());
    logMaxLevel = Debug;
    message.send();
    message.send();  // each call dispatches again
    EXPECT_EQ(target.lines().size(), 2u);
}

TEST_F(LogMessageTest, FormatLogPrefixWritesTwentySevenCharactersForAnyLetter)
{
    // One byte more than the prefix for the terminator, which lands at index 27 and is not part of
    // the returned count.
    char buffer[LogPrefixLength + 1];
    EXPECT_EQ(formatLogPrefix(buffer, ' '), 27);
    EXPECT_TRUE(hasPrefix(buffer, ' ')) << buffer;
    EXPECT_EQ(buffer[27], '\0');
}

}  // namespace
