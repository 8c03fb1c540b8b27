// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"

#include "CrashLog.h"

#include "DebuggerOutput.h"
#include "LogDirectory.h"
#include "LogFileHeader.h"
#include "LogLine.h"
#include "LogMessage.h"
#include "ProgramFile.h"
#include "SystemError.h"
#include "ThreadStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>
#include <type_traits>

namespace {
constexpr std::size_t MarkLength = sizeof(LogFile::BufferFullMark) - 1;

// While lines keep coming, the writer looks for more after this pause
// instead of sleeping until a producer wakes it: producers then find it
// awake and queue a line without a wake-up, which would cost them several
// times the rest of the work. The file stays open through the pause.
constexpr auto BurstPause = std::chrono::milliseconds(2);

// A pausing writer is woken once this many lines wait, so that a flood does
// not fill the ring during the pause.
constexpr std::size_t PauseWakeLines = LogFile::RingSlots / 5;

// How often a flush looks whether the writer is done during its pause.
constexpr auto FlushLook = std::chrono::milliseconds(1);

// A producer that finds this many lines waiting gives the writer a moment
// to take them out, instead of filling the ring while the writer waits for
// a core: with more producers than cores a flood would otherwise lose lines
// whenever the writer is preempted. Lines are still dropped, only when the
// ring is full.
constexpr std::size_t CatchUpLines = LogFile::RingSlots * 3 / 4;
// How long such a producer waits at most: longer than a writer preempted on
// a loaded machine, or waiting for the file system to create a file, stays
// away (5 ms still lost lines in 3 of 20 floods). A writer that takes no
// line out in that time is held up (a stalled disk): no producer waits for
// it again until it takes lines out, so that a held writer costs each
// producer at most one wait, and the ring fills and drops as before.
constexpr auto CatchUpWait = std::chrono::milliseconds(50);

// Lines gathered into one write at most.
constexpr std::size_t MaxGather = 1024;

constexpr char UnexpectedEnd[] = "LogFile: Unexpected crash in log thread.";
constexpr char NowhereToWrite[] = "LogFile: the log cannot be written anywhere";

// Trouble with the log itself is told on standard error too: a person sees it
// there even when no target is attached yet, or none can write.
void tellStandardError(const char *text) noexcept
{
    char line[LogLineBufferSize + 1];
    const std::size_t length = strnlen(text, LogLineBufferSize - 1);
    std::memcpy(line, text, length);
    line[length] = '\n';
    line[length + 1] = '\0';
    outputToConsole(line);
}

// A finished log line of the file's own, for its ring before it is attached.
void formatOwnLine(HeaderLine &line, int level, const char *text)
{
    const int prefix = formatLogPrefix(line, levelLetter(level));
    std::snprintf(line + prefix, sizeof line - prefix, "%.*s\n", static_cast<int>(LogLineTextEnd - prefix), text);
}

// The writer's last word must not end the process.
void sendQuietly(LogMessage &message) noexcept
{
    try {
        message.send();
    } catch (...) {
    }
}
}

namespace {
// Asks for a slot's cache lines for writing, without waiting for them.
template <typename Slot>
void prefetchSlot(const Slot &slot) noexcept
{
    constexpr std::size_t CacheLine = 64;
    const char *bytes = reinterpret_cast<const char *>(&slot);
    for (std::size_t at = 0; at < sizeof(Slot); at += CacheLine)
        __builtin_prefetch(bytes + at, 1);
}

// A slot of all zero bits is empty: no text, no length.
template <typename Slot>
Slot *allocateRing(std::size_t slots)
{
    static_assert(std::is_trivially_copyable_v<Slot>);
    auto *ring = static_cast<Slot *>(std::calloc(slots, sizeof(Slot)));
    if (ring == nullptr)
        throw std::bad_alloc();
    return ring;
}
}

LogFile::LogFile(uint32_t maxFileSize, uint32_t filesKept)
    : MessageTarget(Debug),
      maxFileSize(maxFileSize),
      filesKept(filesKept),
      lineRing(allocateRing<Slot>(RingSlots))
{
}

LogFile::~LogFile()
{
    flushAsAtEnd();
    active = false;
    {
        std::lock_guard<std::mutex> guard(ringLock);
        stopEvent = true;
    }
    wakeup.notify_all();
    caughtUpWake.notify_all();
    if (writerThread.joinable())
        writerThread.join();
    // The writer's own lines came back here until it ended; from now on no
    // line may arrive, since the ring goes.
    retire();
    for (std::size_t i = 0; i < RingSlots; ++i)
        freeSlot(lineRing[i]);
}

