#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/app_folders.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* LockFileName = "hKSCADInstance.lock";
// Names of the private folder tried in turn: a name another user took first is passed over.
constexpr int PrivateFolderNames = 10;

} // namespace

fs::path InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return fs::path(runtime) / LockFileName;
    }
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        temporary = "/tmp";
    }
    const std::string base = "corvex-" + std::to_string(geteuid());
    for (int n = 0; n < PrivateFolderNames; ++n) {
        const fs::path folder = temporary / (n == 0 ? base : base + "." + std::to_string(n));
        if (platform::EnsurePrivateFolder(folder)) {
            return folder / LockFileName;
        }
    }
    // Every name taken by someone else: the user's own state folder under the home folder, which
    // nobody else can take.
    const fs::path own =
        platform::ResolveAppFolders(platform::CorvexProgram, {}).autoSaveFolder.parent_path();
    std::error_code ignored;
    fs::create_directories(own.parent_path(), ignored);
    platform::EnsurePrivateFolder(own);
    return own / LockFileName;
}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire(const fs::path& lockFile) {
    if (Held()) {
        return true;
    }
    int descriptor = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

void InstanceLock::Release() {
    if (!Held()) {
        return;
    }
    flock(m_descriptor, LOCK_UN);
    close(m_descriptor);
    m_descriptor = -1;
}

} // namespace shell
