// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One poll's row to two sinks (the frame log and the flight recorder's ring),
// either of which may be absent.

#include "FrameRecord.h"

namespace check {

class FrameRecordTee : public FrameRecordSink {
public:
    FrameRecordTee(FrameRecordSink *first, FrameRecordSink *second) : first_(first), second_(second) {}

    void record(const FrameRecord &row) noexcept override
    {
        if (first_)
            first_->record(row);
        if (second_)
            second_->record(row);
    }

private:
    FrameRecordSink *first_;
    FrameRecordSink *second_;
};

}  // namespace check
