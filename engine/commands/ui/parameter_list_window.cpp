/*
 * Shows the rows of a model in a table and edits one cell at a time through a single line edit
 * laid over the current cell. Keys, input method text and focus changes arrive in the event
 * filter, which starts, finishes or cancels an edit. m_editMode tells whether an edit is open and
 * how it began, and the edited cell is the grid's current one, so an edit has to end before the
 * current cell moves. The model decides which cells are editable, whether a text is taken and
 * where Enter leads.
 */
#include "engine/commands/ui/parameter_list_window.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/commands/display_colors.h"

namespace commands {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Pen 0 has no slot in the colour table here and gives white; other pens take the display colour
// of their slot.
QColor PenShade(uint8_t pen) {
    if (pen == 0) {
        return QColor(Qt::white);
    }
    const platform::Color color = GlobalDisplayColorTable().colors[PenColorSlot(pen)];
    return QColor(platform::RedOf(color), platform::GreenOf(color), platform::BlueOf(color));
}

Qt::Alignment ColumnAlignment(int column) {
    return column < FirstValueColumn ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ParameterListWindow::ParameterListWindow(ParameterListModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("パラメータの一覧"));
    auto* layout = new QVBoxLayout(this);
    auto* radios = new QHBoxLayout;
    const std::array<std::pair<int, QString>, 2> modes = {
        {{1008, QStringLiteral("全要素(&A)")}, {1009, QStringLiteral("切削線のみ(&C)")}}};
    for (const auto& [id, text] : modes) {
        auto* radio = new QRadioButton(text, this);
        radio->setObjectName(QStringLiteral("radio%1").arg(id));
        radio->setChecked(id == 1008);
        const ListMode mode = id == 1008 ? ListMode::AllElements : ListMode::CuttingLines;
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            // An open edit has to end before the rows are exchanged, because its text would
            // otherwise be taken for whatever cell is current afterwards.
            CancelEdit();
            m_model.SetListMode(mode);
            Fill();
        });
        radios->addWidget(radio);
    }
    radios->addStretch();
    layout->addLayout(radios);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid1148"));
    m_grid->setColumnCount(ParameterColumns);
    QStringList headers;
    for (const std::string_view header : ParameterListHeaders()) {
        headers << Utf8(header);
    }
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->verticalHeader()->hide();
    // The table's own editors stay off, so that m_editor is the one place where a cell's text can
    // change.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A selection keeps the row's own colours.
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Highlight, palette.color(QPalette::Base));
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    m_grid->setPalette(palette);
    // Without this attribute the grid, whose cells are not editable for Qt, could miss the input
    // method events that the event filter turns into an edit.
    m_grid->setAttribute(Qt::WA_InputMethodEnabled);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        StartEdit(m_grid->currentItem() != nullptr ? m_grid->currentItem()->text() : QString(),
                  EditMode::Key);
    });
    // The editor is placed by coordinates of the viewport, so it has to be put back over its cell
    // whenever the grid scrolls.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceEditor(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceEditor(); });
    layout->addWidget(m_grid);

    // As a child of the viewport the editor shares the coordinates of visualRect and is clipped at
    // the edges of the table.
    m_editor = new QLineEdit(m_grid->viewport());
    m_editor->setObjectName(QStringLiteral("edit105"));
    m_editor->hide();
    m_editor->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("了解"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("button1"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    for (QPushButton* button : {m_ok, cancel}) {
        // An auto-default button with the focus would be pressed by Enter, a key that serves the
        // grid and the editor here.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
    Fill();
}

// Replaces the items of the whole table; setItem takes ownership and deletes the item it
// displaces. The items must exist before ShowRow, which uses them unchecked.
void ParameterListWindow::Fill() {
    const std::vector<ParameterRow>& rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < ParameterColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(ColumnAlignment(c));
            m_grid->setItem(r, c, item);
        }
        ShowRow(r);
    }
    m_ok->setEnabled(m_model.OkEnabled());
    if (!rows.empty()) {
        m_grid->setCurrentCell(0, FirstValueColumn);
    }
}

// Column 0 gets an empty brush and so keeps the table's normal background; the pen's shade starts
// at column 1.
void ParameterListWindow::ShowRow(int row) {
    const ParameterRow& data = m_model.Rows()[static_cast<size_t>(row)];
    const QColor shade = PenShade(data.shadePen);
    for (int c = 0; c < ParameterColumns; ++c) {
        QTableWidgetItem* item = m_grid->item(row, c);
        item->setText(QString::fromStdString(data.cells[static_cast<size_t>(c)]));
        item->setBackground(c == 0 ? QBrush() : QBrush(shade));
    }
}

// With no current cell, as in an empty table, both numbers are -1.
GridCell ParameterListWindow::Current() const {
    return {m_grid->currentRow(), m_grid->currentColumn()};
}

void ParameterListWindow::PlaceEditor() {
    if (m_editMode == EditMode::None) {
        return;
    }
    const GridCell cell = Current();
    m_editor->setGeometry(m_grid->visualRect(m_grid->model()->index(cell.row, cell.column)));
}

// Does nothing on a cell that the model does not let be edited; m_editMode then stays as it was,
// which the input method branch of the event filter uses to see whether an edit began.
void ParameterListWindow::StartEdit(const QString& text, EditMode mode) {
    if (!m_model.IsEditable(Current())) {
        return;
    }
    // The mode comes before PlaceEditor, which returns at once while it is None.
    m_editMode = mode;
    m_editor->setText(text);
    PlaceEditor();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
    m_editor->end(false);
}

