// The processor time a save spends waiting for a lock name another holds, on a machine with many
// other locks: a wait of one second per iteration, beside a save's hold (the name open for
// writing, so the machine's list of locks is never read) and beside a hold through the name open
// read-only by one who may write the drawing (the list is read at growing pauses).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/file_replacement.h"
#include "platform/save_lock.h"

namespace {

namespace fs = std::filesystem;

// A folder of count files, each held locked while it lasts.
class OtherLocks {
public:
    explicit OtherLocks(int count) : m_folder(fs::temp_directory_path() / "corvex_lock_bench") {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "others");
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(count) + 256);
        setrlimit(RLIMIT_NOFILE, &limit);
        for (int n = 0; n < count; ++n) {
            const fs::path file = m_folder / "others" / std::to_string(n);
            m_files.emplace_back(open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
            flock(m_files.back().Get(), LOCK_EX | LOCK_NB);
        }
    }
    ~OtherLocks() {
        m_files.clear();
        fs::remove_all(m_folder);
    }
    OtherLocks(const OtherLocks&) = delete;
    OtherLocks& operator=(const OtherLocks&) = delete;

    fs::path Target() const { return m_folder / "plan.vkt"; }

private:
    fs::path m_folder;
    std::vector<platform::FileDescriptor> m_files;
};

void BM_WaitBesideASavesHold(benchmark::State& state) {
    const OtherLocks others(static_cast<int>(state.range(0)));
    platform::SaveLock holder;
    holder.Take(others.Target(), std::chrono::milliseconds(0));
    for (auto _ : state) {
        platform::SaveLock waiting;
        benchmark::DoNotOptimize(waiting.Take(others.Target(), std::chrono::seconds(1)));
    }
}

void BM_WaitBesideAReadOnlyHold(benchmark::State& state) {
    const OtherLocks others(static_cast<int>(state.range(0)));
    const fs::path lockName = platform::SaveLockPath(others.Target());
    close(open(lockName.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    const platform::FileDescriptor holder(open(lockName.c_str(), O_RDONLY | O_CLOEXEC));
    flock(holder.Get(), LOCK_EX | LOCK_NB);
    for (auto _ : state) {
        platform::SaveLock waiting;
        benchmark::DoNotOptimize(waiting.Take(others.Target(), std::chrono::seconds(1)));
    }
}

BENCHMARK(BM_WaitBesideASavesHold)
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitBesideAReadOnlyHold)
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
