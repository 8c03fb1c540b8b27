// SPDX-License-Identifier: GPL-3.0-or-later
// The flight recorder in this process, on the simulated card's manual
// clock, so that the test reaches the very card the run drives and the run
// sees no timing but the card's: a fault switched on in the middle of a run
// writes a recording around its failure and only then, the recording's rows
// are the frame log's, and a replay of it gives the recorded verdict.

#include "CheckOptions.h"
#include "CheckProcess.h"
#include "CheckRun.h"
#include "FrameLog.h"
#include "GrabberRegisters.h"
#include "RegisterAccess.h"
#include "ReportBrowser.h"
#include "RunningCard.h"
#include "SmallFileSystem.h"
#include "StopSignals.h"
#include "ThumbnailPixels.h"
#include "hudaq_sim_control.h"
#include "ImagingTestSupport.h"
#include "kits/recording/RecordingReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// With the manual clock no frame comes until the test advances it. The size setting takes effect
// only once the resize fault is on; from then on the width alternates between 64 and 32 every five
// frames.
constexpr char Card[] = "clock=manual,width=64,height=48,rate2=0,resizeevery=5";
// Also the number of recorded rows expected below, and one less than the lines of the frame log,
// which opens with a header.
constexpr uint32_t Frames = 30;
// Switched on before this frame; its first size change comes with frame 15.
constexpr uint32_t FaultFrame = 12;
// Frame 12 still falls in a block of full size (12 / 5 = 2, even), so the first change comes where
// the quotient turns odd: 15 / 5 = 3.
constexpr uint32_t FirstFailedFrame = 15;

// Moves the card's manual clock a frame at a time: each frame once the
// previous one's transfer is over and the interrupt thread waits again, so
// that no interrupt goes unseen and no two frames meet in one poll.
// Transfers and, once video stops, the interrupt thread's waits run on by
// themselves.
class ManualCard : public RegisterObserver {
public:
    // The object must exist before the run starts, or the first register writes, from which it
    // learns the card's handle, pass unseen.
    ManualCard() { setRegisterObserver(this); }
    // May run only after the run's thread has been joined, since that thread's register writes
    // call into this object.
    ~ManualCard() override { setRegisterObserver(nullptr); }

