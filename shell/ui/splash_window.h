#pragma once
// The splash window: a borderless picture centred on the screen while the main window comes up.
// It closes itself after 750 milliseconds or at the first key or mouse press, whichever comes
// first; the press still reaches the program.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <filesystem>

namespace shell {

inline constexpr int SplashMilliseconds = 750;
// The picture, looked up among the installed data files.
inline constexpr const char* SplashPictureName = "splash.png";

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QPixmap picture, QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

// Start-up sets the flag before the main window is made; the main window's creation shows the
// splash once.
class SplashControl : public QObject {
    Q_OBJECT
public:
    void SetSplashFlag(bool enabled) { m_enabled = enabled; }
    // Does nothing when the flag is clear, a splash is shown or the picture cannot be loaded.
    void ShowSplashWindow(const std::filesystem::path& picture, QWidget* owner);
    SplashWindow* Current() const { return m_splash; }

protected:
    // Closes the splash on a key or mouse-button press anywhere in the program.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Close();

    bool m_enabled = false;
    QPointer<SplashWindow> m_splash;
    QPointer<QWidget> m_owner;
};

} // namespace shell
