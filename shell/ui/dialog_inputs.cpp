/*
 * Builds the shared modal dialogs from one base, SmallDialog, which supplies the title, a grid for
 * rows, the buttons and the modal run. ValueDialog adds numeric fields on top of it: the texts
 * live in input::ValueFields, the edits report changes to it, and RunValues writes the numbers to
 * the caller only after OK. A dialog is filled first and given its buttons last, since adding them
 * also sizes and places it. Confirm stands apart, with a plain QDialog whose buttons each carry
 * their own result code.
 */
#include "shell/ui/dialog_inputs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "engine/input/dialog_inputs.h"
#include "engine/settings/shell_texts.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/spin_widgets.h"

namespace shell {
namespace {

constexpr double AngleSpinLimit = 99999;
constexpr std::string_view BothSidesText = "両側にセットする";
constexpr std::string_view LayerNamePrompt = "レイヤ名を入力してください。";
constexpr std::string_view YesText = "はい(&Y)";
constexpr std::string_view CancelText = "取消";
constexpr std::string_view AcknowledgeText = "了解";

// The length is passed along because a string_view need not end in a null character. The bytes are
// read as UTF-8.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A dialog of a title, rows and OK / Cancel, placed when it is built.
class SmallDialog : public QDialog {
public:
    SmallDialog(const DialogEnvironment& environment, const std::string& title)
        : QDialog(environment.parent), m_environment(environment) {
        setWindowTitle(Text(settings::CutAtParenthesis(title)));
        m_layout = new QVBoxLayout(this);
        m_grid = new QGridLayout();
        // The grid sits inside the vertical layout, so rows can still be added to it while
        // anything appended to the layout later appears below.
        m_layout->addLayout(m_grid);
    }

    // Without cancel, the one button "了解" closes the dialog.
    void AddButtons(bool cancel = true) {
        m_buttons = new QDialogButtonBox(this);
        if (cancel) {
            m_ok = m_buttons->addButton(QDialogButtonBox::Ok);
            m_buttons->addButton(Text(CancelText), QDialogButtonBox::RejectRole);
        } else {
            m_ok = m_buttons->addButton(Text(AcknowledgeText), QDialogButtonBox::AcceptRole);
        }
        m_ok->setDefault(true);
        m_layout->addWidget(m_buttons);
        // OK goes through Accept() rather than straight to QDialog::accept, so that Acceptable()
        // can keep the dialog open.
        connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        adjustSize();
        PlaceDialog(this, 0);
    }

    // Any ending other than acceptance counts as cancel, including Escape and closing the window.
    int Run() {
        return RunModalDialog(*this, m_environment.activeView) == QDialog::Accepted
                   ? input::DialogOk
                   : input::DialogCancel;
    }

protected:
    // OK: the dialog closes only when the fields allow it.
    virtual bool Acceptable() { return true; }

    void Accept() {
        if (Acceptable()) {
            accept();
        }
    }

    QGridLayout* Grid() const { return m_grid; }
    QPushButton* Ok() const { return m_ok; }
    // Dereferences the pointer without a test, so callers ask HasBoxes() first.
    input::MessageBoxes& Boxes() const { return *m_environment.boxes; }
    bool HasBoxes() const { return m_environment.boxes != nullptr; }

private:
    DialogEnvironment m_environment;
    QVBoxLayout* m_layout;
    QGridLayout* m_grid;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
};

enum class SpinKind { NumberSpin, MicroScroll };

// A dialog of numeric fields with their labels and spin controls.
class ValueDialog : public SmallDialog {
public:
    // The labels must hold at least as many entries as the fields, since they are indexed by field
    // number. They are read only here, so the caller's array need not outlive the constructor.
    ValueDialog(const DialogEnvironment& environment, const std::string& title,
                std::span<const std::string> labels, input::ValueFields fields, SpinKind spin)
        : SmallDialog(environment, title), m_fields(std::move(fields)) {
        for (size_t i = 0; i < m_fields.Count(); ++i) {
            AddRow(static_cast<int>(i), labels[i], spin);
        }
    }

