#pragma once
// Hands the stream's full buffers to one writer thread, so that copying a buffer into the file
// overlaps making the next one.

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "exchange/dxf12/dxf_r12_group_writer.h"

namespace exchange {

// A sink that writes to target on its own thread. Write waits for the piece before, hands over
// the new one and returns at once: false when a piece before failed, so the stream stops one
// buffer after the failure. Without a thread (none could be started) the pieces are written in
// turn. target is used by the thread alone until Finish returns or the sink is destroyed.
class DxfR12WriterThread final : public DxfR12Sink {
public:
    explicit DxfR12WriterThread(DxfR12Sink& target);
    ~DxfR12WriterThread() override;
    DxfR12WriterThread(const DxfR12WriterThread&) = delete;
    DxfR12WriterThread& operator=(const DxfR12WriterThread&) = delete;

    bool Write(std::string_view bytes) override;
    bool Finish() override;

private:
    void Run();
    // Waits until the thread holds no piece; false when a piece failed.
    bool WaitIdle(std::unique_lock<std::mutex>& lock);

    DxfR12Sink& m_target;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string_view m_piece; // handed over, not yet written
    bool m_busy = false;
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace exchange
