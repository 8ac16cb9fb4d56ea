/*
 * Keeps names in their stored form and handles the five work tables as one unit. Assign and the
 * table lookups share Fit, so both sides of a comparison are cut alike. Allocation is all or
 * nothing.
 */
#include "exchange/dxf12/dxf_work_buffers.h"

#include "exchange/text/exchange_text_converter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace exchange {

std::string_view DxfName::Fit(std::string_view name) {
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    // Even a double-byte character at its end leaves such a name whole.
    if (name.size() < FieldSize - 1) {
        return name;
    }
    size_t end = 0;
    while (end < name.size()) {
        size_t width = IsExchangeLeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1;
        // After 78 single bytes a double-byte character would end at 80, past the 79 allowed, so
        // the name stops at 78.
        if (end + width > FieldSize - 1) {
            break;
        }
        end = std::min(end + width, name.size());
    }
    return name.substr(0, end);
}

void DxfName::Assign(std::string_view name) {
    std::string_view fitted = Fit(name);
    // The fill comes before the copy, so the name passed in must not be a view of this same
    // object.
    m_bytes.fill('\0');
    std::memcpy(m_bytes.data(), fitted.data(), fitted.size());
    m_length = static_cast<uint8_t>(fitted.size());
}

std::string_view DxfName::View() const {
    return std::string_view(m_bytes.data(), m_length);
}

bool AllocDxfWorkBuffers(DxfWorkBuffers& buffers) {
    try {
        buffers.lineTypes.Allocate();
        buffers.layers.Allocate();
        buffers.styles.Allocate();
        buffers.blockElements.Allocate();
        buffers.blocks.Allocate();
    } catch (const std::bad_alloc&) {
        // Release also works on tables the failed attempt never reached.
        FreeDxfWorkBuffers(buffers);
        return false;
    }
    buffers.lineTypes.Clear();
    buffers.layers.Clear();
    buffers.styles.Clear();
    buffers.blockElements.Clear();
    buffers.blocks.Clear();
    return true;
}

void FreeDxfWorkBuffers(DxfWorkBuffers& buffers) {
    buffers.lineTypes.Release();
    buffers.layers.Release();
    buffers.styles.Release();
    buffers.blockElements.Release();
    buffers.blocks.Release();
}

} // namespace exchange
