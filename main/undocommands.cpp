// The undo commands of the action table: each change and its reverse.
#include "UndoCommands.h"

#include <QTableWidget>

AddRowCommand::AddRowCommand(MainWindow &window, const MainWindow::TableRow &row)
    : m_window(window), m_row(row), m_markedBefore(window.markedRow()) {
    setText(QStringLiteral("add_action"));
}

void AddRowCommand::redo() {
    m_window.appendActionRow(m_row);
}

void AddRowCommand::undo() {
    m_window.removeTableRow(m_window.actionList->rowCount() - 1);
    m_window.setSelectCurrentRow(m_markedBefore);
    m_window.updateTotalDuration();
}

InsertRowCommand::InsertRowCommand(MainWindow &window, int row, const MainWindow::TableRow &content)
    : m_window(window), m_row(row), m_content(content), m_markedBefore(window.markedRow()) {
    setText(QStringLiteral("insert_action"));
}

void InsertRowCommand::redo() {
    m_window.insertTableRow(m_row, m_content);
    m_window.setSelectCurrentRow(m_row);
    m_window.updateIndexs();
    m_window.updateTotalDuration();
}

void InsertRowCommand::undo() {
    m_window.removeTableRow(m_row);
    m_window.updateIndexs();
    m_window.setSelectCurrentRow(m_markedBefore);
    m_window.updateTotalDuration();
}

UpdateRowCommand::UpdateRowCommand(MainWindow &window, int row, const MainWindow::TableRow &after)
    : m_window(window), m_row(row), m_before(window.tableRow(row)), m_after(after) {
    setText(QStringLiteral("update_action"));
}

void UpdateRowCommand::redo() {
    m_window.setTableRow(m_row, m_after);
    m_window.updateTotalDuration();
}

void UpdateRowCommand::undo() {
    m_window.setTableRow(m_row, m_before);
    m_window.updateTotalDuration();
}

DeleteRowCommand::DeleteRowCommand(MainWindow &window, int row)
    : m_window(window), m_row(row), m_markedBefore(window.markedRow()) {
    // A negative row stands for no row: nothing is copied, and undo then inserts nothing back.
    if (m_row >= 0) m_content = window.tableRow(m_row);
    setText(QStringLiteral("delete_action"));
}

void DeleteRowCommand::redo() {
    m_window.removeTableRow(m_row);
    const int rows = m_window.actionList->rowCount();
    if (rows > 0)
        m_window.setSelectCurrentRow(m_row >= rows ? m_row - 1 : m_row);
    else
        m_window.setSelectCurrentRow(-1);
    m_window.updateIndexs();
    m_window.updateTotalDuration();
}

void DeleteRowCommand::undo() {
    if (m_row >= 0) m_window.insertTableRow(m_row, m_content);
    m_window.updateIndexs();
    // Restores the row marked when the command was built, not the one selected after the delete.
    m_window.setSelectCurrentRow(m_markedBefore);
    m_window.updateTotalDuration();
}

EditCellCommand::EditCellCommand(MainWindow &window, int row, int column, const QString &after)
    : m_window(window), m_row(row), m_column(column), m_after(after) {
    // A cell with no item leaves m_before empty, and writeCell then writes nothing, so both redo
    // and undo do nothing there.
    if (const QTableWidgetItem *item = window.actionList->item(row, column))
        m_before = item->text();
    setText(QStringLiteral("edit_cell"));
}

void EditCellCommand::writeCell(const QString &text) {
    if (QTableWidgetItem *item = m_window.actionList->item(m_row, m_column)) item->setText(text);
}

void EditCellCommand::redo() {
    writeCell(m_after);
}

void EditCellCommand::undo() {
    writeCell(m_before);
}

ReplaceTableCommand::ReplaceTableCommand(MainWindow &window, const MainWindow::TableState &after,
                                         const QString &nameKey)
    : m_window(window), m_before(window.tableState()), m_after(after) {
    setText(nameKey);
}

void ReplaceTableCommand::redo() {
    m_window.setTableState(m_after);
}

void ReplaceTableCommand::undo() {
    m_window.setTableState(m_before);
}

RecordedRowsCommand::RecordedRowsCommand(MainWindow &window, const MainWindow::TableRow &row,
                                         int recording)
    : m_window(window), m_rows{row}, m_recording(recording), m_markedBefore(window.markedRow()) {
    setText(QStringLiteral("record"));
}

bool RecordedRowsCommand::mergeWith(const QUndoCommand *other) {
    // QUndoStack offers a merge only when the two commands share an id, so the cast holds only
    // while no other class returns this class's id.
    const auto *more = static_cast<const RecordedRowsCommand *>(other); // same id, same class
    // Rows from another recording number stay a separate undo step.
    if (more->m_recording != m_recording) return false;
    m_rows += more->m_rows; // already in the table: its redo ran when it was pushed
    return true;
}

void RecordedRowsCommand::redo() {
    for (const MainWindow::TableRow &row : qAsConst(m_rows))
        m_window.appendActionRow(row);
}

void RecordedRowsCommand::undo() {
    // Takes one row off the end for each merged row. This relies on the recorded rows still being
    // the last rows in the table.
    for (int i = 0; i < m_rows.size(); ++i)
        m_window.removeTableRow(m_window.actionList->rowCount() - 1);
    m_window.setSelectCurrentRow(m_markedBefore);
    m_window.updateTotalDuration();
}
