// The LTYPE and STYLE records that the elements of an export build refer to: one record for
// every distinct line type and pitch, and for every distinct text look, handed to each later
// element with the same values.

#include "exchange/dwg/convert/font_face_files.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_groups.h"
#include "exchange/dwg/objects/table_records.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

namespace dwg {
namespace {

// A dashed line type: its description, where its proportions start in the export pattern table,
// and the proportions of the older version, which the legacy mapping and an empty table take.
struct DashedLineType {
    std::string_view description;
    size_t firstSlot;
    std::span<const double> builtIn;
};

constexpr std::array<double, 2> HiddenDashes = {0.6, -0.4};
constexpr std::array<double, 4> CenterDashes = {0.7, -0.1, 0.1, -0.1};
constexpr std::array<double, 6> PhantomDashes = {0.75, -0.05, 0.05, -0.05, 0.05, -0.05};
constexpr std::array<double, 2> DotX2Dashes = {0.05, -0.95};
constexpr std::array<double, 2> HiddenX2Dashes = {0.8, -0.2};
constexpr std::array<double, 4> CenterX2Dashes = {0.85, -0.05, 0.05, -0.05};
constexpr std::array<double, 6> PhantomX2Dashes = {0.9, -0.02, 0.02, -0.02, 0.02, -0.02};

constexpr std::array<DashedLineType, 7> DashedLineTypes = {{
    {"HIDDEN", 4, HiddenDashes},
    {"CENTER", 6, CenterDashes},
    {"PHANTOM", 10, PhantomDashes},
    {"DOTX2", 16, DotX2Dashes},
    {"HIDDENX2", 18, HiddenX2Dashes},
    {"CENTERX2", 20, CenterX2Dashes},
    {"PHANTOMX2", 24, PhantomX2Dashes},
}};

// The TrueType files of the Japanese system fonts, with the family name and the character set
// and pitch-and-family word that readers of the file expect in the style's extended data.
struct KnownFontFile {
    std::string_view fileName;
    std::string_view familyName;
    int32_t flags;
};

constexpr std::array<KnownFontFile, 10> KnownFontFiles = {{
    {"MS PGothic.ttf", "MS PGothic", 32818},
    {"MS PMincho.ttf", "MS PMincho", 32786},
    {"MS Gothic.ttf", "MS Gothic", 32817},
    {"MS Mincho.ttf", "MS Mincho", 32785},
    {"MS UI Gothic.ttf", "MS UI Gothic", 32818},
    {"@MS PGothic.ttf", "@MS PGothic", 32818},
    {"@MS PMincho.ttf", "@MS PMincho", 32786},
    {"@MS Gothic.ttf", "@MS Gothic", 32817},
    {"@MS Mincho.ttf", "@MS Mincho", 32785},
    {"@MS UI Gothic.ttf", "@MS UI Gothic", 32818},
}};

// The width-compensation rule of the styles: the program's texts are 82 % as wide as their
// cells when the option is on.
constexpr double CompensatedWidth = 0.82;

// Mixes one more value into a hash.
void Mix(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

using DashTable = std::array<double, 30>;

// The sum of the type's proportions in the export pattern table.
double TableSum(const DashTable& table, const DashedLineType& type) {
    double sum = 0.0;
    for (size_t i = 0; i < type.builtIn.size(); ++i) {
        sum += table[type.firstSlot + i];
    }
    return sum;
}

void AddDashes(CDwgLinetypeTableRecord& record, const DashTable& table, const DashedLineType& type,
               double pitch, bool builtIn) {
    const size_t count = type.builtIn.size();
    const double sum = TableSum(table, type);
    for (size_t i = 0; i < count; ++i) {
        const double proportion = table[type.firstSlot + i] / sum;
        const double length =
            builtIn ? type.builtIn[i] * pitch : (i % 2 == 0 ? pitch : -pitch) * proportion;
        record.AddDash(length, 0, 0.0, 0.0, 1.0, 0.0, 0);
    }
    record.dashCount = static_cast<int16_t>(count);
}

void DescribeLinetype(CDwgLinetypeTableRecord& record, const DashTable& table, uint32_t lineType,
                      double pitch, bool legacyMapping) {
    if (lineType < 1 || lineType > DashedLineTypes.size()) {
        return;
    }
    const DashedLineType& type = DashedLineTypes[lineType - 1];
    record.description = type.description;
    record.patternLength = pitch;
    record.presetLineType = static_cast<int16_t>(lineType);
    // A table of no length would give dashes that are not numbers.
    const bool builtIn =
        legacyMapping || table[type.firstSlot] == 0.0 || !(TableSum(table, type) > 0.0);
    AddDashes(record, table, type, pitch, builtIn);
}

// Any Shift-JIS lead byte makes the text double-byte.
int16_t HasLeadByte(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x80 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF)) {
            return 1;
        }
    }
    return 0;
}

