#pragma once
// The one global state of the drawing being edited. Every piece of code that draws, edits, picks
// or files a drawing works on it. It has three parts:
// - DocumentState: what each document keeps of it (the element list header, the header, the
//   layer names and display table, the paper, the marks, the command work buffers ...);
// - ViewState: what each view of a document keeps (cursor, world and drawing windows, zoom);
// - the program-wide rest, which is never swapped.
// Before code runs for a view, the view's and its document's parts are loaded into the global
// state, and saved back afterwards (document_context.h); a few parts travel in a different form
// and are kept apart below for that reason.
//
// The program installs the state's element-list context once at start-up
// (InstallDrawingStateContext), so the element list reads the paper, the attributes and the
// layer switches from here.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/draw_request.h"
#include "engine/model/drawing_header.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"
#include "engine/model/feedback_placement.h"
#include "engine/model/fixed_text.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/marked_points.h"

namespace model {

class DrawingDocument;

struct DrawingPoint {
    double x = 0;
    double y = 0;
};

// A rectangle of drawing units with its size: the world window and the paper limits.
struct WindowLimits {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width = 0;
    double height = 0;
};

// A rectangle of 16-bit units with its size: the drawing window (pixels) and the logical window.
struct IntWindow {
    int16_t x0 = 0;
    int16_t y0 = 0;
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t width = 0;
    int16_t height = 0;
};

struct CursorBlock {
    int16_t deviceX = 0;
    int16_t deviceY = 0;
    uint16_t markFlags = 0; // bit 0 drawn, bit 2 hidden until shown, bit 3 suppressed
    double x = 0;           // drawing units
    double y = 0;
    uint16_t feedbackMode = 0; // the rubber-band mode the cursor mark draws
};

// The relative origin and base point of the coordinate commands.
struct RelativeOrigin {
    int16_t originOn = 0;
    int16_t basePointOn = 0;
    DrawingPoint origin;
    DrawingPoint basePoint;
};

struct ViewMemory {
    int16_t used = 0;
    double x = 0;
    double y = 0;
    double zoomScale = 0;
};

struct PreviousView {
    double x = 0;
    double y = 0;
    double zoomScale = 1;
};

constexpr int ViewMemoryCount = 10;
constexpr int SelectionMarkCapacity = 30000;

// The marked elements: element numbers and the arrow value each was highlighted with.
struct SelectionMarkList {
    uint16_t count = 0;
    std::vector<int32_t> elements;
    std::vector<int32_t> arrowValues;
};

// The running interactive command of a view.
struct RunningCommand {
    uint16_t commandId = 0; // 0 = none
    int16_t subState = 0;   // 0 a point, 1 finish, -1 step back
    int16_t step = 0;
};

// The element-record work buffers of the commands.
struct CommandRecordBuffers {
    ElementRecord currentElement; // the commands read elements into it
    std::array<ElementRecord, 5> command{};
    ElementRecord connectingLine;
};

struct CommandWorkValues {
    std::array<double, 23> reals{};
    std::array<int32_t, 3> numbers{};
    std::array<uint8_t, 156> block{};
};

// The attribute block of a drawing. The first ten doubles are lengths in drawing units.
struct AttributeBlock {
    std::array<double, 10> lengths{};
    double value = 0;
    std::array<int32_t, 4> numbers{};
    std::array<int16_t, 4> words{};
};

// Index of each default text font in the three-entry arrays.
enum class DefaultFontKind { Font = 0, Font2 = 1, SFont = 2 };
constexpr int DefaultFontKindCount = 3;

struct DefaultFontWords {
    std::array<uint16_t, DefaultFontKindCount> words{}; // the current default font words
    std::array<int16_t, DefaultFontKindCount> companions{};
};

using LayerNameTable = std::array<FixedText<80>, LayerCount>; // entry n names layer n
using DrawingTitles = std::array<FixedText<20>, 2>;

// "新規図面" (new drawing) in code page 932.
inline constexpr std::string_view NewDrawingTitle = "\x90\x56\x8b\x4b\x90\x7d\x96\xca";

// Origin modes of a sheet.
constexpr int16_t OriginAtPaperCorner = 1;
constexpr int16_t OriginAtPaperCentre = 2;

// What a document holds, kept apart from its origin: a symbol's sheet is centred too, and a
// centred drawing is still a drawing.
constexpr int16_t NeitherDocumentKind = 0;
constexpr int16_t DrawingDocumentKind = 1;
constexpr int16_t SymbolDocumentKind = 2;

// The document part, in the order in which it is listed; the parts that travel in another form
// are in DrawingState below.
struct DocumentState {
    double unitsPerMmX = 0;
    double unitsPerMmY = 0;
    std::array<DrawingPoint, 8> rubberBandPoints{};
    RelativeOrigin relativeOrigin;
    double cursorStep = 0.1;
    int16_t logicalExtentX = 0;
    int16_t logicalExtentY = 0;
    WindowLimits paperLimits;
    DrawingHeader header;
    DrawingHeader savedHeader; // taken when a drawing is opened, saved or refitted
    LayerNameTable layerNames{};
    DrawingTitles titles{};
    uint16_t sizeMode = 0;
    ElementList mainElementList;
    int16_t stepBoundaryPassed = 0;
    MarkedPointTable markedPoints;
    std::array<uint16_t, 2> feedbackCommandWords{};
    bool elementListReady = false;
    int16_t pointMarkSize = 3;
    DefaultFontWords defaultFonts;
    CommandRecordBuffers recordBuffers;
    CommandWorkValues commandWork;
    double unitFactor = 1; // drawing units per millimetre of paper
    double unitValue = 1;
    PreviousView previousView;
    std::array<ViewMemory, ViewMemoryCount> viewMemories{};
    int16_t auxiliaryDisplay = 0;
    double gridAngle = 0;
    std::array<uint16_t, 3> drawingOptions{};
    int32_t nextSearchElement = 0;
    std::span<uint8_t> commandWorkBlock; // the document's own block
    int16_t originMode = OriginAtPaperCorner;
    int16_t documentKind = DrawingDocumentKind;
    // The header's scale pair is the one to save with: a save asks nothing about a scale that
    // differs from the one the drawing was opened with.
    int16_t scaleConfirmed = 0;
    LayerDisplayTable layerDisplay;
    AttributeBlock attributes;
    int32_t fileWord = 0;
    uint16_t fileLockWord = 0;
    int32_t endArrowDisplay = 0;
};

struct ViewState {
    CursorBlock cursor;
    DrawingPoint workPoint;
    DrawingPoint gridPhase;
    WindowLimits worldWindow;
    IntWindow drawingWindow;
    IntWindow logicalWindow;
    double zoomScale = 1;
    DrawingPoint scrollOffset;
    RunningCommand runningCommand;
};

// Where imported elements go: scale, then rotation (degrees, counter-clockwise), then offset;
// with the switch on, imported elements that carry a pen go onto the current layer.
struct ImportPlacement {
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double rotation = 0;
    int32_t onCurrentLayer = 0;
};

// The settings that decide how the editing steps behave.
struct EditingOptions {
    bool multiLevelUndo = true;     // [Condition] "UndoFlg": off makes a second undo redo
    bool cleanRedraw = true;        // [Condition] "DispClean": undo and redo end with a full redraw
    bool importPensUpToSix = false; // [SaveOption] "Dxfsave5": imported pens above 6 become 6
};

struct DrawingState {
    DrawingState();
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;

