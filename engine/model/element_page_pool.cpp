#include "engine/model/element_page_pool.h"

#include <bit>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/model/element_list.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CORVEX_POISON_PAGE(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CORVEX_UNPOISON_PAGE(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CORVEX_POISON_PAGE(p, n) ((void)(p), (void)(n))
#define CORVEX_UNPOISON_PAGE(p, n) ((void)(p), (void)(n))
#endif

namespace model {
namespace {

// Blocks are aligned to their size, so a page finds its block by its address. They are not
// offered to the kernel as huge pages: that saved a third of the first touch, but every walk
// over the records was a quarter slower, and a drawing is walked far more often than filled.
constexpr uintptr_t PageBlockBytes = uintptr_t{2} << 20;
constexpr std::align_val_t BlockAlignment{PageBlockBytes};
constexpr uint32_t PagesPerBlock = PageBlockBytes / ElementPageBytes;
constexpr uint32_t AllPagesFree = PagesPerBlock == 32 ? UINT32_MAX : (1u << PagesPerBlock) - 1;
// Blocks kept without any page in use: enough for the next drawing of ordinary size to start on
// mapped memory, little enough not to matter after a large drawing is closed.
constexpr int KeptFreeBlocks = 8;

static_assert(PageBlockBytes % ElementPageBytes == 0 && PagesPerBlock <= 32);

class PagePool {
public:
    uint8_t* Acquire() {
        std::lock_guard lock(m_mutex);
        uint8_t* page = TakeFreePage();
        if (page == nullptr) {
            page = TakeFromNewBlock();
        }
        if (page != nullptr) {
            CORVEX_UNPOISON_PAGE(page, ElementPageBytes);
        }
        return page;
    }

    void Release(uint8_t* page) {
        if (page == nullptr) {
            return;
        }
        std::lock_guard lock(m_mutex);
        const uintptr_t address = reinterpret_cast<uintptr_t>(page);
        const uintptr_t base = address & ~(PageBlockBytes - 1);
        auto block = m_freePages.find(base);
        if (block == m_freePages.end()) {
            return;
        }
        CORVEX_POISON_PAGE(page, ElementPageBytes);
        const uint32_t was = block->second;
        block->second |= 1u << ((address - base) / ElementPageBytes);
        if (was == 0) {
            m_withFreePages.push_back(base);
        }
        if (block->second == AllPagesFree && ++m_emptyBlocks > KeptFreeBlocks) {
            ReturnBlock(block);
        }
    }

private:
    // The lowest free page of a block that has one; blocks in the list may have filled up or been
    // returned since they were put there.
    uint8_t* TakeFreePage() {
        while (!m_withFreePages.empty()) {
            const uintptr_t base = m_withFreePages.back();
            auto block = m_freePages.find(base);
            if (block == m_freePages.end() || block->second == 0) {
                m_withFreePages.pop_back();
                continue;
            }
            if (block->second == AllPagesFree) {
                --m_emptyBlocks;
            }
            const int slot = std::countr_zero(block->second);
            block->second &= ~(1u << slot);
            if (block->second == 0) {
                m_withFreePages.pop_back();
            }
            return reinterpret_cast<uint8_t*>(base) + slot * ElementPageBytes;
        }
        return nullptr;
    }

    // Blocks come through the program's allocation functions, as the rest of a drawing's memory
    // does, so that whatever bounds those bounds the pages too; no memory gives no page.
    uint8_t* TakeFromNewBlock() {
        void* memory = ::operator new(PageBlockBytes, BlockAlignment, std::nothrow);
        if (memory == nullptr) {
            return nullptr;
        }
        const auto base = reinterpret_cast<uintptr_t>(memory);
        try {
            m_freePages[base] = AllPagesFree;
            m_withFreePages.push_back(base);
        } catch (const std::bad_alloc&) {
            m_freePages.erase(base);
            ::operator delete(memory, BlockAlignment);
            return nullptr;
        }
        CORVEX_POISON_PAGE(memory, PageBlockBytes);
        ++m_emptyBlocks;
        return TakeFreePage();
    }

    void ReturnBlock(std::unordered_map<uintptr_t, uint32_t>::iterator block) {
        void* memory = reinterpret_cast<void*>(block->first);
        CORVEX_UNPOISON_PAGE(memory, PageBlockBytes);
        ::operator delete(memory, BlockAlignment);
        m_freePages.erase(block);
        --m_emptyBlocks;
    }

    std::mutex m_mutex;
    // Each block by its address, with one bit per page that is free.
    std::unordered_map<uintptr_t, uint32_t> m_freePages;
    std::vector<uintptr_t> m_withFreePages;
    int m_emptyBlocks = 0;
};

PagePool& Pool() {
    static PagePool* pool = new PagePool;
    return *pool;
}

} // namespace

uint8_t* AcquireElementPage() {
    return Pool().Acquire();
}

void ReleaseElementPage(uint8_t* page) {
    Pool().Release(page);
}

} // namespace model
