/*
 * Checks that a single program-wide drawing state can serve several documents and views in turn.
 * Save calls copy it out to the context of a document and the block of a view, Load calls bring it
 * back, and the scope and keeper types tie such calls to a block of code. The element list and
 * drawing settings belong to the document, zoom and world window to the view, and some values stay
 * with the program. The KeptContextTest cases switch to a second document in the middle of work on
 * the first, using cursorStep to tell whose drawing is loaded.
 */
#include "engine/model/document_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/new_drawing.h"
#include "tests/engine/model/drawing_test_support.h"

namespace model {
namespace {

using testing::DrawingStateFixture;
using testing::FakeDocument;
using testing::FakeView;
using testing::MakeLine;

class DocumentContextTest : public DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        // Gives the view's block the state the base fixture has just set up, so that a later load
        // of m_view has real values to bring back.
        SaveViewState(m_view.m_block);
    }

    void AddLines(int count) {
        for (int i = 0; i < count; ++i) {
            // Each line stands at its own x, from (i, 0) to (i, 10), and adds one record, which is
            // why the tests can count records to tell drawings apart.
            ElementRecord line = MakeLine(i, 0, i, 10);
            ASSERT_EQ(AddElement(line), ListDone);
        }
    }

    FakeView m_view{&m_document};
};

TEST_F(DocumentContextTest, CreatingADrawingPreparesTheDocument) {
    EXPECT_EQ(m_host.m_prompts, std::vector<int>({1028, 1024, 1025}));
    EXPECT_EQ(m_host.m_buttons, (std::vector<std::pair<int, bool>>{{1009, false}}));
    EXPECT_EQ(m_host.m_selectionModeRefreshes, 1);
    const DocumentBlock& block = m_document.m_context.block;
    EXPECT_TRUE(block.state.elementListReady);
    EXPECT_EQ(block.state.commandWorkBlock.size(), CommandWorkBlockBytes);
    // The block refers to the storage inside the document's own context, so the addresses must
    // match and not merely the contents.
    EXPECT_EQ(block.state.commandWorkBlock.data(), m_document.m_context.commandWorkBlock.data());
    EXPECT_EQ(List().recordCount, 0);
}

// Records kept about a document go by its serial: a document made in the storage of one that
// closed is another document.
TEST(DrawingDocumentSerial, ADocumentAtAClosedOnesAddressIsAnother) {
    std::optional<testing::FakeDocument> slot;
    slot.emplace();
    const DrawingDocument* first = &*slot;
    // The serial is copied out while the document exists, because reset() destroys it.
    const uint64_t closed = slot->Serial();
    slot.reset();
    slot.emplace();
    // std::optional keeps its object inside itself, so the second document has the address of the
    // first. Without that the test would not show that the address is no use as an identity.
    ASSERT_EQ(&*slot, first);
    EXPECT_NE(slot->Serial(), closed);
    EXPECT_NE(slot->Serial(), 0u);
}

TEST_F(DocumentContextTest, TwoDocumentsKeepTheirOwnDrawings) {
    AddLines(3);
    // The three lines have to be stored before another drawing is created, since both drawings are
    // worked on in the same State().
    SaveDocumentContext(&m_view);

    FakeDocument other;
    FakeView otherView(&other);
    ASSERT_EQ(CreateDocumentDrawing(other), 1);
    InitNewDrawing();
    DrawingHeader& h = State().document.header;
    h.paperType = 5;
    h.paperWidth = 297;
    h.paperHeight = 210;
    SetUpDrawingSheet(&other, OriginAtPaperCorner);
    AddLines(1);
    SaveDocumentContext(&otherView);

    ASSERT_EQ(LoadDocumentContext(&m_view), 0);
    EXPECT_EQ(List().recordCount, 3);
    EXPECT_EQ(State().document.paperLimits.width, 420);
    EXPECT_EQ(State().document.logicalExtentY, 21214);
    // Growing the first list again after the switch checks that it is still usable and that the
    // other list, read next, stays at one record.
    AddLines(2);
    SaveDocumentContext(&m_view);

    ASSERT_EQ(LoadDocumentContext(&otherView), 0);
    EXPECT_EQ(List().recordCount, 1);
    EXPECT_EQ(State().document.paperLimits.width, 297);
    EXPECT_EQ(State().document.paperLimits.height, 210);
    EXPECT_EQ(State().document.logicalExtentY, 21212);
    EXPECT_EQ(State().document.header.paperType, 5);
    SaveDocumentContext(&otherView);
    // The other drawing is destroyed before the first is loaded for the last time, so the count of
    // 5 also shows that this left the first list untouched.
    DestroyDocumentDrawing(other);

    ASSERT_EQ(LoadDocumentContext(&m_view), 0);
    EXPECT_EQ(List().recordCount, 5);
    EXPECT_EQ(State().document.header.paperType, 4);
}

