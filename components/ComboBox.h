#pragma once

#include <QComboBox>

// A drop-down box that reports each press as clicked() and opens its list only at the
// release, so the entries can be rebuilt in between.
class ComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void showItems();
    void showPopup() override; // does nothing: the list opens only through showItems()
    void hidePopup() override;

signals:
    void clicked();
    // The list closed, with a choice or without one (Escape, a click elsewhere).
    void listClosed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
