#pragma once
// A CUPS scheduler of the test's own: cupsd from the system's cups package, started in the
// foreground on a free loopback port with a configuration in a temporary folder, so no system
// printer and no root rights are involved. Its queues write what they receive into files
// (device file:), through the stock pass-through filter (raw data and PDF alike): a queue without
// any filter would accept a job and write nothing to a file device. The client library of this
// process is pointed at it for the life of the object.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class PrivateCupsServer {
public:
    struct Queue {
        std::string name;
        std::string info; // printer-info
        std::string ppd;  // the queue's description; empty for the pass-through one
    };

    explicit PrivateCupsServer(const std::vector<Queue>& queues);
    ~PrivateCupsServer();
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    bool Running() const { return m_pid > 0 && m_error.empty(); }
    // Why the server did not start, with the end of its error log.
    const std::string& Error() const { return m_error; }

    // "127.0.0.1:port", for CUPS_SERVER.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The file the queue's device writes.
    std::filesystem::path OutputOf(const std::string& queue) const;
    // Waits until the server has no unfinished job; false when that takes too long.
    bool WaitUntilIdle(std::chrono::seconds timeout) const;

private:
    bool WriteConfiguration(const std::vector<Queue>& queues);
    bool Start();
    void Fail(const std::string& why);

    std::filesystem::path m_root;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_error;
};

} // namespace test_support
