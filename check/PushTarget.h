// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a push to a Pushgateway goes: the URLs --push takes, and the path of
// the run's grouping key.

#include "MetricsText.h"

#include <optional>
#include <string>

namespace check {

inline constexpr char PushJob[] = "quorvel_check";

// Why url cannot be pushed to, or nothing: only http:// and https://, and
// no user or password in it (they would show in the process list and the
// log; ~/.netrc holds them).
std::optional<std::string> pushUrlProblem(const std::string &url);

// url's path joined with /metrics/job/quorvel_check/instance/<instance> and
// each label as /name/value, URL-escaped; a value with a slash goes as
// name@base64/<base64url>, as the Pushgateway asks.
std::string groupingUrl(const std::string &url, const std::string &instance, const MetricLabels &labels);

}  // namespace check
