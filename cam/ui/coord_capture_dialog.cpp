/*
 * Shows the choices of device and drawing with the message of the caller's values, and writes the
 * two choices back when the user captures. A choice is stored as the index of its radio in
 * DeviceRadios or DrawingRadios, both when the dialog opens and when it is read. Capture accepts
 * the dialog after storing, while the end button rejects it and leaves the values alone. The
 * message is read once, in the constructor, so a later change to it does not appear in an open
 * dialog.
 */
#include "cam/ui/coord_capture_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "cam/cam_texts.h"
#include "cam/ui/cam_select_dialog.h"

namespace cam {
namespace {

// The button ids share m_controls with the radios and the message, so they must differ from those
// ids.
constexpr int CaptureButton = 1;
constexpr int EndButton = 2;
// The order is part of the stored value: device 0 is VktDeviceRadio and 1 is TlqDeviceRadio. The
// labels in the constructor follow the same order.
constexpr std::array<int, 2> DeviceRadios = {VktDeviceRadio, TlqDeviceRadio};
constexpr std::array<int, 2> DrawingRadios = {AuxiliaryPointRadio, SingleLineRadio};

} // namespace

// values is kept by reference and written by PressCapture, so it must outlive the dialog.
CoordCaptureDialog::CoordCaptureDialog(CoordCaptureValues& values,
                                       std::function<void(QWidget*)> place, QWidget* parent)
    : QDialog(parent), m_values(values) {
    setWindowTitle(CamQText(CoordCaptureDialogCaption));
    auto* layout = new QVBoxLayout(this);
    auto* radios = new QHBoxLayout;
    const std::array<const char*, 2> deviceLabels = {"VKT-710A(&R)", "TLQ-220(&E)"};
    const std::array<const char*, 2> drawingLabels = {"補助点(&H)", "単直線(&L)"};
    const struct {
        const std::array<int, 2>& ids;
        const std::array<const char*, 2>& labels;
        int32_t checked;
    } groups[] = {{DeviceRadios, deviceLabels, values.device},
                  {DrawingRadios, drawingLabels, values.drawing}};
    for (const auto& group : groups) {
        auto* box = new QGroupBox(this);
        auto* column = new QVBoxLayout(box);
        // A button group for each box keeps the two choices apart: checking a drawing radio does
        // not uncheck the device.
        auto* buttons = new QButtonGroup(box);
        for (size_t i = 0; i < group.ids.size(); ++i) {
            auto* radio = static_cast<QRadioButton*>(AddRadio(box, group.ids[i], group.labels[i]));
            // An index that matches no radio, such as -1, leaves the whole group unchecked.
            radio->setChecked(static_cast<int32_t>(i) == group.checked);
            buttons->addButton(radio);
            column->addWidget(radio);
        }
        radios->addWidget(box);
    }
    layout->addLayout(radios);
    auto* guide = new QLabel(CamQText(CaptureGuideText), this);
    guide->setWordWrap(true);
    layout->addWidget(guide);
    auto* message = new QLabel(QString::fromStdString(values.message), this);
    m_controls[CaptureMessageText] = message;
    layout->addWidget(message);

    auto* row = new QHBoxLayout;
    auto* capture = new QPushButton(CamQText(CoordCaptureDialogCaption), this);
    auto* end = new QPushButton(QString::fromUtf8("終了"), this);
    // Enter captures.
    capture->setDefault(true);
    m_controls[CaptureButton] = capture;
    m_controls[EndButton] = end;
    connect(capture, &QPushButton::clicked, this, &CoordCaptureDialog::PressCapture);
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(capture);
    row->addWidget(end);
    layout->addLayout(row);
    for (auto& [id, control] : m_controls) {
        control->setObjectName(QString::number(id));
    }
    // Called last, when the dialog has its whole content and place can go by its size.
    if (place) {
        place(this);
    }
}

// The box owns the radio. The result is a plain QWidget, which the constructor casts back to
// QRadioButton.
QWidget* CoordCaptureDialog::AddRadio(QWidget* box, int id, const char* label) {
    auto* radio = new QRadioButton(QString::fromUtf8(label), box);
    m_controls[id] = radio;
    return radio;
}

QWidget* CoordCaptureDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CoordCaptureDialog::PressCapture() {
    // Gives the index of the checked radio, so the second device radio stores 1. With none checked
    // it gives -1, which the constructor in turn shows as no choice.
    auto checkedOf = [this](const std::array<int, 2>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (static_cast<QRadioButton*>(Control(ids[i]))->isChecked()) {
                return static_cast<int32_t>(i);
            }
        }
        return int32_t{-1};
    };
    m_values.device = checkedOf(DeviceRadios);
    m_values.drawing = checkedOf(DrawingRadios);
    // Accepts after both values are stored, so a caller that sees Accepted finds them in place.
    accept();
}

} // namespace cam