    // Runs on whichever thread writes the register and turns the writes into the two transfer
    // counts that drive() waits on.
    void registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset, uint32_t value) override
    {
        if (kind != RegisterAccessKind::Write)
            return;
        std::lock_guard lock(mutex_);
        // The handle is looked up on each write until a region yields one, and is fixed from then
        // on. Automatic advance needs two waiters, so the clock runs on during a transfer but
        // stands still while the interrupt thread waits alone for the next frame.
        if (handle_ == 0 && (handle_ = handleOfRegion(region)) != 0)
            // The interrupt thread, and the fetch thread in a transfer.
            hudaqSimSetAutoAdvance(handle_, 2);
        // A start opens a transfer, and the next other value written to the same register closes
        // it. Control writes outside a transfer, such as those while the card is set up, find
        // inTransfer_ false and count for nothing.
        if (offset == DMA_CONTROL && value == DMA_CONTROL_START) {
            ++transfers_;
            inTransfer_ = true;
        } else if (offset == DMA_CONTROL && inTransfer_) {
            ++transfersOver_;
            inTransfer_ = false;
        }
        // The last control word: the interrupt thread's waits time out alone.
        if (offset == VIDEO_CONTROL_B && (value & VIDEO_RUN) == 0)
            hudaqSimSetAutoAdvance(handle_, 1);
        changed_.notify_all();
    }

    // Frames from .. to, calling before(frame) ahead of each.
    void drive(uint32_t from, uint32_t to, const std::function<void(HUDAQHANDLE, uint32_t)> &before = {})
    {
        // Frame n is matched with the n-th transfer since this object was made, so a first call
        // must start from 1 and a later one where the last left off.
        std::unique_lock lock(mutex_);
        for (uint32_t frame = from; frame <= to; ++frame) {
            // Frame 1 needs only the handle; frame 5 needs four finished transfers. A run that
            // ends early also wakes the wait, which would otherwise never return.
            changed_.wait(lock, [&] { return (handle_ != 0 && transfersOver_ + 1 >= frame) || ended_; });
            // A fatal assertion leaves only this function, so the caller still gets to join the
            // run's thread.
            ASSERT_FALSE(ended_) << "the run ended before frame " << frame;
            // The interrupt thread acknowledges through the registers: the
            // lock is let go while it gets back into its wait.
            lock.unlock();
            // Reads both members without the lock: the handle no longer changes once set, and
            // ended_ is atomic for this loop's sake.
            while (hudaqSimWaiters(handle_) < 1 && !ended_)
                std::this_thread::yield();
            // Held again through the callback and the advance. A callback must therefore cause no
            // register write on this thread: registerAccessed() would lock the same mutex a second
            // time, and it is not recursive.
            lock.lock();
            if (before)
                before(handle_, frame);
            ASSERT_EQ(hudaqSimAdvanceFrames(handle_, 1, 1), 0) << "frame " << frame;
            // Waits for the transfer's start only; its end is awaited at the top of the next turn.
            // After the last frame the function returns with that transfer possibly still under
            // way, and automatic advance finishes it.
            changed_.wait(lock, [&] { return transfers_ >= frame || ended_; });
        }
    }

    void runEnded()
    {
        // Although ended_ is atomic, it is set under the lock, so that the change cannot slip in
        // between a waiter's test of its condition and its going to sleep, where the notification
        // would be lost.
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

private:
    // Guards the counts, the transfer flag and the setting of the handle, which the run's threads
    // write and the test's thread reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    HUDAQHANDLE handle_ = 0;
    uint32_t transfers_ = 0;
    uint32_t transfersOver_ = 0;
    bool inTransfer_ = false;
    std::atomic<bool> ended_{false};
};

// Filled by the run's thread and read after the join. The -1 stands until runCheck has returned a
// code.
struct RunResult {
    int exitCode = -1;
    std::string err;
};

// A run of frames on the card HUDAQ_SIM names, driven frame by frame.
RunResult runOnManualCard(const check::CheckOptions &options, const std::string &hudaqSim, uint32_t frames,
                    const std::function<void(HUDAQHANDLE, uint32_t)> &before = {})
{
    // Set before the thread starts and removed after it is joined, as changing the environment
    // while another thread reads it is a data race.
    setenv("HUDAQ_SIM", hudaqSim.c_str(), 1);
    const check::StopSignals stopSignals;
    ManualCard card;
    RunResult run;
    std::ostringstream out, err;
    // The run gets a thread of its own because drive() blocks the calling thread between frames.
    // Results and streams belong to that thread until the join.
    std::thread check([&] {
        run.exitCode = check::runCheck(options, out, err);
        // Releases drive() if the run gives up before its last frame.
        card.runEnded();
    });
    card.drive(1, frames, before);
    check.join();
    unsetenv("HUDAQ_SIM");
    run.err = err.str();
    return run;
}

// One name gives all three outputs: "recorded" becomes the folder recorded, recorded.json and
// recorded.csv. They lie in the scratch directory, which must outlive the run and the reading of
// its files.
check::CheckOptions recordingRun(const ScratchDirectory &dir, const std::string &name)
{
    check::CheckOptions options;
    options.frames = Frames;
    options.quiet = true;
    options.recordDirectory = (dir / name).string();
    options.jsonFile = (dir / (name + ".json")).string();
    options.frameLogFile = (dir / (name + ".csv")).string();
    return options;
}

json readJson(const std::filesystem::path &path) { return json::parse(readTextFile(path)); }

// getline strips the line ends and each is put back, because the rows of the frame log compared
// with these carry theirs. A last line without an end would gain one.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line + "\n");
    return result;
}

