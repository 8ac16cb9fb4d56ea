/*
 * Hosts one drawing view: a canvas with two scroll bars that shows an off-screen raster image of
 * the document. Mouse and key events go from DrawingCanvas through the widget to input::ViewInput,
 * which calls back into ViewInputBridge to track the cursor, pan, zoom or open menus; before
 * AttachInput they have no effect. The view's values are worked on in the global drawing state,
 * usually as a local ViewTransform that must be stored back. Invalidate marks the image stale for
 * RefreshBacking to rebuild at the next paint, while DrawOnBacking adds to an image that is still
 * valid.
 */
#include "engine/display/ui/drawing_view_widget.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/display/cursor_commands.h"
#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/display/rubber_band.h"
#include "engine/display/rulers.h"
#include "engine/display/shortcut_keys.h"
#include "engine/display/ui/coordinate_readout_window.h"
#include "engine/display/update_hints.h"
#include "engine/display/view_scrolling.h"
#include "engine/display/zoom_commands.h"
#include "engine/input/view_input.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "platform/raster_device.h"

namespace display {

namespace {

// The field font of the rulers: the stand-in of the drawing's Gothic face, 12 pixels high.
QFont RulerFont() {
    // PaintInput measures the ruler strip with this font and PaintCanvas draws the labels with it,
    // so both must keep using the same one. The size is in pixels, which keeps it independent of
    // the screen's resolution.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    return font;
}

// The height of the system menu bar, which the ruler strip along the bottom takes.
int MenuBarHeight() {
    return QFontMetrics(QApplication::font()).height() + 6;
}

// Turns a Qt slider action into the code ScrollView takes. An action not listed gives ScrollEnd.
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollLineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollLineForward;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollPageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollPageForward;
    case QAbstractSlider::SliderMove:
        return ScrollThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollToStart;
    case QAbstractSlider::SliderToMaximum:
        return ScrollToEnd;
    default:
        return ScrollEnd;
    }
}

input::Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

// Return and the keypad's Enter share one name; KeyStrokeOf tells them apart by the keypad flag. A
// key without a name gives the value 0.
input::NamedKey NamedKeyOf(int key) {
    using input::NamedKey;
    switch (key) {
    case Qt::Key_Backspace:
        return NamedKey::Backspace;
    case Qt::Key_Tab:
        return NamedKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return NamedKey::Enter;
    case Qt::Key_Pause:
        return NamedKey::Pause;
    case Qt::Key_Escape:
        return NamedKey::Escape;
    case Qt::Key_PageUp:
        return NamedKey::PageUp;
    case Qt::Key_PageDown:
        return NamedKey::PageDown;
    case Qt::Key_End:
        return NamedKey::End;
    case Qt::Key_Home:
        return NamedKey::Home;
    case Qt::Key_Left:
        return NamedKey::Left;
    case Qt::Key_Up:
        return NamedKey::Up;
    case Qt::Key_Right:
        return NamedKey::Right;
    case Qt::Key_Down:
        return NamedKey::Down;
    case Qt::Key_Insert:
        return NamedKey::Insert;
    case Qt::Key_Delete:
        return NamedKey::Delete;
    case Qt::Key_Clear:
        return NamedKey::Clear;
    default:
        return static_cast<NamedKey>(0);
    }
}

// The portable name of a Qt key: its character for the printable keys, else a named key.
input::KeyStroke KeyStrokeOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // In this range Qt's key codes equal the ASCII codes, with letters in upper case: the A key
    // gives 65 with or without Shift, which is reported through the modifiers instead.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        return {static_cast<uint32_t>(key), keypad};
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Counts on the named function keys being consecutive: F5 becomes F1 + 4.
        return {static_cast<uint32_t>(input::NamedKey::F1) + (key - Qt::Key_F1), false};
    }
    return {static_cast<uint32_t>(NamedKeyOf(key)), keypad};
}

// Adds the items (and their submenus) to the menu; every action with the command it stands for.
void FillMenu(QMenu& menu, const std::vector<input::ContextMenuItem>& items,
              std::vector<std::pair<QAction*, int>>& actions) {
    for (const input::ContextMenuItem& item : items) {
        // A column break is shown as a separator. The recursion shares one actions list, so the
        // test asks whether the whole menu has recorded a command so far, not just this submenu.
        if (item.columnBreak && !actions.empty()) {
            menu.addSeparator();
        }
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        // An item with a submenu only opens it; it is not recorded, so its own command id is not
        // returned.
        if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(QString::fromStdString(item.text));
            FillMenu(*submenu, item.submenu, actions);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setEnabled(item.enabled);
        actions.emplace_back(action, item.commandId);
    }
}

} // namespace

