/*
 * Tests the pool that hands out memory pages of ElementPageBytes each. One test fills several
 * hundred pages to show that none overlap, the other that released pages are reused first. Both
 * release each page they acquired exactly once.
 */
#include "engine/model/element_page_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "engine/model/element_list.h"

namespace model {
namespace {

// More pages than several blocks hold, so that blocks fill, empty and go back to the system.
constexpr int ManyPages = 600;

TEST(ElementPagePool, PagesAreDistinctWholeAndWritable) {
    std::vector<uint8_t*> pages;
    for (int i = 0; i < ManyPages; ++i) {
        uint8_t* page = AcquireElementPage();
        ASSERT_NE(page, nullptr);
        // The pattern repeats after 256 pages (page 256 gets 0 like page 0), so the distance check
        // below is needed as well to tell pages apart.
        std::memset(page, i & 0xFF, ElementPageBytes);
        pages.push_back(page);
    }
    std::vector<uint8_t*> sorted = pages;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<ptrdiff_t>(ElementPageBytes));
    }
    for (int i = 0; i < ManyPages; ++i) {
        EXPECT_EQ(pages[static_cast<size_t>(i)][ElementPageBytes - 1], i & 0xFF) << i;
    }
    for (uint8_t* page : pages) {
        ReleaseElementPage(page);
    }
}

TEST(ElementPagePool, ReleasedPagesAreHandedOutAgainBeforeNewOnes) {
    std::vector<uint8_t*> pages;
    for (int i = 0; i < 40; ++i) {
        pages.push_back(AcquireElementPage());
    }
    const std::set<uint8_t*> released(pages.begin() + 10, pages.begin() + 30);
    for (uint8_t* page : released) {
        ReleaseElementPage(page);
    }
    for (size_t i = 0; i < released.size(); ++i) {
        uint8_t* page = AcquireElementPage();
        EXPECT_TRUE(released.contains(page));
        // Slots 10 to 29 still hold released pointers; overwriting them lets the final loop
        // release each page once.
        pages[10 + i] = page;
    }
    for (uint8_t* page : pages) {
        ReleaseElementPage(page);
    }
    ReleaseElementPage(nullptr);
}

} // namespace
} // namespace model