TEST_F(DocumentContextTest, TwoViewsOfOneDocumentShareTheListButNotTheWindow) {
    FakeView second(&m_document);
    State().view.worldWindow = {100, 100, 200, 170, 100, 70};
    State().view.zoomScale = 4.2;
    // Stores the changed window and zoom under the second view only. m_view still has the values
    // saved in SetUp, which the next load must show.
    SaveDocumentContext(&second);

    LoadDocumentContext(&m_view);
    EXPECT_EQ(State().view.worldWindow.x1, 420);
    EXPECT_EQ(State().view.zoomScale, 1);
    AddLines(1);
    CommitStep(List());
    SaveDocumentContext(&m_view);

    LoadDocumentContext(&second);
    EXPECT_EQ(State().view.worldWindow.x0, 100);
    EXPECT_EQ(State().view.zoomScale, 4.2);
    // The line and the record added by CommitStep make 2. They were added through m_view and show
    // here because both views use the document's list.
    EXPECT_EQ(List().recordCount, 2);
    SaveDocumentContext(&second);
    LoadDocumentContext(&m_view);
}

TEST_F(DocumentContextTest, PartsTravelInTheirOwnForm) {
    // Sets values that are stored in different ways, saves them, overwrites them all, and then
    // checks which ones a load brings back and in what form.
    DrawingState& s = State();
    s.document.unitFactor = 2;
    s.currentAttributes.lineType = 1;
    s.currentAttributes.layer = 9;
    s.hiddenPens[0] = 2;
    s.hiddenPens[1] = 200;
    s.viewMouseWord = 0x12345;
    s.selectionMarks.count = 2;
    s.selectionMarks.elements[0] = 7;
    s.selectionMarks.elements[1] = 8;
    s.selectionMarks.arrowValues[1] = 1;
    s.view.cursor.feedbackMode = 66;
    s.view.runningCommand = {2011, 0, 3};
    SaveDocumentContext(&m_view);
    // Just the entries in use are stored: a count of 2 gives a vector of two elements.
    EXPECT_EQ(m_document.m_context.block.selectionMarkElements, std::vector<int32_t>({7, 8}));

    // Another document's context and program-wide changes.
    s.currentAttributes = {};
    s.currentAttributes.pen = 5;
    s.hiddenPens.fill(0);
    s.selectionMarks.count = 0;
    s.view = {};
    s.undoneFlag = 1;
    s.currentElementList = nullptr;
    // The view's block now says 6, yet the load must give 66, so the feedback mode is taken from
    // another stored copy.
    m_view.m_block.state.cursor.feedbackMode = 6;

    ASSERT_EQ(LoadDocumentContext(&m_view), 0);
    EXPECT_EQ(s.currentAttributes.layer, 9);
    // Layer comes back from the document, while pen and undoneFlag keep the values set after the
    // save because they belong to the program.
    EXPECT_EQ(s.currentAttributes.pen, 5);
    EXPECT_EQ(s.undoneFlag, 1);
    EXPECT_EQ(s.hiddenPens[0], 2);
    // Hidden pens are stored as signed bytes, so 200 comes back as 200 - 256 = -56.
    EXPECT_EQ(s.hiddenPens[1], -56);
    // Only the low 16 bits are stored, so 0x12345 loses its leading 1.
    EXPECT_EQ(s.viewMouseWord, 0x2345u);
    EXPECT_EQ(s.selectionMarks.count, 2);
    EXPECT_EQ(s.selectionMarks.elements[1], 8);
    EXPECT_EQ(s.selectionMarks.arrowValues[1], 1);
    EXPECT_EQ(s.view.cursor.feedbackMode, 66);
    EXPECT_EQ(s.view.runningCommand.commandId, 2011);
    EXPECT_EQ(s.view.runningCommand.step, 3);
    // The pointer was set to null above. A load must aim it at the main list of the loaded
    // document, or list calls would work on nothing.
    EXPECT_EQ(s.currentElementList, &s.document.mainElementList);
    // The save was made with line type 1, but that is not restored. The pitch is worked out during
    // the load from the current line type, which is why setting it to 1 and loading again gives 6.
    EXPECT_EQ(s.currentPitch, 0);
    s.currentAttributes.lineType = 1;
    LoadDocumentContext(&m_view);
    EXPECT_EQ(s.currentPitch, 6);
}

