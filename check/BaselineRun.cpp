// SPDX-License-Identifier: GPL-3.0-or-later
#include "BaselineRun.h"

#include "CheckReport.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace check {

namespace {

using nlohmann::json;

// The number at path, or nothing with the missing key named in error.
std::optional<double> numberAt(const json &document, std::initializer_list<const char *> path, std::string &error)
{
    const json *node = &document;
    std::string name;
    for (const char *key : path) {
        // The name grows before the check, so the error stops at the first missing key: without
        // "transfer", the path frames, transfer, median_ms reports "frames.transfer".
        name += (name.empty() ? "" : ".") + std::string(key);
        // The lookup below is on a const node, where operator[] must not be given an absent key,
        // so this test has to come first.
        if (!node->is_object() || !node->contains(key)) {
            error = "has no \"" + name + "\"";
            return std::nullopt;
        }
        node = &(*node)[key];
    }
    if (!node->is_number()) {
        error = "has no number at \"" + name + "\"";
        return std::nullopt;
    }
    return node->get<double>();
}

// Declared ahead of runRecordFromJson, which catches the json exceptions this can throw.
std::optional<RunRecord> recordOf(const std::string &text, std::string &error);

}  // namespace

// Keeps only the last path component, so the same library in two directories counts as one card:
// "/opt/a/libcard.so" gives "libcard.so".
std::string cardName(const std::string &deviceLibrary)
{
    return std::filesystem::path(deviceLibrary).filename().string();
}

std::optional<RunRecord> runRecordFromJson(const std::string &text, std::string &error)
{
    // A document of another shape, whatever it holds, is refused.
    try {
        return recordOf(text, error);
    } catch (const json::exception &failure) {
        // Reached when a key exists with the wrong type, such as a numeric "verdict": value()
        // falls back to its default only for an absent key and throws otherwise.
        error = std::string("is not the JSON of a quorvel-check run: ") + failure.what();
    }
    return std::nullopt;
}

namespace {

std::optional<RunRecord> recordOf(const std::string &text, std::string &error)
{
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // turns into an error.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "is not JSON";
        return std::nullopt;
    }
    if (document.value("program", std::string()) != "quorvel-check") {
        error = "is not the JSON of a quorvel-check run";
        return std::nullopt;
    }
    // An absent version becomes null and is reported as "none". A version written as a string or a
    // fraction is refused too, even if it looks equal.
    const json version = document.value("schema_version", json());
    if (!version.is_number_integer() || version.get<int>() != JsonSchemaVersion) {
        error = "has schema version " + (version.is_null() ? std::string("none") : version.dump()) +
                ", this quorvel-check reads " + std::to_string(JsonSchemaVersion);
        return std::nullopt;
    }
    if (!document.contains("frames")) {
        error = "holds no run (verdict \"" + document.value("verdict", std::string()) + "\")";
        return std::nullopt;
    }
    RunRecord record;
    record.verdict = document.value("verdict", std::string());
    // The tables below hold pointers into record.inputs, so each value found lands directly in the
    // record. A missing one returns nothing, and the half-filled record is dropped.
    FigureInputs &in = record.inputs;
    const struct {
        std::initializer_list<const char *> path;
        double *value;
    } numbers[] = {
        {{"frames", "transfer", "median_ms"}, &in.transferMedianMs},
        {{"frames", "transfer", "p99_ms"}, &in.transferP99Ms},
        {{"timing", "host_latency", "p99_ms"}, &in.latencyP99Ms},
    };
    for (const auto &n : numbers) {
        const auto value = numberAt(document, n.path, error);
        if (!value)
            return std::nullopt;
        *n.value = *value;
    }
    // Counts also come through numberAt as doubles, which hold whole numbers exactly up to 2^53,
    // and are converted when stored.
    const struct {
        std::initializer_list<const char *> path;
        uint64_t *value;
    } counts[] = {
        {{"timing", "host_delayed"}, &in.delayed},
        {{"frames", "failed_frames"}, &in.failed},
        {{"frames", "frames_missed"}, &in.missed},
        {{"frames", "fetched"}, &in.fetched},
    };
    for (const auto &c : counts) {
        const auto value = numberAt(document, c.path, error);
        if (!value)
            return std::nullopt;
        *c.value = uint64_t(*value);
    }
    // An absent "channels" becomes null and fails the array test. The size must equal that of
    // in.fps, because the loop below indexes both with the same c.
    const json &channels = document.value("channels", json());
    if (!channels.is_array() || channels.size() != in.fps.size()) {
        error = "has no \"channels\" of two";
        return std::nullopt;
    }
    for (size_t c = 0; c < in.fps.size(); ++c) {
        // contains() is false for an element that is not an object, so such an element gets this
        // error instead of a thrown exception.
        if (!channels[c].contains("fps") || !channels[c]["fps"].is_number()) {
            error = "has no number at \"channels[" + std::to_string(c) + "].fps\"";
            return std::nullopt;
        }
        in.fps[c] = channels[c]["fps"].get<double>();
    }
    // The frame size is optional here. A missing width or height inside the object reads as 0,
    // which incomparable takes to mean that no frame was fetched.
    const json &size = document.value("frame_size", json());
    if (size.is_object()) {
        record.identity.width = size.value("width", 0u);
        record.identity.height = size.value("height", 0u);
    }
    // The card is optional as well: without a device library, its name stays unset and
    // incomparable skips the card comparison.
    const json &context = document.value("context", json());
    if (context.is_object() && context.contains("device_library") && context["device_library"].is_string())
        record.identity.card = cardName(context["device_library"].get<std::string>());
    return record;
}

}  // namespace

