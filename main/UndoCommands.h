#pragma once

// One command per change to the action group. push() runs redo() once, so each change lives
// in its command and the handlers only build and push it. Every command keeps what it needs
// to go both ways: cells and records together, and the row that showed the marker before.
// Its text is the language key of its name; the menu looks it up when it shows it, so a
// language switch also renames the commands already on the stack.
#include "MainWindow.h"

#include <QUndoCommand>

class AddRowCommand final : public QUndoCommand {
public:
    AddRowCommand(MainWindow &window, const MainWindow::TableRow &row);
    void redo() override;
    void undo() override;

private:
    MainWindow &m_window;
    MainWindow::TableRow m_row;
    int m_markedBefore;
};

class InsertRowCommand final : public QUndoCommand {
public:
    InsertRowCommand(MainWindow &window, int row, const MainWindow::TableRow &content);
    void redo() override;
    void undo() override;

private:
    MainWindow &m_window;
    int m_row;
    MainWindow::TableRow m_content;
    int m_markedBefore;
};

class UpdateRowCommand final : public QUndoCommand {
public:
    UpdateRowCommand(MainWindow &window, int row, const MainWindow::TableRow &after);
    void redo() override;
    void undo() override;

private:
    MainWindow &m_window;
    int m_row;
    MainWindow::TableRow m_before;
    MainWindow::TableRow m_after;
};

// row -1 removes nothing and only clears the marker, as the delete button does then.
class DeleteRowCommand final : public QUndoCommand {
public:
    DeleteRowCommand(MainWindow &window, int row);
    void redo() override;
    void undo() override;

private:
    MainWindow &m_window;
    int m_row;
    MainWindow::TableRow m_content;
    int m_markedBefore;
};

// A cell typed over in place. Like the edit itself, it leaves the records and the total alone.
class EditCellCommand final : public QUndoCommand {
public:
    EditCellCommand(MainWindow &window, int row, int column, const QString &after);
    void redo() override;
    void undo() override;

private:
    void writeCell(const QString &text);
    MainWindow &m_window;
    int m_row;
    int m_column;
    QString m_before;
    QString m_after;
};

// Open and append: the whole table, its records, the marker and the file path shown.
class ReplaceTableCommand final : public QUndoCommand {
public:
    ReplaceTableCommand(MainWindow &window, const MainWindow::TableState &after,
                        const QString &nameKey);
    void redo() override;
    void undo() override;

private:
    MainWindow &m_window;
    MainWindow::TableState m_before;
    MainWindow::TableState m_after;
};

// The rows of one recording taught by hand, appended as they come. A row of the same recording
// pushed on top of it merges into it, so one undo takes the whole recording away.
class RecordedRowsCommand final : public QUndoCommand {
public:
    RecordedRowsCommand(MainWindow &window, const MainWindow::TableRow &row, int recording);
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand *other) override;
    void redo() override;
    void undo() override;

private:
    static constexpr int kId = 1;
    MainWindow &m_window;
    QVector<MainWindow::TableRow> m_rows;
    int m_recording;
    int m_markedBefore;
};