void LogFile::configure(const char *directory, const char *prefix, const char *extension,
                        uint32_t numberWidth)
{
    bool fellBack = false;
    std::string chosen = logDirectory(directory, fellBack);
    char text[LogLineBufferSize];
    if (chosen.empty()) {
        std::snprintf(text, sizeof text,
                      "%s: directory \"%s\" does not exist or cannot be written, nor has this user a "
                      "temporary folder that can be.",
                      NowhereToWrite, directory != nullptr ? directory : "");
        throw LogMessage(Fatal, "%s", text);
    }
    LogFileSeries named(std::move(chosen), prefix != nullptr ? prefix : "",
                        extension != nullptr ? extension : "", numberWidth);
    if (!named.namesFit()) {
        std::snprintf(text, sizeof text,
                      "LogFile: Names of log files in \"%s\" beginning with \"%s\" and ending in "
                      "\".%s\" would be longer than %zu characters; the configuration is refused.",
                      named.directory().c_str(), prefix != nullptr ? prefix : "",
                      extension != nullptr ? extension : "", LogFileSeries::MaxNameLength);
        LogMessage(Warning, "%s", text).send();
        tellStandardError(text);
        return;
    }
    HeaderLine fallbackNotice{};
    if (fellBack) {
        std::snprintf(text, sizeof text,
                      "LogFile: Directory \"%s\" does not exist or cannot be written; the log files go to \"%s\".",
                      directory != nullptr ? directory : "", named.directory().c_str());
        tellStandardError(text);
        formatOwnLine(fallbackNotice, Warning, text);
    }
    const uint32_t current = named.currentNumber();
    {
        std::vector<char> currentName(named.longestName() + 1, '\0');
        named.formName(current, currentName.data());
        crashPath.publish(currentName.data());
    }
    auto configuration = std::make_unique<Configuration>(Configuration{std::move(named), current, fellBack});
    {
        std::lock_guard<std::mutex> guard(ringLock);
        pendingConfiguration = std::move(configuration);
    }
    active = true;

    char path[ProgramFileData::PathSize];
    ProgramFileData program;
    describeProgramFile(programFilePath(path, sizeof path) ? path : nullptr, program);

    if (!writerThread.joinable()) {
        try {
            writerThread = std::thread(&LogFile::writerMain, this);
        } catch (const std::system_error &) {
            throw LogMessage(Fatal, "LogFile: Cannot create logger thread.");
        }
    }

    // Straight into this file's ring and no other target's, together, so
    // that no line comes between them.
    HeaderLine start;
    HeaderLine file;
    HeaderLine modification;
    formatStartLine(start);
    formatFileLine(file, program);
    formatModificationLine(modification, program);
    if (Fatal <= level.load(std::memory_order_relaxed)) {
        const char *const header[] = {start, file, modification, fallbackNotice};
        static_assert(std::size(header) <= MaxLinesTogether);
        queueLines(header, std::size(header) - (fellBack ? 0 : 1));
    }
}

void LogFile::outputMessage(int level, const char *line)
{
    if (level <= this->level.load(std::memory_order_relaxed))
        queueLines(&line, 1);
}

