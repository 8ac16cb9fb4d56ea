#pragma once
// The window of the import's layer and orientation dialog (843) over its model
// (import_orientation.h), laid out by import_orientation_dialog.ui: six preview frames
// ("frame1369" to "frame1374") with their check boxes ("check401" to "check405", "check1288")
// labelled with the names of their layers, the scroll bar "scroll1405" that pages through the
// layers a row of three at a time, and the turn list "list1012". Frames of layer words above 127
// stay empty with their boxes disabled.

#include <QDialog>
#include <QImage>
#include <QSize>
#include <array>
#include <memory>

#include "engine/commands/import_orientation.h"

class QCheckBox;
class QFrame;

namespace Ui {
class ImportOrientationDialog;
}
namespace model {
class DrawingView;
}

namespace commands {

class ImportOrientationWindow : public QDialog {
    Q_OBJECT
public:
    // The previews draw with view's drawing loaded (null: the drawing loaded now).
    ImportOrientationWindow(ImportOrientationModel& model, model::DrawingView* view,
                            QWidget* parent);
    ~ImportOrientationWindow() override;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The check boxes and previews of the scroll position.
    void ShowRow();
    void RenderRow();

    ImportOrientationModel& m_model;
    model::DrawingView* m_view;
    std::unique_ptr<Ui::ImportOrientationDialog> m_ui;
    std::array<QFrame*, ImportPreviewCount> m_frames{};
    std::array<QCheckBox*, ImportPreviewCount> m_checks{};
    std::array<QImage, ImportPreviewCount> m_previews;
    int m_renderedRow = -1;
    QSize m_renderedSize;
};

} // namespace commands
