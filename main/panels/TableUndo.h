#pragma once

#include <QObject>

class ActionDocument;
class PanelContext;
class QAction;
class QMenu;
class QPoint;
class QTableView;

// Undo and redo of the action table: their keys (wherever the focus is in the window; a field
// being typed in takes them for its own text first) and the table's context menu, which names
// the change it would undo or redo in the language shown. Refused like every other edit while
// a run plays the table or a recording adds rows.
class TableUndo final : public QObject {
    Q_OBJECT
public:
    TableUndo(PanelContext &context, ActionDocument &document, QTableView *table,
              QObject *parent = nullptr);

private:
    void undo();
    void redo();
    void showMenu(const QPoint &at);
    // "Undo Delete Action": the command's name in the language shown now.
    void relabel();

    PanelContext &m_context;
    ActionDocument &m_document;
    QTableView *m_table;
    QAction *m_undo;
    QAction *m_redo;
    QMenu *m_menu;
};
