#pragma once
// What a user must be able to read in a shown CAM output dialog: no line drawn over another, and
// the note that nothing would be cut whole inside the dialog, above its buttons.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <vector>

#include "cam/ui/cam_output_dialog.h"

namespace cam {

inline QRect RectInDialog(const QWidget& dialog, const QWidget& child) {
    return {child.mapTo(&dialog, QPoint(0, 0)), child.size()};
}

inline void ExpectLinesClearOfEachOther(const CamOutputDialog& dialog) {
    std::vector<const QLabel*> labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&dialog) && !label->text().isEmpty()) {
            labels.push_back(label);
        }
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_FALSE(
                RectInDialog(dialog, *labels[i]).intersects(RectInDialog(dialog, *labels[j])))
                << labels[i]->text().toStdString() << " / " << labels[j]->text().toStdString();
        }
    }

    const auto* note = qobject_cast<const QLabel*>(dialog.Control(NothingToCutLine));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisibleTo(&dialog));
    const QRect noteRect = RectInDialog(dialog, *note);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_TRUE(dialog.rect().contains(noteRect));
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&dialog)) {
            EXPECT_LT(noteRect.bottom(), RectInDialog(dialog, *button).top())
                << button->text().toStdString();
        }
    }
}

} // namespace cam
