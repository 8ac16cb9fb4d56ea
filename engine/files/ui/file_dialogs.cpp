/*
 * Builds the program's file dialogs on Qt's own widget dialog. The shared drawing dialog adds a
 * row with the preview, the two extra buttons and a place for options, which the three derived
 * constructors fill before they call TypeChanged for the first state. The memo button checks the
 * typed name and opens a panel, whose callback selects the file and accepts the dialog. The
 * graphic-list button instead marks the options and rejects the dialog, so a caller has to look at
 * the options to tell it from a plain cancel.
 */
#include "engine/files/ui/file_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/files/icon_drawing.h"
#include "engine/files/ui/raster_image.h"
#include "engine/input/ui/dialog_placing.h"
#include "platform/raster_device.h"

namespace files {

namespace {

constexpr int PreviewWidth = 90;
constexpr int PreviewHeight = 65;

platform::Color ToColor(const QColor& colour) {
    return platform::Rgb(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                         static_cast<uint8_t>(colour.blue()));
}

// A group box of radio buttons, numbered from 0 in the button group.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const QStringList& labels,
                      QButtonGroup*& group) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // The group belongs to the box and goes with it. Its ids are the label positions, so
    // reordering the labels changes what the click handlers store.
    group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

} // namespace

// Keeps one filter per entry in the same order, which FilterIndex relies on. "DXF" with "*.dxf"
// becomes "DXF (*.dxf)"; a description ending in ")" is taken to hold its pattern already. "(*.*)"
// turns into "(*)" because Qt matches the dot literally and would miss a name such as README.
QStringList QtNameFilters(const FileDialogFilter& filter) {
    QStringList filters;
    for (const FileFilterEntry& entry : filter.entries) {
        QString text = QString::fromStdString(entry.description);
        if (!text.endsWith(QLatin1Char(')'))) {
            text += QStringLiteral(" (") + QString::fromStdString(entry.pattern) + QLatin1Char(')');
        }
        text.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        filters.append(text);
    }
    return filters;
}

DrawingPreview::DrawingPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preview"));
    setFixedSize(PreviewWidth, PreviewHeight);
    // Gives paintEvent an image before a file is chosen.
    ShowFile({});
}

// Composes the whole picture off screen, so paintEvent only copies m_image. Every call starts from
// a fresh background, and the icon of the file shown before cannot remain.
void DrawingPreview::ShowFile(const QString& path) {
    platform::RasterDevice device(PreviewWidth, PreviewHeight, platform::Black);
    device.Fill(ToColor(palette().color(QPalette::Button)));
    const std::string file = path.toStdString();
    if (PreviewShowsDrawingIcon(file)) {
        DrawDrawingFileIcon(device, file, 2, 2);
    }
    m_image = ImageOfRaster(device);
    update();
}

void DrawingPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

