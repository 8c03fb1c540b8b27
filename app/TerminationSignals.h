// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM and SIGINT close the main window the way its close button does, so
// that a program ended by its session, by `kill` or by Ctrl+C in its terminal
// still runs its tear-down and writes out its log. Before this object exists
// (and after it is gone) the signals have their earlier action, by default
// ending the process.

#include <QObject>

class QSocketNotifier;
class QWidget;

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // window must outlive this object. Only one object may exist at a time.
    explicit TerminationSignals(QWidget &window);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private slots:
    void handleSignal();

private:
    QWidget &window_;
    QSocketNotifier *notifier_ = nullptr;
};