    const input::ValueFields& Fields() const { return m_fields; }
    std::vector<QLineEdit*> Edits() const { return m_edits; }
    // Set it before Finish(), which makes the first check of the OK button; set later, it would
    // take effect only at the next edit.
    bool m_okNeedsAllFields = false;

    void Finish() {
        AddButtons();
        UpdateOk();
    }

protected:
    // Tries the conversion on a scratch vector, so the caller's values stay untouched while the
    // dialog is open. When CopyBack refuses, the dialog does not close.
    bool Acceptable() override {
        std::vector<double> probe(m_fields.Count());
        return m_fields.CopyBack(probe);
    }

private:
    void AddRow(int row, const std::string& label, SpinKind spin) {
        auto* edit = new QLineEdit(QString::fromStdString(m_fields.Text(row)), this);
        edit->setMaxLength(input::AngleFieldChars);
        Grid()->addWidget(new QLabel(Text(label), this), row, 0);
        Grid()->addWidget(edit, row, 1);
        if (spin == SpinKind::NumberSpin) {
            auto* button = new NumberSpinButtonWidget(edit, this);
            button->Spin().SetValueRange(-AngleSpinLimit, AngleSpinLimit);
            Grid()->addWidget(button, row, 2);
        } else {
            // The scroll widget gets a plain pointer while the vector keeps ownership. When the
            // vector grows it moves only the unique_ptrs, so the stepper itself stays at the same
            // address.
            m_steppers.push_back(std::make_unique<MicroScrollFieldStepper>(edit));
            Grid()->addWidget(new MicroScrollWidget(input::MicroScrollVertical, {},
                                                    m_steppers.back().get(), this),
                              row, 2);
        }
        // The edit has to be in the list before its signal is connected, because Edited() looks it
        // up there by row.
        m_edits.push_back(edit);
        if (HasBoxes()) {
            AttachFieldCalculator(edit, Boxes());
        }
        // Connected after the starting text is set, so filling the field does not count as a
        // change by the user.
        connect(edit, &QLineEdit::textChanged, this, [this, row] { Edited(row); });
        CloseIme(edit);
    }

    // The field's current text: the calculator may have rewritten it since the change began.
    void Edited(int row) {
        // Edit() takes the new text and returns the indexes of the other fields to show again. If
        // changing row 1 returns 2 and 3, those two edits are rewritten here with their signals
        // blocked; otherwise each setText would call Edited() again and report the field as
        // edited.
        for (const size_t other : m_fields.Edit(row, m_edits[row]->text().toStdString())) {
            const QSignalBlocker blocker(m_edits[other]);
            m_edits[other]->setText(QString::fromStdString(m_fields.Text(other)));
        }
        UpdateOk();
    }

    void UpdateOk() {
        // The button is null until AddButtons() has run. Dialogs that leave the flag off keep OK
        // enabled and rely on Acceptable() when it is pressed.
        if (m_okNeedsAllFields && Ok() != nullptr) {
            Ok()->setEnabled(m_fields.AllConvert());
        }
    }

