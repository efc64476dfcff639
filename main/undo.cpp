// Undo and redo of the action group: the stack, its keys and the table's context menu.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "LanguageTool.h"
#include "TableDelegates.h"
#include "ToastTip.h"
#include "UndoCommands.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QUndoStack>

void MainWindow::initUndo() {
    QUndoStack *undoStack = &m_document->undoStack();
    connect(m_document.get(), &ActionDocument::saveReminder, &m_undoReceiver,
            [this](bool show) { saveTipStatus(show); });
    connect(m_document.get(), &ActionDocument::autosaveProblem, &m_undoReceiver,
            [this](const QString &error) { showAutosaveProblem(error); });
    // The table and the labels follow the group, whatever changed it.
    ActionGroup *actions = &group();
    connect(actions, &ActionGroup::markerMoved, &m_undoReceiver, [this](int row) {
        if (row >= 0) actionList->selectRow(row);
    });
    connect(actions, &ActionGroup::appended, &m_undoReceiver,
            [this] { actionList->scrollToBottom(); });
    connect(actions, &ActionGroup::totalChanged, &m_undoReceiver,
            [this] { updateTotalDuration(); });
    connect(undoStack, &QUndoStack::indexChanged, &m_undoReceiver,
            [this] { updateTotalDuration(); });
    connect(actions, &ActionGroup::pathChanged, &m_undoReceiver,
            [this](const QString &path) { showFilePath(path); });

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
    if (refusesTableEdit()) return;
    m_document->undoStack().undo();
}

void MainWindow::redoClick() {
    if (refusesTableEdit()) return;
    m_document->undoStack().redo();
}

void MainWindow::showTableMenu(const QPoint &pos) {
    relabelUndoActions();
    tableMenu->popup(actionList->viewport()->mapToGlobal(pos));
}

// "Undo Delete Action": the command's name is looked up in the language shown now.
void MainWindow::relabelUndoActions() {
    const auto label = [this](const char *bare, const char *named, const QString &key) {
        return key.isEmpty() ? translated(bare)
                             : LanguageTool::fill(translated(named),
                                                  LanguageTool::getTranslateStr(language(), key));
    };
    const QUndoStack &undoStack = m_document->undoStack();
    undoAction->setText(label("undo", "undo_named", undoStack.undoText()));
    redoAction->setText(label("redo", "redo_named", undoStack.redoText()));
}

void MainWindow::cellEdited(int row, int column, const QString &text) {
    if (refusesTableEdit()) return; // the cell keeps its value
    if (row < 0 || row >= group().size()) return;
    const char *refusalKey = nullptr;
    switch (ActionGroup::check(column, text)) {
    case ActionGroup::Refusal::None:
        break;
    case ActionGroup::Refusal::Time:
        refusalKey = "cell_time_invalid";
        break;
    case ActionGroup::Refusal::Angle:
        refusalKey = "cell_angle_invalid";
        break;
    case ActionGroup::Refusal::Suction:
        refusalKey = "cell_suction_invalid";
        break;
    case ActionGroup::Refusal::NotWholeNumber:
    case ActionGroup::Refusal::NotEditable:
        refusalKey = "cell_invalid";
        break;
    }
    if (refusalKey) {
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated(refusalKey), QString::number(row + 1)));
        return;
    }
    const std::optional<ActionRow> after = ActionGroup::withCell(group().at(row), column, text);
    document().undoStack().push(
        new UpdateRowCommand(group(), row, *after, QStringLiteral("edit_cell")));
}
