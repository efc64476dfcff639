#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// A notice: a picture for its kind and a short text on a white card with a soft shadow,
// floating above every window for two seconds. A new notice replaces the shown one.
class ToastTip final : public QDialog {
    Q_OBJECT
public:
    ToastTip();

    // type "success", "error", anything else shows the information picture.
    void showText(const QString &type, const QString &value);
    void timeOutSignal();

    QLabel *statusImg = nullptr;
    QLabel *tipLabel = nullptr;
    bool isShow = false;
    int border_width = 20;
    QTimer *timer = nullptr;

    static constexpr int kShowMs = 2000;

protected:
    void paintEvent(QPaintEvent *event) override;
};