CFileDialogIME::CFileDialogIME(QWidget* parent, const QString& caption, const QString& folder)
    : QFileDialog(parent, caption, folder) {
    // DrawingFileDialog needs Qt's widget form: it adds a row to the dialog's grid layout and
    // reads the line edit inside it, and a native dialog has neither.
    setOption(QFileDialog::DontUseNativeDialog);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void CFileDialogIME::showEvent(QShowEvent* event) {
    // The base class goes first, since placing needs the dialog's final size.
    QFileDialog::showEvent(event);
    PlaceFileDialog(this);
}

void PlaceFileDialog(QFileDialog* dialog) {
    input::PlaceDialog(dialog, 0);
}

// Builds the shared row but does not call TypeChanged, which is still pure virtual while this
// constructor runs; each derived constructor calls it last, when its own controls exist. The
// connected lambdas run later and reach the derived overrides.
DrawingFileDialog::DrawingFileDialog(QWidget* parent, const QString& caption,
                                     const QString& folder, FileDialogFilter filter)
    : CFileDialogIME(parent, caption, folder), m_filter(std::move(filter)) {
    setNameFilters(QtNameFilters(m_filter));
    auto* extra = new QWidget(this);
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);
    m_preview = new DrawingPreview(extra);
    row->addWidget(m_preview);
    auto* buttons = new QVBoxLayout();
    m_graphicListButton = new QPushButton(QStringLiteral("表示(&G) >>"), extra);
    m_graphicListButton->setObjectName(QStringLiteral("graphicListButton"));
    // Push buttons in a dialog are auto-default and would take Enter when they have the focus;
    // switched off here, Enter stays with the dialog's own accept button.
    m_graphicListButton->setAutoDefault(false);
    m_memoButton = new QPushButton(QStringLiteral("メモ(&M) >>"), extra);
    m_memoButton->setObjectName(QStringLiteral("memoButton"));
    m_memoButton->setAutoDefault(false);
    buttons->addWidget(m_graphicListButton);
    buttons->addWidget(m_memoButton);
    buttons->addStretch();
    row->addLayout(buttons);
    m_optionRow = new QHBoxLayout();
    row->addLayout(m_optionRow);
    row->addStretch();
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // A new last row across all columns, so Qt's own controls keep their cells.
        grid->addWidget(extra, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(this, &QFileDialog::currentChanged, m_preview, &DrawingPreview::ShowFile);
    connect(this, &QFileDialog::filterSelected, this, [this] { TypeChanged(); });
    connect(m_memoButton, &QPushButton::clicked, this, [this] { MemoClicked(); });
    connect(m_graphicListButton, &QPushButton::clicked, this, [this] { GraphicListClicked(); });
}

int DrawingFileDialog::FilterIndex() const {
    // The first filter has position 0 and gives 1; a selected filter that is not in the list gives
    // -1 + 1 = 0.
    return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

std::string DrawingFileDialog::TypedPath() const {
    // "fileNameEdit" is the object name Qt gives its name field. In folder "/work" the text
    // "a.dxf" gives "/work/a.dxf", text starting with "/" is taken as it is, and an empty or
    // missing field gives "/work/". No extension is added here.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
    if (typed.startsWith(QLatin1Char('/'))) {
        return typed.toStdString();
    }
    return (directory().absolutePath() + QLatin1Char('/') + typed).toStdString();
}

void DrawingFileDialog::AcceptFile(const std::filesystem::path& path) {
    // accept() works on the name the dialog holds, so the file must be selected first.
    selectFile(QString::fromStdString(path.string()));
    accept();
}

void DrawingFileDialog::SetPreviewShown(bool shown) {
    m_preview->setVisible(shown);
}

void DrawingFileDialog::MemoClicked() {
    // The panel gets the path that CheckMemoName returns, not the typed one; without a result the
    // click does nothing.
    if (const std::optional<std::string> path = CheckMemoName(TypedPath(), FilterIndex())) {
        OpenMemoPanel(*path);
    }
}

// The caller runs the graphic list and, when that is cancelled, this dialog again.
void DrawingFileDialog::GraphicListClicked() {
    m_graphicListButton->setEnabled(false);
    m_graphicListFolder = directory().absolutePath().toStdString();
    // Must be set before reject(), which ends the dialog with the same result as a cancel.
    SetGraphicListChosen();
    reject();
}

CKSFileOpenDialog::CKSFileOpenDialog(QWidget* parent, const QString& caption,
                                     const QString& folder, FileDialogFilter filter,
                                     OpenDialogOptions options, int lastOpenFileType)
    : DrawingFileDialog(parent, caption, folder, std::move(filter)), m_options(options),
      m_lastOpenFileType(lastOpenFileType) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // The caller's options may still carry the mark from an earlier run; only this dialog's button
    // may set it.
    m_options.graphicListChosen = false;
    // Created even when it stays hidden, so Options and SheetOption can rely on the pointer.
    m_sheetOption = new QCheckBox(QStringLiteral("アクティブ・シートだけ読み込む(&A)"), this);
    m_sheetOption->setObjectName(QStringLiteral("sheetOption"));
    m_sheetOption->setVisible(m_options.showSheetOption);
    m_sheetOption->setChecked(m_options.sheetOptionChecked);
    OptionRow()->addWidget(m_sheetOption);
    SetPreviewShown(m_options.showPreview);
    TypeChanged();
}

const OpenDialogOptions& CKSFileOpenDialog::Options() {
    // The check box is read only when asked for, so call this while the dialog exists. With the
    // option hidden, the caller's own value comes back unchanged.
    if (m_options.showSheetOption) {
        m_options.sheetOptionChecked = m_sheetOption->isChecked();
    }
    return m_options;
}

void CKSFileOpenDialog::TypeChanged() {
    MemoButton()->setEnabled(OpenDialogMemoEnabled(m_options, Filter().defaultExtension,
                                                   FilterIndex(), m_lastOpenFileType));
}

void CKSFileOpenDialog::OpenMemoPanel(const std::string& path) {
    // The panel is a child of this dialog and is destroyed with it, so the captured pointer does
    // not outlive its dialog.
    ShowReadFilePanel(this, path, windowTitle(),
                      [this](const std::filesystem::path& file) { AcceptFile(file); });
}

CKSFileSaveDialog::CKSFileSaveDialog(QWidget* parent, const QString& caption,
                                     const QString& folder, FileDialogFilter filter,
                                     DrawingSource drawingSource)
    : DrawingFileDialog(parent, caption, folder, std::move(filter)),
      m_options(LoadSaveDialogOptions()), m_drawingSource(std::move(drawingSource)) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The save panel hands its own overwrite question to AcceptSavePanel; without this option
    // AcceptFile could make Qt ask a second time.
    setOption(QFileDialog::DontConfirmOverwrite);
    OptionRow()->addWidget(RadioGroup(this, QStringLiteral("保存データ"),
                                      {QStringLiteral("表示データ"), QStringLiteral("全データ")},
                                      m_dataRange));
    m_dxfOptions = RadioGroup(this, QStringLiteral("DXF保存オプション"),
                              {QStringLiteral("なし(&N)"),
                               QStringLiteral("英数字だけ、半角に自動変換(&H)"),
                               QStringLiteral("英語圏仕様に文字を自動変換(&E)")},
                              m_dxfText);
    m_dxfOptions->setObjectName(QStringLiteral("dxfOptions"));
    OptionRow()->addWidget(m_dxfOptions);
    m_dataRange->button(m_options.displayedDataOnly ? 0 : 1)->setChecked(true);
    // The index must be 0 to 2, because button() returns null for an id the group does not have.
    m_dxfText->button(DxfTextRadioIndex(m_options.dxfTextOption))->setChecked(true);
    SetPreviewShown(m_options.showPreview);
    // Both choices are stored at the click, so they last even if the dialog is cancelled.
    // idClicked does not come from setChecked, so showing the loaded values stores nothing.
    connect(m_dataRange, &QButtonGroup::idClicked, this, [this](int id) {
        m_options.displayedDataOnly = id == 0;
        StoreDisplayedDataOnly(m_options.displayedDataOnly);
    });
    connect(m_dxfText, &QButtonGroup::idClicked, this, [this](int id) {
        m_options.dxfTextOption = DxfTextOptionOfIndex(id);
        StoreDxfTextOption(m_options.dxfTextOption);
    });
    TypeChanged();
}

