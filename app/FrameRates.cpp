// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameRates.h"

QString frameRateText(uint32_t frame0Count, uint32_t lastFrame0Count, uint32_t frame1Count,
                      uint32_t lastFrame1Count)
{
    // A width of 0 pads nothing, so fill has no visible effect.
    constexpr int FieldWidth = 0;
    constexpr int Base = 10;
    const QChar fill(u' ');
    // The differences are unsigned, so a counter that wraps still gives the right step: from
    // 4294967290 to 4 is 10.
    return QStringLiteral("Channel 1: %1 %2[fps]; Channel 2: %3 %4[fps]")
        .arg(uint(frame0Count), FieldWidth, Base, fill)
        .arg(uint(frame0Count - lastFrame0Count), FieldWidth, Base, fill)
        .arg(uint(frame1Count), FieldWidth, Base, fill)
        .arg(uint(frame1Count - lastFrame1Count), FieldWidth, Base, fill);
}
