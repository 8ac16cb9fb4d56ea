#pragma once
// The owning list shared by the object model's lists of handles, points, multiline vertex
// parameters and hatch boundary edges: items in the order of addition, each owned by the list.

#include <memory>
#include <utility>
#include <vector>

namespace dwg {

template <typename Item> class CDwgPtrList {
public:
    // Slots taken at the first addition: most objects of a drawing never fill most of their
    // lists (reactors, say), and an empty list allocates nothing.
    static constexpr int InitialSlots = 10;

    CDwgPtrList() = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Null for an index outside 0 .. count - 1.
    Item* GetAt(int index) const {
        return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get()
                                                : nullptr;
    }

    // Returns the new count, so the first item added gives 1.
    int Add(std::unique_ptr<Item> item) {
        if (m_items.capacity() == 0) {
            m_items.reserve(InitialSlots);
        }
        m_items.push_back(std::move(item));
        return GetCount();
    }

    // Deletes item index; an index outside the list changes nothing.
    void RemoveAt(int index) {
        if (index >= 0 && index < GetCount()) {
            m_items.erase(m_items.begin() + index);
        }
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};

} // namespace dwg
