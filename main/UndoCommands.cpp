// The undo commands of the action group: each change and its reverse.
#include "UndoCommands.h"

AddRowCommand::AddRowCommand(ActionGroup &group, const ActionRow &row)
    : m_group(group), m_row(row), m_markedBefore(group.markedRow()) {
    setText(QStringLiteral("add_action"));
}

void AddRowCommand::redo() {
    m_group.append(m_row);
    m_group.setMarkedRow(m_group.size() - 1);
}

// Undo removes the last row, which works because the stack has already undone every later command,
// leaving the appended row at the end.
void AddRowCommand::undo() {
    m_group.remove(m_group.size() - 1);
    m_group.setMarkedRow(m_markedBefore);
}

// The row is clamped to 0..size: inserting at 10 into a 3-row group inserts at 3, and undo removes
// that same index.
InsertRowCommand::InsertRowCommand(ActionGroup &group, int row, const ActionRow &content)
    : m_group(group), m_row(qBound(0, row, group.size())), m_content(content),
      m_markedBefore(group.markedRow()) {
    setText(QStringLiteral("insert_action"));
}

void InsertRowCommand::redo() {
    m_group.insert(m_row, m_content);
    m_group.setMarkedRow(m_row);
}

void InsertRowCommand::undo() {
    m_group.remove(m_row);
    m_group.setMarkedRow(m_markedBefore);
}

// The old content is read when the command is built, so it must be built before the row is
// changed.
UpdateRowCommand::UpdateRowCommand(ActionGroup &group, int row, const ActionRow &after,
                                   const QString &nameKey)
    : m_group(group), m_row(row), m_before(group.at(row)), m_after(after) {
    setText(nameKey);
}

void UpdateRowCommand::redo() {
    m_group.replace(m_row, m_after);
}

void UpdateRowCommand::undo() {
    m_group.replace(m_row, m_before);
}

DeleteRowCommand::DeleteRowCommand(ActionGroup &group, int row)
    : m_group(group), m_row(row < group.size() ? row : -1), m_markedBefore(group.markedRow()) {
    if (m_row >= 0) m_content = group.at(m_row);
    setText(QStringLiteral("delete_action"));
}

void DeleteRowCommand::redo() {
    m_group.remove(m_row);
    const int rows = m_group.size();
    // The mark stays at the deleted index, or moves up one when the last row went. Deleting row 4
    // of 5 leaves 4 rows with row 3 marked; an emptied group marks none.
    if (rows > 0)
        m_group.setMarkedRow(m_row >= rows ? m_row - 1 : m_row);
    else
        m_group.setMarkedRow(-1);
}

void DeleteRowCommand::undo() {
    if (m_row >= 0) m_group.insert(m_row, m_content);
    m_group.setMarkedRow(m_markedBefore);
}

ReplaceGroupCommand::ReplaceGroupCommand(ActionGroup &group, const State &after,
                                         const QString &nameKey)
    : m_group(group), m_before(stateOf(group)), m_after(after) {
    setText(nameKey);
}

ReplaceGroupCommand::State ReplaceGroupCommand::stateOf(const ActionGroup &group) {
    return {group.rows(), group.markedRow(), group.path()};
}

void ReplaceGroupCommand::redo() {
    apply(m_after);
}

void ReplaceGroupCommand::undo() {
    apply(m_before);
}

void ReplaceGroupCommand::apply(const State &state) {
    m_group.reset(state.rows, state.markedRow);
    m_group.setPath(state.path);
}

RecordedRowsCommand::RecordedRowsCommand(ActionGroup &group, const ActionRow &row, int recording)
    : m_group(group), m_rows{row}, m_recording(recording), m_markedBefore(group.markedRow()) {
    setText(QStringLiteral("record"));
}

// Merged rows make one undo step, so a single undo takes back a whole recording and restores the
// mark from before it began.
bool RecordedRowsCommand::mergeWith(const QUndoCommand *other) {
    const auto *more = static_cast<const RecordedRowsCommand *>(other); // same id, same class
    // Rows from a different recording start a new undo step.
    if (more->m_recording != m_recording) return false;
    m_rows += more->m_rows; // already in the group: its redo ran when it was pushed
    return true;
}

void RecordedRowsCommand::redo() {
    // Each appended row is marked in turn, so the last one ends up marked.
    for (const ActionRow &row : qAsConst(m_rows)) {
        m_group.append(row);
        m_group.setMarkedRow(m_group.size() - 1);
    }
}

void RecordedRowsCommand::undo() {
    // Removes as many rows from the end as were recorded: three merged rows taken from a 10-row
    // group leave 7.
    for (int i = 0; i < m_rows.size(); ++i)
        m_group.remove(m_group.size() - 1);
    m_group.setMarkedRow(m_markedBefore);
}