TEST_F(DocumentContextTest, NullViewsAndDocumentsDoNothing) {
    State().document.cursorStep = 0.01;
    // A load returns 1 when there is no view and 0 when it succeeds.
    EXPECT_EQ(LoadDocumentContext(nullptr), 1);
    SaveDocumentContext(nullptr);
    SaveStateToDocument(nullptr);
    LoadStateFromDocument(nullptr);
    EXPECT_EQ(State().document.cursorStep, 0.01);
}

TEST_F(DocumentContextTest, CopyDocumentStateTakesOnlyTheDrawingSettings) {
    DocumentBlock source;
    source.state.header.paperType = 1;
    source.state.savedHeader.paperType = 2;
    source.state.layerNames[3].Set("Cut");
    source.state.titles[0].Set("T");
    source.state.unitFactor = 0.5;
    source.state.unitValue = 1000;
    source.state.paperLimits = {0, 0, 1, 2, 1, 2};
    source.state.cursorStep = 1.0;
    // This flag and cursorStep describe the source's working state. The target must keep its own
    // 0.1 and true, or it would count its existing list as not ready.
    source.state.elementListReady = false;
    source.currentLayer = 5;
    CopyDocumentState(m_document, source);

    const DocumentBlock& block = m_document.m_context.block;
    EXPECT_EQ(block.state.header.paperType, 1);
    EXPECT_EQ(block.state.savedHeader.paperType, 2);
    EXPECT_EQ(block.state.layerNames[3].View(), "Cut");
    EXPECT_EQ(block.state.titles[0].View(), "T");
    EXPECT_EQ(block.state.unitFactor, 0.5);
    EXPECT_EQ(block.state.unitValue, 1000);
    EXPECT_EQ(block.state.paperLimits.y1, 2);
    EXPECT_EQ(block.currentLayer, 5);
    EXPECT_EQ(block.state.cursorStep, 0.1);
    EXPECT_TRUE(block.state.elementListReady);
}

// Every way out of a scope stores the drawing, an early return and an exception alike.
TEST_F(DocumentContextTest, ScopesStoreTheDrawingOnEveryExit) {
    SaveDocumentContext(&m_view);
    // Runs the same scope with two ways out: early returns from inside it, otherwise the exception
    // unwinds through it.
    const auto addInside = [this](int count, bool early) {
        ViewContextScope scope(&m_view);
        AddLines(count);
        if (early) {
            return;
        }
        throw std::runtime_error("left by an exception");
    };
    addInside(2, true);
    EXPECT_THROW(addInside(1, false), std::runtime_error);
    // Clears the loaded state, so the 3 records seen next (2 from the early return and 1 from the
    // exception) can only come from the document.
    ResetDrawingState();
    {
        DocumentStateScope scope(&m_document);
        EXPECT_EQ(List().recordCount, 3);
        AddLines(1);
    }
    ResetDrawingState();
    // The document scope stored its extra line as well, which makes 4 for a view scope opened
    // after another reset.
    ViewContextScope view(&m_view);
    EXPECT_TRUE(view.Loaded());
    EXPECT_EQ(List().recordCount, 4);
}

TEST_F(DocumentContextTest, ScopesOfNothingLeaveTheStateAlone) {
    AddLines(2);
    {
        DocumentStateScope document(nullptr);
        ViewContextScope view(nullptr);
        EXPECT_FALSE(view.Loaded());
    }
    EXPECT_EQ(List().recordCount, 2);
}