void LogFile::queueLines(const char *const *lines, std::size_t count)
{
    // A full ring stays full until the writer takes lines out: drop without
    // contending for the lock the writer needs for that.
    if (ringState.load(std::memory_order_relaxed) == Full)
        return;
    // Lines too long for a slot are copied before the lock is taken, to keep
    // the critical section short.
    std::size_t lengths[MaxLinesTogether];
    char *heapCopies[MaxLinesTogether] = {};
    for (std::size_t i = 0; i < count; ++i) {
        lengths[i] = std::strlen(lines[i]);
        if (lengths[i] >= sizeof(Slot::inlineText)) {
            heapCopies[i] = new (std::nothrow) char[lengths[i] + 1];
            if (heapCopies[i] != nullptr)
                std::memcpy(heapCopies[i], lines[i], lengths[i] + 1);
        }
    }
    bool wake = false;
    {
        std::unique_lock<std::mutex> guard(ringLock);
        bool queued = false;
        for (std::size_t i = 0; i < count; ++i) {
            // A line without memory for its copy is lost like one behind a full ring.
            const bool onHeap = lengths[i] >= sizeof(Slot::inlineText);
            if ((onHeap && heapCopies[i] == nullptr)
                || ringState.load(std::memory_order_relaxed) == Full)
                continue;
            const std::size_t next = (writeIndex + 1) % RingSlots;
            Slot &slot = lineRing[writeIndex];
            if (next == readIndex) {
                slot.text = BufferFullMark;
                slot.length = MarkLength;
            } else if (onHeap) {
                slot.text = heapCopies[i];
                slot.length = lengths[i];
                heapCopies[i] = nullptr;
            } else {
                std::memcpy(slot.inlineText, lines[i], lengths[i] + 1);
                slot.text = slot.inlineText;
                slot.length = lengths[i];
            }
            writeIndex = next;
            ringState.store(next == readIndex ? Full : HoldsLines, std::memory_order_relaxed);
            queued = true;
        }
        // The slot the next line goes into was last used a ring ago and has
        // long left this core's cache: fetched now, it is there when the
        // next line comes, which at a modest rate is after a while.
        if (queued)
            prefetchSlot(lineRing[writeIndex]);
        if (queued && active.load(std::memory_order_relaxed)) {
            wake = raiseMsgEvent();
            if (queuedLines() >= CatchUpLines && !writerHeldUp && !onWriterThread) {
                if (wake)
                    wakeup.notify_one();
                wake = false;
                awaitCatchUp(guard);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        delete[] heapCopies[i];
    if (wake)
        wakeup.notify_one();
}

void LogFile::flushAsAtEnd() { flush(FinalFlushCount, FinalFlushPauseMs); }

void LogFile::flush(uint32_t count, uint32_t pauseMs)
{
    for (uint64_t round = 0; round < uint64_t{count} + 2; ++round) {
        if (idle())
            return;
        // Never wait for the lock: the thread that holds it may be the one
        // this runs on, interrupted by a signal.
        std::unique_lock<std::mutex> lock(ringLock, std::try_to_lock);
        if (lock.owns_lock()) {
            const bool wake = raiseMsgEvent();
            lock.unlock();
            if (wake)
                wakeup.notify_one();
        }
        // The pause ends early once everything is written: a writer done in
        // a millisecond does not keep the end of the program for the whole
        // pause.
        const auto pauseEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs);
        for (auto now = std::chrono::steady_clock::now(); now < pauseEnd && !idle();
             now = std::chrono::steady_clock::now())
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(FlushLook, pauseEnd - now));
    }
}

bool LogFile::idle() const noexcept
{
    return ringState.load() == Empty && !draining.load();
}

void LogFile::awaitCatchUp(std::unique_lock<std::mutex> &guard)
{
    ++producersWaiting;
    const bool caughtUp = caughtUpWake.wait_for(guard, CatchUpWait, [this] {
        return queuedLines() < CatchUpLines || writerHeldUp || stopEvent || !active.load(std::memory_order_relaxed);
    });
    --producersWaiting;
    if (!caughtUp)
        writerHeldUp = true;
}

bool LogFile::raiseMsgEvent() noexcept
{
    msgEvent = true;
    const std::size_t waiting = queuedLines();
    const bool wake = writerState == Asleep || (writerState == Pausing && waiting >= PauseWakeLines);
    if (wake)
        writerState = Awake;
    return wake;
}

std::size_t LogFile::queuedLines() const noexcept
{
    // A full ring has its indexes equal, like an empty one.
    return ringState.load(std::memory_order_relaxed) == Full
               ? RingSlots
               : (writeIndex + RingSlots - readIndex) % RingSlots;
}

void LogFile::writerMain()
{
    // The writer's own lines never wait for it.
    onWriterThread = true;
    runThreadStartHook();
    bool failed = true;
    try {
        writerLoop();
        failed = false;
    } catch (LogMessage &message) {
        active = false;
        sendQuietly(message);
    } catch (...) {
        active = false;
        LogMessage message(Severe, UnexpectedEnd);
        sendQuietly(message);
    }
    active = false;
    draining = false;
    fileHandle.close();
    if (failed) {
        char marker[LogFileSeries::MaxNameLength + sizeof FailureMarkerName];
        std::snprintf(marker, sizeof marker, "%s%s", series.directory().c_str(), FailureMarkerName);
        createEmptyFile(marker);
    }
}

void LogFile::writerLoop()
{
    bool busy = false;  // the last wake-up found lines
    std::unique_lock<std::mutex> lock(ringLock);
    for (;;) {
        if (!msgEvent && !stopEvent) {
            if (busy) {
                // Producers wake a pausing writer only when many lines wait.
                writerState = Pausing;
                wakeup.wait_for(lock, BurstPause,
                                [this] { return stopEvent || writerState == Awake; });
                writerState = Awake;
                if (!msgEvent && !stopEvent) {
                    // The burst is over.
                    busy = false;
                    lock.unlock();
                    fileHandle.close();
                    lock.lock();
                    continue;
                }
            } else {
                writerState = Asleep;
                wakeup.wait(lock, [this] { return msgEvent || stopEvent; });
                writerState = Awake;
            }
        }
        // StopEvent wins over MsgEvent.
        if (stopEvent)
            return;
        msgEvent = false;
        if (!active.load())
            continue;
        std::unique_ptr<Configuration> configuration = std::move(pendingConfiguration);
        lock.unlock();
        if (configuration)
            adopt(*configuration);
        busy = emptyRing();
        lock.lock();
    }
}

void LogFile::adopt(Configuration &configuration)
{
    fileHandle.close();
    series = std::move(configuration.series);
    fileNumber = configuration.fileNumber;
    inTemporaryDirectory = configuration.inTemporaryDirectory;
    reportFlags = 0;
    pathBuffer.assign(series.longestName() + 1, '\0');
}

bool LogFile::emptyRing()
{
    draining = true;
    bool tookLines = false;
    bool burstEnds = false;
    // Stops when the file is no longer active even with lines left: the
    // writer's own messages could otherwise keep it here for ever.
    while (!burstEnds && active.load()) {
        std::size_t first = 0;
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> guard(ringLock);
            if (ringState.load(std::memory_order_relaxed) == Empty)
                break;
            first = readIndex;
            count = queuedLines();
        }
        // The lines between first and first + count stay in their slots until
        // they are written: producers only ever fill the free slots.
        tookLines = true;
        while (count > 0 && !burstEnds) {
            const std::size_t done = writeSlots(first, count, burstEnds);
            first = (first + done) % RingSlots;
            count -= done;
        }
    }
    draining = false;
    return tookLines;
}

