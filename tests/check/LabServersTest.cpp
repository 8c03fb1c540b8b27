// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's servers as the tests start them, read back through the check's
// own HTTP client: a push the Pushgateway keeps, and a textfile that
// node_exporter serves.

#include "LabServers.h"
#include "MetricsText.h"
#include "Pushgateway.h"

#include <gtest/gtest.h>

namespace {

// Sends one small gauge through each server and reads it back over HTTP, then aims the pusher at
// endpoints that cannot answer. The scratch directory is declared before the server in each test:
// ServerProcess keeps a reference to it, and reverse destruction stops the server first.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::string sampleMetrics()
{
    check::MetricsText text;
    text.family("quorvel_check_lab_probe", "A probe of the lab's servers", check::MetricType::Gauge);
    text.sample(42);
    return text.text();
}

TEST(LabServers, PushgatewayKeepsAPushUnderItsGroupingKey)
{
    const ScratchDirectory dir;
    const PushgatewayServer pushgateway(dir);
    // A value with a slash takes the base64 form of the path.
    check::MetricsPusher pusher(check::groupingUrl(pushgateway.url(), "bench host", {{"bench", "b/12"}}));
    const check::PushTally tally = pusher.finish(sampleMetrics());
    // finish alone accounts for the one push counted here.
    EXPECT_EQ(tally.pushes, 1u);
    EXPECT_EQ(tally.failures, 0u) << tally.lastProblem << pushgateway.log();
    const check::HttpResponse metrics = httpGet(pushgateway.url() + "/metrics");
    ASSERT_TRUE(metrics.ok()) << metrics.problem();
    // The gateway adds the grouping labels to a sample that was sent without labels, and b/12
    // comes back decoded.
    EXPECT_TRUE(contains(metrics.body,
                         "quorvel_check_lab_probe{bench=\"b/12\",instance=\"bench host\",job=\"quorvel_check\"} 42"))
        << metrics.body;
}

TEST(LabServers, NodeExporterServesTheTextfileAlone)
{
    const ScratchDirectory dir;
    const NodeExporterServer nodeExporter(dir);
    // Written while the server is already running; the collector reads the directory at each
    // scrape.
    writeTextFile(NodeExporterServer::textfileDirectory(dir) / "bench.prom", sampleMetrics());
    const check::HttpResponse metrics = httpGet(nodeExporter.url() + "/metrics");
    ASSERT_TRUE(metrics.ok()) << metrics.problem();
    // The leading newline ties the match to the start of a line, and the space after the name
    // shows that no labels were added.
    EXPECT_TRUE(contains(metrics.body, "\nquorvel_check_lab_probe 42\n")) << metrics.body;
    EXPECT_FALSE(contains(metrics.body, "node_cpu_seconds_total")) << "only the textfile collector runs";
}

TEST(LabServers, PushToAServerThatIsDownOrSilentFailsWithItsReason)
{
    const SilentListener silent;
    // freePort has closed its socket again, so a connection here is refused at once, while the
    // silent listener lets the client connect and wait.
    const std::string down = "http://127.0.0.1:" + std::to_string(freePort());
    for (const std::string &url : {down, silent.url()}) {
        // The short bound ends the push to the silent listener after half a second.
        check::MetricsPusher pusher(check::groupingUrl(url, "h", {}), std::chrono::milliseconds(500));
        const check::PushTally tally = pusher.finish(sampleMetrics());
        EXPECT_EQ(tally.failures, 1u) << url;
        EXPECT_FALSE(tally.lastProblem.empty()) << url;
    }
}

}  // namespace