// Hands the editor's text to the model and moves on according to the key that ended the edit. Key
// 0, used when the focus leaves, stays in the cell.
void ParameterListWindow::FinishEdit(int key) {
    if (m_editMode == EditMode::None) {
        return;
    }
    // Cleared first because HideEditor takes the focus from the editor. The FocusOut that follows
    // would otherwise finish the same edit a second time.
    m_editMode = EditMode::None;
    const GridCell cell = Current();
    if (m_model.FinishEdit(cell, m_editor->text().toStdString())) {
        ShowRow(cell.row);
    }
    HideEditor();
    GridCell next = cell;
    if (IsEnter(key)) {
        next = m_model.CellAfterEnter(cell);
    } else if (key == Qt::Key_Up && cell.row > 0) {
        next.row = cell.row - 1;
    } else if (key == Qt::Key_Down && cell.row + 1 < m_grid->rowCount()) {
        next.row = cell.row + 1;
    }
    m_grid->setCurrentCell(next.row, next.column);
    m_grid->scrollToItem(m_grid->item(next.row, next.column));
}

void ParameterListWindow::CancelEdit() {
    m_editMode = EditMode::None;
    HideEditor();
}

void ParameterListWindow::HideEditor() {
    // The grid takes the focus first: a focused editor that hides hands the focus on, and the
    // grid would take that as a move to the next cell.
    m_grid->setFocus();
    m_editor->hide();
    m_editor->clear();
}

// True means that the key is used up; false leaves it to the table, which is how the arrow keys
// still move the current cell.
bool ParameterListWindow::GridKey(QKeyEvent* key) {
    const GridCell cell = Current();
    QTableWidgetItem* item = m_grid->currentItem();
    const QString cellText = item != nullptr ? item->text() : QString();
    if (IsEnter(key->key())) {
        StartEdit(cellText, EditMode::Key);
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        if (cell.column >= FirstValueColumn && m_model.IsEditable(cell)) {
            // Delete runs as an edit finished with an empty text, without showing the editor. The
            // mode must be set, since FinishEdit returns at once on None, and the Return key makes
            // the current cell move on as after Enter.
            m_editMode = EditMode::Key;
            m_editor->clear();
            FinishEdit(Qt::Key_Return);
        }
        return true;
    }
    const QString typed = key->text();
    // A line feed (Ctrl+Enter) starts no edit.
    if (typed.isEmpty() || typed.at(0).unicode() <= 32) {
        return false;
    }
    // The first typed character would be lost to the editor, which opens only now, so it goes into
    // the starting text; the model combines it with the old text of the cell.
    const std::string start = ParameterListModel::EditorStartText(
        typed.at(0).unicode(), typed.toStdString(), cellText.toStdString());
    StartEdit(QString::fromStdString(start), EditMode::Key);
    return true;
}

// Keys that end the edit are kept from the line edit; others, such as Left and Right, go on to it
// and work within the text.
bool ParameterListWindow::EditorKey(QKeyEvent* key) {
    if (IsEnter(key->key()) || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        FinishEdit(key->key());
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        CancelEdit();
        return true;
    }
    return false;
}

bool ParameterListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        return GridKey(static_cast<QKeyEvent*>(event));
    }
    if (watched == m_grid && event->type() == QEvent::InputMethod) {
        StartEdit(QString(), EditMode::InputMethod);
        if (m_editMode == EditMode::InputMethod) {
            // The same event is passed on, so the first piece of the composition appears in the
            // editor. If the cell refused the edit, the event is dropped.
            QCoreApplication::sendEvent(m_editor, event);
        }
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        return EditorKey(static_cast<QKeyEvent*>(event));
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        // Losing the focus commits an edit begun by key, even with an empty text. An input method
        // edit opens empty, so if nothing has arrived it is cancelled and the cell keeps its
        // value.
        if (m_editMode == EditMode::Key ||
            (m_editMode == EditMode::InputMethod && !m_editor->text().isEmpty())) {
            FinishEdit(0);
        } else if (m_editMode == EditMode::InputMethod) {
            CancelEdit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ParameterListWindow::SizeColumns() {
    // The grid's own margin of 300 twips (20 pixels at 96 dots per inch).
    constexpr int Margin = 20;
    const int width = (m_grid->viewport()->width() - Margin) / ParameterColumns;
    // The first column takes half the width of the others.
    m_grid->setColumnWidth(0, width / 2);
    for (int c = 1; c < ParameterColumns; ++c) {
        m_grid->setColumnWidth(c, width);
    }
    // Multiplying before dividing keeps the fraction in integer arithmetic: a header 25 pixels
    // high gives rows of 30, while 6 / 5 alone would be 1.
    const int minimum = m_grid->horizontalHeader()->height() * 6 / 5;
    m_grid->verticalHeader()->setMinimumSectionSize(minimum);
    m_grid->verticalHeader()->setDefaultSectionSize(minimum);
}

// The columns are sized here and not in the constructor, because the viewport has its laid-out
// width only once the window is shown.
void ParameterListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SizeColumns();
}

// QDialog would press the default button on Enter and close on Escape. Both keys end here when
// they reach the dialog, so a stray one does not close the list.
void ParameterListWindow::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace commands
