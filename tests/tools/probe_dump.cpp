/*
 * Turns the drawing in the global state, or a tool path, into lines of text on a stream.
 * DumpDrawing writes the header, layer and pen lines first, then the CAM values handed in by the
 * caller, then the element records in list order. Both dumps describe an element through
 * ElementFields, which picks the fields by element type, so a drawing and a path can be compared
 * key by key. Numbers and strings pass through Real and Quoted, which keep the number format and
 * escaping the same in every record. Nothing here changes the drawing.
 */
#include "tests/tools/probe_dump.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "cam/path/tool_path.h"
#include "engine/files/drawing_file.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "platform/cp932.h"
#include "platform/number_text.h"

namespace probe {
namespace {

using model::ElementRecord;
using model::ElementType;

std::string Real(double value) {
    // Only positive infinity becomes "none"; every other value goes to the number formatter.
    return std::isinf(value) && value > 0 ? "none" : platform::FormatRealTrimmed(value, 6);
}

std::string Quoted(std::string_view cp932) {
    std::string text = "\"";
    // The conversion has to come before the escaping. In CP932 the second byte of a two-byte
    // character can be 0x5C, the code of the backslash, and would be escaped by mistake; in UTF-8
    // such a byte is only ever a real backslash.
    for (char c : platform::Cp932ToUtf8Lossy(cp932)) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (c == '\n') {
            // A raw line break would split the record, so it is written as a backslash and the
            // letter n.
            text += "\\n";
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// A short fingerprint of a bitmap's picture (FNV-1a, 32 bits).
std::string Fingerprint(std::span<const uint8_t> bytes) {
    // An empty picture skips the loop and gives the start value, 811c9dc5. The product wraps at 32
    // bits, which the hash relies on.
    uint32_t hash = 0x811C9DC5u;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 0x01000193u;
    }
    // Eight hex digits and the closing zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

bool IsShownInDump(const ElementRecord& r, const DumpOptions& options) {
    return options.all || ((r.state & model::StateDeletedBit) == 0 && !model::IsStepMarker(r));
}

std::string LineFields(const model::LineTail& l) {
    return "x1=" + Real(l.x1) + " y1=" + Real(l.y1) + " x2=" + Real(l.x2) + " y2=" + Real(l.y2) +
           " pitch=" + Real(l.pitch) + " depth=" + Real(l.depth) +
           " cut=" + std::to_string(l.cutSpeed) + " plunge=" + std::to_string(l.plungeSpeed);
}

std::string ArcFields(const model::ArcTail& a) {
    return "cx=" + Real(a.cx) + " cy=" + Real(a.cy) + " a=" + Real(a.ra) + " b=" + Real(a.rb) +
           " start=" + Real(a.start) + " sweep=" + Real(a.sweep) + " rot=" + Real(a.rotation) +
           " pitch=" + Real(a.pitch) + " depth=" + Real(a.depth) +
           " cut=" + std::to_string(a.cutSpeed) + " plunge=" + std::to_string(a.plungeSpeed);
}

std::string TextFields(const model::TextTail& t) {
    return "x=" + Real(t.x) + " y=" + Real(t.y) + " w=" + Real(t.width) + " h=" + Real(t.height) +
           " sp=" + Real(t.spacing) + " dir=" + Real(t.direction) + " slant=" + Real(t.slant) +
           " font=" + std::to_string(t.font) + " text=" + Quoted(t.string);
}

std::string BitmapFields(const model::BitmapTail& b) {
    std::span<const uint8_t> picture = model::GlobalBitmapBlocks().Find(b.blockId);
    return "x1=" + Real(b.x1) + " y1=" + Real(b.y1) + " x2=" + Real(b.x2) + " y2=" + Real(b.y2) +
           " bytes=" + std::to_string(picture.size()) + " hash=" + Fingerprint(picture);
}

std::string TypeFields(const ElementRecord& r) {
    switch (r.type) {
    case ElementType::Arc:
        return ArcFields(r.arc);
    case ElementType::Text:
        return TextFields(r.text);
    case ElementType::Bitmap:
        return BitmapFields(r.bitmap);
    // Any type without a case of its own is printed with the line fields.
    default:
        return LineFields(r.line);
    }
}

std::string ElementFields(const ElementRecord& r) {
    std::ostringstream out;
    // The int{} conversions make the line type and pen print as numbers even when their fields are
    // character-sized.
    out << "state=" << r.state << " type=" << static_cast<int>(r.type) << " lt=" << int{r.lineType}
        << " pen=" << int{r.pen} << " layer=" << r.layer << " order=" << r.cutOrder
        << " seq=" << r.cutSequence << " " << TypeFields(r);
    return out.str();
}

void DumpElement(std::ostream& out, int32_t n, const ElementRecord& r) {
    if (model::IsStepMarker(r)) {
        // In a step marker the layer field carries the marker's kind, so it is printed under that
        // key.
        out << "marker i=" << n << " state=" << r.state << " kind=" << r.layer << "\n";
        return;
    }
    out << "e i=" << n << " " << ElementFields(r) << "\n";
}

int CountElements(const model::ElementList& list) {
    int count = 0;
    ElementRecord r;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ReadElement(list, n, r);
        // The default options apply here whatever the caller of the dump asked for. With five
        // records, one deleted and one a marker, the header says elements=3 even when all five are
        // listed.
        count += IsShownInDump(r, {}) ? 1 : 0;
    }
    return count;
}

void DumpHeader(std::ostream& out, const model::DrawingState& s) {
    const model::DrawingHeader& h = s.document.header;
    out << "header unit=" << Quoted(h.unitName.View()) << " paper=" << h.paperType
        << " width=" << Real(h.paperWidth) << " height=" << Real(h.paperHeight)
        << " scale=" << Real(h.scaleNumerator / h.scaleDenominator)
        << " elements=" << CountElements(*s.currentElementList)
        << " author=" << Quoted(h.workTableModel.View()) << "\n";
    out << "dates created=" << Quoted(s.document.titles[0].View())
        << " updated=" << Quoted(s.document.titles[1].View()) << "\n";
    for (int slot = 1; slot <= model::FontSlotCount; ++slot) {
        if (!h.fontSlots.Face(slot).empty()) {
            out << "face slot=" << slot << " name=" << Quoted(h.fontSlots.Face(slot)) << "\n";
        }
    }
}

// Layers are listed when their name or flags differ from those of a new drawing.
void DumpLayers(std::ostream& out, const model::DrawingState& s) {
    for (int n = 0; n < model::LayerCount; ++n) {
        std::string_view name = s.document.layerNames[n].View();
        uint8_t flags = s.document.layerDisplay.layerFlags[n];
        // The index starts at 0 but the default names start at 1: layer n=4 named "5" with all
        // flags set gives no line.
        if (name != std::to_string(n + 1) || flags != model::AllDisplayFlags) {
            out << "layer n=" << n << " name=" << Quoted(name) << " flags=" << int{flags} << "\n";
        }
    }
    std::string hidden;
    for (int pen = 1; pen <= model::PenCount; ++pen) {
        // Pens are numbered from 1 and the table from 0, so entries 0 and 2 set give "pens
        // hidden=1,3".
        if (s.hiddenPens[pen - 1] != 0) {
            hidden += (hidden.empty() ? "" : ",") + std::to_string(pen);
        }
    }
    if (!hidden.empty()) {
        out << "pens hidden=" << hidden << "\n";
    }
}

void DumpCam(std::ostream& out, const files::CamParameterTables& cam) {
    // The keys carry the table index, and zeros are left out: a missing key means 0, a lone 7 at
    // index 3 gives "cam int3=7", and tables of zeros give no line.
    std::string fields;
    for (size_t i = 0; i < cam.integers.size(); ++i) {
        if (cam.integers[i] != 0) {
            fields += " int" + std::to_string(i) + "=" + std::to_string(cam.integers[i]);
        }
    }
    for (size_t i = 0; i < cam.reals.size(); ++i) {
        if (cam.reals[i] != 0) {
            fields += " real" + std::to_string(i) + "=" + Real(cam.reals[i]);
        }
    }
    if (!fields.empty()) {
        out << "cam" << fields << "\n";
    }
}

} // namespace

void DumpDrawing(std::ostream& out, const files::CamParameterTables& cam,
                 const DumpOptions& options) {
    const model::DrawingState& s = model::GlobalDrawingState();
    DumpHeader(out, s);
    DumpLayers(out, s);
    DumpCam(out, cam);
    const model::ElementList& list = *s.currentElementList;
    ElementRecord r;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ReadElement(list, n, r);
        if (IsShownInDump(r, options)) {
            // The number printed is the record's place in the list, not a running count, so a
            // hidden record 1 leaves i=0 followed by i=2.
            DumpElement(out, n, r);
        }
    }
}

void DumpToolPath(std::ostream& out, const cam::CToolPath& path) {
    out << "path elements=" << path.GetCount() << "\n";
    // No filter applies here, so the number of "p" lines matches the count printed above them.
    for (int n = 0; n < path.GetCount(); ++n) {
        out << "p i=" << n << " tag=" << path.GetTagAt(n) << " "
            << ElementFields(*path.GetElementAt(n)) << "\n";
    }
}

} // namespace probe
