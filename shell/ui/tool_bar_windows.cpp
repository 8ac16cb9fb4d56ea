#include "shell/ui/tool_bar_windows.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <string>

#include "engine/settings/command_texts.h"

namespace shell {
namespace {

const QColor LightGrey(192, 192, 192);
const QColor DarkEdge(50, 50, 50);
const QColor MidGrey(127, 127, 127);
const QColor PaleGrey(180, 180, 180);
constexpr int FieldLabelWidth = 20 * 8 + 20;

void Line(QPainter& painter, const QColor& colour, QPoint a, QPoint b, QPoint c) {
    painter.setPen(colour);
    painter.drawLine(a, b);
    painter.drawLine(b, c);
}

void DrawRaisedEdge(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    Line(painter, DarkEdge, {right - 1, top + 1}, {right - 1, bottom - 1}, {left + 1, bottom - 1});
    Line(painter, Qt::white, {right - 2, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 2});
    Line(painter, MidGrey, {right - 2, top + 2}, {right - 2, bottom - 2}, {left + 2, bottom - 2});
}

void DrawSunkenEdge(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    Line(painter, MidGrey, {right - 1, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 1});
    Line(painter, Qt::white, {left + 2, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top + 1});
    Line(painter, PaleGrey, {left + 2, bottom - 2}, {left + 2, top + 2}, {right - 2, top + 2});
}

// The command's name as the menus and prompt show it, cut at its first "(".
QString CommandName(int commandId) {
    std::string text(settings::CommandText(commandId));
    const size_t bracket = text.find('(');
    return QString::fromStdString(text.substr(0, bracket));
}

// Until the button pictures are drawn, a face shows the first letter of its command's name.
void DrawFace(QPainter& painter, const QRect& face, const ToolBarItem& item) {
    const QString name = CommandName(item.commandId);
    QColor ink = item.state == ButtonDisabled ? MidGrey : Qt::black;
    if (item.state == ButtonDisabled) {
        painter.setPen(Qt::white);
        painter.drawText(face.translated(1, 1), Qt::AlignCenter, name.left(1));
    }
    painter.setPen(ink);
    painter.drawText(face, Qt::AlignCenter, name.left(1));
}

void DrawButtonItem(QPainter& painter, const ToolBarItem& item, QPoint at) {
    const QRect r(at, QSize(item.width, item.height));
    painter.fillRect(r, LightGrey);
    const int shift = item.state == ButtonUp ? 0 : 1;
    if (item.state == ButtonPressed) {
        DrawSunkenEdge(painter, r);
    } else {
        DrawRaisedEdge(painter, r);
    }
    DrawFace(painter, r.adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift), item);
}

QStringList FieldLines(const ToolBarItem& item) {
    switch (item.kind) {
    case CoordinateFieldItem:
        return {QString::asprintf(" X %12.3lf ", 0.0), QString::asprintf(" Y %12.3lf ", 0.0)};
    case PenFieldItem:
        return {QStringLiteral(" PEN 1 "), QStringLiteral(" STYL 0 PICH 1.0 ")};
    case ScaleFieldItem:
        return {QString::fromUtf8(" 倍率 %1 絶対系 ").arg(1.0, 4, 'f', 1),
                QString::asprintf(" STEP %8.3lf ", 1.0)};
    default:
        return {QString::fromUtf8(" ﾒｲﾝﾚｲﾔ "), QString::fromUtf8(" ﾊﾞｯｸﾚｲﾔ ")};
    }
}

void DrawFieldItem(QPainter& painter, const ToolBarItem& item, QPoint at) {
    const QRect r(at, QSize(item.width, item.height));
    painter.fillRect(r, Qt::white);
    painter.setPen(MidGrey);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(Qt::black);
    const QStringList lines = FieldLines(item);
    const int half = r.height() / 2;
    for (int i = 0; i < lines.size(); ++i) {
        painter.drawText(QRect(r.left() + 2, r.top() + i * half, r.width() - 4, half),
                         Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
    }
}

} // namespace

ToolBarFrame::ToolBarFrame(std::function<void(int commandId)> onCommand, QWidget* parent)
    : QWidget(parent), m_onCommand(std::move(onCommand)),
      m_buttons(m_bars, [this](int bar) { RepaintBar(bar); }) {
    for (int edge = TopEdge; edge <= RightEdge; ++edge) {
        m_edges[edge - 1] = new BarWindowWidget(*this, edge, this);
    }
}

ToolBarFrame::~ToolBarFrame() = default;

void ToolBarFrame::SetClient(QWidget* client) {
    m_client = client;
    PlaceClient();
}

void ToolBarFrame::StartToolBars() {
    m_bars.LoadToolBarLayout();
    m_bars.CreateToolBars();
    PlaceClient();
}

void ToolBarFrame::PlaceClient() {
    const BarRect inner = m_bars.AdjustRectForToolBars({0, 0, width(), height()}, true);
    if (m_client != nullptr) {
        m_client->setGeometry(inner.left, inner.top, inner.Width(), inner.Height());
    }
    for (BarWindowWidget* edge : m_edges) {
        edge->update();
    }
}

void ToolBarFrame::resizeEvent(QResizeEvent*) {
    PlaceClient();
}

std::vector<BarPoint> ToolBarFrame::ItemPositions(const BarRecord& bar, int clientWidth) const {
    BarPoint origin;
    if (bar.side != SideFloating) {
        const BarRect rect = m_bars.DockedRect(bar);
        origin = {rect.left, rect.top};
    }
    return ItemWindowPositions(bar.items, bar.side, origin, clientWidth);
}

bool ToolBarFrame::FindItem(int window, QPoint point, int& bar, int& item) const {
    const auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size(); ++b) {
        if (bars[b].window != window || !bars[b].shown) {
            continue;
        }
        const QWidget* widget = window <= RightEdge ? m_edges[window - 1] : nullptr;
        const int clientWidth = widget != nullptr ? widget->width() : bars[b].floatingWidth;
        const int found = FindBarItemAtPoint(bars[b].items, ItemPositions(bars[b], clientWidth),
                                             {point.x(), point.y()});
        if (found >= 0) {
            bar = static_cast<int>(b);
            item = found;
            return true;
        }
    }
    return false;
}

