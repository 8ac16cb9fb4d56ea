// The drawing-side services of a database: the entity enumeration, the layer and font tables,
// the sheet (extents, paper, units), progress, layer names for DXF R13/R14, the export's dash
// proportions and image numbers, and the formats the library does not handle.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/database/sheet_header.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dwg {
namespace {

// Only model space is drawn: a layout's entities (paper space) stay out of the drawing.
bool IsDrawable(const CDwgObject& object) {
    // Block and end-block records only mark where a block's content starts and ends, so they have
    // nothing to draw.
    return object.entityMode == EntityModeModelSpace && object.typeNumber != DwgTypeBlock &&
           object.typeNumber != DwgTypeEndBlk;
}

const CDwgHandleList* EntriesOf(const CDwgObject* control) {
    return control != nullptr ? control->GetHandleList() : nullptr;
}

// The sheet of a drawing that gives no usable extents.
constexpr double DefaultMaxX = 42000.0;
constexpr double DefaultMaxY = 29700.0;
// An empty drawing has extents of plus and minus 1e20, which stand for "not set" and not for a
// place.
constexpr double Unset = 1e20;

// A paper size in millimetres with the code stored beside its type in the sheet header. Several
// types share a code: the A3 sizes, types 4 and 19, do not, as the upright rows are numbered
// differently.
struct PaperPreset {
    double width;
    double height;
    int16_t code;
};

// Types 1 to 30; index 0 is type 1, also taken for any type outside the table.
constexpr std::array<PaperPreset, 30> PaperPresets = {{
    {1189, 841, 1},    {841, 594, 2},     {594, 420, 3},     {420, 297, 4},     {297, 210, 5},
    {1455, 1029, 6},   {1029, 728, 7},    {728, 515, 8},     {515, 364, 9},     {364, 257, 10},
    {279.4, 215.9, 4}, {431.8, 279.4, 3}, {558.8, 431.8, 2}, {863.6, 558.8, 1}, {1117.6, 863.6, 1},
    {841, 1189, 1},    {594, 841, 1},     {420, 594, 2},     {297, 420, 3},     {210, 297, 4},
    {1029, 1455, 6},   {728, 1029, 6},    {515, 728, 7},     {364, 515, 8},     {257, 364, 9},
    {215.9, 279.4, 4}, {279.4, 431.8, 2}, {431.8, 558.8, 2}, {558.8, 863.6, 1}, {863.6, 1117.6, 1},
}};
// The landscape presets that type -1 chooses from: the first 15 rows of the table.
constexpr int SearchPresetCount = 15;
constexpr int LastSearchType = 15;

// The smallest landscape preset holding width x height: its type, or 15 when none holds it.
int ChoosePaperType(double width, double height) {
    // For 400 x 280 the search takes 1189 x 841, then 841 x 594, 594 x 420 and 420 x 297, where 20
    // and 17 are left over. The later rows are too small or leave more, so the type is 4.
    int chosen = -1;
    double bestWidth = 1000000.0;
    double bestHeight = 1000000.0;
    for (int i = 0; i < SearchPresetCount; ++i) {
        const PaperPreset& preset = PaperPresets[static_cast<size_t>(i)];
        const double excessWidth = preset.width - width;
        const double excessHeight = preset.height - height;
        // A preset must leave less in both directions to replace the one chosen. One that is
        // tighter in width but not in height is passed over, so the order of the rows matters.
        if (excessWidth >= 0 && excessHeight >= 0 && excessWidth < bestWidth &&
            excessHeight < bestHeight) {
            chosen = i;
            bestWidth = excessWidth;
            bestHeight = excessHeight;
        }
    }
    return chosen < 0 ? LastSearchType : chosen + 1;
}

// The code of the letter sizes 11 to 15: the first A size from A4 up that holds the paper held
// before.
int16_t LetterSizePaperCode(double width, double height) {
    // Runs from 297 x 210 up to 1189 x 841. For 300 x 200 the first is too narrow and 420 x 297
    // holds it, so k is 3 and the code 4. Paper larger than all five gives 1.
    for (int k = 4; k >= 0; --k) {
        const PaperPreset& preset = PaperPresets[static_cast<size_t>(k)];
        if (preset.width >= width && preset.height >= height) {
            return static_cast<int16_t>(k + 1);
        }
    }
    return 1;
}

// A header value of type double, when there is one.
bool ReadHeaderDouble(const CDwgHeaderVars& vars, std::string_view name, double& value) {
    // When the variable is missing or has another type, value is left as it was. Callers rely on
    // this and set their default beforehand.
    const CDwgHeaderValue* found = vars.Find(name);
    if (found == nullptr || found->type != DwgHeaderType::Real) {
        return false;
    }
    value = found->real;
    return true;
}

// Both coordinates must be unset, with the same sign; a single odd value is left for the later
// test of the whole extents.
bool IsUnsetCorner(double x, double y) {
    return (x == Unset && y == Unset) || (x == -Unset && y == -Unset);
}

// Beyond this no extent is a real drawing's (a library file's 1e10); such extents, and corners
// the wrong way round, say nothing of where the entities lie.
constexpr double AbsurdExtent = 1e9;

// The test for finite values also turns away NaN, which would otherwise slip through comparisons.
bool IsUsableExtent(double value) {
    return std::isfinite(value) && std::fabs(value) <= AbsurdExtent;
}

// The separator stays on the result, so a file name can be appended directly. A path without a
// backslash gives an empty folder.
std::string FolderOfPath(const std::string& path) {
    const size_t separator = path.find_last_of('\\');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

// Copies as many values as both sides have room for. A shorter list leaves the remaining patterns
// as they were.
void CDwgDatabase::SetExportDashPatterns(std::span<const double> patterns) {
    std::copy_n(patterns.begin(), std::min(patterns.size(), build.dashPatterns.size()),
                build.dashPatterns.begin());
}

// Starts a walk over the drawable objects and returns the result of its first step. A null target
// means that the walk only counts. The caller goes on with NextEntityToDrawing until the result is
// negative.
int CDwgDatabase::FirstEntityToDrawing(model::ElementRecord* target) {
    convertContext.counter = 0;
    convertContext.pendingObject = nullptr;
    // The mark is cleared as it is read, so a kept count serves the one walk that follows it. That
    // walk keeps the block work, the cut mark and the lists of unloaded items gathered while
    // counting; any other walk begins with them empty.
    const bool followsKeptCount = std::exchange(convertContext.countedWalkKept, false);
    if (target == nullptr || !followsKeptCount) {
        convertContext.blockWork = 0;
        convertContext.drawingCut = false;
        convertContext.unloadedReferences.clear();
        convertContext.unloadedImages.clear();
    }
    enumPosition = 0;
    return NextEntityToDrawing(target);
}

// The pending object is taken out of the context before it converts, so that an object which
// does not leave itself again is finished.
int CDwgDatabase::NextEntityToDrawing(model::ElementRecord* target) {
    convertContext.target = target;
    // An object that yields several elements leaves itself here between calls. It is resumed
    // before the walk moves on, and counter is not reset, so it can tell how far it got.
    if (CDwgObject* pending = convertContext.pendingObject) {
        convertContext.pendingObject = nullptr;
        return pending->ConvertToDrawing(convertContext);
    }
    while (enumPosition < GetObjectCount()) {
        // The position advances before the conversion, so the next call starts at the following
        // object whatever this one returns.
        CDwgObject* object = m_objects[static_cast<size_t>(enumPosition++)].get();
        if (IsDrawable(*object)) {
            convertContext.counter = 0;
            return object->ConvertToDrawing(convertContext);
        }
    }
    return -1;
}

// Each block header counts as one record plus one for each of its children: two blocks with 3 and
// 5 children give 4 + 6 = 10.
uint64_t CDwgDatabase::CountHeldRecords() const {
    uint64_t records = 0;
    for (const auto& object : m_objects) {
        if (object->typeNumber == DwgTypeBlockHeader) {
            records += 1 + object->GetChildren().size();
        }
    }
    return records;
}

int CDwgDatabase::CountDrawableEntities() {
    return CountDrawableEntities({}, false);
}

// Adds up the results of a full walk without a target. leftOut, when given, is called for each
// object that a step reports as unconverted. With keepForPlacement the walk that places the
// entities next may go on from what this one gathered.
int CDwgDatabase::CountDrawableEntities(const std::function<void(const CDwgObject&)>& leftOut,
                                        bool keepForPlacement) {
    convertContext.keepCounted = keepForPlacement;
    convertContext.unconvertedObject = nullptr;
    int total = 0;
    // A result of 0 adds nothing but does not end the walk; a negative one does.
    for (int code = FirstEntityToDrawing(nullptr); code >= 0; code = NextEntityToDrawing(nullptr)) {
        total += code;
        // Taken and cleared at once, so an object is not reported again after the next step.
        const CDwgObject* left = std::exchange(convertContext.unconvertedObject, nullptr);
        if (left != nullptr && leftOut) {
            leftOut(*left);
        }
    }
    convertContext.keepCounted = false;
    // Set after the walk, because FirstEntityToDrawing clears this mark when the count begins.
    convertContext.countedWalkKept = keepForPlacement;
    return total;
}

// Fills the drawing's layer slots from the layer control in entry order. Slots beyond the entries
// are left with an empty name and a null record, and entries beyond DrawingLayerCount are dropped.
int CDwgDatabase::BuildLayerTable() {
    layerNames.assign(DrawingLayerCount, std::string());
    layerRecords.fill(nullptr);
    const CDwgHandleList* entries = EntriesOf(GetLayerControl());
    if (entries == nullptr) {
        return 0;
    }
    const int count = std::min(entries->GetCount(), DrawingLayerCount);
    for (int i = 0; i < count; ++i) {
        CDwgObject* record = FindByHandle(*entries->GetAt(i));
        // An entry whose record is missing still uses up its slot. Closing the gap would shift
        // later layers away from the numbers LayerIndexOfHandle gives.
        layerRecords[static_cast<size_t>(i)] = record;
        if (record != nullptr) {
            layerNames[static_cast<size_t>(i)] = record->GetRecordName();
        }
    }
    return 0;
}

// Walks the same entries with the same limit as BuildLayerTable, so the result is an index into
// its tables. A handle that is not found, or lies beyond the limit, counts as layer 0.
int CDwgDatabase::LayerIndexOfHandle(const CDwgHandle& handle) const {
    const CDwgHandleList* entries = EntriesOf(GetLayerControl());
    if (entries == nullptr) {
        return 0;
    }
    const int count = std::min(entries->GetCount(), DrawingLayerCount);
    for (int i = 0; i < count; ++i) {
        if (entries->GetAt(i)->Compare(handle) == 0) {
            return i;
        }
    }
    return 0;
}

std::string CDwgDatabase::GetLayerName(const CDwgHandle& handle) const {
    const CDwgObject* record = FindByHandle(handle);
    return record != nullptr && record->typeNumber == DwgTypeLayer ? record->GetRecordName()
                                                                   : std::string();
}

double CDwgDatabase::GetLtScale() const {
    double scale = 1.0;
    return ReadHeaderDouble(headerVars, "LTSCALE", scale) ? scale : 1.0;
}

// The record behind a drawing layer number. A slot without a layer falls back to slot 0, which may
// itself be empty; a number outside the range gives null without that fallback.
CDwgObject* CDwgDatabase::LayerRecordForIndex(int drawingLayer) const {
    const auto found = [&](int i) {
        const auto slot = static_cast<size_t>(i);
        // The size test covers the time before BuildLayerTable has run, when layerNames may hold
        // nothing.
        return slot < layerNames.size() && !layerNames[slot].empty() &&
                       layerRecords[slot] != nullptr
                   ? layerRecords[slot]
                   : nullptr;
    };
    if (drawingLayer < 0 || drawingLayer >= DrawingLayerCount) {
        return nullptr;
    }
    CDwgObject* record = found(drawingLayer);
    return record != nullptr ? record : found(0);
}

// Collects the font names used by the text styles and then those used inside multiline texts.
// Earlier contents are dropped first, including names added through AddFontName.
int CDwgDatabase::BuildFontList() {
    fontNames.clear();
    if (const CDwgHandleList* entries = EntriesOf(GetStyleControl())) {
        for (int i = 0; i < entries->GetCount(); ++i) {
            const auto* style =
                dynamic_cast<const CDwgTextStyleTableRecord*>(FindByHandle(*entries->GetAt(i)));
            if (style == nullptr) {
                continue;
            }
            std::string face = style->GetTrueTypeFaceName();
            // Cuts the name at the first semicolon, so "Arial;x" becomes "Arial". Without one,
            // find gives npos, which erase would reject as out of range; min turns it into the
            // length and nothing is cut.
            face.erase(std::min(face.find(';'), face.size()));
            if (!face.empty() &&
                std::find(fontNames.begin(), fontNames.end(), face) == fontNames.end()) {
                fontNames.push_back(std::move(face));
            }
        }
    }
    TypeIterator iterator{0, DwgTypeMText};
    for (CDwgObject* object = FirstOfType(iterator); object != nullptr;
         object = NextOfType(iterator)) {
        if (auto* mtext = dynamic_cast<CDwgMText*>(object)) {
            mtext->CollectFontNames(fontNames);
        }
    }
    return 0;
}

// Appends to the caller's list and does not clear it.
int CDwgDatabase::CopyFontList(std::vector<std::string>& names) const {
    names.insert(names.end(), fontNames.begin(), fontNames.end());
    return 0;
}

void CDwgDatabase::AddFontName(std::string_view name) {
    fontNames.emplace_back(name);
}

// Finds the rectangle that the drawing covers. Each coordinate comes from the extents or, failing
// that, from the limits. Missing or unset corners are then replaced, and if the outcome still
// makes no sense the whole rectangle becomes the default sheet.
void CDwgDatabase::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    // Ties each output to its two header names; since value is a reference, the loop writes
    // straight into the caller's variables.
    struct Corner {
        double& value;
        std::string_view extents;
        std::string_view limits;
    };
    minX = minY = maxX = maxY = 0.0;
    const std::array<Corner, 4> corners = {{
        {minX, "EXTMIN _1", "LIMMIN _1"},
        {minY, "EXTMIN _2", "LIMMIN _2"},
        {maxX, "EXTMAX _1", "LIMMAX _1"},
        {maxY, "EXTMAX _2", "LIMMAX _2"},
    }};
    for (const Corner& corner : corners) {
        if (!ReadHeaderDouble(headerVars, corner.extents, corner.value)) {
            ReadHeaderDouble(headerVars, corner.limits, corner.value);
        }
    }
    // Covers both a header that lacks these values and one that holds zeros throughout.
    if (minX == 0.0 && minY == 0.0 && maxX == 0.0 && maxY == 0.0) {
        maxX = DefaultMaxX;
        maxY = DefaultMaxY;
    }
    // Unset corners are replaced one at a time and before the test for usable values. With an
    // unset minimum and a maximum of 500, 300 the result is 0, 0 to 500, 300; the later test would
    // see 1e20 and discard the good corner too.
    if (IsUnsetCorner(minX, minY)) {
        minX = 0.0;
        minY = 0.0;
    }
    if (IsUnsetCorner(maxX, maxY)) {
        maxX = DefaultMaxX;
        maxY = DefaultMaxY;
    }
    // Equal corners pass, so the width or height can be 0.
    const bool usable = IsUsableExtent(minX) && IsUsableExtent(minY) && IsUsableExtent(maxX) &&
                        IsUsableExtent(maxY) && minX <= maxX && minY <= maxY;
    if (!usable) {
        minX = 0.0;
        minY = 0.0;
        maxX = DefaultMaxX;
        maxY = DefaultMaxY;
    }
}

// The lower left corner of the limits. Each coordinate is judged alone, so a bad x does not
// discard a good y.
void CDwgDatabase::GetLimitsCorner(double& minX, double& minY) const {
    minX = minY = 0.0;
    // A corner beyond any drawing's would move every element out of reach.
    if (!ReadHeaderDouble(headerVars, "LIMMIN _1", minX) || !IsUsableExtent(minX)) {
        minX = 0.0;
    }
    if (!ReadHeaderDouble(headerVars, "LIMMIN _2", minY) || !IsUsableExtent(minY)) {
        minY = 0.0;
    }
}

// Writes paper type, code and size into the sheet header. Type -1 asks for the preset that fits
// width x height; for any type, a width or height above 0 is stored in place of the preset's.
void CDwgDatabase::SetPaperFormat(int type, double width, double height) {
    uint8_t* header = sheetHeader.data();
    // The held size has to be read before the stores below overwrite it, because the letter sizes
    // take their code from it.
    const double heldWidth = platform::LoadLeDouble(header + SheetPaperWidth);
    const double heldHeight = platform::LoadLeDouble(header + SheetPaperHeight);
    const bool search = type == -1;
    if (search) {
        type = ChoosePaperType(width, height);
    } else if (type < 1 || type > static_cast<int>(PaperPresets.size())) {
        type = 1;
    }
    const PaperPreset& preset = PaperPresets[static_cast<size_t>(type - 1)];
    int16_t code = preset.code;
    // Types 11 to 15 reached by the search are letter sizes, or the fallback when nothing fits.
    // The same types asked for directly keep the code from the table.
    if (search && type > 10) {
        code = LetterSizePaperCode(heldWidth, heldHeight);
    }
    platform::StoreLe16(header + SheetPaperType, static_cast<uint16_t>(type));
    platform::StoreLe16(header + SheetPaperCode, static_cast<uint16_t>(code));
    platform::StoreLeDouble(header + SheetPaperWidth, width > 0 ? width : preset.width);
    platform::StoreLeDouble(header + SheetPaperHeight, height > 0 ? height : preset.height);
}

// Writes the scales and the unit into the sheet header. scale1 is a divisor and must not be 0:
// scales of 1 and 50 store a plot scale of 1 to 50.
void CDwgDatabase::SetPlotUnits(double scale1, double scale2, double factor) {
    struct Unit {
        int16_t code;
        std::string_view text;
    };
    // The factor is the number of millimetres in a unit and is compared exactly; any other value
    // is labelled "mm" while still being stored as given.
    const Unit unit = factor == 1000.0 ? Unit{2, "m"}
                      : factor == 25.4 ? Unit{3, "inch"}
                                       : Unit{1, "mm"};
    uint8_t* header = sheetHeader.data();
    platform::StoreLeDouble(header + SheetScale1, scale1);
    platform::StoreLeDouble(header + SheetScale2, scale2);
    platform::StoreLeDouble(header + SheetPlotScale1, 1.0);
    platform::StoreLeDouble(header + SheetPlotScale2, scale2 / scale1);
    platform::StoreLeDouble(header + SheetUnitFactor, factor);
    platform::StoreLe16(header + SheetUnitCode, static_cast<uint16_t>(unit.code));
    // The text field ends where the factor begins. Clearing it first removes the rest of a longer
    // text, such as "inch" before "m", and supplies the zeros that end the new one.
    std::fill(header + SheetUnitText, header + SheetUnitFactor, uint8_t{0});
    std::copy(unit.text.begin(), unit.text.end(), header + SheetUnitText);
}

// Fits the paper to the drawing's extents and sets a 1:1 scale in millimetres. With plusOne,
// extents from 0 to 419 ask for a width of 420. The default extents exceed every preset, so they
// take the fallback type with their own size.
void CDwgDatabase::SetSheetFromExtents(bool plusOne) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    GetExtents(minX, minY, maxX, maxY);
    const double extra = plusOne ? 1.0 : 0.0;
    SetPaperFormat(-1, maxX - minX + extra, maxY - minY + extra);
    SetPlotUnits(1.0, 1.0, 1.0);
}

