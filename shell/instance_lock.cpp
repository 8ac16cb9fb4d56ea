#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace shell {

namespace fs = std::filesystem;

fs::path InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return fs::path(runtime) / "hKSCADInstance.lock";
    }
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        temporary = "/tmp";
    }
    return temporary / ("hKSCADInstance-" + std::to_string(geteuid()) + ".lock");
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