// The frame log's row of a recorded poll.
std::string frameLogRowOf(const recording::RecordedRow &row)
{
    // Goes through the program's own row formatter, so that the recording and the log are compared
    // as the exact text, rounding included.
    FrameRecord record;
    record.index = row.index;
    record.frameId = row.frameId;
    record.hostNs = row.hostNs;
    record.hostIntervalNs = row.hostIntervalNs;
    record.stamped = row.stamped;
    record.cardMs = row.cardMs;
    record.cardIntervalMs = row.cardIntervalMs;
    record.transferNs = row.transferNs;
    // A key that names no outcome is reported here, and the row is then built with a default
    // outcome, so the comparison goes on to the other rows.
    const std::optional<FrameOutcome> outcome = frameOutcomeOfKey(row.result);
    EXPECT_TRUE(outcome) << row.result;
    record.outcome = outcome.value_or(FrameOutcome{});
    return check::frameLogRow(record);
}

// What a replay must give as the recording did: each part's outcome, its
// figure where the card's clock gives it (not the host's latency, nor the
// rate of the interrupts the host saw), and every failure's count.
json judged(const json &run)
{
    json result;
    for (const json &part : run["parts"]) {
        const bool hostsFigure = part["part"] == "latency" || part["part"] == "rates";
        // Each part becomes an array of four, with the figure at index 3, where the damaged replay
        // below adjusts it. A figure of the host's becomes null on both sides and so compares
        // equal.
        result["parts"].push_back({part["part"], part["channel"], part["outcome"], hostsFigure ? json() : part["figure"]});
    }
    // Only the counts are kept; whatever else a failure's entry says is left out of the
    // comparison.
    for (const auto &[kind, failure] : run["failures"].items())
        result["failures"][kind] = failure["count"];
    return result;
}

TEST(CheckRecording, AFaultMidRunWritesTheRecordingAroundItsFailureWithTheFrameLogsRowsAndItsReplayGivesTheSameVerdict)
{
    ScratchDirectory dir;
    const check::CheckOptions options = recordingRun(dir, "recorded");
    const RunResult recorded = runOnManualCard(options, Card, Frames, [&](HUDAQHANDLE h, uint32_t frame) {
        // By now eleven good frames have passed, which shows that the folder is not made ahead of
        // a failure.
        if (frame == FaultFrame) {
            EXPECT_FALSE(std::filesystem::exists(options.recordDirectory)) << "a recording before any failure";
            ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_RESIZE), 0);
        }
    });
    ASSERT_EQ(recorded.exitCode, 1) << recorded.err;
    const json run = readJson(dir / "recorded.json");
    EXPECT_EQ(run["first_failure"]["kind"], "size_changes");

    recording::RecordingReader reader;
    ASSERT_TRUE(reader.open(options.recordDirectory)) << reader.problem();
    EXPECT_EQ(recording::manifestValue(reader.manifest(), "trigger"), "size_changes");
    EXPECT_EQ(recording::manifestValue(reader.manifest(), "hudaq_sim"), Card);
    EXPECT_EQ(recording::manifestValue(reader.manifest(), "complete"), "yes");
    EXPECT_EQ(recording::manifestValue(reader.manifest(), "frames"), std::to_string(Frames));
    // The ring held the whole run, and the run ended within the seconds after.
    const std::vector<std::string> logged = lines(readTextFile(dir / "recorded.csv"));
    // One line more than there are frames, for the header; row n of the recording is therefore
    // line n + 1 of the log.
    ASSERT_EQ(logged.size(), Frames + 1);
    ASSERT_EQ(reader.rows().size(), Frames);
    for (uint32_t n = 0; n < Frames; ++n) {
        EXPECT_EQ(frameLogRowOf(reader.rows()[n]), logged[n + 1]) << "row " << n;
        // Row 14 is frame 15, and 15 / 5 = 3 is odd: 32 wide. Row 19 is frame 20, quotient 4: 64
        // again. Without the first condition frames 5 to 9 would be expected halved too, though
        // the fault was not yet on.
        const bool halved = n + 1 >= FirstFailedFrame && (n + 1) / 5 % 2 == 1;
        EXPECT_EQ(reader.rows()[n].width, halved ? 32u : 64u) << "row " << n;
    }
    EXPECT_EQ(readTextFile(options.recordDirectory + "/run.json"), readTextFile(dir / "recorded.json"));

    // Played back as recorded, and with one frame damaged on the disk.
    struct Replay {
        const char *name;
        bool damage;
    };
    // The damaged case has to come last, as it alters the recording in place.
    for (const Replay r : {Replay{"as recorded", false}, Replay{"a frame torn", true}}) {
        SCOPED_TRACE(r.name);
        if (r.damage) {
            // Opened for reading as well as writing, since writing alone would empty the file. The
            // stream closes at the end of this block, which puts the change on disk before the
            // replay reads it.
            std::fstream frames(options.recordDirectory + "/frames.bin", std::ios::in | std::ios::out | std::ios::binary);
            // The offset counts words of four bytes. Row 3 precedes the fault, so its frame has 64
            // x 48 = 3072 words and word 200 lies well inside it.
            frames.seekp(std::streamoff(reader.rows()[3].pixelsOffset * 4 + 200 * 4));
            frames.write("\x01\x02\x03\x04", 4);
        }
        // No record folder is set, so the replay reads the recording without writing another.
        check::CheckOptions replay;
        replay.frames = Frames;
        replay.quiet = true;
        replay.jsonFile = (dir / "replay.json").string();
        const RunResult replayed = runOnManualCard(replay, "clock=manual,replay=" + options.recordDirectory, Frames);
        ASSERT_EQ(replayed.exitCode, 1) << replayed.err;
        json expected = judged(run);
        if (r.damage) {
            // The one damaged word must add exactly one torn frame, and raise the first part's
            // figure by one, with every other outcome unchanged.
            expected["failures"]["torn"] = 1;
            expected["parts"][0][3] = expected["parts"][0][3].get<double>() + 1;
        }
        // Compared as text, so a failure shows both in full; the way a number is written counts
        // too, 5 and 5.0 being different.
        EXPECT_EQ(judged(readJson(dir / "replay.json")).dump(1), expected.dump(1));
    }
}