void CKSFileSaveDialog::TypeChanged() {
    MemoButton()->setEnabled(SaveDialogMemoEnabled(Filter().defaultExtension, FilterIndex()));
    // This rule goes by the filter's text as QtNameFilters made it, while the memo rule goes by
    // its index; a change to the text form reaches this one.
    m_dxfOptions->setEnabled(SaveDialogDxfOptionsEnabled(selectedNameFilter().toStdString()));
}

void CKSFileSaveDialog::OpenMemoPanel(const std::string& path) {
    // The drawing is asked for at each click, so the panel gets its present state. An empty
    // function counts as no drawing.
    const std::optional<SavePanelDrawing> drawing =
        m_drawingSource ? m_drawingSource() : std::nullopt;
    if (!drawing) {
        return;
    }
    ShowWriteFilePanel(this, path, *drawing, windowTitle(),
                       [this](const SavePanelOutcome& outcome, const std::filesystem::path& file) {
                           // Without a save the file dialog stays open for another choice.
                           if (!outcome.save) {
                               return;
                           }
                           // Recorded before AcceptFile ends the dialog, so the caller finds it in
                           // Options().
                           m_options.memoWritten = outcome.memoWritten;
                           AcceptFile(file);
                       });
}

CKSFileReadDialog::CKSFileReadDialog(QWidget* parent, const QString& caption,
                                     const QString& folder, FileDialogFilter filter,
                                     ReadDialogOptions options)
    : DrawingFileDialog(parent, caption, folder, std::move(filter)), m_options(options) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setDefaultSuffix(QString::fromStdString(Filter().defaultExtension));
    // The stored setting replaces the writeLayer value the caller passed in; the other options
    // stay the caller's.
    m_options.writeLayer = LoadReadDialogOptions().writeLayer;
    m_options.graphicListChosen = false;
    QGroupBox* layer = RadioGroup(
        this, QStringLiteral("レイヤ指定"), {QStringLiteral("標準(&S)"), QStringLiteral("書き込み(&W)")},
        m_layer);
    // The name is on the button group, not on the box, so a search by name has to ask for a
    // QButtonGroup.
    m_layer->setObjectName(QStringLiteral("layerOption"));
    layer->setVisible(m_options.showLayerOption);
    m_layer->button(m_options.writeLayer ? 1 : 0)->setChecked(true);
    OptionRow()->addWidget(layer);
    m_fullSizeOption = new QCheckBox(QStringLiteral("原寸で読み込む(&A)"), this);
    m_fullSizeOption->setObjectName(QStringLiteral("fullSizeOption"));
    m_fullSizeOption->setVisible(m_options.showFullSizeOption);
    m_fullSizeOption->setChecked(m_options.fullSizeChecked);
    OptionRow()->addWidget(m_fullSizeOption);
    SetPreviewShown(m_options.showPreview);
    connect(m_layer, &QButtonGroup::idClicked, this, [this](int id) {
        m_options.writeLayer = id == 1;
        StoreWriteLayer(m_options.writeLayer);
    });
    TypeChanged();
}

const ReadDialogOptions& CKSFileReadDialog::Options() {
    // A hidden box is not read, so the caller's fullSizeChecked survives.
    if (m_options.showFullSizeOption) {
        m_options.fullSizeChecked = m_fullSizeOption->isChecked();
    }
    return m_options;
}

void CKSFileReadDialog::TypeChanged() {
    MemoButton()->setEnabled(ReadDialogMemoEnabled(Filter().defaultExtension, FilterIndex()));
}

void CKSFileReadDialog::OpenMemoPanel(const std::string& path) {
    ShowReadFilePanel(this, path, windowTitle(),
                      [this](const std::filesystem::path& file) { AcceptFile(file); });
}

} // namespace files
