// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One HTTP request with a bound on its whole time, for the Pushgateway (and
// the tests that read servers back). One file per platform:
// HttpRequestCurl.cpp (libcurl), HttpRequestWin32.cpp.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace check {

enum class HttpMethod { Get, Put };

struct HttpResponse {
    long status = 0;    // 0: no answer
    std::string body;
    std::string error;  // empty when the server answered
    // Answered with a status of 2xx.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    // Why it did not succeed: the transport's error, or the status and the
    // first line of the answer.
    std::string problem() const;
};

// Only http and https; no redirect is followed, no signal used (safe in any
// thread). Credentials come from ~/.netrc, never from the URL. Ends after
// timeout, or soon after *cancel turns true.
HttpResponse httpRequest(HttpMethod method, const std::string &url, std::string_view body,
                         std::chrono::milliseconds timeout, const std::atomic<bool> *cancel = nullptr);

}  // namespace check
