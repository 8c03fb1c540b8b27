// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's DMA engine: the buffer in host memory with its bus address, the
// descriptor fetch with its checks, the copy into the buffer, and the log of
// the descriptors it read. When a transfer completes is the card model's
// part. Not thread-safe; the card model serialises the calls.

#include "hudaq_sim_control.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace hudaqsim {

struct DmaRequest {
    uint32_t byteCount;
    uint32_t frameId;
    uint64_t destination;  // bus address
};

// How a faulty card reads a descriptor: without checking the tag, or with
// the destination's high word taken from the descriptor's own address.
struct DmaQuirks {
    bool ignoreTag = false;
    bool noCarry = false;
};

class DmaEngine {
public:
    // Maps the buffer; throws std::bad_alloc when it cannot.
    DmaEngine(uint64_t busAddress, uint64_t bytes);
    ~DmaEngine();
    DmaEngine(const DmaEngine &) = delete;
    DmaEngine &operator=(const DmaEngine &) = delete;

    uint64_t busAddress() const { return bus_; }
    void *hostAddress() const { return host_; }
    uint64_t size() const { return size_; }
    // Maps every page of the buffer now, as a driver's locked DMA memory is,
    // so that no transfer pays for page faults.
    void pin();

    // Reads and checks the descriptor at descriptorBus and logs it. Returns
    // HUDAQ_SIM_DMA_PENDING when the transfer is accepted (request() then
    // holds it), else the reason; a running transfer must have been ended.
    HudaqSimDmaOutcome start(uint64_t descriptorBus, bool fetchEnabled, uint64_t now, DmaQuirks quirks = {});
    bool busy() const { return busy_; }
    const DmaRequest &request() const { return request_; }

    // Copies min(byteCount, bytes) of the pixels to the destination and ends
    // the transfer as completed; returns the destination. countChange (a
    // faulty card's) leaves that many bytes at the end unwritten when
    // negative, and writes that many beyond byteCount when positive and the
    // buffer reaches.
    unsigned char *complete(const void *pixels, uint64_t bytes, uint64_t now, int64_t countChange = 0);
    // Ends a running transfer without writing anything.
    void abort(uint64_t now);

    // The last (at most max) descriptors read, oldest first.
    size_t history(HudaqSimDescriptorRecord *out, size_t max) const;

    static constexpr size_t HistoryLength = 64;

private:
    // The host address of bytes bytes at bus address bus, or null when they
    // do not lie inside the buffer.
    unsigned char *translate(uint64_t bus, uint64_t bytes) const;
    void finish(HudaqSimDmaOutcome outcome, uint64_t now);

    uint64_t bus_;
    uint64_t size_;
    unsigned char *host_;
    bool busy_ = false;
    DmaRequest request_{};
    std::deque<HudaqSimDescriptorRecord> log_;
};

}  // namespace hudaqsim
