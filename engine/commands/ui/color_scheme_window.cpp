/*
 * Shows the dialog in which colour schemes are chosen, edited, registered and deleted, as a Qt
 * layer over the logic object m_logic. Widget signals call the logic, which puts its questions
 * through ColorSchemePrompts; these are answered by the dialogs here or by an object the caller
 * supplies. After a change of scheme or colour the window is refreshed, and after a change to the
 * set of schemes the list is filled again. Scheme names are in code page 932 and are converted at
 * the border to Qt. The caller's apply action is passed on only when OK is pressed.
 */
#include "engine/commands/ui/color_scheme_window.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/cp932.h"
#include "platform/ui/painter_device.h"

namespace commands {

namespace {

constexpr const char* DialogTitle = "ペン・背景色";
constexpr const char* NameDialogTitle = "配色の登録";
constexpr const char* NameLabel = "作成した配色の登録名：";
constexpr const char* DeleteCaption = "登録の削除";
// Two horizontal dialog base units of the preview's margin.
constexpr int PreviewMargin = 3;

QString FromCp932(std::string_view text) {
    return QString::fromStdString(platform::Cp932ToUtf8Lossy(text));
}

// The typed name in code page 932; nullopt when it cannot be stored as a scheme name.
std::optional<std::string> StorableName(const QString& typed) {
    if (typed.isEmpty() || typed.contains(QLatin1Char(','))) {
        return std::nullopt;
    }
    const std::optional<std::string> name = platform::Utf8ToCp932(typed.toStdString());
    // The limit counts bytes after conversion, not characters: a kanji takes two bytes in code
    // page 932, so ten of them count as 20.
    if (!name || name->size() > MaxSchemeNameBytes) {
        return std::nullopt;
    }
    return name;
}

// Carries over red, green and blue only; the alpha value of the QColor is dropped.
platform::Color FromQColor(const QColor& color) {
    return platform::Rgb(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                         static_cast<uint8_t>(color.blue()));
}

// Dialog 676: OK only while the field holds a name that can be stored.
class SchemeNameDialog : public QDialog {
public:
    SchemeNameDialog(const QString& proposed, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QString::fromUtf8(NameDialogTitle));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QString::fromUtf8(NameLabel), this));
        m_field = new QLineEdit(proposed, this);
        m_field->setObjectName(QStringLiteral("501"));
        layout->addWidget(m_field);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        auto update = [this, ok] { ok->setEnabled(StorableName(m_field->text()).has_value()); };
        connect(m_field, &QLineEdit::textChanged, this, update);
        // The text given to the constructor sends no textChanged, so the state of OK for the
        // proposed name has to be set by hand.
        update();
    }
    // Applies the same check as the OK button, so after an accepted dialog it yields a name.
    std::optional<std::string> Name() const { return StorableName(m_field->text()); }

private:
    QLineEdit* m_field = nullptr;
};

} // namespace

// Owner-drawn button 221: the working colours as lines over the preview's background; a click
// picks the part of the line it hits.
class ColorPreviewButton : public QWidget {
public:
    // The logic is held by reference and has to stay alive while the widget paints or takes
    // clicks. Nothing is cached from it, so update() is enough to show changed colours.
    ColorPreviewButton(const ColorSchemeDialog& logic, std::function<void(int)> picked,
                       QWidget* parent)
        : QWidget(parent), m_logic(logic), m_picked(std::move(picked)) {
        setObjectName(QStringLiteral("221"));
        setMinimumSize(160, 180);
    }

