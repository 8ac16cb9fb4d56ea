/*
 * Builds the controls of a parameter dialog in code and keeps them in step with a model that owns
 * the values. Spin steps, pad presses and the move radios go to the model first, and Refresh then
 * copies its texts, labels and states back into the controls; typed text goes to the model without
 * that second step. Refresh finds the controls through maps keyed by dialog id, so the Build
 * methods that fill them must run before it. The model is held by reference and must outlive the
 * window. A second, smaller dialog asks what a reset should cover.
 */
#include "engine/commands/ui/element_param_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace commands {

namespace {

// The size is passed along because a string_view need not end in a zero byte.
QString Text(int id) {
    const std::string_view text = ElementParamText(id);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString IdName(const char* kind, int id) {
    return QString::fromLatin1(kind) + QString::number(id);
}

// One line of the machining values: the dialog id of the field, the text id of its label and the
// unit shown behind it. The unit is read as Latin-1, so other characters would need a different
// conversion in BuildValueRows. The order of the table below is the order on screen.
struct ValueRow {
    int editId;
    int labelId;
    const char* unit;
};

constexpr std::array<ValueRow, 4> ValueRows = {{
    {DepthEdit, MachiningValueLabels, "(mm)"},
    {EscapeHeightEdit, MachiningValueLabels + 1, "(mm)"},
    {CutSpeedEdit, MachiningValueLabels + 2, "(mm/sec)"},
    {PlungeSpeedEdit, MachiningValueLabels + 3, "(mm/sec)"},
}};

// One move radio button with its UTF-8 caption. The table below drives both BuildMoveGroup and
// Refresh, so an entry there makes a mode selectable and also shows it as selected.
struct MoveRadio {
    int id;
    ElementMoveMode mode;
    const char* text;
};

constexpr std::array<MoveRadio, 3> MoveRadios = {{
    {1008, ElementMoveMode::XYOffset, "X-Yオフセット移動"},
    {1009, ElementMoveMode::ElementOffset, "要素オフセット移動"},
    {1011, ElementMoveMode::Reverse, "要素方向反転"},
}};

} // namespace

ElementParamWindow::ElementParamWindow(CElementParamDialog& model, QWidget* parent,
                                       std::function<bool(ResetParamChoice&)> askReset)
    : QDialog(parent), m_model(model), m_askReset(std::move(askReset)) {
    setWindowTitle(Text(model.CaptionId()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildCoordinateGroup());
    layout->addWidget(BuildValueRows());
    layout->addWidget(BuildMoveGroup());
    auto* reset = new QPushButton(QStringLiteral("標準に戻す"), this);
    reset->setObjectName(IdName("button", 1007));
    // An auto-default button can become the one that Enter presses, and Enter in a field would
    // then start a reset.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [this] { ResetToStandard(); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("了解"), QDialogButtonBox::AcceptRole)
        ->setObjectName(IdName("button", 1));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(IdName("button", 2));
    connect(buttons, &QDialogButtonBox::accepted, this, &ElementParamWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ElementParamWindow::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(reset);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // The fields and coordinate labels are still empty here. This first pass gives them their
    // texts and states, and it dereferences m_moveGroup, the radios and the labels, which the
    // three Build calls have set.
    Refresh();
}

// Makes a field with its two spin buttons and enters it in m_edits and m_rows under editId.
// Callers rely on the m_edits entry right after the call to set the buddy of their label.
QWidget* ElementParamWindow::AddEdit(int editId) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(IdName("edit", editId));
    // textEdited is raised by typing but not by setText, so Refresh can write into the field
    // without its text coming back as input.
    connect(edit, &QLineEdit::textEdited, this,
            [this, editId](const QString& text) { m_model.EditText(editId, text.toStdString()); });
    layout->addWidget(edit);
    for (const bool up : {true, false}) {
        auto* spin = new QToolButton(row);
        spin->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // A button held down repeats its clicked signal, so the value keeps stepping, with one
        // StepSpin per repeat.
        spin->setAutoRepeat(true);
        connect(spin, &QToolButton::clicked, this, [this, editId, up] {
            m_model.StepSpin(editId, up);
            Refresh();
        });
        layout->addWidget(spin);
    }
    m_edits[editId] = edit;
    m_rows[editId] = row;
    return row;
}

QWidget* ElementParamWindow::BuildCoordinateGroup() {
    auto* group = new QGroupBox(QStringLiteral("要素パラメータ"), this);
    auto* grid = new QGridLayout(group);
    // The order must match the indices of the model's CoordinateLabels: entry 0 labels
    // CoordinateEdit1 and entry 4 labels CoordinateEdit5.
    constexpr std::array<int, 5> Edits = {CoordinateEdit1, CoordinateEdit2, CoordinateEdit3,
                                          CoordinateEdit4, CoordinateEdit5};
    for (size_t i = 0; i < Edits.size(); ++i) {
        m_coordinateLabels[i] = new QLabel(group);
        grid->addWidget(m_coordinateLabels[i], static_cast<int>(i), 0);
        grid->addWidget(AddEdit(Edits[i]), static_cast<int>(i), 1);
        // The label's "&" key moves to its field; without a buddy it would show as it stands.
        m_coordinateLabels[i]->setBuddy(m_edits[Edits[i]]);
    }
    return group;
}

QWidget* ElementParamWindow::BuildValueRows() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < ValueRows.size(); ++i) {
        const ValueRow& value = ValueRows[i];
        auto* row = new QWidget(box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(Text(value.labelId), row);
        label->setMinimumWidth(110);
        layout->addWidget(label);
        layout->addWidget(AddEdit(value.editId));
        label->setBuddy(m_edits[value.editId]);
        layout->addWidget(new QLabel(QString::fromLatin1(value.unit), row));
        grid->addWidget(row, static_cast<int>(i), 0);
        // The whole row (label, edit, spin and unit) follows the field.
        m_rows[value.editId] = row;
    }
    return box;
}

// The row must already have its layout, because the button is appended to it; the order of the
// calls is the order on screen.
void ElementParamWindow::AddPadButton(int buttonId, const QString& text, QWidget* row) {
    auto* button = new QToolButton(row);
    button->setObjectName(IdName("button", buttonId));
    button->setText(text);
    button->setAutoRepeat(true);
    connect(button, &QToolButton::clicked, this, [this, buttonId] {
        m_model.PressPadButton(buttonId);
        Refresh();
    });
    row->layout()->addWidget(button);
}

QWidget* ElementParamWindow::BuildMoveGroup() {
    auto* group = new QGroupBox(QStringLiteral("要素移動"), this);
    m_moveGroup = group;
    auto* layout = new QVBoxLayout(group);
    auto* radios = new QHBoxLayout;
    for (const MoveRadio& radio : MoveRadios) {
        auto* button = new QRadioButton(QString::fromUtf8(radio.text), group);
        button->setObjectName(IdName("radio", radio.id));
        // clicked reports the user's choice and not the setChecked calls in Refresh. With toggled,
        // Refresh would select the mode again and call itself through this handler.
        connect(button, &QRadioButton::clicked, this, [this, mode = radio.mode] {
            m_model.SelectMoveMode(mode);
            Refresh();
        });
        m_radios[radio.id] = button;
        radios->addWidget(button);
    }
    layout->addLayout(radios);

    // Builds one line of the pad. The whole line goes into controls, while m_rows keeps the inner
    // widget with the field and its spins. Refresh sets both levels, so the field is usable only
    // when its own state and that of the line allow it.
    auto padRow = [&](const QString& label, int editId, int downId, const QString& downText,
                      int upId, const QString& upText, std::vector<QWidget*>& controls) {
        auto* row = new QWidget(group);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(label, row);
        rowLayout->addWidget(text);
        rowLayout->addWidget(AddEdit(editId));
        text->setBuddy(m_edits[editId]);
        rowLayout->addWidget(new QLabel(QStringLiteral("(mm)"), row));
        AddPadButton(downId, downText, row);
        AddPadButton(upId, upText, row);
        layout->addWidget(row);
        controls.push_back(row);
    };
    padRow(QStringLiteral("X："), OffsetXEdit, OffsetXDownButton, QStringLiteral("←"),
           OffsetXUpButton, QStringLiteral("→"), m_padControls);
    padRow(QStringLiteral("Y："), OffsetYEdit, OffsetYDownButton, QStringLiteral("↓"),
           OffsetYUpButton, QStringLiteral("↑"), m_padControls);
    // The rightward line has a list of its own because the model enables it by RightwardEnabled,
    // apart from the X and Y lines.
    padRow(QStringLiteral("右方向(&R)："), RightwardEdit, RightwardDownButton, QStringLiteral("←"),
           RightwardUpButton, QStringLiteral("→"), m_rightwardControls);
    return group;
}

void ElementParamWindow::Refresh() {
    for (const auto& [editId, edit] : m_edits) {
        const ParamField& field = m_model.Field(editId);
        const QString text = Utf8(field.text);
        // Setting an equal text again would still move the caret to the end and drop the selection
        // and the undo steps.
        if (edit->text() != text) {
            edit->setText(text);
        }
        m_rows[editId]->setEnabled(field.enabled);
        m_rows[editId]->setVisible(field.visible);
    }
    const std::array<int, 5>& labels = m_model.CoordinateLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        // Label id 0 means that the coordinate has no label, so the text is cleared instead of
        // looked up.
        m_coordinateLabels[i]->setText(labels[i] != 0 ? Text(labels[i]) : QString());
        m_coordinateLabels[i]->setEnabled(m_model.CoordinateLabelsEnabled());
    }
    // This covers the label alone; the fifth field follows the visible flag of its own ParamField
    // in the loop above.
    m_coordinateLabels[4]->setVisible(m_model.FifthCoordinateVisible());
    m_moveGroup->setEnabled(m_model.MoveGroupEnabled());
    for (const MoveRadio& radio : MoveRadios) {
        // The radios exclude one another, and Qt ignores setChecked(false) on the checked one.
        // Going from 1008 to 1011, the call for 1008 does nothing and the later call for 1011
        // clears it.
        m_radios[radio.id]->setChecked(m_model.MoveMode() == radio.mode);
    }
    for (QWidget* control : m_padControls) {
        control->setEnabled(m_model.OffsetPadEnabled());
    }
    for (QWidget* control : m_rightwardControls) {
        control->setEnabled(m_model.RightwardEnabled());
    }
}

