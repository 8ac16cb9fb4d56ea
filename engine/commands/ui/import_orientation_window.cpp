/*
 * Shows layers of a drawing as small pictures with check boxes and lets the user page through them
 * and pick a turn. The model decides which layer belongs to which preview. A scroll step that the
 * model accepts relabels the boxes and asks the frames to repaint; the pictures are made later,
 * when the first frame gets its paint event, and are then kept for the other frames. The event
 * filter does the painting, so the frames can stay plain QFrame objects from the form.
 */
#include "engine/commands/ui/import_orientation_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollBar>

#include "engine/model/document_context.h"
#include "platform/cp932.h"
#include "ui_import_orientation_dialog.h"

namespace commands {
namespace {

// Position i in both tables is preview i of the model. The last check box id, 1288, breaks the
// sequence, so the ids cannot be computed from i.
constexpr std::array<int, ImportPreviewCount> FrameIds = {1369, 1370, 1371, 1372, 1373, 1374};
constexpr std::array<int, ImportPreviewCount> CheckIds = {401, 402, 403, 404, 405, 1288};

QColor BackgroundColour(bool white) {
    return white ? Qt::white : Qt::black;
}

} // namespace

ImportOrientationWindow::ImportOrientationWindow(ImportOrientationModel& model,
                                                 model::DrawingView* view, QWidget* parent)
    : QDialog(parent), m_model(model), m_view(view),
      m_ui(std::make_unique<Ui::ImportOrientationDialog>()) {
    m_ui->setupUi(this);
    for (int i = 0; i < ImportPreviewCount; ++i) {
        // The form must contain an object for each of these names, since the pointers are used
        // without a check.
        m_frames[i] = findChild<QFrame*>(QStringLiteral("frame%1").arg(FrameIds[i]));
        m_checks[i] = findChild<QCheckBox*>(QStringLiteral("check%1").arg(CheckIds[i]));
        m_frames[i]->installEventFilter(this);
        connect(m_checks[i], &QCheckBox::toggled, this,
                [this, i](bool checked) { m_model.SetPreviewChecked(i, checked); });
    }
    for (const char* name : ImportTurnNames) {
        m_ui->list1012->addItem(QString::fromUtf8(name));
    }
    m_ui->list1012->setCurrentIndex(m_model.Turn());
    m_ui->scroll1405->setRange(0, ImportScrollMax);
    m_ui->scroll1405->setSingleStep(1);
    m_ui->scroll1405->setPageStep(ImportScrollPage);
    // The position is set before valueChanged is connected, so restoring it does not count as
    // scrolling; the ShowRow at the end fills the first view.
    m_ui->scroll1405->setValue(m_model.ScrollPosition());
    connect(m_ui->scroll1405, &QScrollBar::valueChanged, this, [this](int position) {
        if (m_model.ScrollTo(position)) {
            ShowRow();
        }
    });
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowRow();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
ImportOrientationWindow::~ImportOrientationWindow() = default;

// The turn reaches the model only on OK, unlike the ticks and the scroll position, which are
// passed on as they change.
void ImportOrientationWindow::accept() {
    m_model.SetTurn(m_ui->list1012->currentIndex());
    QDialog::accept();
}

void ImportOrientationWindow::ShowRow() {
    for (int i = 0; i < ImportPreviewCount; ++i) {
        // Without the blocker, setChecked would raise toggled and write the state back into the
        // model as if the user had clicked.
        const QSignalBlocker quiet(m_checks[i]);
        m_checks[i]->setEnabled(m_model.PreviewHasLayer(i));
        m_checks[i]->setText(
            QString::fromStdString(platform::Cp932ToUtf8Lossy(m_model.LayerNameOfPreview(i))));
        m_checks[i]->setChecked(m_model.PreviewChecked(i));
        m_frames[i]->update();
    }
}

// The previews of the row are drawn once per row, with the drawing of the import's view loaded.
void ImportOrientationWindow::RenderRow() {
    // A repaint after scrolling brings a paint event per frame; the first one renders the whole
    // row and the others return here. Only frame 0 is measured, so a size change is noticed
    // through it alone.
    if (m_renderedRow == m_model.ScrollPosition() && m_renderedSize == m_frames[0]->size()) {
        return;
    }
    m_renderedRow = m_model.ScrollPosition();
    m_renderedSize = m_frames[0]->size();
    model::ViewContextScope loaded(m_view);
    for (int i = 0; i < ImportPreviewCount; ++i) {
        m_previews[i] = {};
        if (!m_model.PreviewHasLayer(i)) {
            continue;
        }
        const ImportPreviewViewport viewport =
            m_model.FitPreview(m_frames[i]->width(), m_frames[i]->height());
        const platform::RasterDevice image =
            m_model.RenderLayer(m_model.LayerOfPreview(i), viewport.width, viewport.height);
        const auto pixels = image.Pixels();
        // The QImage merely wraps the pixels of the local raster device, so copy() is needed to
        // keep them beyond this pass.
        m_previews[i] = QImage(reinterpret_cast<const uchar*>(pixels.data()), image.Width(),
                               image.Height(), image.Width() * 4, QImage::Format_RGB32)
                            .copy();
    }
}

bool ImportOrientationWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto frame = std::find(m_frames.begin(), m_frames.end(), watched);
    if (frame == m_frames.end() || event->type() != QEvent::Paint) {
        return QDialog::eventFilter(watched, event);
    }
    RenderRow();
    const int i = static_cast<int>(frame - m_frames.begin());
    QFrame* widget = m_frames[i];
    QPainter painter(widget);
    painter.fillRect(widget->rect().adjusted(ImportPreviewInset, ImportPreviewInset,
                                             -ImportPreviewInset, -ImportPreviewInset),
                     BackgroundColour(m_model.WhiteBackground()));
    if (!m_previews[i].isNull()) {
        const ImportPreviewViewport viewport =
            m_model.FitPreview(widget->width(), widget->height());
        painter.drawImage(viewport.x, viewport.y, m_previews[i]);
    }
    // The painter must end before the frame handles the same event, because a widget takes one
    // active painter at a time. The frame then draws its own border.
    painter.end();
    return QDialog::eventFilter(watched, event);
}

} // namespace commands
