// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Store bitmaps" failing, said in the status bar where the operator looks:
// once when a run of failures begins, until a frame is stored again. The log
// has the same line; the status bar's own messages (the frame rates) stay.

#include <QLabel>

#include <string>

class QStatusBar;

class StoreFailureNotice {
public:
    explicit StoreFailureNotice(QStatusBar *bar);

    // After each frame to be stored: failure is the store's text of the run
    // of failures, empty once a frame was stored.
    void update(const std::string &failure);

    const QLabel &label() const { return *label_; }

private:
    QLabel *label_;  // the status bar's child
};