// Frames of 480 x 360, halved every other frame once the fault is on:
// from frame 14 on, every other frame changes size.
constexpr char ThumbnailCard[] = "clock=manual,width=480,height=360,rate2=0,resizeevery=2";
// Leaves room for six size changes, at frames 14, 16, 18, 20, 22 and 24, which is more than the
// four the report shows.
constexpr uint32_t ThumbnailFrames = 24;

// The row as the report's caption and the window's viewer say it.
std::string captionOf(const recording::RecordedRow &row)
{
    char text[160];
    // Nanoseconds become milliseconds with three decimals: 1 234 567 gives 1.235. A longer text
    // would be cut at the buffer's size, not written past it.
    std::snprintf(text, sizeof text, "poll %llu, identifier 0x%X, %u x %u, host %.3f ms, card %u ms, %s",
                  static_cast<unsigned long long>(row.index), row.frameId, row.width, row.height,
                  double(row.hostNs) / 1e6, row.cardMs, row.result.c_str());
    return text;
}

// A thumbnail's figure as the page holds it, field by field (a regular
// expression would recurse over the image's hundred thousand characters).
struct Thumbnail {
    std::string poll, src, width, height, alt, caption;
};

std::vector<Thumbnail> thumbnailsOf(const std::string &html)
{
    std::vector<Thumbnail> found;
    const std::string open = "<figure class=\"thumbnail\" data-poll=\"";
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        std::size_t from = at + open.size();
        // Returns the text up to the closing mark and moves on past that mark, so the calls below
        // must follow the order of the page. From 13"><img src="data: the first call gives 13 and
        // leaves the position at data:.
        const auto field = [&](const std::string &before, const std::string &after) {
            const std::size_t start = html.find(before, from);
            // The opening mark must stand exactly at the current position. An empty one does so
            // unless the position is beyond the end of the page.
            if (start != from) {
                ADD_FAILURE() << "no " << before << " at " << from;
                return std::string();
            }
            const std::size_t end = html.find(after, start + before.size());
            from = end + after.size();
            return html.substr(start + before.size(), end - start - before.size());
        };
        Thumbnail t;
        t.poll = field("", "\"><img src=\"");
        t.src = field("", "\" width=\"");
        t.width = field("", "\" height=\"");
        t.height = field("", "\" alt=\"");
        t.alt = field("", "\">\n<figcaption>");
        t.caption = field("", "</figcaption></figure>");
        found.push_back(t);
    }
    return found;
}

