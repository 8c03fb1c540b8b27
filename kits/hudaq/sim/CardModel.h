// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated card: register memory, the two channels' frame clocks, the
// interrupt line and the DMA engine, on the model's clock. The device calls
// and the control calls first look at the registers for the program's
// writes. With the real clock a card thread runs frames and completions at
// their times, woken at once by a call whose writes bring the next event
// forward; it looks by itself only every RegisterWatchMs, for writes no call
// follows. Once transfers are asked for, a render thread draws the next
// channel 1 frame ahead, outside the lock, so that a transfer's time is the
// copy alone. With the manual clock only the calls move time.

#include "DmaEngine.h"
#include "FrameClock.h"
#include "FrameHistory.h"
#include "IrqLine.h"
#include "RegisterFile.h"
#include "ReplaySource.h"
#include "SimClock.h"
#include "SimConfig.h"
#include "hudaq.h"
#include "hudaq_sim_control.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hudaqsim {

class CardModel {
public:
    // Throws std::bad_alloc when the regions or the buffer cannot be mapped.
    // With replay, channel 1's frames are the recording's.
    explicit CardModel(const SimConfig &config, std::unique_ptr<ReplaySource> replay = nullptr);
    ~CardModel();
    CardModel(const CardModel &) = delete;
    CardModel &operator=(const CardModel &) = delete;

    // The device functions.
    const DeviceResources *resources();
    int dmaInfo(uint64_t *busAddress, void **hostAddress, uint32_t *size);
    int waitForIrq(uint32_t timeoutMs);
    // Answers every waiter -1 and ends the card thread.
    void close();

    // The control interface (hudaq_sim_control.h).
    void sync();
    int64_t now();
    int advance(uint64_t ns);
    int advanceFrames(int channel, uint32_t frames);
    int setAutoAdvance(uint32_t threads);
    int waiters();
    bool registerStats(int region, uint32_t offset, HudaqSimRegisterStats *stats);
    void resetRegisterStats();
    void raiseIrq(uint32_t bits);
    HudaqSimCounters counters();
    int descriptors(HudaqSimDescriptorRecord *records, int max);
    void setFaults(uint32_t faults);
    uint32_t faults();
    bool frameInfo(uint32_t frameId, HudaqSimFrameInfo *info);
    HudaqSimFrameInfo currentFrame();

private:
    // All below run with mutex_ held.

    // Finds the program's writes and acts on them; with the manual clock also
    // runs what falls due at the present moment.
    void look();
    void observe();
    void react(const RegisterWrite &write);
    // Memory the transfers will use, made ready before a channel's clock starts.
    void prepareVideo();
    // Sets a card-owned register to (value & ~clear) | set.
    void updateOwned(SimReg reg, uint32_t clear, uint32_t set);
    void setOwned(SimReg reg, uint32_t value) { updateOwned(reg, UINT32_MAX, value); }

    uint64_t nextEvent() const;
    // Runs every event due up to target in time order, the waiters'
    // deadlines included, and wakes the waiters when anything happened.
    void runUntil(uint64_t target);
    void autoAdvance();
    void cardThread();
    void renderThread();

    // What channel 1's frame of this sequence, due then, records.
    HudaqSimFrameInfo channelOneFrame(uint32_t sequence, uint64_t due) const;
    // The picture drawn ahead for the frame just recorded goes into the
    // cache, and the next frame is asked for.
    void useRenderedAhead();

    // A frame of channel 1 carries its due time, as a hardware clock would
    // stamp it however late the card thread ran.
    void produceFrame(int channel, uint64_t due);
    // Channel 1's next frame of the replay.
    void replayFrame(uint64_t due);
    void frameSize(uint32_t sequence, uint32_t *width, uint32_t *height) const;
    void raise(uint32_t bits);
    void startDma();
    void completeDma();
    void stopDma();

    const SimConfig config_;
    const std::unique_ptr<ReplaySource> replay_;
    SimClock clock_;
    std::mutex mutex_;
    std::condition_variable irqWake_;
    std::condition_variable cardWake_;
    std::condition_variable renderWake_;
    RegisterFile regs_;
    DmaEngine dma_;
    FrameHistory frames_;
    FrameClock channels_[2];
    IrqLine irq_;
    DeviceResources resources_;
    uint32_t faults_;
    uint32_t autoAdvanceThreads_ = 0;
    uint64_t dmaDueAt_ = Never;
    RecordedFrame dmaFrame_{};
    // The faults' own state, in one block: counts and the bit-flip stream.
    struct FaultState {
        uint32_t lostIrqCount = 0;
        uint64_t dmaAccepted = 0;
        uint64_t bitsToNextFlip = 0;
        uint64_t flipRandom = 0x9E3779B97F4A7C15ull;
    };
    FaultState faultState_;
    // Flips bits of the bytes a completed transfer wrote behind the stamp.
    void flipBits(unsigned char *destination, uint64_t bytes);
    uint64_t nextFlipGap();
    HudaqSimCounters counters_{};
    // Tells this card from one opened later at the same address.
    const uint64_t serial_;
    bool closed_ = false;
    // The card thread's next moment of its own; 0 while it is awake.
    uint64_t cardWakeAt_ = 0;
    // Drawing ahead: asked for by the first transfer, the frame wanted next,
    // and the last picture finished (of aheadDone_).
    bool renderAhead_ = false;
    bool aheadWanted_ = false;
    HudaqSimFrameInfo aheadNext_{};
    bool aheadReady_ = false;
    HudaqSimFrameInfo aheadDone_{};
    std::vector<uint32_t> ahead_;
    std::thread thread_;
    std::thread renderer_;
};

}  // namespace hudaqsim