// Carries out what the view's input asks of the window and the display.
class ViewInputBridge : public input::ViewInputHost {
public:
    // Keeps references only, so the view and the windows must outlive the bridge. The view owns
    // the bridge through m_bridge.
    ViewInputBridge(DrawingViewWidget& view, ViewWindows& windows)
        : m_view(view), m_windows(windows) {}

    model::DrawingView& View() override { return m_view; }
    void MakeActive() override { m_windows.MakeActive(&m_view); }
    void BeginDrawing() override;
    void EndDrawing() override;
    void TrackCursor(int x, int y, bool snap) override;
    void PlaceCursorPixel() override;
    void StartDoubleClickTimer(int milliseconds) override {
        m_view.m_doubleClickTimer->start(milliseconds);
    }
    void StopDoubleClickTimer() override { m_view.m_doubleClickTimer->stop(); }
    // Queued, so the step runs from the event loop after the current handler has returned. The
    // view is the context object, so Qt drops the call if the view is destroyed first.
    void PostClickStep() override {
        QMetaObject::invokeMethod(
            &m_view, [view = &m_view] { view->m_input->ClickStep(); }, Qt::QueuedConnection);
    }
    void PostDoubleClickPick() override {
        QMetaObject::invokeMethod(
            &m_view, [view = &m_view] { view->m_input->DoubleClickPick(); }, Qt::QueuedConnection);
    }
    void SetPointer(input::ViewPointer pointer) override;
    void PanWindow(double dx, double dy) override;
    void ScrollLine(bool vertical, bool back, bool sixthSteps) override;
    void ApplyZoom(double code) override { display::ApplyZoom(code, m_windows.Zoom()); }
    int ShowContextMenu(const std::vector<input::ContextMenuItem>& items) override;
    bool RunShortcutKey(uint16_t virtualKey, const input::Modifiers& modifiers) override;
    void MoveCursorByKeys(int dx, int dy) override;
    void ShowHelp() override { m_windows.ShowHelp(); }
    void PickAttributesAtCursor() override;
    // Input may have changed anything in the drawing, so the image is rebuilt as a whole instead
    // of being added to.
    void AfterInput() override {
        m_view.Invalidate();
        CoordinateReadoutWindow::Refresh();
    }
    void SetCommandButtonsPressed(int first, int last, int commandId) override {
        m_windows.SetCommandButtonsPressed(first, last, commandId);
    }
    bool IsWithoutRoutine(int commandId) override { return m_windows.IsWithoutRoutine(commandId); }
    void CloseToolTip() { m_windows.CloseToolTip(); }
    void CloseToolTipForPaint(const QRegion& painted) { m_windows.CloseToolTipForPaint(painted); }

private:
    // The live snaps of a move, or the snap a pending transparent command stands for, with the
    // pointer that shows whether one found its point.
    void SnapTrackedCursor(bool snap, DrawingPoint& cursor);

    DrawingViewWidget& m_view;
    ViewWindows& m_windows;
    // True while the pointer shows a snap hit from the last tracked move. It lets
    // SnapTrackedCursor put the normal pointer back once, when the hit is lost, instead of at each
    // move.
    bool m_snapPointerShown = false;
};

// The marks of the document's views are hidden while a step runs and shown again after it, with
// what the step changed.
void ViewInputBridge::BeginDrawing() {
    // Hidden before the flag is set, as EndDrawing shows the marks only after clearing it: with
    // the flag clear at the start, both operations run without the suppression.
    CursorMarkInOtherViews(m_windows.Marks(), &m_view, CursorMarkOperation::Hide);
    model::GlobalDrawingState().view.cursor.markFlags |= CursorMarkSuppressed;
}

void ViewInputBridge::EndDrawing() {
    model::GlobalDrawingState().view.cursor.markFlags &= ~CursorMarkSuppressed;
    CursorMarkInOtherViews(m_windows.Marks(), &m_view, CursorMarkOperation::Show);
    // Only brings the image to the screen; unlike Invalidate it does not mark it stale.
    m_view.Canvas()->update();
}