TEST(CheckRecording, TheReportOfARecordedRunShowsItsFirstFailedFramesScaledDownWithTheirRows)
{
    ScratchDirectory dir;
    check::CheckOptions options = recordingRun(dir, "thumbs");
    options.frames = ThumbnailFrames;
    options.reportFile = (dir / "thumbs.html").string();
    const RunResult run = runOnManualCard(options, ThumbnailCard, ThumbnailFrames, [](HUDAQHANDLE h, uint32_t frame) {
        if (frame == FaultFrame) {
            ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_RESIZE), 0);
        }
    });
    ASSERT_EQ(run.exitCode, 1) << run.err;
    recording::RecordingReader reader;
    ASSERT_TRUE(reader.open(options.recordDirectory)) << reader.problem();
    const std::string html = readTextFile(options.reportFile);
    // Four images of 160 x 120 at three bytes a pixel take about 307 000 characters in base64, so
    // the limit leaves ample room for scaled images.
    EXPECT_LT(html.size(), 2u * 1024 * 1024);
    // The page's own policy admits inline styles and embedded images, and nothing else.
    EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\""), std::string::npos);
    // The folder's path is compared as it is, which holds while it has no character that HTML
    // would escape.
    EXPECT_NE(html.find("<p>The recording &quot;" + options.recordDirectory +
                        "&quot; holds 6 failed frames; the first 4 with pixels, each scaled down to fit 160 x 160 "
                        "pixels:</p>"),
              std::string::npos)
        << html;

    // The size changes of frames 14, 16, 18 and 20: halved, whole, halved, whole.
    std::vector<uint64_t> polls;
    for (const Thumbnail &t : thumbnailsOf(html)) {
        // Polls count from 0 and frames from 1: poll 13 is frame 14.
        const uint64_t poll = std::stoull(t.poll);
        polls.push_back(poll);
        SCOPED_TRACE("poll " + std::to_string(poll));
        ASSERT_LT(poll, reader.rows().size());
        const recording::RecordedRow &row = reader.rows()[poll];
        EXPECT_EQ(row.result, "size_change");
        // Polls 13 and 17 leave 1 when divided by 4 and are the halved ones; 15 and 19 leave 3 and
        // are whole.
        EXPECT_EQ(row.width, poll % 4 == 1 ? 240u : 480u);
        EXPECT_EQ(t.caption, captionOf(row));
        EXPECT_EQ(t.alt, captionOf(row));
        // Both sizes end up alike: 480 x 360 is divided by 3 and 240 x 180 by 1.5, each giving 160
        // x 120.
        ASSERT_EQ(t.width, "160");
        ASSERT_EQ(t.height, "120");
        EXPECT_EQ(t.src.rfind("data:image/bmp;base64,", 0), 0u);
        const std::string bmp = base64Decoded(t.src.substr(std::string("data:image/bmp;base64,").size()));
        const Bytes header = bmpHeader(160, 120);
        // A row of 160 pixels is 480 bytes, already a multiple of four, so the bitmap needs no
        // padding at the end of its rows.
        ASSERT_EQ(bmp.size(), header.size() + 160 * 3 * 120);
        EXPECT_TRUE(bmp.compare(0, header.size(), std::string(header.begin(), header.end())) == 0);
        // Sized for the whole frame in words before the reader fills it.
        std::vector<uint32_t> frame(row.words());
        ASSERT_TRUE(reader.pixels(row, frame.data())) << reader.problem();
        // Two opposite corners and three points inside, where a flipped, shifted or swapped axis
        // would give the mean of another block.
        for (const auto &[x, y] : {std::pair{0u, 0u}, std::pair{159u, 119u}, std::pair{80u, 60u}, std::pair{37u, 91u},
                                  std::pair{120u, 3u}})
            EXPECT_EQ(bmpPixel(bmp, x, y), blockMean(frame.data(), row.width, row.height, 160, 120, x, y))
                << x << ", " << y;
    }
    // Checks order and number, and fails if no thumbnail was found, in which case the loop above
    // would have checked nothing.
    EXPECT_EQ(polls, (std::vector<uint64_t>{13, 15, 17, 19}));

    const CommandEnd validated = tidy(options.reportFile);
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_EQ(validated.output, "");
    const PageCheck page = openedInBrowser(dir, options.reportFile);
    EXPECT_TRUE(page.consoleLines.empty()) << page.consoleLines.front();
    EXPECT_TRUE(page.requests.empty()) << page.requests.front();
    EXPECT_NE(page.dom.find("id=\"failed-frames\""), std::string::npos);
}

