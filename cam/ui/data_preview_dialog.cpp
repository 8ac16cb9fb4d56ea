#include "cam/ui/data_preview_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace cam {

DataPreviewDialog::DataPreviewDialog(DataPreviewDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromUtf8("ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("0%"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider%1").arg(DataPreviewSlider));
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(QStringLiteral("100%"), this));
    layout->addLayout(row);
    auto* stop = new QPushButton(QString::fromUtf8("中止"), this);
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(stop, 0, Qt::AlignHCenter);

    m_model.OnInitDialog();
    m_slider->setRange(0, m_model.SliderMaximum());
    m_slider->setValue(0);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_model.Interval());
    connect(m_timer, &QTimer::timeout, this, &DataPreviewDialog::OnTimer);
    m_timer->start();
}

void DataPreviewDialog::OnTimer() {
    const bool goesOn = m_model.OnTimer(m_slider->value());
    m_slider->setValue(m_model.SliderPosition());
    if (!goesOn) {
        reject();
        return;
    }
    m_timer->start();
}

void DataPreviewDialog::done(int result) {
    m_timer->stop();
    m_model.OnClose();
    QDialog::done(result);
}

} // namespace cam