std::size_t LogFile::writeSlots(std::size_t first, std::size_t count, bool &burstEnds)
{
    uint64_t size = 0;
    if ((!fileHandle.isOpen() && !openCurrentFile()) || !fileHandle.size(size)) {
        // The line in hand is lost; the rest wait for the next wake-up.
        loseLine();
        releaseSlots(1);
        burstEnds = true;
        return 1;
    }
    // Gather lines up to the one that brings the file to its limit.
    OutputPiece pieces[MaxGather];
    std::size_t taken = 0;
    uint64_t total = 0;
    bool fileFull = false;
    while (taken < count && taken < MaxGather && !fileFull) {
        const Slot &slot = lineRing[(first + taken) % RingSlots];
        pieces[taken++] = {slot.text, slot.length};
        total += slot.length;
        fileFull = size + total >= maxFileSize;
    }
    const std::size_t written = fileHandle.write(pieces, taken);
    if (written < total) {
        // As if each line had been written alone: the lines before the
        // failure are written, the one it hit is lost, the burst ends.
        std::size_t whole = 0;
        uint64_t wholeBytes = 0;
        while (wholeBytes + pieces[whole].size <= written)
            wholeBytes += pieces[whole++].size;
        // The file ends on a whole line, so that the next line, once space
        // returns, does not continue a half one.
        fileHandle.truncate(size + wholeBytes);
        loseLine();
        releaseSlots(whole + 1);
        burstEnds = true;
        return whole + 1;
    }
    releaseSlots(taken);
    if (lostLines != 0)
        reportLostLines();
    if (fileFull) {
        // Closed first: with one file kept, the file to delete is this one,
        // and Windows deletes no file that is open without delete sharing.
        fileHandle.close();
        rotate();
    }
    return taken;
}

bool LogFile::openCurrentFile()
{
    series.formName(fileNumber, pathBuffer.data());
    crashPath.publish(pathBuffer.data());
    NameTakenBy taken;
    // In the temporary directory only a file of our own is written.
    if (!fileHandle.open(pathBuffer.data(), taken,
                         inTemporaryDirectory ? AppendFile::Owner::Self : AppendFile::Owner::Anyone)) {
        reportOpenFailure(taken, lastSystemError());
        if (fallBackToTemporaryDirectory())
            return openCurrentFile();
        reportNowhereToWrite();
        return false;
    }
    if (this == &mainLogFile)
        keepCrashLogFile(pathBuffer.data());
    checkFreeSpace();
    if (announceOpen) {
        announceOpen = false;
        LogMessage(Info, "LogFile: File \"%s\" opened.", pathBuffer.data()).send();
    }
    return true;
}

