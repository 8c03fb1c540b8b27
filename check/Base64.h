// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RFC 4648's base64, with padding: the standard alphabet (data: URIs) and
// the URL-safe one (the Pushgateway's grouping key).

#include <string>
#include <string_view>

namespace check {

std::string base64(std::string_view bytes);
std::string base64Url(std::string_view bytes);

}  // namespace check
