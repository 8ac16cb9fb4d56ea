/*
 * Builds the CAM output form, moves values between its widgets and the model, and turns button
 * presses into model calls. The widgets are kept in m_controls under their ids, and the casts in
 * ToControls and FromControls rely on the kind of widget built for an id. The constructor builds
 * the controls, lets the model initialise, then fills and enables the fields. OK, time calculation
 * and preview first copy the fields into the model, which decides whether the dialog may close;
 * Refuse shows why it may not. A changed file or machine goes to the model at once and refreshes
 * the texts.
 */
#include "cam/ui/cam_output_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <map>

#include "cam/cam_texts.h"
#include "cam/ui/cam_select_dialog.h"

namespace cam {

namespace {

// Bounds the origin and end point fields both ways; without a range of its own a QDoubleSpinBox
// stops at 99.99.
constexpr double OriginLimit = 1e9;

// The captions beside the fields.
QString Caption(int id) {
    // Built on the first call and kept. An id that is not listed gets an empty caption; EndXField
    // and EndYField need theirs, as the constructor looks up the labels the form makes from them.
    static const std::map<int, const char*> captions = {
        {OriginXField, "原点X"},
        {OriginYField, "原点Y"},
        {SpindleField, "スピンドル回転数"},
        {EscapeHeightField, "逃げ高さ"},
        {DepthField1, "切込み深さ1"},
        {DepthField2, "切込み深さ2"},
        {DepthField3, "切込み深さ3"},
        {DepthField4, "切込み深さ4"},
        {DepthField5, "切込み深さ5"},
        {CutSpeedField, "切削速度"},
        {PlungeSpeedField, "下降速度"},
        {ToolUpLowerField, "工具上昇下限位置"},
        {EndXField, "X"},
        {EndYField, "Y"},
        {CutReturnField, "切削要素戻り量"},
    };
    const auto found = captions.find(id);
    return found == captions.end() ? QString() : QString::fromUtf8(found->second);
}
// Shares m_controls with the field ids, so it must differ from them.
constexpr int OkButton = 1;

} // namespace

// The model is held by reference and must outlive the dialog. An empty show is allowed; the
// messages are then dropped.
CamOutputDialog::CamOutputDialog(CamOutputDialogModel& model, MessageShow show, QWidget* parent)
    : QDialog(parent), m_model(model), m_show(std::move(show)) {
    setWindowTitle(CamQText(CamOutputDialogCaption));
    // The fields and their texts go into a form; the note of nothing to cut wraps over several
    // lines and takes its own row beneath it, where the dialog's height follows the note's.
    auto* outer = new QVBoxLayout(this);
    m_form = new QFormLayout;
    outer->addLayout(m_form);
    AddNumberField(OriginXField, -OriginLimit, OriginLimit, 0.1, 4);
    AddNumberField(OriginYField, -OriginLimit, OriginLimit, 0.1, 4);
    // A row's decimals also decide the kind of widget. ToControls and FromControls expect a
    // QSpinBox, so zero decimals, for SpindleField, CutSpeedField and PlungeSpeedField, and a
    // QDoubleSpinBox for the other number fields.
    for (const SpinRange& range : CamOutputSpinRanges) {
        AddNumberField(range.field, range.minimum, range.maximum, range.step, range.decimals);
    }
    auto* endPositions = new QComboBox(this);
    // The item's index is what endPosition stores, so the text ids must run on from
    // FirstEndPositionText in the order of those values.
    for (int i = 0; i < EndPositionCount; ++i) {
        endPositions->addItem(CamQText(FirstEndPositionText + i));
    }
    m_controls[EndPositionList] = endPositions;
    m_form->addRow(QString::fromUtf8("終了位置"), endPositions);
    AddNumberField(EndXField, -OriginLimit, OriginLimit, 0.1, 4);
    AddNumberField(EndYField, -OriginLimit, OriginLimit, 0.1, 4);
    // The form made these labels from the captions. They are registered so that EnableFields can
    // grey them together with their fields.
    m_controls[EndXLabel] = m_form->labelForField(Control(EndXField));
    m_controls[EndYLabel] = m_form->labelForField(Control(EndYField));
    auto* fileOutput = new QCheckBox(QString::fromUtf8("ファイル出力"), this);
    m_controls[FileOutputCheck] = fileOutput;
    m_form->addRow(fileOutput);
    for (int id : {OutputFolderText, OutputFileNameText, MachineText, EstimatedTimeText,
                   DistancesLine, TotalDistanceLine}) {
        auto* label = new QLabel(this);
        m_controls[id] = label;
        m_form->addRow(label);
    }
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    m_controls[NothingToCutLine] = note;
    outer->addWidget(note);
    for (auto& [id, control] : m_controls) {
        control->setObjectName(QString::number(id));
    }
    BuildButtons();
    // Connected after the items are added: the first item added makes index 0 current, and that
    // change would reach the model like a choice of the user.
    connect(endPositions, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.Values().endPosition = index;
        EnableFields();
    });

