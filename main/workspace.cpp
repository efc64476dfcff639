// The workspace view in the left column, the progress of long work under the action panels,
// and what closing asks while such work goes on.
#include "MainWindow.h"

#include "RecordingController.h"

#include "ContentFit.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "LayoutKit.h"
#include "PathSpeed.h"
#include "TableDelegates.h"
#include "TransferPanel.h"
#include "WorkspaceLink.h"
#include "WorkspaceView.h"

#include <QTableView>
#include <QToolButton>

namespace {
// As high as the arm's picture that stood here.
constexpr int kViewHeight = 289;
} // namespace

QWidget *MainWindow::buildWorkspaceView(QWidget *parent) {
    m_workspaceView = LayoutKit::named(new WorkspaceView(parent), "workspaceView");
    m_workspaceView->setFixedHeight(kViewHeight);
    m_workspaceView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_workspaceView->setTextLookup([this](const char *key) { return translated(key); });
    return m_workspaceView;
}

QWidget *MainWindow::buildWorkspaceToggle(QWidget *parent) {
    // Shown only where the screen is too low for the view: it brings the view back at its
    // smallest, and the content scrolls.
    m_workspaceToggle = LayoutKit::named(new QToolButton(parent), "workspaceToggle");
    m_workspaceToggle->setCheckable(true);
    m_workspaceToggle->setStyleSheet(LayoutKit::kBoxText);
    m_workspaceToggle->hide();
    return m_workspaceToggle;
}

QWidget *MainWindow::buildTransferPanel(QWidget *parent) {
    m_transferPanel = new TransferPanel(
        *m_arm, group(), [this](const char *key) { return translated(key); }, parent);
    return m_transferPanel;
}

void MainWindow::wireWorkspaceView() {
    new WorkspaceLink(
        m_workspaceView, group(), *m_arm, actionList,
        [this](int row) {
            // As a click on the row's number in the table.
            const QModelIndex index = group().index(row, ActionGroup::Index);
            actionList->setCurrentIndex(index);
            actionList->scrollTo(index);
            actionSelect(index);
        },
        m_workspaceView);
    connect(m_workspaceToggle, &QToolButton::toggled, contentFit, &ContentFit::setKeepPictureRow);
    connect(contentFit, &ContentFit::pictureRowCrowded, m_workspaceToggle, &QWidget::setVisible);
    relabelWorkspace();
}

void MainWindow::relabelWorkspace() {
    m_workspaceView->retranslate();
    m_workspaceToggle->setText(translated("view_show"));
    m_transferPanel->retranslate();
    if (auto *delegate = qobject_cast<WholeNumberDelegate *>(actionList->itemDelegate()))
        delegate->setSpeedWarningTip(LanguageTool::fill(
            translated("view_warning_row"), QString::number(PathSpeed::kWarningMmPerS, 'f', 0)));
}

bool MainWindow::mayStopWorkToClose() {
    using ArmModes::Mode;
    const Mode mode = m_arm->mode();
    const Transfer *transfer = m_arm->transfer();
    const char *question = nullptr;
    if (mode == Mode::OnlineRun || mode == Mode::RunUpload)
        question = "close_busy_run";
    else if (transfer && transfer->kind() == Transfer::Kind::Download)
        question = "close_busy_download";
    else if (mode == Mode::Recording)
        question = "close_busy_record";
    // No, the default, goes on: a slip of Enter never stops work.
    if (question && !dialogs().question(this, translated("close_busy_title"), translated(question)))
        return false;
    // Stopped at once; a cancelled transfer removes what it stored while the window goes.
    if (transfer) m_arm->cancelTransfer();
    if (mode == Mode::OnlineRun) m_arm->onlineRun().stop();
    if (mode == Mode::Recording) m_recording->stop(); // the rows so far stay in the table
    return true;
}
