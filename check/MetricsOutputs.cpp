// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetricsOutputs.h"

#include "OutputFile.h"
#include "logging/LogMessage.h"

namespace check {

MetricsOutputs::MetricsOutputs(std::string file, const std::string &pushTarget) : file_(std::move(file))
{
    if (!pushTarget.empty())
        pusher_ = std::make_unique<MetricsPusher>(pushTarget);
}

MetricsOutputs::~MetricsOutputs() = default;

bool MetricsOutputs::prepare(const std::string &text, std::string &problem)
{
    return write(text, problem);
}

void MetricsOutputs::update(const std::string &text)
{
    std::string problem;
    if (!write(text, problem) && !writeFailureLogged_) {
        writeFailureLogged_ = true;
        LogMessage(Warning, "--metrics: %s.", problem.c_str()).send();
    }
    if (pusher_)
        pusher_->post(text);
}

std::optional<PushTally> MetricsOutputs::pushLast(const std::string &text)
{
    return pusher_ ? std::optional(pusher_->finish(text)) : std::nullopt;
}

// A new file each time, renamed over the last: a reader sees the old text
// or the new, never a part.
bool MetricsOutputs::write(const std::string &text, std::string &problem)
{
    if (file_.empty())
        return true;
    OutputFile file;
    if (!file.open(file_, false, problem))
        return false;
    // A failed write shows in the commit, which then removes the file.
    file.write(text);
    return file.commit(problem);
}

}  // namespace check