// Runs between CursorAtPixel and SetCursorInWindow, so cursor is the pixel's position on entry and
// whatever it holds on return is what gets stored. An asked-for snap goes before that of a pending
// command.
void ViewInputBridge::SnapTrackedCursor(bool snap, DrawingPoint& cursor) {
    const input::ViewInput* input = m_view.m_input.get();
    // The input can still be null, because AttachInput makes the bridge first and the ViewInput
    // after it.
    const bool pending =
        !snap && input != nullptr && input->State() == input::InputState::TransparentPending;
    if (!snap && !pending) {
        // The pointer is reset only in the normal state, so one that another input state has
        // chosen meanwhile, such as the panning hand, is left alone.
        if (m_snapPointerShown && input != nullptr && input->State() == input::InputState::Normal) {
            SetPointer(input::ViewPointer::ViewCursor);
        }
        m_snapPointerShown = false;
        return;
    }
    // The switch or Ctrl asked for the snap, and a pending command waits for its click: a hit is
    // silent, and the keyboard is not polled while the window system delivers the move.
    SnapTracking tracking;
    const bool found =
        snap ? TrackLiveSnaps(tracking, cursor.x, cursor.y)
             : TrackPendingSnap(tracking, input->PendingCommand(), cursor.x, cursor.y);
    if (found) {
        SetPointer(input::ViewPointer::SnapHit);
    } else if (pending) {
        // No hit, but the command still waits for its click, so its own pointer returns rather
        // than the normal one.
        SetPointer(input::ViewPointer::Pending);
    } else if (m_snapPointerShown) {
        SetPointer(input::ViewPointer::ViewCursor);
    }
    m_snapPointerShown = found;
}

// Moves the cursor to a canvas pixel in a fixed order: refresh the mapping, erase the old marks,
// work out and store the new position, draw the new marks. Erasing after the move would leave the
// mark's record and the cursor out of step.
void ViewInputBridge::TrackCursor(int x, int y, bool snap) {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    // Without a pixel size there is no mapping from pixels to paper, so the cursor keeps its
    // position.
    if (view.pixelWidth <= 0 || view.pixelHeight <= 0) {
        return;
    }
    RecomputeMapping(view);
    // Stored before the calls below, which are not handed the local copy; DrawOnBacking, for one,
    // takes its transform from the global state.
    StoreViewTransform(view, state);
    CursorMarkHost& marks = m_windows.Marks();
    CursorMarkInOtherViews(marks, &m_view, CursorMarkOperation::Erase);
    const bool rotated = IsRotatedGridMode(state.view.cursor.feedbackMode);
    if (rotated) {
        // The rotated grid runs through the first stored point.
        DrawRubberBand(0, 0, StoreGridOriginMode);
    }
    const GridSettings grid = GridSettingsOf(state);
    // Pixel to paper position, with the grid taken into account; the snap may still replace it
    // before it is stored.
    DrawingPoint cursor = CursorAtPixel(view, x, y, grid, state.view.gridPhase, rotated);
    SnapTrackedCursor(snap, cursor);
    SetCursorInWindow(view, state.view.cursor, state.view.gridPhase, grid, cursor.x, cursor.y,
                      false);
    StoreViewTransform(view, state);
    if (rotated) {
        // Its marks along the grid are this view's own.
        m_view.ApplyCursorMark(CursorMarkOperation::Draw);
    } else {
        CursorMarkInOtherViews(marks, &m_view, CursorMarkOperation::Draw);
    }
    CoordinateReadoutWindow::Refresh();
}

// Gives SetCursorInWindow the paper position the cursor already has, so the cursor stays where it
// is on the drawing and only what is derived from the current window is worked out again.
void ViewInputBridge::PlaceCursorPixel() {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    SetCursorInWindow(view, state.view.cursor, state.view.gridPhase, GridSettingsOf(state),
                      state.view.cursor.x, state.view.cursor.y, false);
    StoreViewTransform(view, state);
}

void ViewInputBridge::SetPointer(input::ViewPointer pointer) {
    switch (pointer) {
    case input::ViewPointer::DragPan:
        m_view.Canvas()->setCursor(Qt::ClosedHandCursor);
        return;
    case input::ViewPointer::Pending:
        m_view.Canvas()->setCursor(Qt::CrossCursor);
        return;
    case input::ViewPointer::SnapHit:
        m_view.Canvas()->setCursor(Qt::PointingHandCursor);
        return;
    default:
        m_view.Canvas()->setCursor(Qt::ArrowCursor);
        return;
    }
}

