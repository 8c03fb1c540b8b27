// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lab's real servers for tests: Prometheus's Pushgateway, node_exporter
// with only its textfile collector, and Prometheus itself, each started on
// 127.0.0.1 on a free port, waited for until it answers (within a bound),
// and always stopped at the end of the test, also when it fails.

#include "CheckProcess.h"
#include "HttpRequest.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Generous: a server starts in well under a second on an idle machine.
inline constexpr std::chrono::seconds ServerStartBound{60};

// A GET with a bound of its own, for reading the servers back.
check::HttpResponse httpGet(const std::string &url);

// A port on 127.0.0.1 that nothing listens on at the moment.
int freePort();

// A server process; its standard output and error go to <name>.log in the
// directory.
class ServerProcess {
public:
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;
    // Stopped with SIGTERM; killed if it has not ended within a bound.
    ~ServerProcess();

    // http://127.0.0.1:<port>
    const std::string &url() const { return url_; }
    std::string address() const;
    // The server's own output, for a failure's message.
    std::string log() const;

protected:
    // Starts the server with arguments that name `port`, and waits until
    // readyPath answers 200. A port taken in the meantime gives a new one;
    // a server that never answers fails the test.
    ServerProcess(const ScratchDirectory &directory, const std::string &name,
                  const std::function<std::vector<std::string>(int port)> &arguments,
                  const std::string &readyPath);

private:
    void start(const std::vector<std::string> &argv);
    void stop();
    bool waitUntilReady(const std::string &readyPath);
    bool running();

    const ScratchDirectory &directory_;
    std::string name_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string url_;
};

class PushgatewayServer : public ServerProcess {
public:
    explicit PushgatewayServer(const ScratchDirectory &directory);
};

// Serves the *.prom files of textfileDirectory, nothing else.
class NodeExporterServer : public ServerProcess {
public:
    explicit NodeExporterServer(const ScratchDirectory &directory);
    static std::filesystem::path textfileDirectory(const ScratchDirectory &directory);
};

// Scrapes the Pushgateway at `address` every second, keeping its labels.
class PrometheusServer : public ServerProcess {
public:
    PrometheusServer(const ScratchDirectory &directory, const std::string &pushgatewayAddress);
};

// A socket that listens on 127.0.0.1 but never accepts or answers: a
// server that hangs.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    std::string url() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