TEST(CheckRecording, ARunWithoutAFailureWritesNothingUnlessAlwaysAndThenItsLastSeconds)
{
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "--record-always" : "--record");
        // A fresh directory for each pass, so that neither finds the other's folder or report.
        ScratchDirectory dir;
        check::CheckOptions options = recordingRun(dir, "clean");
        options.recordAlways = always;
        options.reportFile = (dir / "clean.html").string();
        // No callback is given, so the fault stays off and the card's size setting has no effect.
        const RunResult clean = runOnManualCard(options, Card, Frames);
        ASSERT_EQ(clean.exitCode, 0) << clean.err;
        ASSERT_EQ(std::filesystem::exists(options.recordDirectory), always);
        // The report says so, and shows no frame.
        const std::string html = readTextFile(options.reportFile);
        const std::string says = always ? "<p>The recording &quot;" + options.recordDirectory +
                                              "&quot; holds no failed frame.</p>"
                                        : std::string("<p>No recording was written.</p>");
        EXPECT_NE(html.find("<section id=\"failed-frames\">\n<h2>First failed frames</h2>\n" + says), std::string::npos)
            << html;
        EXPECT_EQ(html.find("<img"), std::string::npos);
        if (!always)
            continue;
        recording::RecordingReader reader;
        ASSERT_TRUE(reader.open(options.recordDirectory)) << reader.problem();
        EXPECT_EQ(recording::manifestValue(reader.manifest(), "trigger"), "end_of_run");
        // No failure set this recording off, so the manifest has no time for one.
        EXPECT_EQ(recording::manifestValue(reader.manifest(), "trigger_ms"), std::nullopt);
        EXPECT_EQ(reader.rows().size(), Frames);
        EXPECT_EQ(reader.frames(), Frames);
    }
}

}  // namespace