// Shifts the window by paper distances. Both edges move by the same amount, so the scale stays:
// with dx = 10 a window from 0 to 200 becomes 10 to 210.
void ViewInputBridge::PanWindow(double dx, double dy) {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    view.windowX0 += dx;
    view.windowX1 += dx;
    view.windowY0 += dy;
    view.windowY1 += dy;
    // Limited first, since the scroll offsets and the mapping are both derived from the final
    // window edges.
    ClampWindowX(view);
    ClampWindowY(view);
    UpdateScrollOffsets(view);
    RecomputeMapping(view);
    StoreViewTransform(view, state);
    m_view.Invalidate();
}

void ViewInputBridge::ScrollLine(bool vertical, bool back, bool sixthSteps) {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    // A result of 0 means that nothing moved; the state and the image are then left as they are.
    // The 0 argument stands in the place of the thumb position, which a line step does not have.
    if (ScrollView(view, vertical, back ? ScrollLineBack : ScrollLineForward, 0, sixthSteps) != 0) {
        StoreViewTransform(view, state);
        m_view.Invalidate();
    }
}

int ViewInputBridge::ShowContextMenu(const std::vector<input::ContextMenuItem>& items) {
    QMenu menu(&m_view);
    std::vector<std::pair<QAction*, int>> actions;
    FillMenu(menu, items, actions);
    // Waits until the menu closes and gives null when it is dismissed. No recorded action is null,
    // so the loop then finds nothing and the result is 0.
    QAction* chosen = menu.exec(QCursor::pos());
    for (const auto& [action, commandId] : actions) {
        if (action == chosen) {
            return commandId;
        }
    }
    return 0;
}

// Returns false when the key has no shortcut, so the caller can treat it otherwise. Alt takes no
// part in the lookup: a key with Alt finds the same record as without it.
bool ViewInputBridge::RunShortcutKey(uint16_t virtualKey, const input::Modifiers& modifiers) {
    const ShortcutKey* record = FindShortcutKey(virtualKey, modifiers.control, modifiers.shift);
    if (record == nullptr) {
        return false;
    }
    {
        model::KeptViewContext kept(&m_view);
        m_windows.RunMainWindowCommand(static_cast<int>(record->parameter));
    }
    m_windows.SetCommandButtonsPressed(100, 101, 0);
    m_windows.SetCommandButtonsPressed(104, 104, 0);
    return true;
}

// The steps are narrowed to 16 bits, so a value outside -32768 to 32767 would wrap. The view is
// made active and its context opened first, because the cursor and grid used for the target come
// from the global state.
void ViewInputBridge::MoveCursorByKeys(int dx, int dy) {
    m_windows.MakeActive(&m_view);
    model::ViewContextScope context(&m_view);
    model::DrawingState& state = model::GlobalDrawingState();
    const model::ElementRecord& current = state.document.recordBuffers.currentElement;
    const DrawingPoint target =
        CursorKeyTarget(state.view.cursor, GridSettingsOf(state), static_cast<int16_t>(dx),
                        static_cast<int16_t>(dy), current.line.x1, current.line.y1);
    MoveCursorInPaperAndUpdateViews(m_windows.Marks(), target.x, target.y);
    CoordinateReadoutWindow::Refresh();
}

// The first element other than an auxiliary one within 6 pixels of the cursor gives its line
// type (lines and arcs) and its pen (lines, arcs and texts).
void ViewInputBridge::PickAttributesAtCursor() {
    model::DrawingState& state = model::GlobalDrawingState();
    model::ElementList& list = *state.currentElementList;
    ViewTransform view = ViewTransformOf(state);
    // The search reads its window from the global state, so the real one is set aside here and put
    // back before any return.
    const model::WindowLimits kept = state.view.worldWindow;
    // The paper distance of 6 pixels: a window 400 wide shown on 800 pixels gives 6 * 400 / 800 =
    // 3, so the search window is 6 wide with the cursor in its middle. The lower limit of 1 keeps
    // the division valid for a view without a size.
    const double mmX = 6 * view.windowWidth / std::max<int>(1, view.pixelWidth);
    const double mmY = 6 * view.windowHeight / std::max<int>(1, view.pixelHeight);
    const double x = state.view.cursor.x;
    const double y = state.view.cursor.y;
    state.view.worldWindow = {x - mmX, y - mmY, x + mmX, y + mmY, 2 * mmX, 2 * mmY};
    model::ElementRecord record;
    int32_t found = -1;
    {
        // The search walks the temporary window, not the one the display last showed.
        const StateViewScope scope;
        found = FindElementInWindow(0, list.recordCount - 1, 1);
        // The index is tested before ReadElement uses it, and reading fills record for the type
        // test and for the code after the loop. Going on at found + 1 makes the walk end.
        while (found >= 0 && ReadElement(list, found, record) == 0 &&
               record.type == model::ElementType::Auxiliary) {
            found = FindElementInWindow(found + 1, list.recordCount - 1, 1);
        }
    }
    state.view.worldWindow = kept;
    // A bitmap ends the pick instead of being passed over like an auxiliary element, so nothing
    // after it in the list is considered.
    if (found < 0 || record.type == model::ElementType::Bitmap) {
        return;
    }
    // A text has no line type to give; only its pen is taken over.
    if (record.type != model::ElementType::Text) {
        model::SetCurrentLineType(state, record.lineType);
    }
    model::SetCurrentPen(state, record.pen);
}

