/*
 * Shows an arc's radius, angles, centre mark and projection length for editing and hands the
 * edited set back. The constructor fills the fields from the given values, then each click on a
 * mark button runs ApplyProjectionRule, which enables or disables the projection field and its
 * spin together. OK goes through Accept, which keeps the dialog open while a field does not parse.
 * The caller reads the result with Values, which parses the field texts anew, so the widgets are
 * the only store of the edited values.
 */
#include "shell/ui/arc_center_radius_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "platform/number_text.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/spin_widgets.h"

namespace shell {

namespace {

constexpr int PlacementMode = 1;
constexpr int FieldChars = 79;

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

// A field's number; nothing for a text that is not a finite number.
std::optional<double> FieldValue(const QLineEdit* field) {
    // The parsed value is tested once more so that an infinity or a NaN cannot pass as a number.
    // Accept and Values both use this function, so they agree on what a valid field is.
    const std::optional<double> value = platform::ParseReal(field->text().toStdString());
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ArcCenterRadiusDialog::ArcCenterRadiusDialog(const input::ArcCenterRadiusValues& values,
                                             QWidget* parent, input::MessageBoxes* boxes)
    : QDialog(parent) {
    setWindowTitle(Text("中心と半径"));
    auto* layout = new QVBoxLayout(this);
    auto* numbers = new QGridLayout();
    layout->addLayout(numbers);
    m_radius = AddNumberRow(numbers, 0, "半径(&R)：", values.radius, boxes);
    m_start = AddNumberRow(numbers, 1, "始点角度(&S)：", values.startAngle, boxes);
    m_end = AddNumberRow(numbers, 2, "終点角度(&E)：", values.endAngle, boxes);

    auto* group = new QGroupBox(Text("円弧の中心表示"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    // The order is fixed: a button's index is cast to and from input::CentreMarkKind in
    // CheckedMark and CentreMarkButton.
    const char* names[] = {"なし(&N)", "補助点(&O)", "十字補助線(&C)", "付属中心線(&F)"};
    for (int kind = 0; kind < 4; ++kind) {
        m_marks[kind] = new QRadioButton(Text(names[kind]), group);
        buttons->addButton(m_marks[kind], kind);
        groupLayout->addWidget(m_marks[kind]);
        // setChecked does not emit clicked, so the preselection below cannot run the rule while
        // m_projection is still unset.
        connect(m_marks[kind], &QRadioButton::clicked, this, [this] { ApplyProjectionRule(); });
    }
    const int kind = static_cast<int>(values.centreMark);
    // A kind outside 0 to 3 selects the first button: 7 becomes 0, 2 stays 2.
    m_marks[kind >= 0 && kind < 4 ? kind : 0]->setChecked(true);
    layout->addWidget(group);

    auto* projectionRow = new QGridLayout();
    m_projection =
        AddNumberRow(projectionRow, 0, "突き出し長(&L)：", values.projectionLength, boxes);
    layout->addLayout(projectionRow);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(Text("了解"), QDialogButtonBox::AcceptRole);
    box->addButton(Text("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(box);
    // Connected to Accept, not to QDialog::accept, so that the fields are checked before the
    // dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Needs m_projection and its spin, so it comes after the last AddNumberRow.
    ApplyProjectionRule();
    adjustSize();
    PlaceDialog(this, PlacementMode, ok);
}

QLineEdit* ArcCenterRadiusDialog::AddNumberRow(QGridLayout* grid, int row, const char* label,
                                               double value, input::MessageBoxes* boxes) {
    auto* edit = new QLineEdit(QString::fromStdString(platform::FormatRealShortest(value)), this);
    edit->setMaxLength(FieldChars);
    auto* caption = new QLabel(Text(label), this);
    // The buddy makes the label's mnemonic, such as Alt+R for the radius, move the focus to the
    // edit.
    caption->setBuddy(edit);
    auto* spin = new NumberSpinButtonWidget(edit, this);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(spin, row, 2);
    // m_spins has room for exactly the four rows the constructor adds. The index is not checked,
    // so a fifth row needs a larger array.
    m_spins[m_spinCount++] = {edit, spin};
    if (boxes != nullptr) {
        AttachFieldCalculator(edit, *boxes);
    }
    CloseIme(edit);
    return edit;
}

// Finds the spin by the address of its edit; a field that AddNumberRow did not make gives null.
NumberSpinButtonWidget* ArcCenterRadiusDialog::SpinOf(QLineEdit* field) const {
    for (size_t i = 0; i < m_spinCount; ++i) {
        if (m_spins[i].first == field) {
            return m_spins[i].second;
        }
    }
    return nullptr;
}

QRadioButton* ArcCenterRadiusDialog::CentreMarkButton(input::CentreMarkKind kind) const {
    // The kind must be 0 to 3, as operator[] does not check the index.
    return m_marks[static_cast<size_t>(kind)];
}

input::CentreMarkKind ArcCenterRadiusDialog::CheckedMark() const {
    for (size_t kind = 0; kind < m_marks.size(); ++kind) {
        if (m_marks[kind]->isChecked()) {
            return static_cast<input::CentreMarkKind>(kind);
        }
    }
    return input::CentreMarkKind::None;
}

void ArcCenterRadiusDialog::ApplyProjectionRule() {
    const bool takes = input::TakesProjectionLength(CheckedMark());
    // Enabling comes before setFocus because a disabled widget cannot take the focus.
    m_projection->setEnabled(takes);
    SpinOf(m_projection)->setEnabled(takes);
    if (takes) {
        m_projection->setFocus();
    }
}

bool ArcCenterRadiusDialog::Values(input::ArcCenterRadiusValues& values) const {
    const std::optional<double> radius = FieldValue(m_radius);
    const std::optional<double> start = FieldValue(m_start);
    const std::optional<double> end = FieldValue(m_end);
    const std::optional<double> projection = FieldValue(m_projection);
    // The four numbers are tested before the first assignment, so on false the caller's struct is
    // unchanged. The projection length must parse even when the chosen mark does not use it.
    if (!radius || !start || !end || !projection) {
        return false;
    }
    values.radius = *radius;
    values.startAngle = *start;
    values.endAngle = *end;
    values.projectionLength = *projection;
    values.centreMark = CheckedMark();
    return true;
}

void ArcCenterRadiusDialog::Accept() {
    for (QLineEdit* field : {m_radius, m_start, m_end, m_projection}) {
        // Stops at the first bad field in this order and selects its text, so that typing replaces
        // it.
        if (!FieldValue(field)) {
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    accept();
}

} // namespace shell