namespace {

std::optional<std::string> readRunJson(const std::string &path, std::string &error)
{
    // The error_code overload reports a missing or unreadable path through failure instead of
    // throwing.
    std::error_code failure;
    const uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure) {
        error = "cannot read \"" + path + "\": " + failure.message();
        return std::nullopt;
    }
    // The size is checked before anything is loaded, so an oversized file never reaches memory. A
    // file of exactly MaxRunJsonBytes is accepted, and the shift by 20 turns bytes into MiB.
    if (size > MaxRunJsonBytes) {
        error = "\"" + path + "\" is larger than a run's JSON (" + std::to_string(MaxRunJsonBytes >> 20) + " MiB)";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A failed open shows up here. An empty file passes as an empty string, which recordOf then
    // refuses as not JSON.
    if (!file && !file.eof()) {
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

// Errors from readRunJson already name the path, while those from runRecordFromJson are bare
// predicates such as "is not JSON", so only the latter get the path put in front. text may be null
// and is written only on success.
std::optional<RunRecord> readRunRecord(const std::string &path, std::string &error, std::string *text)
{
    const auto json = readRunJson(path, error);
    if (!json)
        return std::nullopt;
    auto record = runRecordFromJson(*json, error);
    if (!record)
        error = "\"" + path + "\" " + error;
    else if (text)
        *text = *json;
    return record;
}

// Returns the reason the two runs cannot be compared, or nothing if they can; the first mismatch
// found wins. An empty card name on either side skips the card test. The size test is one-sided: a
// baseline without frames is refused, but a current run of width 0 passes. A 1920x1080 baseline
// against a 640x480 run is refused with both sizes in the text.
std::optional<std::string> incomparable(const RunIdentity &baseline, const RunIdentity &current)
{
    const auto size = [](const RunIdentity &r) { return std::to_string(r.width) + "x" + std::to_string(r.height); };
    if (baseline.width == 0 || baseline.height == 0)
        return std::string("the baseline run fetched no frame");
    if (!baseline.card.empty() && !current.card.empty() && baseline.card != current.card)
        return "the baseline ran on another card (" + baseline.card + ", this run " + current.card + ")";
    if (current.width != 0 && (baseline.width != current.width || baseline.height != current.height))
        return "the baseline's frames are " + size(baseline) + ", this run's " + size(current);
    return std::nullopt;
}

}  // namespace check
