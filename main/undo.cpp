// Undo and redo of the action group: the stack, its keys and the table's context menu.
#include "MainWindow.h"

#include "LanguageTool.h"
#include "TableDelegates.h"
#include "UndoCommands.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QUndoStack>

void MainWindow::initUndo() {
    undoStack = new QUndoStack(this);
    connect(undoStack, &QUndoStack::indexChanged, &m_undoReceiver,
            [this] { unsavedStateChanged(); });
    connect(undoStack, &QUndoStack::cleanChanged, &m_undoReceiver,
            [this] { unsavedStateChanged(); });

    undoAction = new QAction(this);
    undoAction->setObjectName(QStringLiteral("undoAction"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
    connect(undoAction, &QAction::triggered, this, &MainWindow::undoClick);
    redoAction = new QAction(this);
    redoAction->setObjectName(QStringLiteral("redoAction"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)});
    connect(redoAction, &QAction::triggered, this, &MainWindow::redoClick);
    // The keys work wherever the focus is in the window; a cell or field being typed in
    // takes them for its own text first.
    QWidget::addAction(undoAction);
    QWidget::addAction(redoAction);
    connect(undoStack, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undoStack, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);

    tableMenu = new QMenu(this);
    tableMenu->setObjectName(QStringLiteral("tableMenu"));
    tableMenu->addAction(undoAction);
    tableMenu->addAction(redoAction);
    actionList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(actionList, &QWidget::customContextMenuRequested, this, &MainWindow::showTableMenu);

    // A cell still being edited commits when the window goes: by then it reaches nobody.
    if (auto *delegate = qobject_cast<WholeNumberDelegate *>(actionList->itemDelegate()))
        connect(
            delegate, &WholeNumberDelegate::cellEdited, &m_undoReceiver,
            [this](int row, int column, const QString &text) { cellEdited(row, column, text); });
}

// Refused during an online run, like the other edits: the running group was read from the
// table when the run began. Refused while recording, whose rows are still coming.
void MainWindow::undoClick() {
    if (refused(ArmModes::Command::EditTable)) return;
    undoStack->undo();
}

void MainWindow::redoClick() {
    if (refused(ArmModes::Command::EditTable)) return;
    undoStack->redo();
}

void MainWindow::showTableMenu(const QPoint &pos) {
    relabelUndoActions();
    tableMenu->popup(actionList->viewport()->mapToGlobal(pos));
}

// "Undo Delete Action": the command's name is looked up in the language shown now.
void MainWindow::relabelUndoActions() {
    const auto label = [this](const char *bare, const char *named, const QString &key) {
        return key.isEmpty() ? _translate(bare)
                             : LanguageTool::fill(_translate(named),
                                                  LanguageTool::getTranslateStr(language(), key));
    };
    undoAction->setText(label("undo", "undo_named", undoStack->undoText()));
    redoAction->setText(label("redo", "redo_named", undoStack->redoText()));
}

void MainWindow::cellEdited(int row, int column, const QString &text) {
    if (refused(ArmModes::Command::EditTable)) return; // the cell keeps its text
    undoStack->push(new EditCellCommand(*this, row, column, text));
}
