#pragma once
// What the element records and the element list read from the rest of the program: the paper
// and its logical units, the scale of the active view, the current attributes, the main-layer
// and keep-cut-order switches, the ready flag and current list of the drawing state, and the
// modified flag and Save button of the active document.
//
// The drawing state owns these and installs its own context; until then (and in tests) a
// default context stands in: A3 paper 420 x 297 mm from the origin with 30000 logical units
// along the longer side, a view 1000 pixels across the whole paper, the start attributes,
// pitch 0, main layer shown, no active document.

#include <cstdint>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace model {

// The paper limits (drawing units) and the logical extents of the view transform.
struct PaperMapping {
    double x0 = 0;
    double y0 = 0;
    double x1 = 420;
    double y1 = 297;
    double width = 420;
    double height = 297;
    int16_t logicalExtentX = 30000;
    int16_t logicalExtentY = 21214;
};

// The modified flag of a document.
class ModifiableDocument {
public:
    virtual ~ModifiableDocument() = default;
    virtual bool IsModified() const = 0;
    virtual void SetModified() = 0;
};

class ElementListContext {
public:
    virtual ~ElementListContext() = default;

    virtual PaperMapping Paper() const = 0;
    // Drawing-window width in pixels over the world-window width.
    virtual double ViewPixelsPerUnit() const = 0;

    virtual const CurrentAttributes& Attributes() const = 0;
    virtual double CurrentPitch() const = 0;
    // Bit 1 of layer 0's flags in the layer display table.
    virtual bool MainLayerShown() const = 0;
    virtual bool KeepCutOrderOnAppend() const = 0;
    virtual void SetKeepCutOrderOnAppend(bool keep) = 0;
    virtual bool ElementListReady() const = 0;
    virtual void SetElementListReady(bool ready) = 0;
    virtual ElementList* CurrentElementList() = 0;

    // Null when no document is active.
    virtual ModifiableDocument* ActiveDocument() = 0;
    // Enables or greys the buttons and menu items of a command-id range.
    virtual void SetCommandButtonsEnabled(int first, int last, bool enable) = 0;
};

class DefaultElementListContext : public ElementListContext {
public:
    DefaultElementListContext() = default;
    DefaultElementListContext(const DefaultElementListContext&) = delete;
    DefaultElementListContext& operator=(const DefaultElementListContext&) = delete;

    PaperMapping Paper() const override { return m_paper; }
    double ViewPixelsPerUnit() const override { return m_viewPixelsPerUnit; }
    const CurrentAttributes& Attributes() const override { return m_attributes; }
    double CurrentPitch() const override { return m_currentPitch; }
    bool MainLayerShown() const override { return m_mainLayerShown; }
    bool KeepCutOrderOnAppend() const override { return m_keepCutOrder; }
    void SetKeepCutOrderOnAppend(bool keep) override { m_keepCutOrder = keep; }
    bool ElementListReady() const override { return m_ready; }
    void SetElementListReady(bool ready) override { m_ready = ready; }
    ElementList* CurrentElementList() override { return m_currentList; }
    ModifiableDocument* ActiveDocument() override { return m_activeDocument; }
    void SetCommandButtonsEnabled(int, int, bool) override {}

    void SetPaper(const PaperMapping& paper) { m_paper = paper; }
    void SetViewPixelsPerUnit(double pixelsPerUnit) { m_viewPixelsPerUnit = pixelsPerUnit; }
    void SetAttributes(const CurrentAttributes& attributes) { m_attributes = attributes; }
    void SetCurrentPitch(double pitch) { m_currentPitch = pitch; }
    void SetMainLayerShown(bool shown) { m_mainLayerShown = shown; }
    void SetCurrentElementList(ElementList* list) { m_currentList = list; }
    void SetActiveDocument(ModifiableDocument* document) { m_activeDocument = document; }
    ElementList& MainElementList() { return m_mainList; }

private:
    PaperMapping m_paper;
    double m_viewPixelsPerUnit = 1000.0 / 420.0;
    CurrentAttributes m_attributes;
    double m_currentPitch = 0;
    bool m_mainLayerShown = true;
    bool m_keepCutOrder = false;
    bool m_ready = false;
    ElementList m_mainList;
    ElementList* m_currentList = &m_mainList;
    ModifiableDocument* m_activeDocument = nullptr;
};

// The installed context, or the default one.
ElementListContext& ActiveElementListContext();
// Installs a context owned by the caller; null puts the default one back.
void InstallElementListContext(ElementListContext* context);

// Appends inside its life keep the cut order and cut sequence of their records.
class KeepNumbersScope {
public:
    KeepNumbersScope() { ActiveElementListContext().SetKeepCutOrderOnAppend(true); }
    ~KeepNumbersScope() { ActiveElementListContext().SetKeepCutOrderOnAppend(false); }
    KeepNumbersScope(const KeepNumbersScope&) = delete;
    KeepNumbersScope& operator=(const KeepNumbersScope&) = delete;
};

} // namespace model