// Receives the paint and input events of the drawing area and passes them to the view, which holds
// all the state. The view is also its Qt parent and so deletes it.
class DrawingCanvas : public QWidget {
public:
    explicit DrawingCanvas(DrawingViewWidget* view) : QWidget(view), m_view(view) {
        // Qt does not clear the background first. That works because RefreshBacking makes the
        // image as large as the canvas and PaintCanvas covers the whole of it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(64, 64);
        // Without tracking Qt reports moves only while a button is held, and the drawing cursor
        // would not follow the free mouse.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_view->PaintCanvas(painter, event->region());
    }
    void focusInEvent(QFocusEvent*) override { emit m_view->Activated(m_view); }
    void mousePressEvent(QMouseEvent* event) override { m_view->MousePress(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_view->MouseRelease(event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_view->MouseMove(event); }
    void wheelEvent(QWheelEvent* event) override { m_view->Wheel(event); }
    void keyPressEvent(QKeyEvent* event) override { m_view->KeyPress(event); }

private:
    DrawingViewWidget* m_view;
};

DrawingViewWidget::DrawingViewWidget(model::DrawingDocument* document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    m_canvas = new DrawingCanvas(this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);
    // Hidden until the first paint has computed whether the window needs them; ApplyScrollBars
    // then decides.
    m_vertical->hide();
    m_horizontal->hide();
    // actionTriggered arrives after the slider position has changed but before the value follows,
    // so Scroll can still correct the position.
    connect(m_vertical, &QScrollBar::actionTriggered, this,
            [this](int action) { Scroll(true, action); });
    connect(m_horizontal, &QScrollBar::actionTriggered, this,
            [this](int action) { Scroll(false, action); });
    // Focus given to the widget goes to the canvas, which handles the keys and also emits
    // Activated.
    setFocusProxy(m_canvas);
    InitViewWindow();
}

// Defined here, where ViewInputBridge is a complete type, so that its owning pointer can delete
// it.
DrawingViewWidget::~DrawingViewWidget() = default;

// The input refers to the bridge and so is made after it. The timer is made only once: its handler
// looks up m_input when it fires, so another call needs no new connection.
void DrawingViewWidget::AttachInput(input::CommandDispatcher& dispatcher, ViewWindows& windows,
                                    const input::ViewInputSettings& settings) {
    m_bridge = std::make_unique<ViewInputBridge>(*this, windows);
    m_input = std::make_unique<input::ViewInput>(*m_bridge, dispatcher, settings);
    if (m_doubleClickTimer == nullptr) {
        m_doubleClickTimer = new QTimer(this);
        m_doubleClickTimer->setSingleShot(true);
        connect(m_doubleClickTimer, &QTimer::timeout, this,
                [this] { m_input->DoubleClickTimeout(); });
    }
}

void DrawingViewWidget::MousePress(QMouseEvent* event) {
    if (!m_input) {
        return;
    }
    // Canvas pixels; toPoint rounds to the nearest one, so 10.6 becomes 11.
    const QPoint at = event->position().toPoint();
    const input::Modifiers modifiers = ModifiersOf(event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton:
        m_input->LeftPress(at.x(), at.y(), modifiers);
        return;
    case Qt::MiddleButton:
        m_input->MiddlePress(modifiers);
        return;
    case Qt::RightButton:
        m_input->RightPress();
        return;
    default:
        return;
    }
}

void DrawingViewWidget::MouseRelease(QMouseEvent* event) {
    if (!m_input) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // The right button acts on its press, so its release is not passed on.
    if (event->button() == Qt::LeftButton) {
        m_input->LeftRelease(at.x(), at.y(), ModifiersOf(event->modifiers()));
    } else if (event->button() == Qt::MiddleButton) {
        m_input->MiddleRelease();
    }
}

void DrawingViewWidget::MouseMove(QMouseEvent* event) {
    if (m_input) {
        const QPoint at = event->position().toPoint();
        m_input->Move(at.x(), at.y(), ModifiersOf(event->modifiers()));
    }
}

void DrawingViewWidget::Wheel(QWheelEvent* event) {
    // Zero for a purely horizontal wheel movement, which is dropped. One notch of a common wheel
    // gives 120 or -120.
    const int delta = event->angleDelta().y();
    if (m_input && delta != 0) {
        m_input->Wheel(delta, ModifiersOf(event->modifiers()));
    }
}

void DrawingViewWidget::KeyPress(QKeyEvent* event) {
    if (!m_input) {
        return;
    }
    const input::VirtualKey key = input::TranslateKey(KeyStrokeOf(*event));
    // Code 0 stands for a key without a translation; the input does not see it.
    if (key.code != 0) {
        m_input->KeyDown(key, ModifiersOf(event->modifiers()));
    }
}

model::DrawingDocument* DrawingViewWidget::Document() {
    return m_document;
}

QWidget* DrawingViewWidget::Canvas() const {
    return m_canvas;
}

// Loads the document into the global state, resets only the view part to the whole paper at zoom
// 1, and keeps that in m_block as the view's own copy. The global state is left holding the new
// view.
void DrawingViewWidget::InitViewWindow() {
    // The document's drawing gives the paper; only the new view's block is written.
    model::LoadStateFromDocument(m_document);
    model::DrawingState& state = model::GlobalDrawingState();
    state.view = model::ViewState{};
    state.view.worldWindow = state.document.paperLimits;
    state.view.zoomScale = 1;
    // The first paint shows the mark.
    state.view.cursor.markFlags = CursorMarkDrawn;
    model::SaveViewState(m_block);
}

void DrawingViewWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit Activated(this);
}

ViewPaintInput DrawingViewWidget::PaintInput() const {
    QFontMetrics metrics(RulerFont());
    ViewPaintInput input;
    input.client.width = m_canvas->width();
    input.client.height = m_canvas->height();
    // Room for four digits plus 2 pixels: digits 7 pixels wide give 4 * 7 + 2 = 30.
    input.client.rulerStripWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 2;
    input.client.menuBarHeight = MenuBarHeight();
    input.rulerMode = ProgramRulerMode();
    input.textHeight = metrics.height();
    input.lineWidthDisplay = m_lineWidthDisplay;
    // Asked from the system at paint time rather than remembered from mouse events, so it also
    // holds when the view appears under a resting pointer.
    input.pointerOverView = m_canvas->rect().contains(m_canvas->mapFromGlobal(QCursor::pos()));
    return input;
}

// Rebuilds the image when it is missing, has another size than the canvas or is marked stale;
// otherwise it returns without drawing. The lower limit of 1 avoids a device without pixels.
void DrawingViewWidget::RefreshBacking() {
    const int width = std::max(1, m_canvas->width());
    const int height = std::max(1, m_canvas->height());
    if (!m_backing || m_backing->Width() != width || m_backing->Height() != height) {
        m_backing = std::make_unique<platform::RasterDevice>(width, height);
        m_dirty = true;
    }
    if (!m_dirty) {
        return;
    }
    ViewPaintInput input = PaintInput();
    input.redrawLastOnly = m_redrawLast;
    ViewPaintResult result = PaintDrawingView(*this, *m_backing, input);
    // The labels are not part of the image: PaintCanvas draws them over it with Qt at each paint,
    // so they are kept until the next rebuild.
    m_rulerTexts = std::move(result.rulerTexts);
    // Holds for one rebuild only; the next one is a full redraw unless it is asked for again.
    m_redrawLast = false;
    // Must be cleared before DrawOnBacking, which treats a stale image as not drawable and would
    // leave the cursor mark out.
    m_dirty = false;
    {
        // The new image holds no mark: it is drawn afresh where the view has one.
        model::ViewContextScope context(this);
        DrawOnBacking(
            [this] { RestoreCursorMark(model::GlobalDrawingState(), m_mark, CurrentView()); });
    }
    // Comes last because showing or hiding the bars changes the canvas size. The paint that
    // follows then finds a size that no longer fits and rebuilds the image.
    ApplyScrollBars(result.scrollBars);
}

// A snapshot of the image as last drawn, without the ruler labels; a null image before the first
// paint. The copy is needed because the QImage above it only borrows the device's pixels.
QImage DrawingViewWidget::BackingImage() const {
    if (!m_backing) {
        return {};
    }
    const auto pixels = m_backing->Pixels();
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_backing->Width(),
                 m_backing->Height(), m_backing->Width() * 4, QImage::Format_RGB32);
    return image.copy();
}

