// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportBrowser.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Runs outside programs on a report page and turns what they leave behind into values a test can
// check. openedInBrowser starts chromium once, takes the console lines from its output and has
// pageRequests read the network log, which is there only after that run. tidy stands apart and
// needs no browser.
constexpr auto BrowserTimeout = 120s;

}  // namespace

CommandEnd chromium(const ScratchDirectory &dir, const std::filesystem::path &page, std::vector<std::string> what)
{
    const bool root = geteuid() == 0;
    std::vector<std::string> argv = {UNSHARE_PROGRAM};
    // Making a network namespace takes privileges that root already has; another user gets them by
    // being mapped to root in a user namespace.
    if (!root)
        argv.push_back("--map-root-user");
    argv.insert(argv.end(), {"--net", CHROMIUM_PROGRAM, "--headless", "--disable-gpu", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--user-data-dir=" + (dir / "profile").string(), "--enable-logging=stderr",
                             "--log-level=0"});
    // A sandbox needs a user other than root.
    if (root)
        argv.push_back("--no-sandbox");
    // Removed first, so that no state from an earlier run in the same directory carries over.
    std::filesystem::remove_all(dir / "profile");
    std::filesystem::create_directory(dir / "profile");
    argv.insert(argv.end(), what.begin(), what.end());
    argv.push_back("file://" + std::filesystem::absolute(page).string());
    return runCommand(argv, {}, BrowserTimeout);
}

// The page's own requests in Chromium's network log: those made for a
// file:// page; the browser's own carry no page.
namespace {

std::vector<std::string> pageRequests(const std::filesystem::path &netLog)
{
    // With false as the last argument a log that does not parse gives a discarded value instead of
    // an exception.
    const json log = json::parse(readTextFile(netLog), nullptr, false);
    std::vector<std::string> urls;
    if (log.is_discarded()) {
        ADD_FAILURE() << "no network log";
        return urls;
    }
    // Events carry their type as a number, which is looked up by name in the log's own table.
    const int start = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"].get<int>();
    for (const json &event : log["events"]) {
        if (event.value("type", -1) != start || !event.contains("params"))
            continue;
        const json &params = event["params"];
        if (params.value("network_isolation_key", std::string()).rfind("file://", 0) == 0)
            urls.push_back(params.value("url", std::string()));
    }
    return urls;
}

}  // namespace

PageCheck openedInBrowser(const ScratchDirectory &dir, const std::filesystem::path &page)
{
    const std::filesystem::path netLog = dir / "net-log.json";
    const CommandEnd end = chromium(dir, page, {"--log-net-log=" + netLog.string(), "--dump-dom"});
    EXPECT_EQ(end.exitCode, 0) << end.output;
    PageCheck check;
    std::istringstream lines(end.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find(":CONSOLE") != std::string::npos)
            check.consoleLines.push_back(line);
    check.requests = pageRequests(netLog);
    // The whole output, so the console lines picked out above are in it as well.
    check.dom = end.output;
    return check;
}

CommandEnd tidy(const std::filesystem::path &page)
{
    return runCommand({TIDY_PROGRAM, "-q", "-e", "-utf8", page.string()});
}
