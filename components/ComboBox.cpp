#include "ComboBox.h"

#include <QListView>
#include <QMouseEvent>

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent) {
    // The box takes ownership of the view.
    setView(new QListView);
}

void ComboBox::showItems() {
    // The base popup; it opens nothing while the box has no entries.
    QComboBox::showPopup();
}

void ComboBox::showPopup() {
    // Deliberately empty: F4, Alt+Down, Space and program calls must not open a list whose
    // entries were not just rebuilt. The list opens only through showItems().
}

void ComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit listClosed();
}

void ComboBox::mousePressEvent(QMouseEvent *event) {
    // The handlers of clicked() rebuild the entries before the release opens the list.
    emit clicked();
    event->accept();
}

void ComboBox::mouseReleaseEvent(QMouseEvent *event) {
    showItems();
    event->accept();
}
