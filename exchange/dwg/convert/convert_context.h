#pragma once
// The frame of the conversion of database objects into drawing elements. The walk of the
// database (and later the walk of a block) hands one context to the ConvertToDrawing of one
// entity after the other; each call fills at most one element record. An entity that gives
// several elements keeps its own progress and leaves itself pending in the context until its
// last element is handed over. Each entity kind converts in a file of its own in this folder and
// uses only what is declared here.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace files {
struct ImageConverterSetup;
}
namespace model {
struct ElementRecord;
}

namespace dwg {

class CDwgDatabase;
class CDwgObject;
struct BlockWalkState;

// The result of one ConvertToDrawing call.
constexpr int ConversionNothing = 0;       // no element in this call
constexpr int ConversionOnly = 1;          // one element; the object is finished
constexpr int ConversionFirst = 2;         // the first of several elements
constexpr int ConversionFurther = 3;       // a further element; more follow
constexpr int ConversionLast = 4;          // the last element; the object is finished
constexpr int ConversionFinishedEmpty = 5; // no element; the object is finished
constexpr int ConversionEndOfWalk = -1;

// The inheritance mark of an element made inside a block (the byte after the pen).
constexpr uint8_t InheritNone = 0;
constexpr uint8_t InheritByBlock = 1;
constexpr uint8_t InheritByLayer = 2;

// The head of an element record as SaveElementTemplate keeps it.
struct ElementHead {
    uint16_t state = 0;
    uint8_t type = 0;
    uint8_t lineType = 0;
    uint8_t pen = 0;
    uint8_t mark = 0;
    uint16_t layer = 0;
    int32_t cutOrder = 0;
    int32_t cutSequence = 0;
};

class CDwgConvertContext {
public:
    // Cleared by the walk when it starts; the converters of this library do not read it.
    int32_t counter = 0;
    // Converted first by the next step of the walk, which takes it out before the call: an
    // object that has more to give puts itself back on every call that is not its last.
    CDwgObject* pendingObject = nullptr;
    // Where the element goes; null to count without producing.
    model::ElementRecord* target = nullptr;
    // Set for a counting walk that the placing walk follows with the database's settings
    // unchanged: an entity keeps what it built to count its elements, and hands that out then
    // instead of building it again.
    bool keepCounted = false;
    // Set by a counting walk that kept what it counted: the placing walk that follows walks no
    // block again, so it keeps the counting walk's notes of block work, cuts and unloaded files.
    bool countedWalkKept = false;
    // The last object walked whose kind has no conversion yet; the walk's caller takes it.
    const CDwgObject* unconvertedObject = nullptr;
    // The entity and block records of the file the drawing was read from, which the work of its
    // block walks goes by (model::RecordCopyWorkAllowance); 0 for a drawing made in memory.
    uint64_t heldRecords = 0;
    // The block entities converted plus the elements placed (a copy placing none counts one), in
    // this walk, and whether a bound of the block walks (nesting, a block inside itself, work)
    // cut the drawing.
    int64_t blockWork = 0;
    bool drawingCut = false;
    // The external references of this walk whose files could not be loaded, each named once as
    // the file system writes its name (FileSystemName).
    std::vector<std::string> unloadedReferences;
    // The drawings of referenced files loaded in this walk, by file identity (null: the file did
    // not load): a file that several references name, at any depth, is read once.
    std::map<std::string, std::shared_ptr<CDwgDatabase>> referencedDrawings;
    // The converter that turns the JPEG files of images into bitmaps, and the data folder it
    // writes them to; null: JPEG images give nothing.
    const files::ImageConverterSetup* imageConverter = nullptr;
    // The image files of this walk that could not be loaded, each named once as the file system
    // writes its name (FileSystemName).
    std::vector<std::string> unloadedImages;
    // The block walk that asks an entity of a block, so that a reference inside it continues
    // that walk (its bounds and the blocks under way); null outside block walks.
    BlockWalkState* blockWalk = nullptr;
    // The head of the first element of a multi-element object, and its line-type pitch.
    ElementHead head;
    double savedPitch = 0.0;

    // Keeps the target's head and pitch for the object's later elements.
    void SaveElementTemplate();
    // Gives the target the kept head as an element of the given type, its extras cleared and the
    // kept pitch as the pitch of that type.
    void RestoreElementHead(uint8_t type);
    // The result code of element index of count that the object just filled: pending and the
    // kept head follow what the code says (a single element gives 1 and leaves nothing).
    int HandOver(CDwgObject& object, int index, int count);

    // Clears the work fields that follow the head, by the record's type.
    static void ResetElementExtras(model::ElementRecord& record);
    // Scale by (sx, sy), rotate by angle (radians), move to (x, y): a block reference's placing.
    // A bitmap keeps parallel to the axes: its first corner is placed, its size scaled.
    static void TransformElement(model::ElementRecord& record, double x, double y, double sx,
                                 double sy, double angle);
    // Lines, arcs and texts; auxiliary elements and bitmaps stay where they are.
    static void MoveElement(model::ElementRecord& record, double dx, double dy);
    // 0 with the length and direction (degrees, 0 to 360) from the first point to the second; 1
    // for points closer than 1e-7 (angle 0).
    static int LengthAndAngle(double x1, double y1, double x2, double y2, double& length,
                              double& angle);
    // 0 with the circle through three points and the arc from the first through the second to
    // the third (start and signed sweep in degrees); 1 when the points give no circle.
    static int ArcThroughThreePoints(double x1, double y1, double x2, double y2, double x3,
                                     double y3, double& cx, double& cy, double& radius,
                                     double& start, double& sweep);
};

// The length of a text drawn with that width of a double-byte character and that spacing.
double ElementTextLength(std::string_view text, double width, double spacing);

// Fills the head of an element of type for the object: type, extras cleared, state 0, and the
// layer, pen, line type and line-type pitch from the object.
void FillElementHead(CDwgObject& object, model::ElementRecord& record, uint8_t type);

// The mark a block walk gives an element of an entity on drawing layer 0: ByBlock and ByLayer
// colours are remembered, and the pen is left for the reference to resolve when the colour is
// ByBlock, or ByLayer on the layer named "0".
void MarkBlockInheritance(CDwgObject& entity, model::ElementRecord& record);
// What the reference gives a placed element that its block left to it: layer, pen and line type.
void ResolveBlockInheritance(CDwgObject& reference, model::ElementRecord& record);

} // namespace dwg