// The offer is a local copy that the question fills in. After a cancel it is dropped, and neither
// the model nor the controls change.
void ElementParamWindow::ResetToStandard() {
    ResetParamChoice choice = m_model.ResetOffer();
    const bool accepted = m_askReset ? m_askReset(choice) : RunResetParamWindow(this, choice);
    if (accepted) {
        m_model.ApplyReset(choice);
        Refresh();
    }
}

// The buttons' accepted signal ends here. While the model refuses, the base accept is not called
// and the window stays open with the texts as typed.
void ElementParamWindow::accept() {
    if (m_model.Accept()) {
        QDialog::accept();
    }
}

// Index i ties the label, the box and the entries of choice together: i = 2 is the third label,
// the object "check403", choice.enabled[2] and choice.checked[2]. The boxes start unticked
// whatever choice.checked holds, and a cancel returns before choice is written.
bool RunResetParamWindow(QWidget* parent, ResetParamChoice& choice) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("標準に戻す"));
    auto* layout = new QVBoxLayout(&dialog);
    constexpr std::array<const char*, 4> Labels = {"加工深さ(&D)", "逃げ高さ(&U)", "切削速度(&C)",
                                                   "下降速度(&S)"};
    std::array<QCheckBox*, 4> boxes{};
    for (size_t i = 0; i < Labels.size(); ++i) {
        boxes[i] = new QCheckBox(QString::fromUtf8(Labels[i]), &dialog);
        boxes[i]->setObjectName(IdName("check", 401 + static_cast<int>(i)));
        // The user cannot tick a box that is not offered, so it comes back as false.
        boxes[i]->setEnabled(choice.enabled[i]);
        layout->addWidget(boxes[i]);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("了解"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        choice.checked[i] = boxes[i]->isChecked();
    }
    return true;
}

} // namespace commands