    DocumentState document;
    ViewState view;

    // Swapped with the document in another form.
    SelectionMarkList selectionMarks;           // arrays of SelectionMarkCapacity entries
    uint32_t viewMouseWord = 0;                 // 16 bits travel
    std::array<int16_t, PenCount> hiddenPens{}; // non-zero for a hidden pen; a byte each travels

    // Program-wide.
    ElementList* currentElementList;     // pointed at document.mainElementList on every load
    CurrentAttributes currentAttributes; // its layer word travels with the document
    double currentPitch = 0;
    bool keepCutOrderOnAppend = false;
    // How the stock and symbol files hold dash pitches: with the switch off the writers divide
    // them by StoredPitchFactor and the stock readers multiply them back. On in every new and
    // opened drawing.
    int16_t pitchSwitch = 1;
    std::array<double, 2> pitchScales = {1, 1};
    DrawRequest defaultDrawRequest = StartDefaultDrawRequest();
    DrawRequest pickDrawRequest = StartPickDrawRequest();
    int16_t snapTracking = 0;
    uint16_t selectionModeMask = 0;
    uint32_t modeWord = 0;      // the program's mode word, put aside while a file dialog runs
    uint32_t savedModeWord = 0; // its one-level save (RecallSavedMode, SaveCurrentMode)
    DrawingPoint rotatedGridOrigin;
    FeedbackPlacement feedbackPlacement; // what the rubber band previews
    int16_t undoneFlag = 0;              // 1 after an undo in toggle mode
    int16_t repaintFlag = 0;     // set by the renderer when only a full repaint cleans the views
    int16_t batchCollecting = 0; // the batch parameter change is collecting its elements
    int16_t undoLock = 0;        // while set, UndoStep does nothing (a command works on a copy)
    EditingOptions editingOptions;
    ImportPlacement importPlacement;
    std::array<double, 8> lineTypePitches = {0, 3, 15, 15, 3, 5, 30, 30};
    AttributeBlock attributeDefaults; // lengths in millimetres
    LayerNameTable defaultLayerNames{};
    uint32_t fontKindMask = 6; // the font kinds that count when faces are looked up
};

// The longer side of a sheet in logical units.
constexpr int16_t LogicalUnitsLongSide = 30000;

struct LogicalExtents {
    int16_t x = LogicalUnitsLongSide;
    int16_t y = LogicalUnitsLongSide;
};

// The logical extents of a sheet: the longer side gets LogicalUnitsLongSide units, the other its
// share, truncated and at least one unit; a square sheet counts as high.
LogicalExtents SheetLogicalExtents(double width, double height);
// Gives the document the logical extents of a sheet of this size.
void SetLogicalExtents(DocumentState& document, double width, double height);

// True for a finite size or factor above zero.
inline bool IsPositiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}

// The factor of the pitch switch: 1 while it is on, else the header's scale in force (drawing
// part over paper part) divided by each of the two pitch scales, or 1 when that is no positive
// finite number.
double StoredPitchFactor(const DrawingState& state);
// The pitch factor of a line type ([PichTable]); 0 for a type outside the table.
double LineTypePitchFactor(const DrawingState& state, int lineType);
// The one place that changes the current pen and line type: pens 1 to 12 and line types 0 to 7
// (the line type also sets the current pitch, the unit factor times its pitch factor); another
// value changes nothing and gives false.
bool SetCurrentPen(DrawingState& state, int pen);
bool SetCurrentLineType(DrawingState& state, int lineType);

DrawingState& GlobalDrawingState();
// Puts the global state back to its values at program start.
void ResetDrawingState();
// Makes the element list read the paper, attributes, layer switches, ready flag and current list
// from the global state, and the active document and buttons from the installed host.
void InstallDrawingStateContext();

} // namespace model
