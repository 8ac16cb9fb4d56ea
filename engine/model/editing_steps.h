#pragma once
// Editing steps: every change of a drawing is recorded in its element list. New elements are
// appended with state 1, deleted ones keep their record with a deleted state, and step markers
// in the same list bound the steps and name the elements a step deleted. Undo and redo walk the
// list by the markers and flip states; no record is ever removed.
//
// How a command uses the log: it commits the previous step first (CommitStep), adds elements
// through the AddElement family, and deletes element n by erasing it, rewriting it with state 2
// (ReplaceElement) and appending a reference marker (AppendStepMarker (100, n)); a changed
// element is deleted so and its new form appended. The step stays open until the next commit.

#include <cstdint>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace model {

// A step marker is an auxiliary record with pen 0; its kind is in the layer word and the element
// it names in x1 and x2.
enum class StepMarkerKind : uint16_t {
    Boundary = 0,         // written by CommitStep
    UndoneBoundary = 1,   // a boundary at either end of an undone step
    GroupSeparator = 2,   // between groups of elements of one command; undo and redo pass it
    UndoneReference = 50, // a Reference after its step was undone
    Reference = 100,      // the step deleted the element it names
};

bool IsStepMarker(const StoredElementRecord& record);
bool IsStepMarker(const ElementRecord& record);

// Sets state 1 and clamps the pen (above 12, or 13 for auxiliary elements, the pen moves into
// the layer word as pen - 1), clears the work word and appends to the current list without
// drawing. The result of AppendElement.
int AddElement(ElementRecord& record);
// As AddElement, then draws the new element in all views (a hidden pen is shown for the draw).
int AddElementAndDraw(ElementRecord& record);
// As AddElementAndDraw, on the current layer.
int AddElementOnCurrentLayer(ElementRecord& record);
// Places an imported element (types 0 to 3) with the drawing state's ImportPlacement and appends
// it; 0 without adding anything for other types.
int AddTransformedElement(ElementRecord& record);

// Appends a marker to the current list. A boundary is appended even while the main layer is
// hidden, so that a step never runs into the next one.
int AppendStepMarker(StepMarkerKind kind, int32_t element);

// Ends the current step: states 1 become 0 and 3 become 2, and a boundary is appended unless
// the list already ends with one.
void CommitStep(ElementList& list);
// The same state changes without a boundary.
void CommitStepNoMarker(ElementList& list);
// Swaps the current step's additions (state 1, except auxiliary records) and its hidden records
// (state 3); twice restores the list.
void RevertCurrentStep(ElementList& list);
// Takes the elements of a read that did not finish back out of the list: the current step is
// reverted, and the auxiliary records it added from record stepStart on (other than step
// markers) are taken out as well, so that nothing of the read stays.
void TakeBackReadStep(ElementList& list, int32_t stepStart);

// The elements one read of outside input may make, counted across block copies, arrays and
// repeats: MaxReadWork, far beyond legitimate large drawings and well short of what exhausts
// memory, and one more for every InputBytesPerWork bytes of the input, since a large file makes
// many elements without any multiplying.
constexpr int64_t MaxReadWork = 3000000;
constexpr int64_t InputBytesPerWork = 4;
int64_t ReadWorkAllowance(uint64_t inputBytes);
// The part of it that block copies and arrays may spend: a fixed part that drawings of repeated
// parts stay within, and CopyWorkPerInputByte more for every byte of the file, so that a few
// kilobytes asking for hundreds of thousands of copied elements end at once instead of after
// seconds, as every allowance of a read goes by its input.
constexpr int64_t FixedCopyWork = 200000;
constexpr int64_t CopyWorkPerInputByte = 2;
int64_t CopyWorkAllowance(uint64_t inputBytes);
// The same part for a file whose entity and block records are counted as it is read: the fixed
// part and CopyWorkPerRecord more for every such record, at most MaxReadWork. Bytes that make no
// record (comments, padding, objects no drawing shows) buy no copies.
constexpr int64_t CopyWorkPerRecord = 64;
int64_t RecordCopyWorkAllowance(uint64_t records);
// The work budget of one read of inputBytes into list: its allowance, or less when the list has
// less room left (counted in the smallest records).
int64_t ReadWorkBudget(const ElementList& list, uint64_t inputBytes);
// Undoes the last step; in toggle mode ("UndoFlg" off) an undo right after an undo redoes. Does
// nothing while the drawing state's undo lock is set.
void UndoStep(ElementList& list);
// Redoes the first undone step from the front of the list.
void RedoStep(ElementList& list);

} // namespace model
