/*
 * Draws list items as a sample line followed by a name. Both list boxes store a plain number as
 * the item text and share one delegate class, whose ListKind says whether that number is a pen or
 * a line type. For each item, paint() picks the colours, turns the text into an ItemLook and fills
 * the sample part and the name part side by side.
 */
#include "print/ui/pen_list_boxes.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "print/pen_controls.h"
#include "print/ui/pen_combo_box.h"

namespace print {

namespace {

constexpr int ItemHeight = 16;

enum class ListKind { Pens, LineTypes };

struct ItemColours {
    QColor background;
    QColor text;
};

// Disabled items are grey on the window colour, selected ones in the highlight colours.
ItemColours ColoursOf(const QStyleOptionViewItem& option) {
    const QPalette& palette = option.palette;
    // Tested before the selection, so an item that is both disabled and selected takes the
    // disabled colours.
    if (!(option.state & QStyle::State_Enabled)) {
        return {palette.color(QPalette::Disabled, QPalette::Base),
                palette.color(QPalette::Disabled, QPalette::Text)};
    }
    // The Active colours are used even when the window is inactive, so the selection does not fade
    // when focus moves away.
    if (option.state & QStyle::State_Selected) {
        return {palette.color(QPalette::Active, QPalette::Highlight),
                palette.color(QPalette::Active, QPalette::HighlightedText)};
    }
    return {palette.color(QPalette::Active, QPalette::Base),
            palette.color(QPalette::Active, QPalette::Text)};
}

// What an item shows: the sample line's style and colour and the name; nothing for an item
// whose text stands for no pen or line type.
struct ItemLook {
    SampleStyle style = SampleStyle::Solid;
    QColor lineColour;
    QString name;
    int sampleWidth = 0;
};

// The result depends on the item's text, width and state alone. A text that cannot be read as a
// pen or line type gives no look, and paint() then draws nothing.
std::optional<ItemLook> LookOf(ListKind kind, const QString& text,
                               const QStyleOptionViewItem& option, const ItemColours& colours) {
    const std::string itemText = text.toStdString();
    const int width = option.rect.width();
    if (kind == ListKind::Pens) {
        const std::optional<int> pen = PenOfItemText(itemText);
        if (!pen) {
            return std::nullopt;
        }
        const bool enabled = (option.state & QStyle::State_Enabled) != 0;
        // An enabled pen keeps its own line colour even when selected; a disabled one falls back
        // to the disabled text colour.
        return ItemLook{SampleStyle::Solid, enabled ? PenControlColour(*pen) : colours.text,
                        QString::fromStdString(PenListLabel(itemText)), PenListSampleWidth(width)};
    }
    const std::optional<LineTypeSample> type = LineTypeOfItemText(itemText);
    if (!type) {
        return std::nullopt;
    }
    // The length is passed along, so the name need not end in a null character.
    return ItemLook{type->style, colours.text,
                    QString::fromUtf8(type->name.data(), static_cast<qsizetype>(type->name.size())),
                    LineTypeListSampleWidth(width)};
}

class SampleLineDelegate : public QAbstractItemDelegate {
public:
    SampleLineDelegate(ListKind kind, QObject* parent)
        : QAbstractItemDelegate(parent), m_kind(kind) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ItemColours colours = ColoursOf(option);
        const std::optional<ItemLook> look =
            LookOf(m_kind, index.data(Qt::DisplayRole).toString(), option, colours);
        // Leaves before any drawing, so such an item gets neither background nor focus frame.
        if (!look) {
            return;
        }
        const QRect& item = option.rect;
        const QRect sample(item.left(), item.top(), look->sampleWidth, item.height());
        // QRect::right() is the last column inside the rectangle, so + 1 starts the name right
        // after the sample. For an item at 0 that is 100 wide with a sample of 40, the sample
        // covers 0 to 39 and the name 40 to 99.
        const QRect name(sample.right() + 1, item.top(), item.width() - look->sampleWidth,
                         item.height());
        // The painter is shared with the view, so the pen set below must not leak into later
        // items.
        painter->save();
        painter->fillRect(sample, colours.background);
        const int middle = item.top() + item.height() / 2;
        // Run starts count from the sample's left edge. Each run is one pixel high on the middle
        // row: an item at 32 with height 16 draws at 40.
        for (const PixelRun& run : SampleLineRuns(look->style, look->sampleWidth)) {
            painter->fillRect(sample.left() + run.start, middle, run.length, 1, look->lineColour);
        }
        painter->fillRect(name, colours.background);
        painter->setPen(colours.text);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, look->name);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // The base-class assignment copies just the common part, such as rectangle, state and
            // palette, from the view item's option.
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = colours.background;
            // The option may carry no widget; the application's style draws the frame then.
            const QWidget* widget = option.widget;
            (widget != nullptr ? widget->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // At least 16 pixels, more for a tall font: a font height of 12 gives 16, one of 20 gives
        // 20.
        return {option.rect.width(), std::max(ItemHeight, option.fontMetrics.height())};
    }

private:
    ListKind m_kind;
};

// Both ends are included, and the list is cleared first, so filling again makes no duplicates.
void FillItems(QListWidget& list, int first, int last) {
    list.clear();
    for (int number = first; number <= last; ++number) {
        list.addItem(QString::fromStdString(ListItemText(number)));
    }
}

} // namespace

CPenListBox::CPenListBox(QWidget* parent) : QListWidget(parent) {
    // setItemDelegate() does not take ownership; the delegate is freed through its parent, this
    // list.
    setItemDelegate(new SampleLineDelegate(ListKind::Pens, this));
    // Lets the view measure one item for all, which holds because sizeHint() ignores the item's
    // text.
    setUniformItemSizes(true);
}

void CPenListBox::FillPens() {
    FillItems(*this, 1, PenItemCount);
}

CLineTypeListBox::CLineTypeListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new SampleLineDelegate(ListKind::LineTypes, this));
    setUniformItemSizes(true);
}

void CLineTypeListBox::FillLineTypes() {
    // Line types count from 0, unlike pens, so the last number is one less than the count.
    FillItems(*this, 0, LineTypeCount - 1);
}

} // namespace print
