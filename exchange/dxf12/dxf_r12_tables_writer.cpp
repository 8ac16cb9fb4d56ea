// The HEADER, TABLES and BLOCKS sections of a DXF R12 file, and the collection pass that finds
// the line types and text styles of the elements to be written.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/element_list.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "exchange/dxf12/dxf_group_codes.h"
#include "exchange/dxf12/dxf_r12_write_context.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "exchange/text/own_application.h"

namespace exchange {
namespace {

// How each drawing line type is written: its description, the fixed fractions of the pitch that
// its dashes (positive) and gaps (negative) take in the compatibility form, and the first slot of
// its dash percentages.
struct LineTypePattern {
    std::string_view description;
    int elements;
    std::array<double, 6> fractions;
    int firstSlot;
};

constexpr std::array<LineTypePattern, 8> LineTypePatterns = {{
    {"Solid line", 0, {}, 0},
    {"HIDDEN", 2, {0.6, -0.4}, 4},
    {"CENTER", 4, {0.7, -0.1, 0.1, -0.1}, 6},
    {"PHANTOM", 6, {0.75, -0.05, 0.05, -0.05, 0.05, -0.05}, 10},
    {"DOTX2", 2, {0.05, -0.95}, 16},
    {"HIDDENX2", 2, {0.8, -0.2}, 18},
    {"CENTERX2", 4, {0.85, -0.05, 0.05, -0.05}, 20},
    {"PHANTOMX2", 6, {0.9, -0.02, 0.02, -0.02, 0.02, -0.02}, 24},
}};

constexpr double NarrowWidthFactor = 0.82;

std::string Numbered(std::string_view prefix, size_t n) {
    return std::string(prefix) + std::to_string(n);
}

void CollectLineType(DxfR12WriteContext& context, int16_t lineType, double pitch) {
    if (lineType == 0) {
        pitch = 0.0;
    }
    if (context.FindLineType(lineType, pitch) >= 0) {
        return;
    }
    // One place stays for CONTINUOUS, which every layer names and the table always ends with.
    const bool continuousHeld = lineType == 0 || context.FindLineType(0, 0.0) >= 0;
    if (context.lineTypes.size() + (continuousHeld ? 0 : 1) < DxfR12LineTypeCapacity) {
        context.lineTypes.push_back({lineType, pitch});
    }
}

void CollectStyle(DxfR12WriteContext& context, const model::ElementRecord& record) {
    if (context.styles.size() >= DxfR12StyleCapacity) {
        return;
    }
    const DxfR12StyleEntry key = DxfR12StyleOf(record);
    if (context.FindStyle(key) < 0) {
        context.styles.push_back(key);
    }
}

bool WriteVportTable(DxfR12WriteContext& c) {
    const model::WindowLimits& p = c.document.paperLimits;
    double w = p.x1 - p.x0;
    double h = p.y1 - p.y0;
    return c.Groups({{0, "TABLE"}, {2, "VPORT"}, {70, 1}}) &&
           c.Groups({{0, "VPORT"},
                     {2, "*ACTIVE"},
                     {70, 0},
                     {10, 0.0},
                     {20, 0.0},
                     {11, 1.0},
                     {21, 1.0},
                     {12, (p.x0 + p.x1) / 2},
                     {22, (p.y0 + p.y1) / 2},
                     {13, 0.0},
                     {23, 0.0},
                     {14, 10.0},
                     {24, 10.0},
                     {15, 10.0},
                     {25, 10.0},
                     {16, 0.0},
                     {26, 0.0},
                     {36, 1.0},
                     {17, 0.0},
                     {27, 0.0},
                     {37, 0.0},
                     {40, w > h ? w : h},
                     {41, h != 0 ? w / h : 1.0},
                     {42, 50.0},
                     {43, 0.0},
                     {44, 0.0},
                     {50, 0.0},
                     {51, 0.0},
                     {71, 0},
                     {72, 1000},
                     {73, 1},
                     {74, 3},
                     {75, 0},
                     {76, 0},
                     {77, 0},
                     {78, 0}}) &&
           c.Group(0, "ENDTAB");
}

bool WriteLineTypeRecord(DxfR12WriteContext& c, size_t n) {
    const DxfR12LineTypeEntry& entry = c.lineTypes[n];
    const LineTypePattern& pattern = LineTypePatterns[entry.lineType];
    bool solid = entry.lineType == 0;
    std::string name = solid ? std::string("CONTINUOUS") : Numbered("LTYPE", n);
    const DxfR12LinePattern lengths = DxfR12PatternOf(c, entry);
    if (!c.Groups({{0, "LTYPE"},
                   {2, name},
                   {70, 64},
                   {3, pattern.description},
                   {72, 65},
                   {73, lengths.count},
                   {40, lengths.length}})) {
        return false;
    }
    for (int k = 0; k < lengths.count; ++k) {
        if (!c.Group(49, lengths.lengths[k])) {
            return false;
        }
    }
    return true;
}

bool WriteLineTypeTable(DxfR12WriteContext& c) {
    if (!c.Groups({{0, "TABLE"}, {2, "LTYPE"}, {70, static_cast<int>(c.lineTypes.size())}})) {
        return false;
    }
    for (size_t n = 0; n < c.lineTypes.size(); ++n) {
        if (!WriteLineTypeRecord(c, n)) {
            return false;
        }
    }
    return c.Group(0, "ENDTAB");
}

// The drawing's name of the layer, before the rule of the written names.
std::string DrawingLayerName(const DxfR12WriteContext& c, int layer) {
    if (c.settings.compatMapping) {
        return std::to_string(layer);
    }
    // The main layer is always "0", whatever the drawing calls it.
    std::string name =
        layer == 0 ? std::string("0") : std::string(c.document.layerNames[layer].View());
    return name.empty() ? std::to_string(layer + 1) : name;
}

// R12 takes the names R13 takes: the R13 writer's rule makes them valid and tells apart the
// names that differ only by case, which DXF takes for one.
void NameLayers(DxfR12WriteContext& c) {
    constexpr int R13NameRule = 0;
    std::vector<dwg::LayerNameSource> sources;
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        sources.push_back({DrawingLayerName(c, layer), layer, layer + 1});
    }
    std::vector<std::string> names =
        dwg::OutputLayerNames(sources, R13NameRule, static_cast<int16_t>(c.textOption));
    std::move(names.begin(), names.end(), c.layerNames.begin());
}

bool WriteLayerTable(DxfR12WriteContext& c) {
    if (!c.Groups({{0, "TABLE"}, {2, "LAYER"}, {70, model::LayerCount}})) {
        return false;
    }
    NameLayers(c);
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        if (!c.Groups(
                {{0, "LAYER"}, {2, c.layerNames[layer]}, {70, 0}, {62, 7}, {6, "CONTINUOUS"}})) {
            return false;
        }
    }
    return c.Group(0, "ENDTAB");
}

