/*
 * One piece at a time passes between the two threads: Write sets m_piece and m_busy under the
 * mutex, Run writes the piece and clears m_busy, and one condition variable signals both changes.
 * Only a view is handed over, so the caller must leave the bytes unchanged until the next Write or
 * Finish returns.
 */
#include "exchange/dxf12/dxf_r12_writer_thread.h"

#include <system_error>

namespace exchange {

DxfR12WriterThread::DxfR12WriterThread(DxfR12Sink& target) : m_target(target) {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Written on the caller's thread instead.
    }
}

DxfR12WriterThread::~DxfR12WriterThread() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool DxfR12WriterThread::Write(std::string_view bytes) {
    if (!m_thread.joinable()) {
        // After a failure the short circuit keeps later pieces from the target.
        m_failed = m_failed || !m_target.Write(bytes);
        return !m_failed;
    }
    std::unique_lock lock(m_mutex);
    if (!WaitIdle(lock)) {
        return false;
    }
    m_piece = bytes;
    m_busy = true;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool DxfR12WriterThread::Finish() {
    if (!m_thread.joinable()) {
        return !m_failed;
    }
    std::unique_lock lock(m_mutex);
    return WaitIdle(lock);
}

bool DxfR12WriterThread::WaitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return !m_busy; });
    return !m_failed;
}

// Writes each piece handed over until told to stop; a piece handed over before is written first.
void DxfR12WriterThread::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_stopping; });
        if (!m_busy) {
            return;
        }
        const std::string_view piece = m_piece;
        // m_busy stays true while the mutex is released, which keeps Write from replacing the
        // piece meanwhile.
        lock.unlock();
        const bool written = m_target.Write(piece);
        lock.lock();
        m_failed = m_failed || !written;
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace exchange
