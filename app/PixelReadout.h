// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's read-out of one pixel of the picture on display: where it
// is, its colour and its word as the card wrote it, and for a stamped frame
// the frame's identifier and channel.

#include <QImage>
#include <QPoint>
#include <QString>

// pixel must lie inside picture.
QString pixelReadout(const QImage &picture, QPoint pixel);