bool WriteStyleRecord(DxfR12WriteContext& c, size_t n) {
    const DxfR12StyleEntry& e = c.styles[n];
    const DxfR12TextSizes sizes = DxfR12StyleSizes(c, e);
    return c.Groups({{0, "STYLE"},
                     {2, Numbered("KANJI", n)},
                     {70, e.writingMode == 1 ? 4 : 0},
                     {40, sizes.height},
                     {41, sizes.widthFactor},
                     {50, e.slant},
                     {71, 0},
                     {42, sizes.height},
                     {3, c.settings.condition.shxFont},
                     {4, c.settings.condition.bigFont}});
}

bool WriteStyleTable(DxfR12WriteContext& c) {
    if (!c.Groups({{0, "TABLE"},
                   {2, "STYLE"},
                   {70, static_cast<int>(c.styles.size() + 1)},
                   {0, "STYLE"},
                   {2, "STANDARD"},
                   {70, 0},
                   {40, 0.0},
                   {41, 1.0},
                   {50, 0.0},
                   {71, 0},
                   {42, 0.2},
                   {3, c.settings.condition.shxFont},
                   {4, c.settings.condition.bigFont}})) {
        return false;
    }
    for (size_t n = 0; n < c.styles.size(); ++n) {
        if (!WriteStyleRecord(c, n)) {
            return false;
        }
    }
    return c.Group(0, "ENDTAB");
}

bool WriteViewTable(DxfR12WriteContext& c) {
    return c.Groups({{0, "TABLE"}, {2, "VIEW"}, {70, 0}, {0, "ENDTAB"}});
}

// Our application's registration, by which the open knows the file for one of ours.
bool WriteAppIdTable(DxfR12WriteContext& c) {
    return c.Groups({{0, "TABLE"},
                     {2, "APPID"},
                     {70, 1},
                     {0, "APPID"},
                     {2, OwnApplicationName},
                     {70, 0},
                     {0, "ENDTAB"}});
}

} // namespace

DxfR12StyleEntry DxfR12StyleOf(const model::ElementRecord& text) {
    const model::TextTail& t = text.text;
    return {
        DxfR12TextHasDoubleByte(t.string), text.lineType, t.width, t.height, t.spacing, t.slant};
}

// With the percentages (unless the compatibility form or a table of no first dash or no sum asks
// for the fixed fractions) a dash or gap takes its percentage of the pitch.
DxfR12LinePattern DxfR12PatternOf(const DxfR12WriteContext& c, const DxfR12LineTypeEntry& e) {
    const double scale = c.ScaleFactor() != 0 ? c.ScaleFactor() : 1.0;
    const LineTypePattern& pattern = LineTypePatterns[e.lineType];
    DxfR12LinePattern lengths;
    lengths.count = pattern.elements;
    lengths.length = e.lineType == 0 ? 0.0 : e.pitch / scale;
    const DxfDashPercentages& q = c.settings.dashPercentages;
    double sum = 0.0;
    for (int k = 0; k < pattern.elements; ++k) {
        sum += q[pattern.firstSlot + k];
    }
    bool percentages = !c.settings.compatMapping && q[pattern.firstSlot] != 0 && sum != 0;
    for (int k = 0; k < pattern.elements; ++k) {
        if (percentages) {
            double length = q[pattern.firstSlot + k] * e.pitch / sum / scale;
            lengths.lengths[k] = k % 2 == 0 ? length : -length;
        } else {
            lengths.lengths[k] = pattern.fractions[k] * e.pitch / scale;
        }
    }
    return lengths;
}