void DrawingViewWidget::PaintCanvas(QPainter& painter, const QRegion& painted) {
    if (m_bridge) {
        // Translated from canvas to screen coordinates, the form in which the tool tip's window
        // can be compared with it.
        m_bridge->CloseToolTipForPaint(painted.translated(m_canvas->mapToGlobal(QPoint(0, 0))));
    }
    // Has to come before the pixels are taken, as it may replace the device that owns them.
    RefreshBacking();
    const auto pixels = m_backing->Pixels();
    // Wraps the device's memory without copying, which is enough while this call draws it. A pixel
    // takes 4 bytes, so a row of 800 pixels is 3200 bytes long.
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_backing->Width(),
                 m_backing->Height(), m_backing->Width() * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
    painter.setFont(RulerFont());
    painter.setPen(Qt::black);
    QFontMetrics metrics(painter.font());
    for (const RulerText& text : m_rulerTexts) {
        QString label = QString::fromStdString(text.text);
        if (text.opaque) {
            // clearRight is an edge, not a width: a label at x = 40 with clearRight = 68 clears 28
            // pixels.
            painter.fillRect(QRect(text.x, text.y, text.clearRight - text.x, metrics.height()),
                             QColor(191, 191, 191));
        }
        // Qt takes the baseline here while the label's y is its top, hence the added ascent.
        painter.drawText(text.x, text.y + metrics.ascent(), label);
    }
}

