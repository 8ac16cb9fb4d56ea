/*
 * Lets the user pick, rename and switch between sets of base layer names, with the model holding
 * the state and the widgets only showing it. Each user action calls the model first and then
 * redraws from it, with FillNameList when names may have changed and ShowSelection after that. The
 * model keeps CP932 text, which is converted on the way to and from Qt. Changes reach the model at
 * once and are not undone here on Cancel; Run only reports whether the dialog was accepted.
 */
#include "shell/ui/base_layer_names_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <array>

#include "engine/input/dialog_inputs.h"
#include "platform/cp932.h"
#include "shell/ui/dialog_support.h"

namespace shell {
namespace {

constexpr const char* CaptionText = "ベースレイヤ名の変更";
// The array size follows LayerNamePatternCount. A larger count still compiles and leaves the added
// captions null, so a text must be added with it.
constexpr std::array<const char*, commands::LayerNamePatternCount> PatternTexts = {
    "パターン No.１", "パターン No.２", "パターン No.３"};

} // namespace

// The model is kept by reference and must outlive the widget; the environment is copied.
BaseLayerNamesDialogWidget::BaseLayerNamesDialogWidget(commands::BaseLayerNamesDialogModel& model,
                                                       const DialogEnvironment& environment)
    : QDialog(environment.parent), m_model(model), m_environment(environment) {
    setWindowTitle(QString::fromUtf8(CaptionText));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("ベースレイヤ名"), this), 0, 0);
    m_shownName = new QLineEdit(this);
    m_shownName->setEnabled(false);
    layout->addWidget(m_shownName, 1, 0);
    auto* listLabel = new QLabel(QString::fromUtf8("ベースレイヤ選択(&M)："), this);
    m_names = new QListWidget(this);
    listLabel->setBuddy(m_names);
    layout->addWidget(listLabel, 2, 0);
    layout->addWidget(m_names, 3, 0);

    auto* rename = new QPushButton(QString::fromUtf8("レイヤ名の変更"), this);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(rename, 1, 1);
    layout->addWidget(buttons, 3, 1);

    auto* patterns = new QGroupBox(QString::fromUtf8("ベースレイヤパターン選択"), this);
    auto* row = new QHBoxLayout(patterns);
    m_patterns = new QButtonGroup(this);
    for (int pattern = 0; pattern < commands::LayerNamePatternCount; ++pattern) {
        auto* radio = new QRadioButton(QString::fromUtf8(PatternTexts[pattern]), patterns);
        radio->setChecked(pattern == m_model.Pattern());
        // The button id is the pattern number, which idClicked later passes to OnSelectPattern.
        m_patterns->addButton(radio, pattern);
        row->addWidget(radio);
    }
    layout->addWidget(patterns, 4, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rename, &QPushButton::clicked, this, &BaseLayerNamesDialogWidget::OnRenameBaseLayer);
    connect(m_names, &QListWidget::currentRowChanged, this,
            &BaseLayerNamesDialogWidget::OnNameSelChange);
    connect(m_patterns, &QButtonGroup::idClicked, this,
            &BaseLayerNamesDialogWidget::OnSelectPattern);
    PlaceDialog(this, 0);
    FillNameList();
    ShowSelection();
}

void BaseLayerNamesDialogWidget::FillNameList() {
    // Clearing the list can change the current row, which would send a row of -1 to the model
    // through OnNameSelChange. Refilling loses the current row, so ShowSelection has to follow.
    const QSignalBlocker quiet(m_names);
    m_names->clear();
    for (const std::string& name : m_model.Names()) {
        m_names->addItem(Cp932Text(name));
    }
}

void BaseLayerNamesDialogWidget::ShowSelection() {
    {
        // Without the blocker, setCurrentRow would call OnNameSelChange, which calls back into
        // this method.
        const QSignalBlocker quiet(m_names);
        // Row -1 leaves the list with no current row when the model says that no selection is
        // shown.
        m_names->setCurrentRow(m_model.ListSelectionShown() ? m_model.SelectedPosition() : -1);
    }
    m_shownName->setText(Cp932Text(m_model.ShownName()));
}

void BaseLayerNamesDialogWidget::OnNameSelChange() {
    m_model.SelectName(m_names->currentRow());
    // The row is set again from the model, so the list and the name field show what the model
    // took, not what was clicked.
    ShowSelection();
}

void BaseLayerNamesDialogWidget::OnRenameBaseLayer() {
    DialogEnvironment overThis = m_environment;
    // Only the copy gets the new parent, so the question opens over this dialog while
    // m_environment keeps its own.
    overThis.parent = this;
    std::string name = platform::Cp932ToUtf8Lossy(m_model.NameToRename());
    // name goes in as the present name and comes back as the typed one; on another answer than OK
    // the model is not touched.
    if (AskLayerName(overThis, CaptionText, name) != input::DialogOk) {
        return;
    }
    // In CP932 a kanji takes two bytes, so the limit goes to the conversion, where the encoded
    // length is known, and not to a character count.
    m_model.Rename(platform::Utf8ToCp932Lossy(name, commands::BaseLayerNameBytes));
    FillNameList();
    ShowSelection();
}

void BaseLayerNamesDialogWidget::OnSelectPattern(int pattern) {
    m_model.SelectPattern(pattern);
    FillNameList();
    ShowSelection();
}

bool QtBaseLayerNamesDialog::Run(commands::BaseLayerNamesDialogModel& dialog) {
    BaseLayerNamesDialogWidget widget(dialog, m_environment);
    return RunModalDialog(widget, m_environment.activeView) == QDialog::Accepted;
}

} // namespace shell
