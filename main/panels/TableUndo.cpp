/*
 * Ties the window's undo and redo actions to the document's undo stack and to the table's context
 * menu. The actions are added to the window so their keys work anywhere in it, and the stack's
 * canUndo and canRedo signals enable or disable them. Their texts are set only when the menu
 * opens, from the commands now on top of the stack.
 */
#include "TableUndo.h"

#include "ActionDocument.h"
#include "Language.h"
#include "PanelContext.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QUndoStack>

TableUndo::TableUndo(PanelContext &context, ActionDocument &document, QTableView *table,
                     QObject *parent)
    : QObject(parent), m_context(context), m_document(document), m_table(table),
      m_undo(new QAction(this)), m_redo(new QAction(this)), m_menu(new QMenu(table)) {
    m_undo->setObjectName(QStringLiteral("undoAction"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
    connect(m_undo, &QAction::triggered, this, &TableUndo::undo);
    m_redo->setObjectName(QStringLiteral("redoAction"));
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)});
    connect(m_redo, &QAction::triggered, this, &TableUndo::redo);
    context.window().addActions({m_undo, m_redo});
    QUndoStack &stack = document.undoStack();
    connect(&stack, &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);
    // Both start disabled because the stack's signals report only changes, and the stack may never
    // emit them before the first edit.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);

    m_menu->setObjectName(QStringLiteral("tableMenu"));
    m_menu->addActions({m_undo, m_redo});
    // With a custom policy the table only emits the click position, relative to its viewport, and
    // showMenu does the popping.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &TableUndo::showMenu);
}

// Refused during an online run, like the other edits: the running group was read from the
// table when the run began. Refused while recording, whose rows are still coming.
void TableUndo::undo() {
    if (m_context.refused(ArmModes::Command::EditTable)) return;
    m_document.undoStack().undo();
}

void TableUndo::redo() {
    if (m_context.refused(ArmModes::Command::EditTable)) return;
    m_document.undoStack().redo();
}

void TableUndo::showMenu(const QPoint &at) {
    // The texts are refreshed only here, so the menu always names the stack's current top command
    // in the current language.
    relabel();
    m_menu->popup(m_table->viewport()->mapToGlobal(at));
}

void TableUndo::relabel() {
    const Language &language = m_context.language();
    // A command's text is used as a language key. An empty undoText gives plain "undo";
    // "delete_action" gives text("undo_named", text("delete_action")).
    const auto label = [&language](const char *bare, const char *named, const QString &key) {
        return key.isEmpty() ? language.text(bare) : language.text(named, language.text(key));
    };
    const QUndoStack &stack = m_document.undoStack();
    m_undo->setText(label("undo", "undo_named", stack.undoText()));
    m_redo->setText(label("redo", "redo_named", stack.redoText()));
}