    if (const auto position = CamOutputDialogModel::TakeSavedDialogPosition()) {
        move((*position)[0], (*position)[1]);
    }
    // InitDialog comes before ToControls and ShowTexts, so that they show the values as it leaves
    // them.
    m_model.InitDialog();
    ToControls();
    ShowTexts();
    // Needed although the list's handler calls it too: setCurrentIndex sends no signal when the
    // index stays the same, as with an endPosition of 0, which is current from the start.
    EnableFields();
    ShowWarnings();
}

// Makes the spin box, registers it under its id and adds its row to the form, so the order of the
// calls is the order of the rows. With zero decimals the limits and the step are cut to int: a
// step of 0.5 would become 0 and the arrows would do nothing.
void CamOutputDialog::AddNumberField(int id, double minimum, double maximum, double step,
                                     int decimals) {
    QAbstractSpinBox* field = nullptr;
    if (decimals == 0) {
        auto* spin = new QSpinBox(this);
        spin->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
        spin->setSingleStep(static_cast<int>(step));
        field = spin;
    } else {
        auto* spin = new QDoubleSpinBox(this);
        // The decimals come first because the limits and later values are rounded to them.
        spin->setDecimals(decimals);
        spin->setRange(minimum, maximum);
        spin->setSingleStep(step);
        field = spin;
    }
    field->setObjectName(QString::number(id));
    m_controls[id] = field;
    m_form->addRow(Caption(id), field);
}

// Relies on the constructor having set a QVBoxLayout on the dialog; the row of buttons goes
// beneath what that layout already holds.
void CamOutputDialog::BuildButtons() {
    auto* grid = new QGridLayout;
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
    const struct {
        int id;
        QString text;
        void (CamOutputDialog::*press)();
    } buttons[] = {
        {TimeCalculationButton, QString::fromUtf8("時間計算"),
         &CamOutputDialog::PressTimeCalculation},
        {PreviewButton, QString::fromUtf8("ルモラ"), &CamOutputDialog::PressPreview},
        {FileChangeButton, QString::fromUtf8("..."), &CamOutputDialog::PressFileChange},
        {MachineSelectButton, CamQText(CamSelectDialogCaption),
         &CamOutputDialog::PressMachineSelection},
        {OkButton, "OK", &CamOutputDialog::PressOk},
    };
    // The buttons stand in the order of the array, in columns 0 to 4, which leaves column 5 for
    // Cancel.
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.id));
        button->setAutoDefault(false);
        m_controls[b.id] = button;
        connect(button, &QPushButton::clicked, this, b.press);
        grid->addWidget(button, 0, column++);
    }
    // Cancel is not put into m_controls, so Control does not find it; it carries only the object
    // name. It rejects without copying the fields to the model.
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    cancel->setObjectName("2");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 0, column);
}

QWidget* CamOutputDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// The spin boxes clamp a value to their range and round it to their decimals. An originX of
// 1.23456 is shown as 1.2346, and that is what FromControls reads back.
void CamOutputDialog::ToControls() {
    const CamOutputValues& v = m_model.Values();
    auto setReal = [this](int id, double value) {
        static_cast<QDoubleSpinBox*>(Control(id))->setValue(value);
    };
    auto setInt = [this](int id, int value) {
        static_cast<QSpinBox*>(Control(id))->setValue(value);
    };
    setReal(OriginXField, v.originX);
    setReal(OriginYField, v.originY);
    setInt(SpindleField, v.spindleSpeed);
    setReal(EscapeHeightField, v.escapeHeight);
    for (size_t i = 0; i < DepthFields.size(); ++i) {
        setReal(DepthFields[i], v.depths[i]);
    }
    setInt(CutSpeedField, v.cutSpeed);
    setInt(PlungeSpeedField, v.plungeSpeed);
    setReal(ToolUpLowerField, v.toolUpLower);
    setReal(EndXField, v.endX);
    setReal(EndYField, v.endY);
    setReal(CutReturnField, v.cutReturn);
    static_cast<QCheckBox*>(Control(FileOutputCheck))->setChecked(v.fileOutput);
    // A changed index runs the connected handler, which writes the same index back to the model.
    static_cast<QComboBox*>(Control(EndPositionList))->setCurrentIndex(v.endPosition);
}

// The counterpart of ToControls: a value added to one needs its line in the other, or the user's
// entry is lost. Apart from the end position, edits reach the model only through this call.
void CamOutputDialog::FromControls() {
    CamOutputValues& v = m_model.Values();
    auto real = [this](int id) { return static_cast<QDoubleSpinBox*>(Control(id))->value(); };
    auto whole = [this](int id) { return static_cast<QSpinBox*>(Control(id))->value(); };
    v.originX = real(OriginXField);
    v.originY = real(OriginYField);
    v.spindleSpeed = whole(SpindleField);
    v.escapeHeight = real(EscapeHeightField);
    for (size_t i = 0; i < DepthFields.size(); ++i) {
        v.depths[i] = real(DepthFields[i]);
    }
    v.cutSpeed = whole(CutSpeedField);
    v.plungeSpeed = whole(PlungeSpeedField);
    v.toolUpLower = real(ToolUpLowerField);
    v.endX = real(EndXField);
    v.endY = real(EndYField);
    v.cutReturn = real(CutReturnField);
    v.fileOutput = static_cast<QCheckBox*>(Control(FileOutputCheck))->isChecked();
    v.endPosition = static_cast<QComboBox*>(Control(EndPositionList))->currentIndex();
}