// Sets the bars from the view's position. The flag makes Scroll return at once meanwhile, so the
// bars cannot scroll the view they are being set from.
void DrawingViewWidget::ApplyScrollBars(const ScrollBarPositions& positions) {
    m_settingScrollBars = true;
    for (QScrollBar* bar : {m_vertical, m_horizontal}) {
        // The range is set before the values, since Qt limits a value to the range in force.
        // Hidden bars get the range 0 to 0 and so the value 0.
        bar->setRange(0, positions.shown ? ScrollRange : 0);
        bar->setPageStep(ScrollRange / 8);
        bar->setVisible(positions.shown);
    }
    m_vertical->setValue(positions.vertical);
    m_horizontal->setValue(positions.horizontal);
    m_settingScrollBars = false;
}

// Lets ScrollView decide how far the window really moves and then puts the bar where the window
// ended up, which replaces the position Qt had proposed.
void DrawingViewWidget::Scroll(bool vertical, int action) {
    if (m_settingScrollBars) {
        return;
    }
    QScrollBar* bar = vertical ? m_vertical : m_horizontal;
    int moved = 0;
    ScrollBarPositions positions;
    {
        // Stored before the bar moves: setting its position sends signals of its own.
        model::ViewContextScope context(this);
        model::DrawingState& state = model::GlobalDrawingState();
        ViewTransform transform = ViewTransformOf(state);
        // The position matters for a dragged thumb; for the other actions the code says which way
        // to go.
        moved = ScrollView(transform, vertical, ScrollCodeOf(action), bar->sliderPosition(), false);
        StoreViewTransform(transform, state);
        positions = ComputeScrollBars(transform);
    }
    // Qt takes the bar's value from this position once the signal has been handled, so the bar and
    // the window agree.
    bar->setSliderPosition(vertical ? positions.vertical : positions.horizontal);
    if (moved != 0) {
        Invalidate();
    }
}

// update only schedules a paint, so several calls before it cost a single rebuild.
void DrawingViewWidget::Invalidate() {
    m_dirty = true;
    m_canvas->update();
}

