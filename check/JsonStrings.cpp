// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonStrings.h"

#include "Utf8Text.h"

#include <string>
#include <vector>

namespace check {

namespace {

// Walks a JSON document depth first and percent-encodes in place the string values that are not
// UTF-8. The pointer grows with each level, so a bad second element of "files" is recorded as
// "/files/1", and the caller receives the places in the order they were met.
void encodeAt(nlohmann::json &value, const nlohmann::json::json_pointer &where,
              std::vector<std::string> &encoded)
{
    if (value.is_string()) {
        std::string &text = value.get_ref<std::string &>();
        if (!isUtf8(text)) {
            text = percentEncodedInvalidUtf8(text);
            encoded.push_back(where.to_string());
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            encodeAt(value[i], where / i, encoded);
    } else if (value.is_object()) {
        for (auto &[key, member] : value.items())
            encodeAt(member, where / key, encoded);
    }
}

}  // namespace

void encodeInvalidStrings(nlohmann::json &document)
{
    std::vector<std::string> encoded;
    encodeAt(document, nlohmann::json::json_pointer(), encoded);
    // The list is added after the walk, so the object is not changed while it is iterated. A
    // document without bad strings gains no key.
    if (!encoded.empty())
        document[PercentEncodedKey] = encoded;
}

}  // namespace check
