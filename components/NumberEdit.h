#pragma once

#include <QLineEdit>

// A one-line field for a whole number: digits, Backspace, Left, Right; Up, Down and the
// wheel step by one within bounds; every other key is swallowed.
class NumberEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(int value, int maxValue = 30000, int minValue = 30,
                        QWidget *parent = nullptr);

    void setTextEdit(const QString &value);
    void setTextInitEdit(int value, int maxValue, int minValue);
    void addValue();
    void minusValue();

    int maxValue = 30000;
    int minValue = 30;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
