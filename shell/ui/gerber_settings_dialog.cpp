/*
 * Lets the user edit the default settings for reading Gerber data in a modal dialog. The
 * constructor fills the widgets from its own copy, m_values; accept() collects them into a second
 * copy, which replaces m_values only when the numbers parse and ConfirmGerberDialog agrees. Run()
 * then hands the result to its caller, or leaves the caller's values alone on cancel. Radio ids
 * and combo indices serve as the stored codes, with an offset for the digit counts, so reordering
 * items changes what a setting means.
 */
#include "shell/ui/gerber_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "engine/input/dialog_messages.h"
#include "platform/number_text.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/spin_widgets.h"

namespace shell {
namespace {

constexpr double MaxScale = 100000;
constexpr double MaxApertureSize = 9999;
constexpr double SpinStepSize = 0.1;
// Decimals written into the number fields. accept() reads the numbers back from the text, so
// digits the text does not show are lost on confirming, even in a field nobody touched.
constexpr int NumberDecimals = 6;

// Items of the zero-omission combo (strings 26123 and 26124) and of the digit combos (26125 to
// 26129, 2 to 6 digits).
constexpr std::array<const char*, 2> ZeroOmissionItems = {"頭の0を省略", "末尾の0を省略"};
constexpr std::array<const char*, 5> DigitItems = {"２桁", "３桁", "４桁", "５桁", "６桁"};
// Items of the shape combo (26130 and 26131).
constexpr std::array<const char*, 2> ShapeItems = {"円", "四角"};
// The framework's message for a field that must hold a number.
constexpr const char* NotANumberText = "数値を入力してください。";

// Item order matters, because accept() stores the current index. An index outside the list leaves
// nothing selected, and currentIndex() then gives -1.
template <size_t N>
QComboBox* Combo(const std::array<const char*, N>& items, int index, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    combo->setCurrentIndex(index);
    return combo;
}

// Fills the box with two exclusive buttons whose ids are 0 and 1, the same numbers the settings
// hold: a stored 1 checks the second button, and checkedId() gives 1 back. With any other stored
// value neither is checked and checkedId() gives -1 until the user picks one.
QButtonGroup* RadioPair(QGroupBox* box, const char* first, const char* second, int checked) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    int id = 0;
    for (const char* text : {first, second}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id);
        radio->setChecked(id == checked);
        layout->addWidget(radio);
        ++id;
    }
    return group;
}

QLineEdit* NumberField(double value, QWidget* parent) {
    return new QLineEdit(QString::fromStdString(platform::FormatRealTrimmed(value, NumberDecimals)),
                         parent);
}

// Ties the spin buttons to the field, from 0 up to maximum in steps of 0.1; the scales and the
// aperture size differ only in the maximum.
NumberSpinButtonWidget* Spin(QLineEdit* field, double maximum, QWidget* parent) {
    auto* spin = new NumberSpinButtonWidget(field, parent);
    spin->Spin().SetValueRange(0, maximum);
    spin->Spin().SetStep(SpinStepSize);
    return spin;
}

// A label whose "&" letter moves the focus to the control.
void AddLabelled(QGridLayout* layout, int row, const char* label, QWidget* control) {
    // Made without a parent: the grid's widget takes ownership when the layout adds the label.
    auto* text = new QLabel(QString::fromUtf8(label));
    text->setBuddy(control);
    layout->addWidget(text, row, 0);
    layout->addWidget(control, row, 1);
}

// The spin buttons go into a third column, which stays empty in rows made by AddLabelled alone,
// such as the aperture's shape.
void AddField(QGridLayout* layout, int row, const char* label, QLineEdit* field,
              NumberSpinButtonWidget* spin) {
    AddLabelled(layout, row, label, field);
    layout->addWidget(spin, row, 2);
}

} // namespace

