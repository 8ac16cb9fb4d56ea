/*
 * Shows a picture in a frameless window of the picture's own size and takes it down again through
 * one routine, Close. A timer and an application-wide event filter both lead there. The filter
 * goes in when the splash is shown and comes out in Close, which also repaints the owner.
 */
#include "shell/ui/splash_window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace shell {

SplashWindow::SplashWindow(QPixmap picture, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(std::move(picture)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.size());
    const QScreen* screen = owner != nullptr && owner->screen() != nullptr
                                ? owner->screen()
                                : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        move(screen->geometry().center() - rect().center());
    }
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void SplashControl::ShowSplashWindow(const std::filesystem::path& picture, QWidget* owner) {
    if (!m_enabled || m_splash) {
        return;
    }
    QPixmap pixmap(QString::fromStdString(picture.string()));
    if (pixmap.isNull()) {
        return;
    }
    m_owner = owner;
    m_splash = new SplashWindow(pixmap, owner);
    m_splash->show();
    // The splash is the timer's context object, so a splash deleted early takes its pending
    // timeout with it.
    QTimer::singleShot(SplashMilliseconds, m_splash.data(), [this] { Close(); });
    qApp->installEventFilter(this);
}

bool SplashControl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        Close();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// WA_DeleteOnClose makes close() delete the window later, so the pointer is cleared at once;
// otherwise ShowSplashWindow would still find a splash and return.
void SplashControl::Close() {
    qApp->removeEventFilter(this);
    if (m_splash) {
        m_splash->close();
        m_splash = nullptr;
    }
    if (m_owner) {
        m_owner->update();
    }
}

} // namespace shell
