/*
 * Shows the general settings in three groups of controls and stores them on OK. The controls are
 * built first and registered in m_controls under their ids; only then are the settings loaded into
 * the model and copied to them. Number fields travel as text, which the model formats and checks,
 * while radio groups travel as the index of the checked button. On OK, FromControls stops at the
 * first number the model refuses, and the store is reached only when all of them were taken. A
 * changed end position goes to the model at once, because the end point fields depend on it.
 */
#include "cam/ui/general_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cam/cam_texts.h"
#include "cam/ui/cam_select_dialog.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/ui/number_spin_field.h"
#include "engine/settings/shell_texts.h"

namespace cam {
namespace {

// These two ids lie in m_controls beside the field ids and must not coincide with them.
constexpr int SettingsOkButton = 1;
constexpr int SettingsCancelButton = 2;
constexpr int NumberFieldArrowWidth = 24;

// Null means that the table has no row for the field; AddNumberField then makes it without limits
// or a step of its own.
const SettingsNumberField* SpinOf(int field) {
    const auto found =
        std::find_if(GeneralSettingsSpinFields.begin(), GeneralSettingsSpinFields.end(),
                     [field](const SettingsNumberField& spin) { return spin.field == field; });
    return found == GeneralSettingsSpinFields.end() ? nullptr : &*found;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The index of the checked button among the ids; -1 when none is checked.
template <size_t N>
int32_t CheckedIndex(const std::map<int, QWidget*>& controls, const std::array<int, N>& ids) {
    // The position in ids is the value stored, so the order of an id array must not change. at
    // throws for an id that was not built.
    for (size_t i = 0; i < N; ++i) {
        if (static_cast<QAbstractButton*>(controls.at(ids[i]))->isChecked()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

template <size_t N>
void CheckIndex(const std::map<int, QWidget*>& controls, const std::array<int, N>& ids,
                int32_t index) {
    // An index outside the array, such as the -1 of CheckedIndex, checks nothing, so the group
    // stays as it was built.
    if (index >= 0 && static_cast<size_t>(index) < N) {
        static_cast<QAbstractButton*>(controls.at(ids[static_cast<size_t>(index)]))
            ->setChecked(true);
    }
}

// background is 0 for black and 1 for white.
constexpr std::array<int, 2> BackgroundRadios = {BlackBackgroundRadio, WhiteBackgroundRadio};

} // namespace

// The model, the boxes and the store are held by reference and must outlive the dialog.
GeneralSettingsDialog::GeneralSettingsDialog(GeneralSettingsModel& model,
                                             input::MessageBoxes& boxes,
                                             GeneralSettingsStore& store,
                                             std::function<void(QWidget*)> place, QWidget* parent)
    : QDialog(parent), m_model(model), m_boxes(boxes), m_store(store) {
    setWindowTitle(CamQText(GeneralSettingsDialogCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildCamGroup());
    auto* lower = new QHBoxLayout;
    lower->addWidget(BuildDisplayGroup());
    lower->addWidget(BuildOtherGroup());
    layout->addLayout(lower);
    // Called after the groups are in the layout, which puts the buttons at the bottom.
    BuildButtons();
    for (auto& [id, control] : m_controls) {
        control->setObjectName(QString::number(id));
    }
    // Connected after the list is filled, since the first item added makes index 0 current and
    // would be written into the model.
    connect(static_cast<QComboBox*>(Control(EndPositionList)), &QComboBox::currentIndexChanged,
            this, [this](int index) {
                m_model.Values().cam.ints[EndPositionSlot] = index;
                EnableEndPosition();
            });

    if (place) {
        place(this);
    }
    // The controls must exist by now: ToControls looks them up by id and uses them without a test
    // for null.
    m_model.LoadSettings();
    ToControls();
    // Called outright because the list sends no signal when the loaded end position is the index
    // already current.
    EnableEndPosition();
}

QGroupBox* GeneralSettingsDialog::BuildCamGroup() {
    auto* group = new QGroupBox(Utf8("ＣＡＭ出力設定"), this);
    auto* form = new QFormLayout(group);
    AddNumberField(form, SpindleField, "スピンドル回転数(&R)：");
    AddNumberField(form, EscapeHeightField, "逃げ高さ(&U)：(mm)");
    auto* depths = new QHBoxLayout;
    for (int field : DepthFields) {
        // Without a form the field is only created and registered, so that all the depths can
        // share one row.
        AddNumberField(nullptr, field, nullptr);
        depths->addWidget(Control(field));
    }
    form->addRow(Utf8("加工深さ(&D)：(mm)"), depths);
    // The form gives a label a buddy when the field is a widget, but not when it is a layout. Set
    // by hand, it makes Alt+D lead to the first depth.
    static_cast<QLabel*>(form->labelForField(depths))->setBuddy(Control(DepthField1));
    AddNumberField(form, CutSpeedField, "切削速度(&C)：(mm/sec)");
    AddNumberField(form, PlungeSpeedField, "下降速度(&S)：(mm/sec)");
    AddNumberField(form, ToolUpLowerField, "ﾂｰﾙｱｯﾌﾟ下位置(&B)：(mm)");

    auto* endPositions = new QComboBox(group);
    for (int i = 0; i < EndPositionCount; ++i) {
        endPositions->addItem(CamQText(FirstEndPositionText + i));
    }
    m_controls[EndPositionList] = endPositions;
    form->addRow(Utf8("加工終了位置(&K)："), endPositions);
    auto* endPoint = new QHBoxLayout;
    for (auto [label, field] : {std::pair{EndXLabel, EndXField}, std::pair{EndYLabel, EndYField}}) {
        auto* caption = new QLabel(label == EndXLabel ? "X" : "Y", group);
        // The captions are registered as well, so that EnableEndPosition greys them with their
        // fields.
        m_controls[label] = caption;
        AddNumberField(nullptr, field, nullptr);
        endPoint->addWidget(caption);
        endPoint->addWidget(Control(field));
    }
    form->addRow(QString(), endPoint);
    AddNumberField(form, CutReturnField, "カット要素戻り値(&N)：(mm)");
    return group;
}

QGroupBox* GeneralSettingsDialog::BuildDisplayGroup() {
    auto* group = new QGroupBox(Utf8("画面表示"), this);
    auto* form = new QFormLayout(group);
    // Makes the two radios exclude each other, so at most one index can be read back.
    auto* backgrounds = new QButtonGroup(group);
    backgrounds->addButton(
        static_cast<QAbstractButton*>(AddChoice(group, BlackBackgroundRadio, "背景黒(&I)", true)));
    backgrounds->addButton(
        static_cast<QAbstractButton*>(AddChoice(group, WhiteBackgroundRadio, "背景白(&W)", true)));
    form->addRow(Control(BlackBackgroundRadio));
    form->addRow(Control(WhiteBackgroundRadio));
    AddNumberField(form, ToolDiameterField, "ツール径(&L)：(mm)");
    return group;
}

QGroupBox* GeneralSettingsDialog::BuildOtherGroup() {
    auto* group = new QGroupBox(Utf8("その他"), this);
    auto* column = new QVBoxLayout(group);
    column->addWidget(
        AddChoice(group, ConfirmElementCheck, "単要素検索時の確認ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ表示(&E)", false));
    auto* snaps = new QGroupBox(Utf8("スナップ先"), group);
    auto* snapRow = new QHBoxLayout(snaps);
    const char* snapLabels[] = {"端点(&P)", "交点(&O)", "中点(&H)", "円中心(&T)"};
    // A check's position is also its index in snapTargets. These are independent check boxes, so
    // several targets can be on at once.
    for (size_t i = 0; i < SnapTargetChecks.size(); ++i) {
        snapRow->addWidget(AddChoice(snaps, SnapTargetChecks[i], snapLabels[i], false));
    }
    column->addWidget(snaps);
    auto* ranges = new QGroupBox(Utf8("スナップ検索範囲"), group);
    auto* rangeRow = new QHBoxLayout(ranges);
    auto* rangeGroup = new QButtonGroup(ranges);
    const char* rangeLabels[] = {"最も狭く(&1)", "少し狭く(&2)", "標準(&3)", "少し広く(&4)"};
    // searchRange counts from 0 although the labels count from 1: the radio marked 3 is stored as
    // 2.
    for (size_t i = 0; i < SearchRangeRadios.size(); ++i) {
        QWidget* radio = AddChoice(ranges, SearchRangeRadios[i], rangeLabels[i], true);
        rangeGroup->addButton(static_cast<QAbstractButton*>(radio));
        rangeRow->addWidget(radio);
    }
    column->addWidget(ranges);
    return group;
}

// Needs the QVBoxLayout that the constructor has set, as the cast at the end relies on it.
void GeneralSettingsDialog::BuildButtons() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(Utf8("了解"), this);
    auto* cancel = new QPushButton(Utf8("取消"), this);
    ok->setDefault(true);
    m_controls[SettingsOkButton] = ok;
    m_controls[SettingsCancelButton] = cancel;
    connect(ok, &QPushButton::clicked, this, &GeneralSettingsDialog::PressOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Creates the field with the limits of its row in GeneralSettingsSpinFields and registers it. A
// null form leaves the placing to the caller, and label is not read then. The dialog is the first
// parent; the layout that takes the field hands it to its group box.
void GeneralSettingsDialog::AddNumberField(QFormLayout* form, int field, const char* label) {
    const SettingsNumberField* spin = SpinOf(field);
    auto* control = spin != nullptr
                        ? new input::NumberSpinField(spin->minimum, spin->maximum, spin->step,
                                                     spin->whole, &m_boxes, this)
                        : new input::NumberSpinField(0, 0, 0, false, &m_boxes, this);
    // Wide enough for a value with its decimals beside the arrows.
    control->setMinimumWidth(control->fontMetrics().horizontalAdvance("00000.000") +
                             NumberFieldArrowWidth);
    m_controls[field] = control;
    if (form != nullptr) {
        form->addRow(Utf8(label), control);
    }
}

QWidget* GeneralSettingsDialog::AddChoice(QWidget* box, int id, const char* label, bool radio) {
    // The cast gives both branches a common type; QRadioButton and QCheckBox pointers do not
    // convert to each other.
    QAbstractButton* button =
        radio ? static_cast<QAbstractButton*>(new QRadioButton(box)) : new QCheckBox(box);
    button->setText(Utf8(label));
    m_controls[id] = button;
    return button;
}

QWidget* GeneralSettingsDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void GeneralSettingsDialog::ToControls() {
    // Picks the number fields out of all the controls by their type, so one added through
    // AddNumberField is filled without a line here. The model must know its id in FieldText.
    for (auto& [id, control] : m_controls) {
        if (auto* field = qobject_cast<input::NumberSpinField*>(control)) {
            field->SetText(QString::fromStdString(m_model.FieldText(id)));
        }
    }
    const GeneralSettingsValues& v = m_model.Values();
    // When this changes the index, the connected handler writes the same index back to the model.
    static_cast<QComboBox*>(Control(EndPositionList))->setCurrentIndex(v.cam.ints[EndPositionSlot]);
    CheckIndex(m_controls, BackgroundRadios, v.background);
    CheckIndex(m_controls, SearchRangeRadios, v.searchRange);
    static_cast<QCheckBox*>(Control(ConfirmElementCheck))->setChecked(v.confirmElement);
    for (size_t i = 0; i < SnapTargetChecks.size(); ++i) {
        static_cast<QCheckBox*>(Control(SnapTargetChecks[i]))->setChecked(v.snapTargets[i]);
    }
}

// Goes through the number fields in ascending order of id. At the first refused text it shows that
// field's message, selects the text and returns false. Fields taken before it are already in the
// model by then, while the later ones and the choices below are not.
bool GeneralSettingsDialog::FromControls() {
    for (auto& [id, control] : m_controls) {
        auto* field = qobject_cast<input::NumberSpinField*>(control);
        // Controls of other kinds are skipped here and read after the loop.
        if (field == nullptr || m_model.TakeFieldText(id, field->Text().toStdString())) {
            continue;
        }
        m_boxes.Show({std::string(CamText(GeneralSettingsModel::FieldErrorMessage(id))),
                      std::string(settings::ProgramTitle), input::MessageIcon::Error, false});
        field->setFocus();
        field->selectAll();
        return false;
    }
    GeneralSettingsValues& v = m_model.Values();
    v.cam.ints[EndPositionSlot] = static_cast<QComboBox*>(Control(EndPositionList))->currentIndex();
    v.background = CheckedIndex(m_controls, BackgroundRadios);
    v.searchRange = CheckedIndex(m_controls, SearchRangeRadios);
    v.confirmElement = static_cast<QCheckBox*>(Control(ConfirmElementCheck))->isChecked();
    for (size_t i = 0; i < SnapTargetChecks.size(); ++i) {
        v.snapTargets[i] = static_cast<QCheckBox*>(Control(SnapTargetChecks[i]))->isChecked();
    }
    return true;
}

// The captions and fields follow the model's answer, so the end position must be in the model
// before this is called.
void GeneralSettingsDialog::EnableEndPosition() {
    for (int id : {EndXLabel, EndXField, EndYLabel, EndYField}) {
        Control(id)->setEnabled(m_model.EndPositionFieldsEnabled());
    }
}

void GeneralSettingsDialog::PressOk() {
    // The order matters: Accept must not see the store before all fields were taken. If Accept
    // returns false the dialog stays open, without a message from here.
    if (FromControls() && m_model.Accept(m_store)) {
        accept();
    }
}

} // namespace cam
