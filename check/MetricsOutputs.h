// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the run's metrics go while it runs and at its end: a file in the
// text exposition format, always whole (node_exporter's textfile collector
// may read it at any moment), and a Pushgateway, pushed to on a thread of
// its own. Either may be absent.

#include "Pushgateway.h"

#include <memory>
#include <optional>
#include <string>

namespace check {

class MetricsOutputs {
public:
    // file: empty for none; pushTarget: a grouping URL, empty for none.
    MetricsOutputs(std::string file, const std::string &pushTarget);
    ~MetricsOutputs();
    MetricsOutputs(const MetricsOutputs &) = delete;
    MetricsOutputs &operator=(const MetricsOutputs &) = delete;

    // Before the run: writes text to the file, so that a file that cannot
    // be written stops the run before it starts. False with the reason.
    bool prepare(const std::string &text, std::string &problem);
    // During the run: the file rewritten, the text handed to the pusher.
    // A file that cannot be written is logged once, and the run goes on.
    void update(const std::string &text);

    // The end: the final text pushed (within the push's time-out); the
    // tally of every push. May be called again should the verdict change.
    // The final file is written with the run's other verdict outputs.
    std::optional<PushTally> pushLast(const std::string &text);

    bool pushing() const { return pusher_ != nullptr; }

private:
    bool write(const std::string &text, std::string &problem);

    std::string file_;
    std::unique_ptr<MetricsPusher> pusher_;
    bool writeFailureLogged_ = false;
};

}  // namespace check
