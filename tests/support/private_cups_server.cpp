/*
 * Runs a CUPS scheduler of the test's own on a loopback port, with its configuration, spool and
 * logs in a temporary folder, and points the CUPS client library at it. The constructor makes the
 * folder, picks the port, writes the configuration and starts the daemon; the first step that
 * fails leaves its reason in m_error and ends the sequence. Queues print into files, so a test
 * sends its job, calls WaitUntilIdle and then reads the file OutputOf names. The destructor ends
 * the daemon before it removes the folder.
 */
#include "tests/support/private_cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

namespace fs = std::filesystem;

constexpr const char* CupsDaemon = "/usr/sbin/cupsd";
constexpr auto StartTimeout = std::chrono::seconds(20);

// A queue description whose only filter passes raw data through unchanged.
constexpr const char* PassThroughPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAWFILE.PPD"
*Manufacturer: "Test"
*Product: "(Raw)"
*ModelName: "Raw pass-through"
*ShortNickName: "Raw pass-through"
*NickName: "Raw pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)ppd";

// The address keeps port 0, which has the kernel choose a free port on bind; getsockname then
// tells which. The socket is closed again because the daemon must bind the port itself. 0 means
// that no port was found.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Start polls with this: a completed connection shows that the daemon is listening. Nothing is
// sent, and a socket that cannot be made counts as not listening yet.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The last 2000 bytes at most: a log of 5000 bytes is given from byte 3000 on. A file that does
// not exist gives an empty text, so this can be called before the daemon has logged anything.
std::string Tail(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// A scheduler started by root runs its filters as the user "lp", who must reach the spool files:
// a test's own temporary folder is private, /tmp is open to every user.
fs::path ServerParentFolder() {
    return ::geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
}

} // namespace

PrivateCupsServer::PrivateCupsServer(const std::vector<Queue>& queues) {
    std::string pattern = ServerParentFolder() / "cam_cups_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("no temporary folder");
        return;
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real name. m_root is set
    // only after that succeeded, because Fail takes an empty m_root to mean that there is no log
    // to quote.
    m_root = pattern;
    m_port = FreeLoopbackPort();
    if (m_port == 0) {
        Fail("no free loopback port");
        return;
    }
    if (WriteConfiguration(queues) && Start()) {
        // Client calls are redirected only once the daemon answers. CUPS keeps this setting per
        // thread, so another thread of the test that prints must set it as well.
        cupsSetServer(Address().c_str());
    }
}

PrivateCupsServer::~PrivateCupsServer() {
    // The test matters: kill with -1 would signal every process it may reach, and Start sets -1
    // when no daemon is left. Waiting after the signal ensures that the daemon no longer writes
    // into the folder when it is removed.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    cupsSetServer(nullptr);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void PrivateCupsServer::Fail(const std::string& why) {
    m_error = why;
    if (!m_root.empty()) {
        m_error += "\nerror log:\n" + Tail(m_root / "log" / "error_log");
    }
}

// Modes are set by chmod, since the umask would take bits from those given at creation. The root,
// private from mkdtemp, is opened so that filters under another user can pass through; they also
// need to write to tmp and out. Queue names go unescaped into the configuration and into file
// names, so they must have no spaces, slashes or line breaks.
bool PrivateCupsServer::WriteConfiguration(const std::vector<Queue>& queues) {
    for (const char* folder : {"spool", "cache", "state", "tmp", "log", "out", "ppd"}) {
        fs::create_directories(m_root / folder);
    }
    ::chmod(m_root.c_str(), 0755);
    ::chmod((m_root / "tmp").c_str(), 01777);
    ::chmod((m_root / "out").c_str(), 0777);
    const std::string root = m_root.string();
    std::string printers;
    for (const Queue& queue : queues) {
        printers += "<Printer " + queue.name + ">\nInfo " + queue.info + "\nDeviceURI file://" +
                    OutputOf(queue.name).string() +
                    "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
        // The scheduler finds a queue's description by name, as ppd/<queue>.ppd under ServerRoot,
        // so the file name must match the Printer entry.
        if (!WriteText(m_root / "ppd" / (queue.name + ".ppd"),
                       queue.ppd.empty() ? std::string(PassThroughPpd) : queue.ppd)) {
            Fail("cannot write the queue descriptions");
            return false;
        }
    }
    // ServerRoot is where the scheduler looks for printers.conf and the ppd folder, which ties the
    // three files together. Jobs need no login, and the Listen line admits connections over
    // loopback only. The first file that cannot be written stops the chain.
    const bool written =
        WriteText(m_root / "cupsd.conf",
                  "Listen 127.0.0.1:" + std::to_string(m_port) +
                      "\nLogLevel info\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                      "  </Limit>\n</Policy>\n") &&
        WriteText(m_root / "cups-files.conf",
                  "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                      "/cache\nStateDir " + root + "/state\nTempDir " + root + "/tmp\nErrorLog " +
                      root + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " +
                      root +
                      "/log/page_log\nFileDevice Yes\nServerBin /usr/lib/cups\n"
                      "DataDir /usr/share/cups\n") &&
        WriteText(m_root / "printers.conf", printers);
    if (!written) {
        Fail("cannot write the configuration");
    }
    return written;
}

bool PrivateCupsServer::Start() {
    if (::access(CupsDaemon, X_OK) != 0) {
        Fail(std::string(CupsDaemon) + " is missing (Debian package cups-daemon)");
        return false;
    }
    std::string daemon = CupsDaemon;
    // Without -f the daemon would go to the background under another process id, and m_pid could
    // serve neither waitpid nor kill.
    std::string foreground = "-f";
    std::string configFlag = "-c";
    std::string config = (m_root / "cupsd.conf").string();
    std::string filesFlag = "-s";
    std::string files = (m_root / "cups-files.conf").string();
    // posix_spawn wants writable char pointers, hence the named strings above, which must outlive
    // the call.
    char* argv[] = {daemon.data(), foreground.data(), configFlag.data(),
                    config.data(), filesFlag.data(),  files.data(),
                    nullptr};
    if (posix_spawn(&m_pid, CupsDaemon, nullptr, nullptr, argv, environ) != 0) {
        m_pid = -1;
        Fail("cupsd could not be started");
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the call gives 0 while the daemon runs. Once it returns the id, the process
        // is reaped and the number may be reused, so m_pid is cleared to keep the destructor from
        // signalling it.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            Fail("cupsd ended at once");
            return false;
        }
        if (Accepts(m_port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // m_pid is kept here, as the daemon still runs and the destructor has to end it.
    Fail("cupsd did not listen in time");
    return false;
}

fs::path PrivateCupsServer::OutputOf(const std::string& queue) const {
    return m_root / "out" / (queue + ".bin");
}

// Asks for the active jobs of all queues and all users every 50 ms. A failed query gives -1, which
// counts as not idle and is tried again until the time is up. A timeout of zero returns false
// without asking.
bool PrivateCupsServer::WaitUntilIdle(std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        const int active =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        // The list is freed on every round; after an error the count passed is 0, as a negative
        // one describes no jobs.
        cupsFreeJobs(active > 0 ? active : 0, jobs);
        if (active == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace test_support
