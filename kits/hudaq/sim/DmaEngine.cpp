// SPDX-License-Identifier: GPL-3.0-or-later
#include "DmaEngine.h"

#include "PageMemory.h"
#include "SimRegisters.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hudaqsim {

namespace {

// Descriptor words the engine reads.
enum : size_t { WordTag = 0, WordByteCount = 1, WordFrameId = 2, WordDestLo = 4, WordDestHi = 5 };

constexpr uint64_t WordAlign = 4;

}  // namespace

DmaEngine::DmaEngine(uint64_t busAddress, uint64_t bytes) : bus_(busAddress), size_(bytes)
{
    // Untouched pages cost nothing until a transfer writes them.
    void *p = allocatePages(bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    host_ = static_cast<unsigned char *>(p);
}

DmaEngine::~DmaEngine() { freePages(host_, size_); }

// Costs the whole buffer's memory at once, where the constructor alone leaves the pages untouched.
void DmaEngine::pin() { populatePages(host_, size_); }

// With bus_ 0x1000 and size_ 0x100, 0x10 bytes fit at 0x10F0, as 0xF0 is not above 0xF0, but not
// at 0x10F4. The test of bytes against size_ comes first, or size_ - bytes could wrap.
unsigned char *DmaEngine::translate(uint64_t bus, uint64_t bytes) const
{
    // 64-bit throughout, and no sum that could wrap.
    if (bus < bus_ || bytes > size_ || bus - bus_ > size_ - bytes || bus % WordAlign != 0)
        return nullptr;
    return host_ + (bus - bus_);
}

// The first check that fails decides the outcome, and the descriptor is logged either way. A
// refusal leaves request_ and busy_ as they were.
HudaqSimDmaOutcome DmaEngine::start(uint64_t descriptorBus, bool fetchEnabled, uint64_t now, DmaQuirks quirks)
{
    HudaqSimDescriptorRecord record{};
    record.busAddress = descriptorBus;
    record.startNs = int64_t(now);
    record.endNs = -1;

    const unsigned char *descriptor = translate(descriptorBus, CardDescriptorBytes);
    if (!fetchEnabled)
        record.outcome = HUDAQ_SIM_DMA_NOT_ENABLED;
    else if (!descriptor)
        record.outcome = HUDAQ_SIM_DMA_BAD_DESCRIPTOR;
    else {
        std::memcpy(record.words, descriptor, sizeof record.words);
        // For a descriptor at 0x1FFFFF000 and a destination of 0x200000000, noCarry gives the high
        // word 1 and so 0x100000000.
        const uint64_t high = quirks.noCarry ? descriptorBus >> 32 : record.words[WordDestHi];
        const uint64_t destination = high << 32 | record.words[WordDestLo];
        if (record.words[WordTag] != CardDescriptorTag && !quirks.ignoreTag)
            record.outcome = HUDAQ_SIM_DMA_BAD_TAG;
        else if (!translate(destination, record.words[WordByteCount]))
            record.outcome = HUDAQ_SIM_DMA_BAD_DESTINATION;
        else {
            record.outcome = HUDAQ_SIM_DMA_PENDING;
            request_ = {record.words[WordByteCount], record.words[WordFrameId], destination};
            busy_ = true;
        }
    }
    // A refused descriptor ends the moment it starts; an accepted one keeps -1 until finish() sets
    // its end.
    if (record.outcome != HUDAQ_SIM_DMA_PENDING)
        record.endNs = int64_t(now);
    if (log_.size() == HistoryLength)
        log_.pop_front();
    log_.push_back(record);
    return record.outcome;
}

unsigned char *DmaEngine::complete(const void *pixels, uint64_t bytes, uint64_t now, int64_t countChange)
{
    // With byteCount 4096, 4000 bytes of pixels and a countChange of -8, 3992 bytes are copied.
    // The second min stops the count at 0 instead of letting it wrap.
    uint64_t count = std::min<uint64_t>(request_.byteCount, bytes);
    if (countChange < 0)
        count -= std::min<uint64_t>(count, uint64_t(-countChange));
    // Needs a request that start() accepted: the same range passed translate() there, so the
    // result is not null.
    unsigned char *destination = translate(request_.destination, request_.byteCount);
    std::memcpy(destination, pixels, count);
    // The padding starts at byteCount, even when fewer pixels were copied. If its range would
    // leave the buffer, none of it is written.
    if (countChange > 0) {
        if (unsigned char *beyond = translate(request_.destination + request_.byteCount, uint64_t(countChange)))
            std::memset(beyond, HUDAQ_SIM_PIXEL_PAD, size_t(countChange));
    }
    finish(HUDAQ_SIM_DMA_COMPLETED, now);
    return destination;
}

void DmaEngine::abort(uint64_t now) { finish(HUDAQ_SIM_DMA_ABORTED, now); }

void DmaEngine::finish(HudaqSimDmaOutcome outcome, uint64_t now)
{
    busy_ = false;
    // The running transfer is the newest accepted entry, if still logged.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it)
        if (it->outcome == HUDAQ_SIM_DMA_PENDING) {
            it->outcome = outcome;
            it->endNs = int64_t(now);
            break;
        }
}

size_t DmaEngine::history(HudaqSimDescriptorRecord *out, size_t max) const
{
    // Counting back from the end keeps the newest: with 10 entries and max 4, the seventh to the
    // tenth are copied.
    const size_t n = std::min(max, log_.size());
    std::copy(log_.end() - ptrdiff_t(n), log_.end(), out);
    return n;
}

}  // namespace hudaqsim
