#pragma once

#include <QLineEdit>

// A one-line field for a whole number: digits, Backspace, Left, Right; Up, Down and the
// wheel step by one within bounds; every other key is swallowed.
class NumberEdit final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultMax = 30000;
    static constexpr int kDefaultMin = 30;

    explicit NumberEdit(int value, int maxValue = kDefaultMax, int minValue = kDefaultMin,
                        QWidget *parent = nullptr);

    void setTextEdit(const QString &value);
    void setTextInitEdit(int value, int maxValue, int minValue);
    void addValue();
    void minusValue();

    int maxValue = kDefaultMax;
    int minValue = kDefaultMin;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