void ToolBarFrame::ClickAt(int window, QPoint point) {
    int bar = -1;
    int item = -1;
    if (!FindItem(window, point, bar, item)) {
        return;
    }
    if (m_bars.Records()[bar].items[item].kind == ButtonItem) {
        m_buttons.ClickButtonItem(bar, item, m_onCommand);
        m_buttons.ResetCommandButtons(m_runningCommand ? m_runningCommand() : 0);
    }
}

void ToolBarFrame::RepaintBar(int bar) {
    const int window = m_bars.Records()[bar].window;
    if (window >= TopEdge && window <= RightEdge) {
        m_edges[window - 1]->update();
    } else if (auto found = m_floating.find(window); found != m_floating.end()) {
        found->second->update();
    }
}

int ToolBarFrame::CreateFloatingWindow(const BarRect& rect) {
    const int handle = m_nextFloating++;
    auto widget = std::make_unique<BarWindowWidget>(*this, handle, nullptr);
    widget->setParent(window(), Qt::Tool | Qt::FramelessWindowHint);
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget->show();
    m_floating[handle] = std::move(widget);
    return handle;
}

void ToolBarFrame::DestroyFloatingWindow(int window) {
    m_floating.erase(window);
}

void ToolBarFrame::MoveFloatingWindow(int window, const BarRect& rect) {
    if (auto found = m_floating.find(window); found != m_floating.end()) {
        found->second->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    }
}

BarPoint ToolBarFrame::ClientOffset(int) const {
    return {};
}

BarPoint ToolBarFrame::EdgeWindowSize(int edge) const {
    if (edge < TopEdge || edge > RightEdge) {
        return {};
    }
    return {m_edges[edge - 1]->width(), m_edges[edge - 1]->height()};
}

void ToolBarFrame::InvalidateEdge(int edge) {
    if (edge >= TopEdge && edge <= RightEdge) {
        m_edges[edge - 1]->update();
    }
}

void ToolBarFrame::PlaceEdgeWindow(int edge, const BarRect& rect) {
    m_edges[edge - 1]->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_edges[edge - 1]->setVisible(rect.Width() > 0 && rect.Height() > 0);
}

void ToolBarFrame::ShowBarWindows(bool show) {
    for (BarWindowWidget* edge : m_edges) {
        edge->setVisible(show && edge->width() > 0 && edge->height() > 0);
    }
    for (auto& [handle, widget] : m_floating) {
        widget->setVisible(show);
    }
}

BarPoint ToolBarFrame::MeasureItem(const ToolBarItem& item) const {
    if (item.kind == ButtonItem) {
        return {ButtonFaceHeight, ButtonFaceHeight};
    }
    const QFontMetrics metrics(font());
    int textWidth = 0;
    for (const QString& line : FieldLines(item)) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    if (item.kind == LayerFieldItem || item.kind == EditLayerFieldItem) {
        textWidth += FieldLabelWidth;
    }
    return {textWidth + 4, std::min(2 * metrics.height(), ToolBarCellHeight - 8)};
}

BarWindowWidget::BarWindowWidget(ToolBarFrame& frame, int window, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_window(window) {
    setAutoFillBackground(true);
}

void BarWindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), LightGrey);
    for (const BarRecord& bar : m_frame.Model().Records()) {
        if (bar.window != m_window || !bar.shown) {
            continue;
        }
        const std::vector<BarPoint> positions = m_frame.ItemPositions(bar, width());
        for (size_t i = 0; i < bar.items.size(); ++i) {
            const QPoint at(positions[i].x, positions[i].y);
            if (bar.items[i].kind == ButtonItem) {
                DrawButtonItem(painter, bar.items[i], at);
            } else {
                DrawFieldItem(painter, bar.items[i], at);
            }
        }
    }
}

void BarWindowWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_frame.ClickAt(m_window, event->position().toPoint());
    }
}

} // namespace shell
