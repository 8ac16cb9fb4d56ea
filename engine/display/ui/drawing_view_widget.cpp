#include "engine/display/ui/drawing_view_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/rulers.h"
#include "engine/display/view_scrolling.h"
#include "engine/model/drawing_state.h"
#include "engine/shell/shell_document.h"
#include "engine/shell/update_hints.h"
#include "platform/raster_device.h"

namespace display {

namespace {

// The field font of the rulers: the stand-in of the drawing's Gothic face, 12 pixels high.
QFont RulerFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    return font;
}

// The height of the system menu bar, which the ruler strip along the bottom takes.
int MenuBarHeight() {
    return QFontMetrics(QApplication::font()).height() + 6;
}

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

} // namespace

class DrawingCanvas : public QWidget {
public:
    explicit DrawingCanvas(DrawingViewWidget* view) : QWidget(view), m_view(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_view->PaintCanvas(painter);
    }
    void focusInEvent(QFocusEvent*) override { emit m_view->Activated(m_view); }

private:
    DrawingViewWidget* m_view;
};

DrawingViewWidget::DrawingViewWidget(shell::Document* document, QWidget* parent)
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
    m_vertical->hide();
    m_horizontal->hide();
    connect(m_vertical, &QScrollBar::actionTriggered, this,
            [this](int action) { Scroll(true, action); });
    connect(m_horizontal, &QScrollBar::actionTriggered, this,
            [this](int action) { Scroll(false, action); });
    setFocusProxy(m_canvas);
    InitViewWindow();
}

DrawingViewWidget::~DrawingViewWidget() = default;

model::DrawingDocument* DrawingViewWidget::Document() {
    return m_document;
}

QWidget* DrawingViewWidget::Canvas() const {
    return m_canvas;
}

void DrawingViewWidget::InitViewWindow() {
    model::LoadStateFromDocument(m_document);
    model::DrawingState& state = model::GlobalDrawingState();
    state.view = model::ViewState{};
    state.view.worldWindow = state.document.paperLimits;
    state.view.zoomScale = 1;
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
    input.client.rulerStripWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 2;
    input.client.menuBarHeight = MenuBarHeight();
    input.rulerMode = ProgramRulerMode();
    input.textHeight = metrics.height();
    input.lineWidthDisplay = m_lineWidthDisplay;
    return input;
}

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
    m_rulerTexts = std::move(result.rulerTexts);
    m_redrawLast = false;
    m_dirty = false;
    ApplyScrollBars(result.scrollBars);
}

QImage DrawingViewWidget::BackingImage() const {
    if (!m_backing) {
        return {};
    }
    const auto pixels = m_backing->Pixels();
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_backing->Width(),
                 m_backing->Height(), m_backing->Width() * 4, QImage::Format_RGB32);
    return image.copy();
}

void DrawingViewWidget::PaintCanvas(QPainter& painter) {
    RefreshBacking();
    const auto pixels = m_backing->Pixels();
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_backing->Width(),
                 m_backing->Height(), m_backing->Width() * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
    painter.setFont(RulerFont());
    painter.setPen(Qt::black);
    QFontMetrics metrics(painter.font());
    for (const RulerText& text : m_rulerTexts) {
        QString label = QString::fromStdString(text.text);
        if (text.opaque) {
            painter.fillRect(QRect(text.x, text.y, text.clearRight - text.x, metrics.height()),
                             QColor(191, 191, 191));
        }
        painter.drawText(text.x, text.y + metrics.ascent(), label);
    }
}

void DrawingViewWidget::ApplyScrollBars(const ScrollBarPositions& positions) {
    m_settingScrollBars = true;
    for (QScrollBar* bar : {m_vertical, m_horizontal}) {
        bar->setRange(0, positions.shown ? ScrollRange : 0);
        bar->setPageStep(ScrollRange / 8);
        bar->setVisible(positions.shown);
    }
    m_vertical->setValue(positions.vertical);
    m_horizontal->setValue(positions.horizontal);
    m_settingScrollBars = false;
}

void DrawingViewWidget::Scroll(bool vertical, int action) {
    if (m_settingScrollBars) {
        return;
    }
    QScrollBar* bar = vertical ? m_vertical : m_horizontal;
    model::LoadDocumentContext(this);
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform transform = ViewTransformOf(state);
    const int moved =
        ScrollView(transform, vertical, ScrollCodeOf(action), bar->sliderPosition(), false);
    StoreViewTransform(transform, state);
    model::SaveDocumentContext(this);
    const ScrollBarPositions positions = ComputeScrollBars(transform);
    bar->setSliderPosition(vertical ? positions.vertical : positions.horizontal);
    if (moved != 0) {
        Invalidate();
    }
}

void DrawingViewWidget::Invalidate() {
    m_dirty = true;
    m_canvas->update();
}

int DrawingViewWidget::DrawRange(const shell::DrawRangeHint& range, bool incremental) {
    const ElementRangeDrawer& drawer = incremental ? ViewIncrementalDrawer() : ViewElementDrawer();
    if (!drawer || range.list == nullptr || !m_backing || m_dirty) {
        Invalidate();
        return 0;
    }
    DisplayLayer& layer = Layer();
    platform::DrawDevice* previous = layer.currentDrawDC;
    layer.currentDrawDC = m_backing.get();
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform transform = ViewTransformOf(state);
    PrepareDisplayLayer(state, transform);
    ExcludeRulerClip(*m_backing, transform, ProgramRulerMode(), m_backing->Width(),
                     m_backing->Height());
    int result = drawer(*range.list, range.first, range.last, range.request);
    m_backing->ResetClip();
    layer.view = nullptr;
    layer.currentDrawDC = previous;
    m_canvas->update();
    return result;
}

void DrawingViewWidget::HandleUpdateHint(int hint, const shell::DrawRangeHint* range) {
    switch (hint) {
    case shell::DrawRangeHintId:
    case shell::DrawRangeIncrementalHint:
        if (range != nullptr && model::LoadDocumentContext(this) == 0) {
            DrawRange(*range, hint == shell::DrawRangeIncrementalHint);
            model::SaveDocumentContext(this);
        }
        return;
    case shell::MoveCursorHint:
    case shell::ShowCursorMarkHint:
    case shell::HideCursorMarkHint:
    case shell::DrawCursorMarkHint:
    case shell::EraseCursorMarkHint:
    case shell::DrawLastAuxiliaryMarkHint:
    case shell::RedrawAuxiliaryMarksHint:
        // The cursor and marked-point marks are not shown by this view yet.
        return;
    default:
        Invalidate();
    }
}

} // namespace display