int CDwgDatabase::SetProgressCallback(void* userData, DwgProgressCallback callback) {
    progressUserData = userData;
    progressCallback = callback;
    return 0;
}

int CDwgDatabase::SetProgressInterval(int interval) {
    progressInterval = interval;
    return 0;
}

// Replaces the names in the layer records with ones ValidLayerName accepts. BuildLayerTable must
// have run, as its tables supply the records. The names in layerNames stay as they were, so the
// two can differ afterwards.
void CDwgDatabase::SanitizeLayerNames(int16_t flags) {
    for (size_t i = 0; i < layerRecords.size(); ++i) {
        auto* layer = dynamic_cast<CDwgLayerTableRecord*>(layerRecords[i]);
        if (layer == nullptr || i >= layerNames.size() || layerNames[i].empty()) {
            continue;
        }
        // The layer's number, counted from 1, goes along with the name: slot 0 passes 1.
        layer->head.name = ValidLayerName(layer->head.name, flags, static_cast<int>(i) + 1);
    }
}

// This reader and the three after it report failure without touching the file or the database.
int CDwgDatabase::ReadJwwFile(const std::string&) {
    return -1;
}

int CDwgDatabase::ReadSfcFile(const std::string&) {
    return -1;
}

int CDwgDatabase::ReadP21File(const std::string&) {
    return -1;
}

int CDwgDatabase::ReadAiFile(const std::string&) {
    return -1;
}

// Hands the work to the PDF reader set on the database; without one the import fails.
int CDwgDatabase::ImportPdfFile(model::DrawingDocument* document, const std::string& path) {
    return pdfPageReader != nullptr ? pdfPageReader->ImportPdfPage(document, *this, path) : -1;
}

int CDwgDatabase::WriteJwwFile(const std::string& path) {
    return RefuseWrite(path);
}

int CDwgDatabase::WriteSfcFile(const std::string& path) {
    return RefuseWrite(path);
}

int CDwgDatabase::WriteP21File(const std::string& path) {
    return RefuseWrite(path);
}

int CDwgDatabase::WriteAiFile(const std::string& path) {
    return RefuseWrite(path);
}

// Common end of the writers above: no file is created, but the folder of the requested path is
// still remembered.
int CDwgDatabase::RefuseWrite(const std::string& path) {
    folder = FolderOfPath(path);
    return -1;
}

} // namespace dwg
