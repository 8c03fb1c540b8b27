// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs real servers as child processes for the length of a test, and offers a socket that accepts
// no requests. The ServerProcess constructor picks a port, asks the derived class's function for
// the arguments, starts the child and polls it over HTTP; the destructor ends it. The state that
// ties these steps together is pid_: above zero it names a child still to be collected, and it
// goes back to -1 once that is done. The derived servers differ in their arguments and ready path.
constexpr auto PollInterval = 50ms;
// Limits a single GET. waitUntilReady looks at its deadline only between requests, so a hanging
// request can carry it past ServerStartBound by about this much.
constexpr auto RequestBound = 10s;
// The time a server has to end after SIGTERM before stop() sends SIGKILL.
constexpr auto StopBound = 30s;
// A new port for a server that lost its port to another process.
constexpr int StartAttempts = 3;

// A socket bound to 127.0.0.1 on a port the system chose; -1 on failure.
int boundSocket(int &port)
{
    // Close-on-exec keeps the descriptor out of programs started later, which would otherwise hold
    // the port open after this process closes it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the system to choose one; getsockname then reads the choice back into
    // the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot bind a socket on 127.0.0.1";
        if (fd >= 0)
            close(fd);
        // The port argument is left as it was, so freePort returns 0 after a failure.
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string loopbackUrl(int port)
{
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

check::HttpResponse httpGet(const std::string &url)
{
    return check::httpRequest(check::HttpMethod::Get, url, {}, RequestBound);
}

int freePort()
{
    int port = 0;
    const int fd = boundSocket(port);
    // The port has to be released for the server to bind it. Until the server does, another
    // process can take it, which is why the ServerProcess constructor makes several attempts.
    if (fd >= 0)
        close(fd);
    return port;
}

ServerProcess::ServerProcess(const ScratchDirectory &directory, const std::string &name,
                             const std::function<std::vector<std::string>(int port)> &arguments,
                             const std::string &readyPath)
    : directory_(directory), name_(name)
{
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        port_ = freePort();
        url_ = loopbackUrl(port_);
        // The arguments are built anew on each attempt because they contain the port, so whatever
        // the function does besides must bear repeating.
        start(arguments(port_));
        if (waitUntilReady(readyPath))
            return;
        // Ends a child that is still running but never answered. After an early exit pid_ is
        // already -1 and this does nothing.
        stop();
    }
    // Records a failure without throwing, so the object is complete and the test body goes on.
    ADD_FAILURE() << name_ << " did not start:\n" << log();
}

ServerProcess::~ServerProcess()
{
    stop();
}

std::string ServerProcess::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string ServerProcess::log() const
{
    return readTextFile(directory_ / (name_ + ".log"));
}

void ServerProcess::start(const std::vector<std::string> &argv)
{
    ChildSetup setup;
    setup.output = setup.error = (directory_ / (name_ + ".log")).string();
    // Appending keeps the output of earlier attempts, so the failure message shows them all.
    setup.append = true;
    setup.endWithParent = true;
    pid_ = startChild(argv, setup);
}

bool ServerProcess::running()
{
    // With WNOHANG, waitpid returns 0 only while the child runs. When it has ended, this same call
    // collects it, so a caller that gets false must clear pid_.
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool ServerProcess::waitUntilReady(const std::string &readyPath)
{
    const auto deadline = std::chrono::steady_clock::now() + ServerStartBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (httpGet(url_ + readyPath).ok())
            return true;
        // Ended: its port was taken, or it failed; collected here.
        if (!running()) {
            // The system may reuse a collected number, and stop() would then signal an unrelated
            // process.
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

void ServerProcess::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopBound;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            // Blocks until the killed child is collected, so that no zombie is left.
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    pid_ = -1;
}

PushgatewayServer::PushgatewayServer(const ScratchDirectory &directory)
    : ServerProcess(
          directory, "pushgateway",
          [](int port) {
              return std::vector<std::string>{PUSHGATEWAY_PROGRAM,
                                              "--web.listen-address=127.0.0.1:" + std::to_string(port)};
          },
          "/-/ready")
{
}

std::filesystem::path NodeExporterServer::textfileDirectory(const ScratchDirectory &directory)
{
    return directory / "textfiles";
}

NodeExporterServer::NodeExporterServer(const ScratchDirectory &directory)
    : ServerProcess(
          directory, "node_exporter",
          [&](int port) {
              // Created before the server starts, so a test can write files there as soon as the
              // constructor returns. The captured reference is used only during the base
              // constructor.
              std::filesystem::create_directories(textfileDirectory(directory));
              return std::vector<std::string>{
                  NODE_EXPORTER_PROGRAM, "--web.listen-address=127.0.0.1:" + std::to_string(port),
                  "--collector.disable-defaults", "--collector.textfile",
                  "--collector.textfile.directory=" + textfileDirectory(directory).string()};
          },
          "/metrics")
{
}

PrometheusServer::PrometheusServer(const ScratchDirectory &directory, const std::string &pushgatewayAddress)
    : ServerProcess(
          directory, "prometheus",
          [&](int port) {
              const auto config = directory / "prometheus.yml";
              // Without honor_labels, Prometheus would rename the pushed job and instance labels
              // to exported_job and exported_instance and put its own in their place.
              writeTextFile(config, "global:\n"
                                    "  scrape_interval: 1s\n"
                                    "scrape_configs:\n"
                                    "  - job_name: pushgateway\n"
                                    "    honor_labels: true\n"
                                    "    static_configs:\n"
                                    "      - targets: [\"" + pushgatewayAddress + "\"]\n");
              return std::vector<std::string>{
                  PROMETHEUS_PROGRAM, "--config.file=" + config.string(),
                  "--storage.tsdb.path=" + (directory / "prometheus-data").string(),
                  "--web.listen-address=127.0.0.1:" + std::to_string(port)};
          },
          "/-/ready")
{
}

SilentListener::SilentListener()
{
    socket_ = boundSocket(port_);
    // The kernel completes connections into the backlog without an accept, so a client connects
    // and then waits for a reply until its own timeout.
    if (socket_ >= 0 && listen(socket_, 16) != 0)
        ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port_;
}

SilentListener::~SilentListener()
{
    if (socket_ >= 0)
        close(socket_);
}

std::string SilentListener::url() const
{
    return loopbackUrl(port_);
}
