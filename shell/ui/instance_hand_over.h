#pragma once
// "corvex FILE" while corvex runs opens FILE in the running program: the second start hands the
// path to the first over a local socket beside the instance lock and ends. The socket lives in
// the user's runtime folder and is open to the user only; the second start talks only to a
// socket the user owns.

#include <QLocalServer>
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

namespace shell {

// The socket beside the lock file: its name with the extension ".socket".
std::filesystem::path HandOverSocketPath(const std::filesystem::path& lockFile);

// Sends the path (made absolute against the current folder) to the program listening on the
// socket; true when it was delivered whole.
bool HandOverToRunningInstance(const std::filesystem::path& socket,
                               const std::filesystem::path& file);

// The running program's side: each delivered path is given to open, from the event loop.
class HandOverServer : public QObject {
    Q_OBJECT
public:
    using OpenFile = std::function<void(const std::filesystem::path& file)>;
    explicit HandOverServer(OpenFile open, QObject* parent = nullptr);
    // False when the socket cannot be made (then no later start can hand anything over).
    bool Listen(const std::filesystem::path& socket);

private:
    void Accept();

    OpenFile m_open;
    QLocalServer m_server;
};

} // namespace shell