// Three builders fill a grid two columns wide: units and coordinates in row 0, digits and scales
// in row 1, aperture and options in row 2, leaving row 3 for the buttons. Widgets are created in
// reading order, which also sets the default tab order. boxes may be null; a bad number is then
// refused without a message.
GerberSettingsDialogWidget::GerberSettingsDialogWidget(const GerberDialogValues& values,
                                                       input::MessageBoxes* boxes, QWidget* parent)
    : QDialog(parent), m_values(values), m_boxes(boxes) {
    setWindowTitle(QString::fromUtf8("ガーバーデータ規定値"));
    auto* layout = new QGridLayout(this);
    BuildUnitsAndDigits(layout);
    BuildScalesAndAperture(layout);
    BuildOptions(layout);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so this connection reaches the override below, which can refuse
    // to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 3, 0, 1, 2);
    // Comes last, when the dialog has all its contents and thus its final size.
    PlaceDialog(this, 0);
}

void GerberSettingsDialogWidget::BuildUnitsAndDigits(QGridLayout* layout) {
    const exchange::GerberImportSettings& s = m_values.settings;
    auto* unit = new QGroupBox(QString::fromUtf8("単位"), this);
    m_unit = RadioPair(unit, "mm(&M)", "インチ(&I)", s.unit);
    auto* coordinates = new QGroupBox(QString::fromUtf8("座標系"), this);
    m_coordinates = RadioPair(coordinates, "絶対座標(&A)", "相対座標(&R)", s.coordinateMode);
    layout->addWidget(unit, 0, 0);
    layout->addWidget(coordinates, 0, 1);

    auto* digits = new QGroupBox(QString::fromUtf8("桁数"), this);
    auto* grid = new QGridLayout(digits);
    m_zeroOmission = Combo(ZeroOmissionItems, s.zeroOmission, digits);
    // The combo starts at the smallest digit count, so the index is the count minus that minimum.
    // With a minimum of 2, a stored 4 selects index 2, the "４桁" item, and accept() adds the 2
    // back.
    m_integerDigits = Combo(DigitItems, s.integerDigits - exchange::MinGerberSettingDigits, digits);
    m_decimalDigits = Combo(DigitItems, s.decimalDigits - exchange::MinGerberSettingDigits, digits);
    int row = 0;
    for (auto [label, combo] :
         {std::pair{"0の省略方法(&H)：", m_zeroOmission},
          std::pair{"整数桁(&D)：", m_integerDigits}, std::pair{"小数桁(&F)：", m_decimalDigits}}) {
        AddLabelled(grid, row, label, combo);
        ++row;
    }
    layout->addWidget(digits, 1, 0);
}

void GerberSettingsDialogWidget::BuildScalesAndAperture(QGridLayout* layout) {
    const exchange::GerberImportSettings& s = m_values.settings;
    auto* scales = new QGroupBox(QString::fromUtf8("倍率"), this);
    auto* scaleGrid = new QGridLayout(scales);
    m_scaleX = NumberField(s.scaleX, scales);
    m_scaleY = NumberField(s.scaleY, scales);
    m_scaleXSpin = Spin(m_scaleX, MaxScale, scales);
    m_scaleYSpin = Spin(m_scaleY, MaxScale, scales);
    AddField(scaleGrid, 0, "Ｘ(&X)：", m_scaleX, m_scaleXSpin);
    AddField(scaleGrid, 1, "Ｙ(&Y)：", m_scaleY, m_scaleYSpin);
    layout->addWidget(scales, 1, 1);

    auto* aperture = new QGroupBox(QString::fromUtf8("規定のアパーチャ"), this);
    auto* apertureGrid = new QGridLayout(aperture);
    m_shape = Combo(ShapeItems, s.apertureShape, aperture);
    AddLabelled(apertureGrid, 0, "形状(&K)：", m_shape);
    m_size = NumberField(s.apertureSize, aperture);
    m_sizeSpin = Spin(m_size, MaxApertureSize, aperture);
    AddField(apertureGrid, 1, "サイズ(&S)：", m_size, m_sizeSpin);
    layout->addWidget(aperture, 2, 0);
}

