#pragma once

// One command per change to the action group. push() runs redo() once, so each change lives
// in its command and the handlers only build and push it. Every command changes the model
// only and keeps what it needs to go both ways, with the row that had the marker before.
// Its text is the language key of its name; the menu looks it up when it shows it, so a
// language switch also renames the commands already on the stack.
#include "ActionGroup.h"

#include <QUndoCommand>

class AddRowCommand final : public QUndoCommand {
public:
    AddRowCommand(ActionGroup &group, const ActionRow &row);
    void redo() override;
    void undo() override;

private:
    ActionGroup &m_group;
    ActionRow m_row;
    int m_markedBefore;
};

class InsertRowCommand final : public QUndoCommand {
public:
    InsertRowCommand(ActionGroup &group, int row, const ActionRow &content);
    void redo() override;
    void undo() override;

private:
    ActionGroup &m_group;
    int m_row;
    ActionRow m_content;
    int m_markedBefore;
};

// Also a cell typed over in place: the row with that one cell changed.
class UpdateRowCommand final : public QUndoCommand {
public:
    UpdateRowCommand(ActionGroup &group, int row, const ActionRow &after,
                     const QString &nameKey = QStringLiteral("update_action"));
    void redo() override;
    void undo() override;

private:
    ActionGroup &m_group;
    int m_row;
    ActionRow m_before;
    ActionRow m_after;
};

// row -1 removes nothing and only clears the marker, as the delete button does then.
class DeleteRowCommand final : public QUndoCommand {
public:
    DeleteRowCommand(ActionGroup &group, int row);
    void redo() override;
    void undo() override;

private:
    ActionGroup &m_group;
    int m_row;
    ActionRow m_content;
    int m_markedBefore;
};

// Open and append: the whole group, its marker and its file path.
class ReplaceGroupCommand final : public QUndoCommand {
public:
    struct State {
        QVector<ActionRow> rows;
        int markedRow = -1;
        QString path;
    };
    ReplaceGroupCommand(ActionGroup &group, const State &after, const QString &nameKey);
    static State stateOf(const ActionGroup &group);
    void redo() override;
    void undo() override;

private:
    void apply(const State &state);
    ActionGroup &m_group;
    State m_before;
    State m_after;
};

// The rows of one recording taught by hand, appended as they come. A row of the same recording
// pushed on top of it merges into it, so one undo takes the whole recording away.
class RecordedRowsCommand final : public QUndoCommand {
public:
    RecordedRowsCommand(ActionGroup &group, const ActionRow &row, int recording);
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand *other) override;
    void redo() override;
    void undo() override;

private:
    static constexpr int kId = 1;
    ActionGroup &m_group;
    QVector<ActionRow> m_rows;
    int m_recording;
    int m_markedBefore;
};
