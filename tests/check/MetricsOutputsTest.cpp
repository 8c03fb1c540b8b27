// SPDX-License-Identifier: GPL-3.0-or-later
// The metrics file as node_exporter reads it, at any moment: never a part of
// a text; a file that cannot be written stops the run before it starts; and
// the Pushgateway ends with the final text.

#include "LabServers.h"
#include "MetricsOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Texts of different lengths, each ending in its own last line: a reader
// that saw a part of one would see a text that is neither.
std::string metricsText(int version)
{
    check::MetricsText text;
    text.family("quorvel_check_probe", "A probe", check::MetricType::Gauge);
    for (int line = 0; line < 50 + version % 7 * 40; ++line)
        text.sample(line, {{"line", std::to_string(line)}});
    text.family("quorvel_check_probe_version", "The text's number", check::MetricType::Gauge);
    text.sample(version);
    return text.text();
}

TEST(MetricsOutputs, AReaderSeesOnlyWholeTextsWhileTheFileIsRewritten)
{
    const ScratchDirectory dir;
    const auto path = dir / "bench.prom";
    constexpr int Versions = 7;
    std::vector<std::string> texts;
    for (int v = 0; v < Versions; ++v)
        texts.push_back(metricsText(v));

    check::MetricsOutputs outputs(path.string(), "");
    std::string problem;
    ASSERT_TRUE(outputs.prepare(texts[0], problem)) << problem;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i < 2000; ++i)
            outputs.update(texts[size_t(i % Versions)]);
        done = true;
    });
    int reads = 0;
    int wrong = 0;
    // Reads at least a few times even should the writer finish first.
    while (!done || reads < 10) {
        const std::string seen = readTextFile(path);
        ++reads;
        if (std::find(texts.begin(), texts.end(), seen) == texts.end() && ++wrong == 1)
            ADD_FAILURE() << "a text that was never written, " << seen.size() << " bytes:\n" << seen;
    }
    writer.join();
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
    outputs.update(texts[3]);
    EXPECT_EQ(readTextFile(path), texts[3]);
    EXPECT_EQ(outputs.pushLast(texts[4]), std::nullopt) << "no push asked for";
    // No temporary file is left beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bench.prom"});
}

TEST(MetricsOutputs, AFileThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    const ScratchDirectory dir;
    check::MetricsOutputs outputs((dir / "missing" / "bench.prom").string(), "");
    std::string problem;
    EXPECT_FALSE(outputs.prepare(metricsText(0), problem));
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}

TEST(MetricsOutputs, ThePushgatewayEndsWithTheFinalText)
{
    const ScratchDirectory dir;
    const PushgatewayServer pushgateway(dir);
    check::MetricsOutputs outputs("", check::groupingUrl(pushgateway.url(), "h", {}));
    for (int v = 0; v < 5; ++v)
        outputs.update(metricsText(v));
    const std::optional<check::PushTally> result = outputs.pushLast(metricsText(6));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->failures, 0u) << result->lastProblem;
    EXPECT_GE(result->pushes, 1u);
    const check::HttpResponse metrics = httpGet(pushgateway.url() + "/metrics");
    ASSERT_TRUE(metrics.ok()) << metrics.problem();
    EXPECT_NE(metrics.body.find("quorvel_check_probe_version{instance=\"h\",job=\"quorvel_check\"} 6\n"),
              std::string::npos)
        << metrics.body;
}

}  // namespace