// The 82 % form narrows the cells and, for vertical writing, counts the spacing into the height.
DxfR12TextSizes DxfR12StyleSizes(const DxfR12WriteContext& c, const DxfR12StyleEntry& e) {
    bool narrow = c.settings.narrowTextWidth;
    bool vertical = e.writingMode == 1;
    double sp = narrow && e.spacing != 0 ? e.spacing : 0.0;
    double width = e.hasDoubleByte ? e.width : e.width * 0.5;
    if (narrow && vertical) {
        return {(sp + e.height) * NarrowWidthFactor, width / (sp + e.height) / NarrowWidthFactor};
    }
    if (narrow) {
        return {e.height, (width + sp) * NarrowWidthFactor / e.height};
    }
    return {e.height, width / e.height};
}

int WriteDxfR12Header(DxfR12WriteContext& c) {
    // The mark comes first, before our reader has to know what a text's group 30 holds.
    if (!c.Group(999, DxfTextSpacingComment)) {
        return 1;
    }
    const model::WindowLimits& p = c.document.paperLimits;
    // The extents hold the sheet and every element written, so that no reader takes them for
    // stale and moves the drawing; the limits are the sheet's.
    std::optional<model::WindowRect> e = model::WindowRect{
        std::min(p.x0, p.x1), std::min(p.y0, p.y1), std::max(p.x0, p.x1), std::max(p.y0, p.y1)};
    c.ForEachSelected([&](int32_t n, const model::StoredElementRecord&) {
        model::ElementRecord record;
        if (model::ReadElement(c.list, n, record) == model::ListDone) {
            GrowByWrittenElement(e, record);
        }
    });
    bool written = c.Groups({{0, "SECTION"},      {2, "HEADER"},
                             {9, "$ACADVER"},     {1, "AC1009"},
                             {9, "$DWGCODEPAGE"}, {3, "dos932"},
                             {9, "$EXTMIN"},      {10, e->x0},
                             {20, e->y0},         {30, 0.0},
                             {9, "$EXTMAX"},      {10, e->x1},
                             {20, e->y1},         {30, 0.0},
                             {9, "$LIMMIN"},      {10, p.x0},
                             {20, p.y0},          {9, "$LIMMAX"},
                             {10, p.x1},          {20, p.y1},
                             {9, "$LTSCALE"},     {40, c.ScaleFactor()},
                             {9, "$PDMODE"},      {70, 0},
                             {0, "ENDSEC"}});
    return written ? 0 : 1;
}

void CollectDxfR12Tables(DxfR12WriteContext& context) {
    context.lineTypes.clear();
    context.styles.clear();
    model::ElementRecord record;
    context.ForEachSelected([&](int32_t, const model::StoredElementRecord& stored) {
        switch (stored.Type()) {
        case model::ElementType::Line:
        case model::ElementType::Arc: {
            // Solid elements need no pitch, so most are not read.
            const int16_t lineType = DxfR12LineTypeOf(stored.LineType());
            if (lineType == 0) {
                CollectLineType(context, 0, 0.0);
                break;
            }
            stored.ReadRecord(record);
            if (DxfR12ElementWritable(context, record)) {
                CollectLineType(context, lineType,
                                record.type == model::ElementType::Line ? record.line.pitch
                                                                        : record.arc.pitch);
            }
            break;
        }
        case model::ElementType::Text:
            stored.ReadRecord(record);
            if (DxfR12ElementWritable(context, record)) {
                CollectStyle(context, record);
            }
            break;
        default:
            break;
        }
    });
    // Every LAYER record names CONTINUOUS, so the table holds it even when no element is solid.
    if (context.FindLineType(0, 0.0) < 0) {
        context.lineTypes.push_back({0, 0.0});
    }
}

int WriteDxfR12Tables(DxfR12WriteContext& context) {
    bool written = context.Groups({{0, "SECTION"}, {2, "TABLES"}}) && WriteVportTable(context) &&
                   WriteLineTypeTable(context) && WriteLayerTable(context) &&
                   WriteStyleTable(context) && WriteViewTable(context) &&
                   WriteAppIdTable(context) && context.Group(0, "ENDSEC");
    return written ? 0 : 1;
}

int WriteDxfR12Blocks(DxfR12WriteContext& context) {
    return context.Groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "ENDSEC"}}) ? 0 : 1;
}

} // namespace exchange
