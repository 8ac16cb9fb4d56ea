#pragma once
// The layer display table of a drawing: the order in which layers are listed and the display
// flags of every layer and pen. Layer 0 is the main (machining) layer, layer 1 the sub layer.

#include <array>
#include <cstdint>

namespace model {

constexpr int LayerCount = 128;
constexpr int PenCount = 12;

// Layer flag bits.
constexpr uint8_t LayerEditable = 1;
constexpr uint8_t LayerShown = 2;
constexpr uint8_t LayerThirdFlag = 4; // set in new drawings; carried, not interpreted here
// Pen flag bits.
constexpr uint8_t PenShown = 1;
// Every flag a new sheet gives layers and pens.
constexpr uint8_t AllDisplayFlags = 7;

constexpr int MainLayer = 0;
constexpr int SubLayer = 1;

struct LayerDisplayTable {
    std::array<uint8_t, 4> reservedHead{};
    std::array<uint8_t, LayerCount> order{};    // position -> layer
    std::array<uint8_t, LayerCount> position{}; // layer -> position
    std::array<uint8_t, LayerCount> layerFlags{};
    std::array<uint8_t, PenCount> penFlags{}; // pen n at index n - 1
    std::array<uint8_t, 244> reservedTail{};

    bool IsLayerShown(int layer) const;
    // Pens outside 1 to 12 count as shown: they have no flags.
    bool IsPenShown(int pen) const;
    // The order of the layer lists: the bit layers 64, 32, ..., 1 first, then the other layers
    // from 3 to 127, and the main layer last.
    void SetStandardOrder();

    bool operator==(const LayerDisplayTable&) const = default;
};

} // namespace model
