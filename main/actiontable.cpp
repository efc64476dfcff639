// The action table: a view of the document's action group, the total and the read-out.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "WholeNumber.h"

#include <QLabel>
#include <QTableView>

ActionGroup &MainWindow::group() const {
    return m_document->group();
}

std::optional<int> MainWindow::cellNumber(int row, int column) const {
    if (row < 0 || row >= group().size() || column < ActionGroup::Time ||
        column >= ActionGroup::ColumnCount)
        return std::nullopt;
    return WholeNumber::parse(ActionGroup::cellText(group().at(row), column));
}

int MainWindow::currentRow() const {
    return actionList->currentIndex().row();
}

void MainWindow::setSelectCurrentRow(int row) {
    group().setMarkedRow(row); // the view selects the row as the marker moves (layout)
}

void MainWindow::updateTotalDuration() {
    totalTimeLabel->setText(QString::number(double(group().totalMs()) / 1000.0, 'f', 3) +
                            QLatin1Char('s'));
}

void MainWindow::showFilePath(const QString &path) {
    filePathLabel->setText(path);
}

std::optional<QVector<ActionInfo>> MainWindow::readOutGroup() {
    return group().actions();
}