namespace {

// Frames of 12 288 bytes on a disk of 64 KiB: it fills within a few.
constexpr std::size_t SmallDisk = 64 * 1024;
// Without the manual clock: the card lives in the child process, where this test cannot advance
// it, so frames must come by themselves.
constexpr char CalmCardForProcesses[] = "rate1=10,rate2=5";
// The fault is on from the start, so the recording is set off early and has time to fill the disk.
constexpr char FailingCard[] = "rate1=30,rate2=5,width=64,height=48,fault=resize,resizeevery=3";

TEST(CheckRecording, ARecordingThatCannotBeWrittenFailsTheResultsAndLeavesWholeFramesOnly)
{
    SmallFileSystem disk(SmallDisk);
    SKIP_UNLESS_MOUNTED(disk);
    // The results go here and not on the small disk, so they can still be written once that one is
    // full.
    ScratchDirectory dir;
    const std::string folder = disk.path() + "/recording";
    const CheckEnd end = runCheckProcess(
        dir, {"--duration", "2s", "--quiet", "--record", folder, "--json", (dir / "run.json").string()}, FailingCard);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    EXPECT_NE(end.err.find("quorvel-check: --record: cannot write \"" + folder + "/frames.bin\": No space left on device"),
              std::string::npos)
        << end.err;
    const json run = readJson(dir / "run.json");
    bool resultsFailed = false;
    // The exit code proves little here, as the size changes alone fail the run; the results part
    // must fail for the recording's sake. Its detail is read only after the part and outcome
    // match, since other parts need not hold a string there.
    for (const json &part : run["parts"])
        resultsFailed |= part["part"] == "results" && part["outcome"] == "fail" &&
                         part["detail"].get<std::string>().find("--record: ") == 0;
    EXPECT_TRUE(resultsFailed) << run["parts"].dump(1);

    recording::RecordingReader reader;
    ASSERT_TRUE(reader.open(folder)) << reader.problem();
    // Rules out an empty recording, for which the size comparison below would hold trivially.
    ASSERT_GT(reader.frames(), 0u);
    uint64_t words = 0;
    for (const recording::RecordedRow &row : reader.rows())
        words += row.words();
    // The file must end exactly where the last listed frame does; a longer one would hold the
    // start of a frame that did not fit.
    EXPECT_EQ(std::filesystem::file_size(folder + "/frames.bin"), words * 4) << "a frame written in part";
}

}  // namespace

namespace {

TEST(CheckRecording, AFolderThatHoldsFilesOrIsNoFolderIsRefusedBeforeTheCardIsOpened)
{
    ScratchDirectory dir;
    std::filesystem::create_directory(dir / "full");
    writeTextFile(dir / "full" / "notes.txt", "mine\n");
    writeTextFile(dir / "file", "mine\n");
    struct Case {
        const char *name;
        const char *says;
    };
    // Each text continues the message right after the folder's path, from the closing quote on.
    for (const Case c : {Case{"full", "\" is not empty; a recording needs a folder of its own"},
                         Case{"file", "\" is not a folder"}}) {
        check::CheckOptions options;
        options.frames = Frames;
        options.quiet = true;
        options.recordDirectory = (dir / c.name).string();
        const check::StopSignals stopSignals;
        std::ostringstream out, err;
        // Called directly, with no card named and no clock driven: the refusal has to come first.
        EXPECT_EQ(check::runCheck(options, out, err), 2) << c.name;
        EXPECT_EQ(err.str(), "quorvel-check: --record: \"" + options.recordDirectory + c.says + "\n");
    }
    EXPECT_EQ(readTextFile(dir / "full" / "notes.txt"), "mine\n");
}

}  // namespace

namespace {

TEST(CheckRecording, MemoryThatCannotBeHadIsAUsageErrorAndNothingIsWritten)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator ends the process where new[] would throw std::bad_alloc";
#endif
    ScratchDirectory dir;
    // The largest amount the check defines, so that it is the allocation that fails and not the
    // reading of the option.
    const std::string most = std::to_string(check::MaxRecordMemoryMb);
    CheckProcess process(dir,
                         {"--frames", "5", "--record", (dir / "rec").string(), "--record-memory", most, "--json",
                          (dir / "run.json").string()},
                         CalmCardForProcesses);
    const CheckEnd end = process.wait(120s);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 2);
    EXPECT_EQ(end.err, "quorvel-check: --record: cannot take " + most + " MB of memory\n");
    // The process's own standard streams only: no log, no result, no folder.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
}

}  // namespace

namespace {

TEST(CheckRecording, ARunWithoutAPollWritesNoRecordingEvenWithAlways)
{
    ScratchDirectory dir;
    const CheckEnd end =
        runCheckProcess(dir, {"--frames", "5", "--quiet", "--record", (dir / "rec").string(), "--record-always"},
                        "fault=nocard");
    ASSERT_TRUE(end.exited) << end.err;
    // Exit code 3 sets a run that found no card apart from a failed one (1) and a usage error (2).
    EXPECT_EQ(end.exitCode, 3) << end.err;
    // Recording always still needs at least one poll to record, so even the folder is not made.
    EXPECT_FALSE(std::filesystem::exists(dir / "rec"));
}

}  // namespace
