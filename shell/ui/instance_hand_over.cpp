/*
 * Passes a file path from a second start of the program to the one already running, as one line of
 * text over a local socket. Both sides get the socket's place from HandOverSocketPath. The sender
 * refuses what the line cannot carry; the server collects bytes up to the newline and opens the
 * path later from its event loop.
 */
#include "shell/ui/instance_hand_over.h"

#include <QLocalSocket>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace fs = std::filesystem;

namespace {

// The longest path a message carries, and how long a start waits for the running program.
constexpr qint64 MaxMessageBytes = 4096;
// Counts for each single wait, not for the whole hand-over.
constexpr int WaitMilliseconds = 3000;

// lstat looks at the entry itself, so a symbolic link to a socket does not pass.
bool OwnedSocket(const fs::path& socket) {
    struct stat status {};
    return lstat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == geteuid();
}

} // namespace

fs::path HandOverSocketPath(const fs::path& lockFile) {
    fs::path socket = lockFile;
    return socket.replace_extension(".socket");
}

bool HandOverToRunningInstance(const fs::path& socket, const fs::path& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    const std::string message = absolute.string() + "\n";
    // The newline ends the message, so a path holding one would arrive cut. The limit counts the
    // newline: a path has at most 4095 bytes.
    if (error || absolute.string().find('\n') != std::string::npos ||
        static_cast<qint64>(message.size()) > MaxMessageBytes || !OwnedSocket(socket)) {
        return false;
    }
    QLocalSocket connection;
    connection.connectToServer(QString::fromStdString(socket.string()));
    if (!connection.waitForConnected(WaitMilliseconds)) {
        return false;
    }
    const qint64 written = connection.write(message.data(), static_cast<qint64>(message.size()));
    if (written != static_cast<qint64>(message.size())) {
        return false;
    }
    // write only queues the bytes; without this loop the connection could be dropped before they
    // are sent.
    while (connection.bytesToWrite() > 0) {
        if (!connection.waitForBytesWritten(WaitMilliseconds)) {
            return false;
        }
    }
    connection.disconnectFromServer();
    return true;
}

HandOverServer::HandOverServer(OpenFile open, QObject* parent)
    : QObject(parent), m_open(std::move(open)) {
    // Must come before Listen, because the access option takes effect when the socket is made.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &HandOverServer::Accept);
}

bool HandOverServer::Listen(const fs::path& socket) {
    // Whoever made a socket left there has ended: this program holds the instance lock.
    QLocalServer::removeServer(QString::fromStdString(socket.string()));
    return m_server.listen(QString::fromStdString(socket.string()));
}

void HandOverServer::Accept() {
    while (QLocalSocket* connection = m_server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        // Shared by the calls of readMore, since a path may arrive in several pieces.
        auto received = std::make_shared<QByteArray>();
        auto readMore = [this, connection, received] {
            *received += connection->read(MaxMessageBytes + 1 - received->size());
            // "/a/b.dxf" and its newline give end 8. Without a newline it waits for more, until
            // 4097 bytes show that the message is too long.
            const qsizetype end = received->indexOf('\n');
            if (end < 0 && received->size() <= MaxMessageBytes) {
                return;
            }
            connection->disconnectFromServer();
            if (end <= 0) {
                return; // too long, or empty: no path
            }
            const fs::path file(received->left(end).toStdString());
            received->clear();
            // A relative path would be resolved against this program's folder, not the sender's.
            if (file.is_absolute()) {
                // Opened from the event loop, not inside the socket's own signal.
                QTimer::singleShot(0, this, [this, file] { m_open(file); });
            }
        };
        connect(connection, &QLocalSocket::readyRead, this, readMore);
        // Bytes that came before the connect above raise no further signal for themselves.
        if (connection->bytesAvailable() > 0) {
            readMore();
        }
    }
}

} // namespace shell