    // Worked out from the current size for painting and for hit testing alike, so a click meets
    // the lines where they are drawn, also after a resize.
    PreviewLayout Layout() const {
        return m_logic.LayoutPreview({0, 0, width(), height()}, PreviewMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const PreviewLayout layout = Layout();
        QPainter painter(this);
        painter.fillRect(rect(), platform::ToQColor(layout.background));
        painter.setPen(Qt::black);
        // A one-pixel outline extends one pixel past the rectangle at the right and bottom;
        // without the adjustment those two edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        for (const PreviewLine& line : layout.lines) {
            painter.setPen(QPen(platform::ToQColor(line.color), 1));
            // drawLine includes its end point, so right is taken as exclusive: from 3 to 157 the
            // pixels 3 to 156 are drawn.
            painter.drawLine(layout.left, line.y, layout.right - 1, line.y);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        const int entry = HitTestColorSchemePreview(Layout(), at.x(), at.y());
        // A negative entry means that the click hit no part, and the selection stays.
        if (entry >= 0) {
            m_picked(entry);
        }
    }

private:
    const ColorSchemeDialog& m_logic;
    std::function<void(int)> m_picked;
};

std::optional<std::string> WindowColorSchemePrompts::AskSchemeName(std::string_view proposed) {
    SchemeNameDialog dialog(FromCp932(proposed), m_owner);
    // A cancelled dialog gives nullopt, which keeps it apart from a name.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Name();
}

void WindowColorSchemePrompts::ShowProtectedName(std::string_view name) {
    const QString text =
        QString::fromUtf8(
            "KESTREL CADの%1は変更できません。\n\n新しい配色の名前を指定してください。")
            .arg(FromCp932(name));
    QMessageBox::information(m_owner, QString::fromUtf8(DialogTitle), text);
}

bool WindowColorSchemePrompts::AskOverwrite(std::string_view name) {
    const QString text = QString::fromUtf8("%1 配色を上書きしますか？").arg(FromCp932(name));
    // Closing the box without an answer counts as No, so nothing is overwritten by dismissing it.
    return QMessageBox::question(m_owner, QString::fromUtf8(NameDialogTitle), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool WindowColorSchemePrompts::AskDelete(std::string_view name) {
    const QString text = QString::fromUtf8("%1 配色を削除しますか？").arg(FromCp932(name));
    return QMessageBox::question(m_owner, QString::fromUtf8(DeleteCaption), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<platform::Color> WindowColorSchemePrompts::ChooseColor(platform::Color initial,
                                                                     PaletteColors& custom) {
    // Qt keeps the custom colours in one set for the whole process, so the caller's palette is
    // loaded into it before each use.
    for (int i = 0; i < PaletteColorCount; ++i) {
        QColorDialog::setCustomColor(i, platform::ToQColor(custom[static_cast<size_t>(i)]));
    }
    const QColor chosen = QColorDialog::getColor(platform::ToQColor(initial), m_owner);
    // getColor reports Cancel as an invalid colour. Returning here leaves the caller's palette as
    // it was, even if custom colours were changed in the dialog.
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    // Brings back the custom colours the user may have defined along with the choice.
    for (int i = 0; i < PaletteColorCount; ++i) {
        custom[static_cast<size_t>(i)] = FromQColor(QColorDialog::customColor(i));
    }
    return FromQColor(chosen);
}

// The prompts object is not owned and may be null, in which case the window asks through its own
// message boxes.
ColorSchemeWindow::ColorSchemeWindow(const ColorSchemeFamily& family,
                                     ColorSchemeWindowActions actions, ColorSchemePrompts* prompts,
                                     QWidget* parent)
    : QDialog(parent), m_logic(family), m_actions(std::move(actions)), m_windowPrompts(this),
      m_prompts(prompts) {
    setWindowTitle(QString::fromUtf8(DialogTitle));
    auto* layout = new QGridLayout(this);
    m_schemes = new QComboBox(this);
    m_schemes->setObjectName(QStringLiteral("601"));
    m_parts = new QComboBox(this);
    m_parts->setObjectName(QStringLiteral("602"));
    for (const ColorPart& part : m_logic.Parts()) {
        // The part texts are read as UTF-8, unlike the scheme names, which go through FromCp932.
        // The entries keep the order of Parts(), so a list index is also a part index.
        m_parts->addItem(QString::fromStdString(part.text));
    }
    // A click only moves the list's selection; the signal connected below then tells the logic, so
    // list and logic cannot differ over the selected part.
    m_preview = new ColorPreviewButton(
        m_logic, [this](int entry) { m_parts->setCurrentIndex(entry); }, this);
    m_color = new QPushButton(QString::fromUtf8("色の設定..."), this);
    m_register = new QPushButton(QString::fromUtf8("配色の登録..."), this);
    m_delete = new QPushButton(QString::fromUtf8("登録の削除"), this);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(new QLabel(QString::fromUtf8("配色："), this), 0, 0);
    layout->addWidget(m_schemes, 0, 1, 1, 2);
    layout->addWidget(m_preview, 1, 0, 4, 2);
    layout->addWidget(m_parts, 1, 2);
    layout->addWidget(m_color, 2, 2);
    layout->addWidget(m_register, 3, 2);
    layout->addWidget(m_delete, 4, 2);
    layout->addWidget(buttons, 5, 0, 1, 3);
    FillSchemeList();

    // activated is sent only for a choice made by the user, so the calls in FillSchemeList that
    // clear the list and set its index do not reach ChooseScheme.
    connect(m_schemes, &QComboBox::activated, this, [this](int index) {
        m_logic.ChooseScheme(index);
        Refresh();
    });
    // currentIndexChanged also reports changes made from code, which the preview's clicks depend
    // on. The first entry was selected before this connection and is not reported.
    connect(m_parts, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_logic.SelectPart(index); });
    connect(m_color, &QPushButton::clicked, this, [this] {
        if (m_logic.PickColor(Prompts())) {
            Refresh();
        }
    });
    connect(m_register, &QPushButton::clicked, this, [this] {
        // The list is filled again only when the logic reports success; after a cancelled question
        // it stays as it is.
        if (m_logic.RegisterScheme(Prompts())) {
            FillSchemeList();
        }
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_logic.DeleteScheme(Prompts())) {
            FillSchemeList();
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &ColorSchemeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        // The help action is optional; without one the button does nothing.
        if (m_actions.help) {
            m_actions.help();
        }
    });
}

ColorSchemeWindow::~ColorSchemeWindow() = default;

QWidget* ColorSchemeWindow::Preview() const {
    return m_preview;
}

void ColorSchemeWindow::FillSchemeList() {
    m_schemes->clear();
    for (const std::string& name : m_logic.SchemeNames()) {
        m_schemes->addItem(FromCp932(name));
    }
    // The index comes from the logic, because clear() has lost the list's own selection.
    m_schemes->setCurrentIndex(m_logic.SelectedListIndex());
    Refresh();
}

// Whether a scheme can be deleted depends on the selected one, so the button is set together with
// the preview, which is repainted later by the event loop.
void ColorSchemeWindow::Refresh() {
    m_delete->setEnabled(m_logic.DeleteEnabled());
    m_preview->update();
}

ColorSchemePrompts& ColorSchemeWindow::Prompts() {
    return m_prompts != nullptr ? *m_prompts : m_windowPrompts;
}

void ColorSchemeWindow::accept() {
    // The logic finishes first, with the apply action, and only then does the dialog close with
    // the result Accepted.
    m_logic.Accept(m_actions.apply);
    QDialog::accept();
}

// Blocks until the dialog is closed and gives true only for OK. The null argument selects the
// window's own prompts.
bool ColorSchemeWindow::Run(const ColorSchemeFamily& family, ColorSchemeWindowActions actions,
                            QWidget* owner) {
    ColorSchemeWindow window(family, std::move(actions), nullptr, owner);
    return window.exec() == QDialog::Accepted;
}

} // namespace commands