// Adds a second document with a drawing of its own, so that control can pass to it while work on
// m_document is under way.
class KeptContextTest : public DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        ASSERT_EQ(CreateDocumentDrawing(m_other), 1);
        State().document.cursorStep = 0.25;
        SaveStateToDocument(&m_other);
        LoadStateFromDocument(&m_document);
        // The 0.5 exists only in the loaded state. Both documents hold other stored values, so a
        // test that sees 0.5 after a switch knows it was stored on the way out.
        State().document.cursorStep = 0.5;
    }
    void TearDown() override {
        DestroyDocumentDrawing(m_other);
        // The base fixture's TearDown must run with its own document loaded, not with the one just
        // destroyed.
        LoadStateFromDocument(&m_document);
        DrawingStateFixture::TearDown();
    }

    // What a handler of the other document does while the operation waits.
    void OtherDocumentRuns() {
        LoadStateFromDocument(&m_other);
        State().document.cursorStep = 0.75;
        SaveStateToDocument(&m_other);
    }

    FakeDocument m_other;
};

TEST_F(KeptContextTest, TheOperationsDrawingIsBackAfterAnotherDocumentRan) {
    {
        // The keeper is declared before the other document runs, and its destructor brings
        // m_document back. The 0.75 must stay in m_other.
        KeptDocumentContext kept(&m_document);
        OtherDocumentRuns();
    }
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_EQ(State().currentElementList, &State().document.mainElementList);
    EXPECT_EQ(m_other.m_context.block.state.cursorStep, 0.75);
}

TEST_F(KeptContextTest, AViewsDrawingIsBackAfterAnotherDocumentRan) {
    FakeView view(&m_document);
    State().view.zoomScale = 3;
    {
        KeptViewContext kept(&view);
        OtherDocumentRuns();
        // Set while the other document is loaded, so it must not reach the view: the zoom after
        // the block is the 3 from before the keeper.
        State().view.zoomScale = 7;
    }
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_EQ(State().view.zoomScale, 3);
}

// A handler of another document's view that runs in the middle of an operation (a repaint
// under a modal message) leaves the operation's drawing as it found it, whichever view the
// keepers around it name.
TEST_F(KeptContextTest, AnotherViewsHandlerInsideAnOperationLeavesItsDrawing) {
    FakeView view(&m_document);
    FakeView otherView(&m_other);
    ViewContextScope operation(&view);
    State().document.cursorStep = 0.5;
    ElementRecord line = MakeLine(0, 0, 10, 0);
    ASSERT_EQ(AddElement(line), ListDone);
    // A copy, because List() follows whichever drawing is loaded and would change along with it.
    const ElementList listOfOperation = List();
    {
        // The keeper names the active view while the loop of all views has the other loaded.
        ViewContextScope loop(&otherView);
        // The three objects end in reverse order: repaint, kept, loop. Each must hand back what it
        // found, so that the operation's drawing is loaded again after the last.
        KeptViewContext kept(&view);
        ViewContextScope repaint(&view);
        EXPECT_EQ(List().index, listOfOperation.index);
    }
    EXPECT_EQ(List().index, listOfOperation.index);
    EXPECT_EQ(List().recordCount, 1);
    {
        ViewContextScope repaint(&otherView);
        // Must end up in m_other when the scope closes. The checks below look for 0.75 there and
        // for 0.5 in the operation's drawing.
        State().document.cursorStep = 0.75;
    }
    EXPECT_EQ(LoadedContextOwner(), (ContextOwner{&view, &m_document}));
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_NE(m_other.m_context.block.state.mainElementList.index, listOfOperation.index);
    EXPECT_EQ(m_other.m_context.block.state.cursorStep, 0.75);
}

