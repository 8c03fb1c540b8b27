// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log file target: producers queue copies of their lines in a ring, and
// the file's own writer thread appends them to a numbered series of files,
// starting the next file when one reaches its size limit and deleting the
// oldest.

#include "AppendFile.h"
#include "CrashLogPath.h"
#include "DiskSpace.h"
#include "LogFileSeries.h"
#include "LogMessage.h"
#include "MessageTarget.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The destructor's bound for writing out what is queued.
inline constexpr uint32_t FinalFlushCount = 20;
inline constexpr uint32_t FinalFlushPauseMs = 100;

class LogFile : public MessageTarget {
public:
    static constexpr std::size_t RingSlots = 5000;
    // Takes the last free slot of the ring in place of the line that fills it.
    static constexpr char BufferFullMark[] = "--- *** Log file buffer is full. *** ---\r\n";
    static constexpr char FailureMarkerName[] = "LogFile thread failed.err";

    // A file that has reached maxFileSize bytes is finished; at most
    // filesKept numbered files exist.
    LogFile(uint32_t maxFileSize, uint32_t filesKept);
    // Writes out what is queued (within a bounded time), then ends the
    // writer; lines still queued after that are lost.
    ~LogFile() override;

    // Names the series, finds its current file, starts the writer and queues
    // the header lines. A directory that does not exist or cannot be written
    // is replaced by the temporary directory, which standard error and the
    // log (behind the header) are told; when this user has no temporary
    // folder that can be written either, a LogMessage of level 0 (F) is
    // thrown. Names longer than the series allows
    // are refused: a warning is sent, also to standard error (no target may
    // be attached yet), and the earlier configuration stays. Throws a
    // LogMessage when the writer thread cannot be started.
    void configure(const char *directory, const char *prefix, const char *extension,
                   uint32_t numberWidth);

    // Queues a copy of the line when `level` is within this target's level,
    // and wakes the writer. Never waits for the file; behind three quarters
    // of a ring of waiting lines it gives a writer that is taking lines out
    // a bounded moment to catch up, and one that is held up none.
    void outputMessage(int level, const char *line) override;

    // Gives the writer up to count + 2 pauses of pauseMs to write out what is
    // queued; returns as soon as nothing is queued or being written, also
    // during a pause. Takes
    // no lock that it would wait for, so a signal handler may call it.
    void flush(uint32_t count, uint32_t pauseMs);
    // flush with the destructor's bound, for a process that ends without
    // running destructors.
    void flushAsAtEnd();

    // Lines the writer could not write to any file since the start: for a
    // program whose log is one of its results.
    uint64_t linesNotWritten() const noexcept { return linesNotWritten_.load(std::memory_order_relaxed); }

    // The file lines go to now, for a crash report that writes past the
    // ring.
    const CrashLogPath &crashLogPath() const noexcept { return crashPath; }

    // For tests: where the writer asks for the free space of the directory.
    // Set before configure.
    void setFreeSpaceQuery(FreeSpaceQuery query) { freeSpaceQuery = query; }

private:
    // Crash tests hold the ring lock as a producer stuck inside it would.
    friend class LogFileTestAccess;

    enum RingState : int32_t { Full = 0, Empty = 1, HoldsLines = 2 };
    enum WriterState { Awake, Pausing, Asleep };
    enum ReportFlag : uint32_t { OpenFailureReported = 1, LowSpaceReported = 2, NowhereReported = 4 };

    // A line shorter than the room inside its slot is copied there, a longer
    // one to the heap: the common line then costs no allocation, and the
    // writer frees nothing that a producer allocated.
    static constexpr std::size_t SlotSize = 128;
    struct Slot {
        const char *text;  // inlineText, an owned heap copy, or BufferFullMark
        std::size_t length;
        char inlineText[SlotSize - sizeof(const char *) - sizeof(std::size_t)];
    };
    static_assert(sizeof(Slot) == SlotSize);

