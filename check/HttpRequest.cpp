// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpRequest.h"

namespace check {

// The transport error comes first; otherwise a 404 answering "not found\nmore" gives "HTTP status
// 404: not found".
std::string HttpResponse::problem() const
{
    if (!error.empty())
        return error;
    if (ok())
        return {};
    const std::string firstLine = body.substr(0, body.find('\n'));
    return "HTTP status " + std::to_string(status) + (firstLine.empty() ? "" : ": " + firstLine);
}

}  // namespace check
