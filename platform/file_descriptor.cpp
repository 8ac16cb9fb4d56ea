/*
 * Closes owned descriptors on destruction or reassignment, and lifts the soft open-file limit to
 * the hard one.
 */
#include "platform/file_descriptor.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // Takes over the old descriptor, closing it on leaving this block, after m_fd holds the
        // new one.
        const FileDescriptor previous(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

bool RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace platform