    input::ValueFields m_fields;
    std::vector<QLineEdit*> m_edits;
    std::vector<std::unique_ptr<MicroScrollFieldStepper>> m_steppers;
};

// On cancel the values keep what they held before. After OK the result of CopyBack needs no test,
// because Acceptable() has already made the same conversion succeed.
int RunValues(ValueDialog& dialog, std::span<double> values) {
    const int result = dialog.Run();
    if (result == input::DialogOk) {
        dialog.Fields().CopyBack(values);
    }
    return result;
}

struct ConfirmationLook {
    std::string_view caption;
    std::string_view message;
    std::vector<std::pair<std::string_view, int>> extraButtons;
};

// The texts are views of string literals, so they stay valid after the return. PickedElement has
// no case of its own and takes the default.
ConfirmationLook LookOf(Confirmation kind) {
    switch (kind) {
    case Confirmation::PickedElement2:
        return {"要素選択",
                "この要素でよろしいですか？",
                {{"次候補(&N)", input::ConfirmNext}, {"指定終了(Eｼ)", input::ConfirmSecond}}};
    case Confirmation::ChainDirection:
        return {"連続開始方向", "この方向でよろしいですか？", {{"反転(&R)", input::ConfirmNext}}};
    case Confirmation::SetPosition:
        return {"セット位置", "こちら側でよろしいですか？", {{"次候補(&N)", input::ConfirmNext}}};
    case Confirmation::DeleteElement:
        return {"要素の削除",
                "この要素を削除しますよろしいですか？",
                {{"前検索(Bﾏ)", input::ConfirmSecond}, {"次検索(Nｼ)", input::ConfirmNext}}};
    default:
        return {"単要素検索", "この要素でよろしいですか？", {{"次検索(&N)", input::ConfirmNext}}};
    }
}

} // namespace

int AskAngle(const DialogEnvironment& environment, const std::string& title,
             const std::string& label, double& value) {
    // ValueDialog works on spans, so the single label and value are passed as ranges of one.
    const std::string labels[] = {label};
    ValueDialog dialog(environment, title, labels,
                       input::ValueFields(std::span(&value, 1), input::ValueFields::Marking::Own),
                       SpinKind::NumberSpin);
    dialog.Finish();
    return RunValues(dialog, std::span(&value, 1));
}

int AskElementAngle(const DialogEnvironment& environment, const std::string& title,
                    const std::array<std::string, 2>& labels, std::span<double, 2> values,
                    bool bothSides) {
    ValueDialog dialog(environment, title, labels,
                       input::ValueFields(values, input::ValueFields::Marking::Own),
                       SpinKind::NumberSpin);
    QCheckBox* both = nullptr;
    // The check box is added before Finish() so that it lands between the fields and the buttons.
    if (bothSides) {
        both = new QCheckBox(Text(BothSidesText), &dialog);
        dialog.layout()->addWidget(both);
    }
    dialog.Finish();
    const int result = RunValues(dialog, values);
    // The both-sides code replaces the plain OK code only; a cancelled dialog returns cancel even
    // with the box checked. The values have been written by this point.
    return result == input::DialogOk && both != nullptr && both->isChecked()
               ? input::DialogOkBothSides
               : result;
}

int ShowFourValueDialog(const DialogEnvironment& environment, const std::string& title,
                        const std::array<std::string, 4>& labels, std::span<double, 4> values,
                        bool proportional) {
    ValueDialog dialog(
        environment, title, labels,
        input::ValueFields(values, input::ValueFields::Marking::Following, proportional),
        SpinKind::MicroScroll);
    // Here OK is greyed out as soon as one field does not convert, unlike in the angle dialogs.
    dialog.m_okNeedsAllFields = true;
    dialog.Finish();
    return RunValues(dialog, values);
}

int AskLayerName(const DialogEnvironment& environment, const std::string& title,
                 std::string& name) {
    class NameDialog : public SmallDialog {
    public:
        using SmallDialog::Grid;
        using SmallDialog::SmallDialog;
    } dialog(environment, title);
    auto* edit = new QLineEdit(QString::fromStdString(name), &dialog);
    edit->setMaxLength(input::LayerNameChars);
    dialog.Grid()->addWidget(new QLabel(Text(LayerNamePrompt), &dialog), 0, 0);
    dialog.Grid()->addWidget(edit, 1, 0);
    bool changed = false;
    // textEdited fires for the user's input but not for setText, so only real edits set the flag.
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&changed] { changed = true; });
    dialog.AddButtons();
    OpenIme(edit);
    const int result = dialog.Run();
    CloseIme(edit);
    // An unedited name is left alone even after OK. This matters for a name longer than the limit,
    // since setMaxLength has already shortened the text in the field.
    if (result == input::DialogOk && changed) {
        name = input::LimitFieldText(edit->text().toStdString(), input::LayerNameChars);
    }
    return result;
}