std::string FontFileOfWord(const CDwgDatabase& database, uint16_t fontWord,
                           std::string_view faceName) {
    std::string fileName;
    if ((fontWord & 0x0F) != 0 &&
        database.GetFontFaceFiles().FileNameOfFace(faceName, fileName) != 1) {
        fileName.clear();
    }
    return fileName;
}

void SizeStyle(CDwgTextStyleTableRecord& style, const TextStyleKey& key, bool compensate) {
    const double cell = key.doubleByte != 0 ? key.width : key.width / 2;
    const double h = key.height;
    const double s = key.spacing;
    if (!compensate) {
        style.fixedHeight = h;
        style.widthFactor = cell / h;
    } else if (key.direction == 1) {
        style.fixedHeight = CompensatedWidth * (s + h);
        style.widthFactor = cell / (s + h) / CompensatedWidth;
    } else {
        style.fixedHeight = h;
        style.widthFactor = CompensatedWidth * (s + cell) / h;
    }
    style.lastHeight = style.fixedHeight;
    style.vertical = key.direction == 1 ? 1 : 0;
    style.obliqueAngle = key.slant * std::numbers::pi / 180.0;
}

void SetStyleFonts(CDwgTextStyleTableRecord& style, const CDwgDatabase& database,
                   const std::string& fontFile) {
    if (fontFile.empty()) {
        style.fontFile = database.shxFontName;
        style.bigFontFile = database.bigFontName;
        return;
    }
    style.fontFile = fontFile;
    style.bigFontFile.clear();
    for (const KnownFontFile& known : KnownFontFiles) {
        if (known.fileName == fontFile && style.CreateAcadXData() != 0) {
            style.xdata->Add(CDwgXDataItem(XDataString, std::string(known.familyName)));
            style.xdata->Add(CDwgXDataItem(XDataLong, known.flags));
        }
    }
}

} // namespace

size_t BuildKeyHash::operator()(const LinetypeKey& key) const {
    size_t seed = std::hash<uint32_t>{}(key.lineType);
    Mix(seed, std::hash<double>{}(key.pitch));
    return seed;
}

size_t BuildKeyHash::operator()(const TextStyleKey& key) const {
    size_t seed = std::hash<int32_t>{}(key.doubleByte * 65536 + key.direction);
    for (const double value : {key.width, key.height, key.spacing, key.slant}) {
        Mix(seed, std::hash<double>{}(value));
    }
    Mix(seed, std::hash<std::string>{}(key.fontFile));
    return seed;
}

CDwgLinetypeTableRecord* CDwgDatabase::LinetypeForLineType(uint32_t lineType, double pitch) {
    // A pattern of no length has dashes of no length, which readers refuse; it draws solid.
    if (lineType == 0 || !(pitch > 0.0 && std::isfinite(pitch))) {
        if (build.continuous == nullptr) {
            build.continuous = FindByHandle(GetContinuousLinetypeHandle());
        }
        return dynamic_cast<CDwgLinetypeTableRecord*>(build.continuous);
    }
    const LinetypeKey key{lineType, pitch};
    if (const auto found = build.linetypes.find(key); found != build.linetypes.end()) {
        return found->second;
    }
    const std::string name = "LTYPE" + std::to_string(build.linetypes.size() + 1);
    CDwgLinetypeTableRecord* record = AddLinetype(name, "", -1);
    if (record == nullptr) {
        return nullptr;
    }
    build.linetypes.emplace(key, record);
    DescribeLinetype(*record, build.dashPatterns, lineType, pitch, dxfsave5Mode != 0);
    return record;
}

CDwgTextStyleTableRecord* CDwgDatabase::TextStyleForText(std::string_view text, int32_t direction,
                                                         double width, double height,
                                                         double spacing, double slant,
                                                         uint16_t fontWord,
                                                         std::string_view faceName) {
    const TextStyleKey key{HasLeadByte(text),
                           static_cast<int16_t>(direction),
                           width,
                           height,
                           spacing,
                           slant,
                           FontFileOfWord(*this, fontWord, faceName)};
    if (const auto found = build.textStyles.find(key); found != build.textStyles.end()) {
        return found->second;
    }
    auto made = std::make_unique<CDwgTextStyleTableRecord>();
    made->ownHandle = NewHandle();
    made->head.name = "KANJI" + std::to_string(build.textStyles.size());
    auto* style = static_cast<CDwgTextStyleTableRecord*>(AddObject(std::move(made)));
    LinkToControl(*style, GetStyleControl(), style->styleControlRef);
    build.textStyles.emplace(key, style);
    SizeStyle(*style, key, dxfsavemwMode != 0);
    SetStyleFonts(*style, *this, key.fontFile);
    return style;
}

} // namespace dwg