// Runs draw with the image as the current device. With a missing or stale image the device is null
// but draw still runs, so what it changes in the state is not lost; the coming repaint then shows
// it. The global state must already hold this view, for which the callers open a context.
void DrawingViewWidget::DrawOnBacking(const std::function<void()>& draw) {
    DisplayLayer& layer = Layer();
    platform::DrawDevice* previous = layer.currentDrawDC;
    const bool drawable = m_backing && !m_dirty;
    layer.currentDrawDC = drawable ? m_backing.get() : nullptr;
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform transform = ViewTransformOf(state);
    PrepareDisplayLayer(state, transform);
    if (drawable) {
        // Keeps marks and elements off the ruler strips, which are part of the same image. The
        // clip is reset afterwards so that it does not limit the next full redraw.
        ExcludeRulerClip(*m_backing, transform, ProgramRulerMode(), m_backing->Width(),
                         m_backing->Height());
    }
    draw();
    if (drawable) {
        m_backing->ResetClip();
        m_canvas->update();
    }
    // The transform ends with this call, so the layer must not go on referring to a view. The
    // previous device is put back for a caller that was itself drawing.
    layer.view = nullptr;
    layer.currentDrawDC = previous;
}

// Adds a range of elements to the valid image and returns the drawer's result. When there is no
// drawer, list or usable image, it asks for a full redraw instead and returns 0.
int DrawingViewWidget::DrawRange(const display::DrawRangeHint& range, bool incremental) {
    const ElementRangeDrawer& drawer = incremental ? ViewIncrementalDrawer() : ViewElementDrawer();
    if (!drawer || range.list == nullptr || !m_backing || m_dirty) {
        Invalidate();
        return 0;
    }
    int result = 0;
    DrawOnBacking([&] { result = drawer(*range.list, range.first, range.last, range.request); });
    return result;
}

void DrawingViewWidget::ApplyCursorMark(CursorMarkOperation operation) {
    if (!m_backing || m_dirty) {
        // The repaint to come draws the mark as the flags say.
        m_mark.present = false;
    }
    DrawOnBacking([this, operation] {
        model::DrawingState& state = model::GlobalDrawingState();
        switch (operation) {
        case CursorMarkOperation::Hide:
            HideCursorMark(state, m_mark);
            return;
        case CursorMarkOperation::Show:
            ShowCursorMark(state, m_mark);
            return;
        case CursorMarkOperation::Erase:
            EraseCursorMark(state, m_mark);
            return;
        case CursorMarkOperation::Draw:
            DrawCursorMark(state, m_mark);
            return;
        }
    });
}

// Sorts a hint into three kinds: cursor mark operations, drawing that can be added to the image,
// and everything else, which redraws the view. Each branch that draws opens this view's context
// first, since the hint may come while another view is current.
void DrawingViewWidget::HandleUpdateHint(int hint, const display::DrawRangeHint* range,
                                         const model::DrawingPoint* workPoint) {
    // The initial value is only a placeholder; operation is used only after CursorMarkOperationOf
    // has accepted the hint.
    CursorMarkOperation operation = CursorMarkOperation::Draw;
    if (CursorMarkOperationOf(hint, operation)) {
        model::ViewContextScope context(this);
        if (operation == CursorMarkOperation::Show && workPoint != nullptr) {
            // The sender's work point becomes this view's cursor.
            model::DrawingState& state = model::GlobalDrawingState();
            ViewTransform view = ViewTransformOf(state);
            // Stored before ApplyCursorMark, so the mark appears at the new position.
            SetCursorInWindow(view, state.view.cursor, state.view.gridPhase, GridSettingsOf(state),
                              workPoint->x, workPoint->y, false);
            StoreViewTransform(view, state);
        }
        ApplyCursorMark(operation);
        return;
    }
    switch (hint) {
    case display::DrawRangeHintId:
    case display::DrawRangeIncrementalHint:
        // A range hint without a range is ignored and does not cause a redraw.
        if (range != nullptr) {
            model::ViewContextScope context(this);
            DrawRange(*range, hint == display::DrawRangeIncrementalHint);
        }
        return;
    case display::DrawLastAuxiliaryMarkHint:
    case display::RedrawAuxiliaryMarksHint: {
        model::ViewContextScope context(this);
        const bool last = hint == display::DrawLastAuxiliaryMarkHint;
        // Drawn over the existing image. If that is stale, nothing reaches it here and the pending
        // rebuild takes over.
        DrawOnBacking([last] {
            const model::DrawingState& state = model::GlobalDrawingState();
            if (last) {
                DrawLastAuxiliaryMark(state);
            } else {
                DrawAuxiliaryMarks(state);
            }
        });
        return;
    }
    // Listed so that it does not fall to the default: it needs no redraw here.
    case display::MoveCursorHint:
        return;
    default:
        Invalidate();
    }
}

} // namespace display