// At rest the active view's drawing is loaded. A handler of the other document's view (a mouse
// move or a repaint of the inactive window) leaves it loaded, and the next save of the active
// context stores nothing of the other drawing into the active document.
TEST_F(KeptContextTest, AnInactiveViewsHandlerLeavesTheActiveDrawingLoaded) {
    FakeView active(&m_document);
    FakeView inactive(&m_other);
    // Names the view whose drawing is to be loaded once no handler is running. It does not replace
    // the load, which follows separately.
    ContextGuard::Rest(&active);
    LoadDocumentContext(&active);
    State().document.cursorStep = 0.5;
    {
        ViewContextScope move(&inactive);
        State().document.cursorStep = 0.75;
    }
    EXPECT_EQ(LoadedContextOwner(), (ContextOwner{&active, &m_document}));
    EXPECT_EQ(State().document.cursorStep, 0.5);
    // If the inactive view's drawing were still loaded, this save could give both documents the
    // same list index, which the check below rules out.
    SaveDocumentContext(&active);
    EXPECT_EQ(m_document.m_context.block.state.cursorStep, 0.5);
    EXPECT_NE(m_document.m_context.block.state.mainElementList.index,
              m_other.m_context.block.state.mainElementList.index);
    EXPECT_EQ(m_other.m_context.block.state.cursorStep, 0.75);
    // The resting view is set by a static call and so is not tied to this test, while the views
    // are locals that end here.
    ContextGuard::Rest(nullptr);
}

// A view made active by a handler running for it keeps its drawing loaded once the handler ends,
// and a later handler of the view it replaced puts it back.
TEST_F(KeptContextTest, AViewMadeActiveInItsHandlerStaysLoaded) {
    FakeView before(&m_document);
    FakeView clicked(&m_other);
    ContextGuard::Rest(&before);
    LoadDocumentContext(&before);
    {
        ViewContextScope click(&clicked);
        // Changes the resting view while the scope is open. On leaving, the scope must go by the
        // new one and not return to the view that was loaded before it.
        ContextGuard::Rest(&clicked);
        State().document.cursorStep = 0.75;
    }
    EXPECT_EQ(LoadedContextOwner(), (ContextOwner{&clicked, &m_other}));
    { ViewContextScope repaint(&before); }
    // The repaint of the former view loaded its drawing for a moment. The 0.75 checked next was
    // never saved explicitly, so the scope had to store and reload it.
    EXPECT_EQ(LoadedContextOwner(), (ContextOwner{&clicked, &m_other}));
    EXPECT_EQ(State().document.cursorStep, 0.75);
    ContextGuard::Rest(nullptr);
}

// A save of a view's context while another document's drawing is loaded puts that drawing back
// into its own document and takes none of it into the view's.
TEST_F(KeptContextTest, ASaveTakesOnlyTheViewsOwnDocumentsDrawing) {
    FakeView active(&m_document);
    FakeView inactive(&m_other);
    SaveDocumentContext(&active);
    // A full copy of the block before the switch, to compare with after the save.
    const DocumentBlock blockOfActive = m_document.m_context.block;
    LoadDocumentContext(&inactive);
    State().document.cursorStep = 0.875;
    // Names the active view while m_other's drawing is loaded. The 0.875 must go to m_other, and
    // the active document's block must stay as copied.
    SaveDocumentContext(&active);
    EXPECT_EQ(m_document.m_context.block.state.mainElementList.index,
              blockOfActive.state.mainElementList.index);
    EXPECT_EQ(m_document.m_context.block.state.cursorStep, blockOfActive.state.cursorStep);
    EXPECT_EQ(m_other.m_context.block.state.cursorStep, 0.875);
    LoadDocumentContext(&active);
}

// A view that closes while a keeper holds it is not loaded again; its document's drawing is.
TEST_F(KeptContextTest, AClosedViewIsNotLoadedAgain) {
    // Held by a unique_ptr so that the view can be destroyed while the keeper is still alive.
    auto view = std::make_unique<FakeView>(&m_document);
    {
        KeptViewContext kept(view.get());
        view.reset();
        OtherDocumentRuns();
    }
    // The owner has no view but still has the document, whose 0.5 is back although
    // OtherDocumentRuns loaded m_other in between.
    EXPECT_EQ(LoadedContextOwner(), (ContextOwner{nullptr, &m_document}));
    EXPECT_EQ(State().document.cursorStep, 0.5);
}

TEST_F(KeptContextTest, NullKeepersLeaveTheStateAlone) {
    {
        KeptDocumentContext document(nullptr);
        KeptViewContext view(nullptr);
        // Keepers of null restore nothing, so a value set inside the block remains after it.
        State().document.cursorStep = 0.125;
    }
    EXPECT_EQ(State().document.cursorStep, 0.125);
}

} // namespace
} // namespace model