int ShowTwoWayChoiceDialog(const DialogEnvironment& environment, const std::string& title,
                           const std::array<std::string, 2>& choices, uint16_t& state,
                           bool focusSecond) {
    class ChoiceDialog : public SmallDialog {
    public:
        using SmallDialog::Grid;
        using SmallDialog::SmallDialog;
    } dialog(environment, title);
    auto* first = new QRadioButton(Text(choices[0]), &dialog);
    auto* second = new QRadioButton(Text(choices[1]), &dialog);
    // The first choice starts checked whatever state holds on entry; focusSecond moves only the
    // keyboard focus. The two buttons share a parent, so Qt keeps exactly one checked.
    first->setChecked(true);
    dialog.Grid()->addWidget(first, 0, 0);
    dialog.Grid()->addWidget(second, 1, 0);
    dialog.AddButtons();
    (focusSecond ? second : first)->setFocus();
    const int result = dialog.Run();
    if (result == input::DialogOk) {
        // Written only on OK: 1 for the first choice, 2 for the second. After cancel the caller's
        // state is unchanged.
        state = input::TwoWayChoiceState(first->isChecked(), second->isChecked());
    }
    return result;
}

// The answer travels in result, not in the dialog's own return code, because there can be up to
// four different answers.
int Confirm(const DialogEnvironment& environment, Confirmation kind) {
    const ConfirmationLook look = LookOf(kind);
    QDialog dialog(environment.parent);
    dialog.setWindowTitle(Text(look.caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Text(look.message), &dialog));
    auto* buttons = new QDialogButtonBox(&dialog);
    layout->addWidget(buttons);
    // Starting from cancel covers Escape and the window's close button, which end the dialog
    // without running a click handler.
    int result = input::ConfirmCancel;
    const auto add = [&](std::string_view text, int code) {
        // ActionRole buttons neither accept nor reject by themselves, so the handler below has to
        // end the dialog.
        QPushButton* button = buttons->addButton(Text(text), QDialogButtonBox::ActionRole);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &result, code] {
            result = code;
            // The cancel button also ends with Accepted; this is harmless because the modal result
            // is not read.
            dialog.done(QDialog::Accepted);
        });
        return button;
    };
    QPushButton* yes = add(YesText, input::ConfirmYes);
    for (const auto& [text, code] : look.extraButtons) {
        add(text, code);
    }
    add(CancelText, input::ConfirmCancel);
    yes->setDefault(true);
    dialog.adjustSize();
    PlaceDialog(&dialog, 0, yes);
    yes->setFocus();
    RunModalDialog(dialog, environment.activeView);
    return result;
}

namespace {

// Lays out one row for each pair, label on the left and value on the right. With cancel false
// there is a single closing button.
int RunInfoDialog(const DialogEnvironment& environment, const std::string& title,
                  std::span<const std::pair<std::string, std::string>> pairs, bool cancel) {
    class InfoDialog : public SmallDialog {
    public:
        using SmallDialog::Grid;
        using SmallDialog::SmallDialog;
    } dialog(environment, title);
    int row = 0;
    for (const auto& [label, value] : pairs) {
        dialog.Grid()->addWidget(new QLabel(Text(label), &dialog), row, 0);
        dialog.Grid()->addWidget(new QLabel(Text(value), &dialog), row, 1);
        ++row;
    }
    dialog.AddButtons(cancel);
    return dialog.Run();
}

} // namespace

int ShowInfoDialog(const DialogEnvironment& environment, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& pairs) {
    return RunInfoDialog(environment, title, pairs, true);
}

void ShowInfoDialog2(const DialogEnvironment& environment, const std::string& title,
                     const std::array<std::string, 2>& labels,
                     const std::array<std::string, 2>& values) {
    // The labels and values are paired by index to fit the shared row builder. The result is
    // dropped, as there is no choice to report.
    const std::array<std::pair<std::string, std::string>, 2> pairs = {
        {{labels[0], values[0]}, {labels[1], values[1]}}};
    RunInfoDialog(environment, title, pairs, false);
}

} // namespace shell
