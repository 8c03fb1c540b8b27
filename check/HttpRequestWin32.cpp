// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpRequest.h"

namespace check {

// The Windows build has no libcurl for the target yet: every request fails
// with a reason the summary and the log show, and the run goes on.
HttpResponse httpRequest(HttpMethod, const std::string &, std::string_view, std::chrono::milliseconds,
                         const std::atomic<bool> *)
{
    HttpResponse response;
    response.error = "this build of quorvel-check cannot send HTTP requests";
    return response;
}

}  // namespace check