void GerberSettingsDialogWidget::BuildOptions(QGridLayout* layout) {
    auto* options = new QGroupBox(QString::fromUtf8("オプション"), this);
    auto* column = new QVBoxLayout(options);
    m_readAll = new QCheckBox(
        QString::fromUtf8("同じフォルダ内の全てのファイルを読み込み対象とする。(&E)"), options);
    // The flag is an integer: any nonzero value ticks the box, but accept() writes back just 0 or
    // 1, so a stored 2 returns as 1.
    m_readAll->setChecked(m_values.settings.readAll != 0);
    m_penChange = new QCheckBox(
        QString::fromUtf8("レイヤーごとにペン番号を自動的に変えて読み込む。(&P)"), options);
    m_penChange->setChecked(m_values.penChangeBox != 0);
    m_cutPath = new QCheckBox(QString::fromUtf8("カッティングパスの作成(&C)"), options);
    m_cutPath->setChecked(false);
    m_cutPath->hide();
    connect(m_cutPath, &QCheckBox::clicked, this, [this](bool ticked) {
        m_readAll->setEnabled(!ticked);
        m_penChange->setEnabled(!ticked);
    });
    for (QCheckBox* box : {m_readAll, m_penChange, m_cutPath}) {
        column->addWidget(box);
    }
    layout->addWidget(options, 2, 1);
}

// Reads the three number fields in order and stops at the first that does not parse, with the
// focus on it and its text selected for retyping. Targets before it are already written by then:
// with "abc" as the Y scale, the X scale has been stored. Callers therefore pass a copy they can
// throw away.
bool GerberSettingsDialogWidget::TakeNumbers(GerberDialogValues& values) {
    // The C locale keeps the decimal point a "." on every system, so " 2.5 " reads as 2.5 after
    // trimming whatever the user's language.
    const QLocale c = QLocale::c();
    for (auto [field, target] : {std::pair{m_scaleX, &values.settings.scaleX},
                                 std::pair{m_scaleY, &values.settings.scaleY},
                                 std::pair{m_size, &values.settings.apertureSize}}) {
        bool number = false;
        double value = c.toDouble(field->text().trimmed(), &number);
        if (!number) {
            if (m_boxes != nullptr) {
                m_boxes->Show({NotANumberText, "", input::MessageIcon::Error, false});
            }
            field->setFocus();
            field->selectAll();
            return false;
        }
        *target = value;
    }
    return true;
}

void GerberSettingsDialogWidget::accept() {
    // Starting from m_values carries along whatever has no widget here, and a refusal further down
    // leaves m_values as it was.
    GerberDialogValues values = m_values;
    if (!TakeNumbers(values)) {
        return;
    }
    exchange::GerberImportSettings& s = values.settings;
    s.unit = m_unit->checkedId();
    s.coordinateMode = m_coordinates->checkedId();
    s.zeroOmission = m_zeroOmission->currentIndex();
    s.integerDigits = m_integerDigits->currentIndex() + exchange::MinGerberSettingDigits;
    s.decimalDigits = m_decimalDigits->currentIndex() + exchange::MinGerberSettingDigits;
    s.apertureShape = m_shape->currentIndex();
    s.readAll = m_readAll->isChecked() ? 1 : 0;
    values.penChangeBox = m_penChange->isChecked() ? 1 : 0;
    // A refusal returns without calling QDialog::accept(), so the dialog stays open with the
    // user's entries intact.
    if (!ConfirmGerberDialog(values)) {
        return;
    }
    // Stored before the base call ends exec(), because Run() fetches the result through Values()
    // afterwards.
    m_values = values;
    QDialog::accept();
}

bool QtGerberSettingsDialog::Run(GerberDialogValues& values) {
    GerberSettingsDialogWidget dialog(values, m_boxes, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    values = dialog.Values();
    return true;
}

} // namespace shell
