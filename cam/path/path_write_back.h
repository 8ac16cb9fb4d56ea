#pragma once
// Hands the machining path to a tool path chain and writes the reworked chain back into the
// element list as part of the current editing step. The state word of each copy in the chain
// says what to do: 0 nothing, 3 delete the source element, anything else write the copy back
// (replacing its source, or as a new element when its tag is negative).

#include <cstdint>
#include <vector>

#include "engine/model/element_list.h"

namespace cam {

class CToolPath;

// The machining path of a drawing by record number: each element refers to its drawing record
// rather than holding a copy of it, so that a run over a large drawing holds four bytes per
// element beside the drawing.
using PathOrder = std::vector<int32_t>;

// The numbers of every live layer-0 line and arc whose copy a chain would store (arcs need both
// radii above 0), in cut order; equal cut-order numbers keep their element-number order.
PathOrder GatherPathOrder(const model::ElementList& list);
// Adds the elements of GatherPathOrder in that order, each as a raw copy tagged with its element
// number, then sorts the chain by cut order. The chain's element count.
int GatherPathElements(const model::ElementList& list, CToolPath& path);

// Writes the chain back as a direct step: sources are deleted (state 2, with a reference marker)
// and replacements added and drawn in all views. With keep 0 inserted elements also get the
// default depth, speeds 0 and connecting lines pen 7.
void ResetPathParameters(model::ElementList& list, CToolPath& path, int16_t keep);
// The machining paths after one of their elements was deleted in the current step: the layer-0
// paths gathered, their gaps closed again and the result written back into the same step, so
// that one undo brings back the element and every connecting line the repair changed.
void RepairMachiningPaths(model::ElementList& list);
// Deletes a live line or arc in the current step as the write-back deletes a replaced source:
// erased from all views, state 2 and a reference marker. False when it is no such element.
bool DeleteSourceElement(model::ElementList& list, int32_t element);
// Writes the chain back inverted, for the caller's RevertCurrentStep: sources get state 1 with a
// reference marker, replacements are appended hidden (state 3) and not drawn.
void ApplyPathDefaults(model::ElementList& list, CToolPath& path);

} // namespace cam
