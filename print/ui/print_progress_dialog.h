#pragma once
// The progress dialog of a print job (634 "印刷中"): a bar that shows the percent done, the file
// name, and "取消", which asks the job to stop. Modeless: the job keeps the interface alive by
// letting messages run between elements.

#include <QDialog>
#include <QWidget>
#include <string_view>

class QLabel;

namespace print {

inline constexpr int ProgressDialogTemplate = 634;
inline constexpr int ProgressBarId = 101;
inline constexpr int ProgressFileNameId = 105;

// The bar: framed black, the done part blue and the rest white, with "%d %%" centred, blue over
// white and white over blue.
class PrintProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit PrintProgressBar(QWidget* parent = nullptr);
    void SetPercent(int percent);
    int Percent() const { return m_percent; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
};

class PrintProgressDialog final : public QDialog {
    Q_OBJECT
public:
    PrintProgressDialog(std::string_view fileName, QWidget* parent = nullptr);

    void SetPercent(int percent);
    // True once "取消" was pressed.
    bool Cancelled() const { return m_cancelled; }
    PrintProgressBar& Bar() { return *m_bar; }

protected:
    void reject() override;

private:
    PrintProgressBar* m_bar = nullptr;
    QLabel* m_fileName = nullptr;
    bool m_cancelled = false;
};

} // namespace print