void CamOutputDialog::ShowTexts() {
    const CamOutputTexts texts = m_model.UpdateOutputTexts();
    // The pairs point into texts, which therefore has to be a named local that outlives the loop.
    const std::pair<int, const std::string*> labels[] = {
        {OutputFolderText, &texts.folder},       {OutputFileNameText, &texts.fileName},
        {MachineText, &texts.machine},           {EstimatedTimeText, &texts.estimatedTime},
        {DistancesLine, &texts.distances},       {TotalDistanceLine, &texts.totalDistance},
        {NothingToCutLine, &texts.nothingToCut},
    };
    for (const auto& [id, text] : labels) {
        static_cast<QLabel*>(Control(id))->setText(QString::fromStdString(*text));
    }
    // An empty note is hidden so that it takes no room in the layout.
    Control(NothingToCutLine)->setVisible(!texts.nothingToCut.empty());
}

// Has to run again after anything that may change the model's answers: a new end position or a new
// machine.
void CamOutputDialog::EnableFields() {
    Control(SpindleField)->setEnabled(m_model.SpindleEnabled());
    for (int id : {EndXField, EndYField, EndXLabel, EndYLabel}) {
        Control(id)->setEnabled(m_model.EndPositionFieldsEnabled());
    }
}

void CamOutputDialog::ShowWarnings() {
    // The warnings are taken from the model even when m_show is empty.
    for (const std::string& warning : m_model.TakeMachineWarnings()) {
        if (m_show) {
            m_show(warning);
        }
    }
}

void CamOutputDialog::Refuse() {
    const std::optional<CamOutputRefusal>& refusal = m_model.LastRefusal();
    if (!refusal) {
        return;
    }
    // The focus is set before the message, so the user is on the refused field once the message is
    // closed. A refusal whose field has no control here still shows its message.
    if (QWidget* field = Control(refusal->field)) {
        field->setFocus();
    }
    if (!refusal->message.empty() && m_show) {
        m_show(refusal->message);
    }
}

bool CamOutputDialog::AskOverwrite() {
    // The temporary path string lives until the end of the whole expression, so the pointer from
    // c_str holds while the text is formatted.
    const std::string text =
        FormatCamText(OverwriteQuestionText, m_model.OutputFile().string().c_str());
    // An answer other than Yes counts as a no.
    return QMessageBox::warning(this, QStringLiteral("CORVEX"), QString::fromStdString(text),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The model judges the values just copied. A refusal or a no to the overwrite question leaves the
// dialog open with the entries as they are; a yes ends the same way as Close.
void CamOutputDialog::PressOk() {
    FromControls();
    switch (m_model.PressOk()) {
    case OkOutcome::Stay:
        Refuse();
        return;
    case OkOutcome::AskOverwrite:
        if (!AskOverwrite()) {
            return;
        }
        break;
    case OkOutcome::Close:
        break;
    }
    // Shown before accept, while the dialog is still open.
    ShowWarnings();
    accept();
}

// Closes with the same Accepted result as OK and preview, so the result of exec alone does not
// tell which of the three was pressed.
void CamOutputDialog::PressTimeCalculation() {
    FromControls();
    if (m_model.PressTimeCalculation()) {
        accept();
    } else {
        Refuse();
    }
}

void CamOutputDialog::PressPreview() {
    FromControls();
    if (m_model.PressPreview()) {
        accept();
    } else {
        Refuse();
    }
}

// Only the labels are refreshed afterwards. ToControls is not called, so numbers typed but not yet
// copied to the model stay in their fields.
void CamOutputDialog::PressFileChange() {
    QFileDialog dialog(this);
    // The user names the file the output is written to; OK asks before it is written over.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(CamQText(AllFilesText) + " (*)");
    dialog.setDirectory(QString::fromStdString(m_model.OutputFile().parent_path().string()));
    dialog.selectFile(QString::fromStdString(m_model.OutputFile().filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    m_model.ChooseOutputFile(dialog.selectedFiles().front().toStdString());
    ShowTexts();
}

void CamOutputDialog::PressMachineSelection() {
    // A copy, which RunCamSelectDialog changes only on OK and for which it then returns 0; after
    // Cancel the model keeps its machine.
    CamMachineChoice choice = m_model.Choice();
    if (RunCamSelectDialog(this, m_model.MachineFile(), choice) == 0) {
        m_model.ChooseMachine(choice);
        ShowTexts();
        ShowWarnings();
    }
    EnableFields();
}

} // namespace cam
