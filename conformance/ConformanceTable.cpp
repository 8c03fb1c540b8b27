// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the conformance tests. Each test depends only on tests
// above it; a test whose dependency did not pass is not run.

#include "ConformanceAreas.h"
#include "ConformanceTest.h"
#include "BitErrorRate.h"
#include "FrameTransfer.h"
#include "GrabberRegisters.h"
#include "TestCard.h"

namespace conformance {

namespace {

using std::to_string;

// Builds the ordered list of tests from which the program lists, selects, runs and reports. The
// texts are put together from the named limits, so a changed constant changes the description with
// it. The order of the rows is a rule of its own: selectedTests gathers dependencies in one
// backward pass, and whyNotRun finds only statuses already recorded, so a row must stand below
// every row it depends on. conformanceTests builds the list once and hands out that single copy,
// and testGroup cuts the group from a name.
std::vector<ConformanceTest> table()
{
    using namespace std::chrono_literals;
    // Made once so that dma.transfer, dma.badtag and dma.thousand quote the same figure. For
    // dma.transfer and dma.thousand it is the time a good transfer has to complete; for dma.badtag
    // it is the time in which the bad descriptor must not complete. A new TransferBudgetMs thus
    // changes all of these texts, but not the bounds in the rows, which have to leave room for it.
    const std::string budget = to_string(TransferBudgetMs) + " ms";
    // Rows are filled by position: name, rule, description, dependencies, disruptive, bound,
    // function. Name, rule and description are all strings, so swapping two of them still
    // compiles. The bound holds for one run, not for all repeats: dma.thousand has 60 s for 1000
    // transfers, 60 ms each on average, and gets them anew with every --repeat. A dependency can
    // also carry data: video.stop uses the period video.start measured, so --test video.stop runs
    // library.open, library.resources, irq.sticky, irq.ack and video.start first. No row depends
    // on the two disruptive ones, so --no-disruptive holds back only those two.
    return {
        {"library.open", "HudaqOpenDevice gives a handle for a card that is there and 0 for one that is not",
         "The first card opens with a non-zero handle (without one the suite ends: no card). Card number " +
             to_string(AbsentCardOrder) + ", which no machine holds, must give 0.",
         {}, false, 10s, testOpen},
        {"library.resources",
         "HudaqGetDeviceResources names two regions large enough for the registers the program uses",
         "The record names at least two 4-byte aligned regions; region0 holds at least " +
             to_string(REGION0_USED_BYTES) + " bytes and region1 at least " + to_string(REGION1_USED_BYTES) +
             ", as the program's loader checks.",
         {"library.open"}, false, 10s, testResources},
        {"library.dmainfo",
         "HudaqGetDMAinfo gives a buffer whose bus and host addresses agree in size and alignment",
         "The result is not negative, the host address is not null, the buffer holds the descriptor, its bus "
         "addresses do not wrap (the loader's checks), and bus and host address lie at the same place within a "
         "page of " + to_string(PageBytes) + " bytes.",
         {"library.open"}, false, 10s, testDmaInfo},
        {"library.badhandle", "HudaqWaitForIrq on a handle that is not open returns a negative value",
         "A wait of " + to_string(BadHandleWaitMs) + " ms on a handle the library never gave must fail, not "
         "wait like a card.",
         {"library.open"}, false, 10s, testBadHandle},
        {"library.waittimeout",
         "HudaqWaitForIrq with no interrupt due returns 0 at its time-out, not early and not much later",
         "With video stopped and no transfer, " + to_string(TimeoutWaits) + " waits of " + to_string(TimeoutWaitMs) +
             " ms each return 0, no earlier than " + to_string(int(WaitEarlyToleranceMs)) +
             " ms before the time-out and no later than " + to_string(int(WaitLateToleranceMs)) +
             " ms after it. The program's budgets are counted in such waits.",
         {"library.resources"}, false, 10s, testWaitTimeout},
        {"library.nospurious", "HudaqWaitForIrq never returns 1 without an interrupt",
         "With video stopped and no transfer, " + to_string(QuietWaits) + " waits of " + to_string(QuietWaitMs) +
             " ms all return 0.",
         {"library.resources"}, false, 10s, testNoSpuriousWake},
        {"irq.sticky", "A frame bit stays set in IRQ_STATUS until it is acknowledged",
         "After the start word, IRQ_FRAME_CH1 is waited for and left unacknowledged; it must still be set after "
         "each of the next " + to_string(StickyInterrupts) + " waits (of up to " + to_string(StickyWaitMs) +
             " ms). The interrupt thread may come late to a frame and must still find its bit.",
         {"library.resources"}, false, 10s, testSticky},
        {"irq.ack", "The handled bits written to IRQ_ACK and VIDEO_IRQ_ACK clear them",
         "Frame bits raised by video, which is then stopped (" + to_string(StopSettleMs) +
             " ms for its last frames), are written to IRQ_ACK and then VIDEO_IRQ_ACK, as the interrupt thread "
             "writes them; IRQ_STATUS must then show none of them.",
         {"irq.sticky"}, false, 10s, testAcknowledge},
        {"video.format", "FRAME_FORMAT names a frame that fits the DMA buffer behind the descriptor",
         "With video running, FRAME_FORMAT's width and height are not 0, and width x height x 4 bytes of pixels "
         "fit behind the " + to_string(DMA_DESCRIPTOR_SIZE) + "-byte descriptor in the DMA buffer.",
         {"library.resources", "library.dmainfo"}, false, 10s, testFormat},
        {"video.start", "The start word raises frame interrupts on both channels at steady rates",
         "After the start word (" + hex(VIDEO_RUN) + ") the interrupts are handled as the interrupt thread does "
         "for " + to_string(VideoWindowMs) + " ms: each channel raises at least " + to_string(MinWindowInterrupts) +
             " and no gap is longer than " + to_string(int(GapFactor)) +
             " mean intervals. The rates measured here time the later tests.",
         {"irq.ack"}, false, 10s, testStart},
        {"video.frameid", "FRAME_ID advances once per channel 1 frame",
         "Over " + to_string(VideoWindowMs) + " ms of video, FRAME_ID advances by as many as the channel 1 "
         "interrupts handled (a quarter more, at least 2, for frames that came two to a wake-up), and never "
         "takes a value with its top 16 bits set.",
         {"video.start"}, false, 10s, testFrameId},
        {"video.stop", "The stop word ends both channels' interrupts within two periods",
         "After the stop word, frames may still come for " + to_string(StopPeriods) +
             " of the longer period measured by video.start; in the " + to_string(StopQuietMs) +
             " ms after that, no frame interrupt may come.",
         {"video.start"}, false, 10s, testStop},
        {"irq.ackone", "Acknowledging one channel leaves the other channel's bit set",
         "With both frame bits set (video stopped after them), " + hex(IRQ_FRAME_CH1) +
             " is written to IRQ_ACK and VIDEO_IRQ_ACK: IRQ_FRAME_CH1 must clear and IRQ_FRAME_CH2 stay set.",
         {"irq.ack", "video.start"}, false, 10s, testAcknowledgeOne},
        {"dma.transfer", "A transfer of a good descriptor completes within the program's budget of " + budget,
         "The current frame is fetched with the program's own sequence (descriptor at offset 0, DMA_CONTROL := "
         "5, waits for DMA_DONE within " + budget + ", DMA_CONTROL := 0).",
         {"library.dmainfo", "video.format"}, false, 10s, testTransfer},
        {"dma.fill", "A transfer writes every pixel byte",
         "The pixel area is filled with random poison before each of " + to_string(FillTransfers) +
             " transfers of the same frame, each poison different in every byte: a byte that kept the poison "
             "of every run was never written, and stale data cannot pass as good.",
         {"dma.transfer"}, false, 10s, testFill},
        {"dma.guard", "A transfer writes nothing beyond its byte count nor before the pixel area",
         "The descriptor in front of the pixels must be unchanged after the transfer, and up to " +
             to_string(GuardBytes) + " guard bytes of random poison behind the byte count too.",
         {"dma.transfer"}, false, 10s, testGuard},
        {"dma.frameid", "The frame fetched is the one the descriptor names",
         "The stamp of the frame fetched names the FRAME_ID the descriptor gave. Not supported on a card "
         "whose frames carry no stamp.",
         {"dma.transfer"}, false, 10s, testFrameFetched},
        {"dma.doneclear", "DMA_CONTROL 0 clears DMA_DONE",
         "After a completed transfer, DMA_CONTROL := 0 (and DMA_STATUS := " + hex(DMA_STATUS_CLEAR) +
             ", as the program ends every transfer) must leave DMA_DONE 0.",
         {"dma.transfer"}, false, 10s, testDoneClears},
        {"dma.badtag", "A descriptor with a wrong tag never completes, and the next good transfer works",
         "A descriptor whose tag is not " + hex(DMA_DESCRIPTOR_TAG) + " is started: it must not complete within " +
             budget + "; the good transfer after it must. Disruptive: the program never writes a wrong tag.",
         {"dma.transfer"}, true, 10s, testBadTag},
        {"dma.carry", "A destination across a 4 GiB bus boundary carries into the high address word",
         "Where the DMA buffer spans a 4 GiB boundary, the descriptor is placed right below it, so that its "
         "destination's low word wraps to 0 and the high word carries; every pixel byte must land there (over "
         "poisons, as in dma.fill). Not supported where the buffer spans no boundary. Disruptive: the program always "
         "uses offset 0.",
         {"dma.fill", "dma.guard"}, true, 10s, testCarry},
        {"dma.thousand", to_string(TransfersInARow) + " transfers in a row all complete",
         "The current frame is fetched " + to_string(TransfersInARow) + " times in a row, each within " + budget +
             "; none may be lost. The transfer rate is reported in MB/s.",
         {"dma.transfer"}, false, 60s, testThousand},
        {"irq.wakeall", "One interrupt wakes every thread waiting on the handle",
         to_string(WakeThreads) + " threads wait (up to " + to_string(WakeWaitMs) +
             " ms) with video stopped; a transfer's completion interrupt must wake every one of them, as the "
             "program's interrupt thread and its transfer wait on the same handle at once.",
         {"dma.transfer"}, false, 10s, testWakeAll},
        {"video.dualpixel", "The dual-pixel bit of the start word reaches the frames",
         "Frames fetched after the start words " + hex(VIDEO_RUN | VIDEO_DUAL_PIXEL) + " and " + hex(VIDEO_RUN) +
             " show dual and single pixel. Not supported where the frames do not show it (the simulated card's "
             "stamp does).",
         {"dma.frameid", "video.start"}, false, 10s, testDualPixel},
        {"payload.prbs", "The payload arrives bit for bit",
         to_string(PrbsFrames) + " frames whose stamp carries a PRBS-31 seed (the simulated card's pattern prbs) "
         "are checked bit for bit; every bit error fails, and the bit error rate's upper bound at " +
             to_string(int(PayloadConfidence * 100)) + " % confidence is reported for the bits seen. Not supported "
             "where the frames carry no seed.",
         {"dma.frameid", "dma.fill"}, false, 20s, testPrbs},
        {"library.reopen", "Closing the card and opening it again gives a working card",
         "HudaqCloseDevice, then HudaqOpenDevice: a new handle with resources and a DMA buffer, whose video "
         "raises a channel 1 interrupt.",
         {"library.resources", "library.dmainfo"}, false, 10s, testReopen},
        {"lifecycle.cycles",
         "Open, start, stop and close " + to_string(LifecycleCycles) + " times: every cycle works, nothing grows",
         "After " + to_string(LifecycleWarmUp) + " cycles to warm up, " + to_string(LifecycleCycles) +
             " cycles of open, start word, one channel 1 interrupt, stop word and close; the process's "
             "descriptors, mappings and threads may grow by at most " + to_string(LifecycleGrowthLimit) +
             " over them, its mapped address space by at most " + to_string(LifecycleGrowthKiB) + " KiB.",
         {"library.reopen", "video.start", "video.stop"}, false, 120s, testCycles},
    };
}

}  // namespace

// Every call must return the same object. selectedTests compares rbegin() and rend() taken from
// separate calls, which is valid only for one vector, and findTest, selectedTests and TestOutcome
// keep pointers to its elements. A version that returned a fresh copy, or a list that could grow
// later, would leave those pointers dangling. To add a test, add a row to table(), not an element
// at run time.
const std::vector<ConformanceTest> &conformanceTests()
{
    // Built at the first call, which may come as early as the check of a --test pattern on the
    // command line. The language makes this initialization happen once even when threads call at
    // the same time, and it does not depend on the order in which other files set up their
    // globals.
    static const std::vector<ConformanceTest> tests = table();
    return tests;
}

// Cuts at the first dot: in "dma.fill" find gives 3, and the first 3 characters are "dma". A name
// without a dot is its own group, since find then gives npos and substr returns the whole name.
// The prefix of a test name is therefore more than a label: it decides what --test dma and --skip
// dma match, the group in the JSON and the class name in the JUnit report. Renaming a prefix in
// the table changes all of them.
std::string testGroup(const std::string &name) { return name.substr(0, name.find('.')); }

}  // namespace conformance