void LogFile::reportOpenFailure(NameTakenBy taken, uint32_t error)
{
    if (reportFlags & OpenFailureReported)
        return;
    reportFlags |= OpenFailureReported;
    if (taken != NameTakenBy::Nothing) {
        LogMessage(Error, "LogFile: Log file %s is refused: the name is taken by %s.", pathBuffer.data(),
                   describe(taken))
            .send();
        return;
    }
    char text[SystemErrorTextSize];
    LogMessage(Warning, "LogFile: Cannot open log file %s. Error: 0x%08X (%s)", pathBuffer.data(), error,
               systemErrorText(error, text, sizeof text))
        .send();
}

void LogFile::reportNowhereToWrite()
{
    // Lines are lost until the next configure: a person must learn of it,
    // and the log itself cannot tell.
    if (reportFlags & NowhereReported)
        return;
    reportFlags |= NowhereReported;
    char text[LogLineBufferSize];
    std::snprintf(text, sizeof text, "%s: log file %s cannot be opened, nor one in a temporary folder of this user.",
                  NowhereToWrite, pathBuffer.data());
    tellStandardError(text);
}

bool LogFile::fallBackToTemporaryDirectory()
{
    if (inTemporaryDirectory)
        return false;
    inTemporaryDirectory = true;
    const std::string temporary = temporaryDirectory();
    if (temporary.empty())
        return false;
    LogFileSeries fallback = series.inDirectory(temporary);
    if (fallback.directory() == series.directory() || !fallback.namesFit())
        return false;
    char text[LogLineBufferSize];
    std::snprintf(text, sizeof text, "LogFile: Log file %s cannot be opened; the log files go to \"%s\".",
                  pathBuffer.data(), fallback.directory().c_str());
    tellStandardError(text);
    LogMessage(Warning, "%s", text).send();
    series = std::move(fallback);
    fileNumber = series.currentNumber();
    reportFlags &= ~OpenFailureReported;
    pathBuffer.assign(series.longestName() + 1, '\0');
    return true;
}

void LogFile::loseLine()
{
    linesNotWritten_.fetch_add(1, std::memory_order_relaxed);
    if (lostLines++ == 0)
        formatLogPrefix(firstLossPrefix, levelLetter(Warning));
}

void LogFile::reportLostLines()
{
    // The time from the prefix: past the letter and its blank, 23 characters.
    LogMessage(Warning, "LogFile: %llu lines could not be written to the log file, the first at %.23s.",
               static_cast<unsigned long long>(lostLines), firstLossPrefix + 2)
        .send();
    lostLines = 0;
}

void LogFile::checkFreeSpace()
{
    uint64_t available = 0;
    if (!freeSpaceQuery.load()(series.directory().c_str(), available))
        return;
    if (available >= maxFileSize) {
        reportFlags &= ~LowSpaceReported;
    } else if (!(reportFlags & LowSpaceReported)) {
        reportFlags |= LowSpaceReported;
        LogMessage(Warning, "LogFile: Not enough space in directory \"%s\".",
                   series.directory().c_str())
            .send();
    }
}

void LogFile::rotate()
{
    const uint32_t range = series.numberRange();
    fileNumber = (fileNumber + 1) % range;
    series.formName(fileNumber, pathBuffer.data());
    crashPath.publish(pathBuffer.data());
    // The file filesKept places back in the cycle, counted without wrapping
    // below zero: with 99 kept of 100 it is the one after the new current.
    const uint32_t oldest = (fileNumber + range - filesKept % range) % range;
    series.formName(oldest, pathBuffer.data());
    const uint32_t error = deleteFile(pathBuffer.data());
    if (error != 0) {
        char text[SystemErrorTextSize];
        LogMessage(Warning, "LogFile: Cannot delete old log file \"%s\". Error=0x%08X (%s)",
                   pathBuffer.data(), error, systemErrorText(error, text, sizeof text))
            .send();
    }
    std::lock_guard<std::mutex> guard(ringLock);
    raiseMsgEvent();
}

void LogFile::releaseSlots(std::size_t count) noexcept
{
    // Only the writer takes lines out, so readIndex is where its lines begin.
    std::size_t index = readIndex;
    for (std::size_t i = 0; i < count; ++i) {
        freeSlot(lineRing[index]);
        index = (index + 1) % RingSlots;
    }
    bool waiting = false;
    {
        std::lock_guard<std::mutex> guard(ringLock);
        readIndex = index;
        ringState.store(readIndex == writeIndex ? Empty : HoldsLines, std::memory_order_relaxed);
        writerHeldUp = false;
        waiting = producersWaiting != 0;
    }
    if (waiting)
        caughtUpWake.notify_all();
}

void LogFile::freeSlot(Slot &slot) noexcept
{
    if (slot.text != slot.inlineText && slot.text != BufferFullMark)
        delete[] slot.text;
    slot.text = nullptr;
    slot.length = 0;
}