    // What configure hands to the writer.
    struct Configuration {
        LogFileSeries series;
        uint32_t fileNumber;
        bool inTemporaryDirectory;  // already the fallback: none further
    };

    // Queues copies of up to MaxLinesTogether lines one after the other,
    // with no other line between them, and wakes the writer once.
    void queueLines(const char *const *lines, std::size_t count);
    static constexpr std::size_t MaxLinesTogether = 4;

    void writerMain();
    void writerLoop();
    void adopt(Configuration &configuration);
    bool emptyRing();
    std::size_t writeSlots(std::size_t first, std::size_t count, bool &burstEnds);
    bool openCurrentFile();
    void reportOpenFailure(NameTakenBy taken, uint32_t error);
    // Moves the series to the temporary directory when the current file
    // cannot be opened where it is; false when there is no such way out.
    bool fallBackToTemporaryDirectory();
    // Tells standard error, once per configure, that no file can be opened.
    void reportNowhereToWrite();
    // A line in hand that could not be written: counted, and told once
    // writing works again.
    void loseLine();
    void reportLostLines();
    void checkFreeSpace();
    void rotate();
    void releaseSlots(std::size_t count) noexcept;
    // Sets MsgEvent under ringLock; true when the writer must be woken once
    // the lock is released: it sleeps, or it pauses with many lines waiting.
    bool raiseMsgEvent() noexcept;
    // With many lines waiting, gives the writer a bounded moment to take
    // some out; under ringLock.
    void awaitCatchUp(std::unique_lock<std::mutex> &guard);
    static void freeSlot(Slot &slot) noexcept;
    // Nothing queued and nothing being written; read without the lock.
    bool idle() const noexcept;
    // Lines between readIndex and writeIndex; under ringLock.
    std::size_t queuedLines() const noexcept;

    const uint32_t maxFileSize;
    const uint32_t filesKept;
    CrashLogPath crashPath;

    // Guarded by ringLock, together with the events below.
    std::mutex ringLock;
    std::atomic<int32_t> ringState{Empty};  // read without the lock by flush
    // Zeroed by calloc, so that the pages of a ring never used (spareLogFile)
    // are never touched.
    struct FreeRing {
        void operator()(Slot *ring) const noexcept { std::free(ring); }
    };
    const std::unique_ptr<Slot[], FreeRing> lineRing;
    std::size_t readIndex = 0;
    std::size_t writeIndex = 0;
    // MsgEvent (auto-reset) and StopEvent (manual-reset). The writer waits on
    // `wakeup` for either, and says how it waits, so that producers notify it
    // only when it needs that.
    bool msgEvent = false;
    bool stopEvent = false;
    WriterState writerState = Awake;
    std::condition_variable wakeup;
    // Producers waiting for the writer to catch up, and whether it failed to
    // within a wait (it is then not waited for until it takes lines out).
    std::condition_variable caughtUpWake;
    uint32_t producersWaiting = 0;
    bool writerHeldUp = false;
    static inline thread_local bool onWriterThread = false;
    std::unique_ptr<Configuration> pendingConfiguration;

    std::atomic<bool> active{false};
    std::atomic<bool> draining{false};
    std::atomic<FreeSpaceQuery> freeSpaceQuery{availableDiskSpace};
    std::thread writerThread;

    // The writer's own; it takes a new configuration at its next wake-up.
    LogFileSeries series;
    std::vector<char> pathBuffer;
    uint32_t fileNumber = 0;
    uint32_t reportFlags = 0;
    bool inTemporaryDirectory = false;
    bool announceOpen = true;
    uint64_t lostLines = 0;
    std::atomic<uint64_t> linesNotWritten_{0};
    char firstLossPrefix[LogPrefixLength + 1] = {};  // the time of the first lost line
    AppendFile fileHandle;
    uint64_t fileSize = 0;
};

extern LogFile spareLogFile;
extern LogFile mainLogFile;
