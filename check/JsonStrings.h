// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Strings from outside in the JSON: a JSON text must be UTF-8, while a path,
// an environment variable or a library's message is any bytes. A string
// that is not UTF-8 is kept losslessly: percent-encoded, with its place
// listed.

#include <nlohmann/json.hpp>

namespace check {

// The document's key that lists, as JSON pointers, the strings written
// percent-encoded.
inline constexpr char PercentEncodedKey[] = "percent_encoded";

// Every string of document that is not UTF-8 percent-encoded (each byte
// that starts no UTF-8 sequence and each "%" as %HH); their JSON pointers
// under PercentEncodedKey when there are any.
void encodeInvalidStrings(nlohmann::json &document);

}  // namespace check
