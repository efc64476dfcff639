#pragma once

#include "ArmModes.h"
#include "ArmTypes.h"
#include "FileTransfer.h"
#include "PanelFit.h"

#include <QWidget>

class ActionGroup;
class PanelContext;
class QLabel;
class QPushButton;
class SwitchButton;
struct ArmPosition;

// The online run: the table uploaded as a file of its own, started, and followed row by row as
// the controller reports them, looping when asked; the round button starts and stops it.
class RunOnlinePanel final : public QWidget {
    Q_OBJECT
public:
    RunOnlinePanel(PanelContext &context, ActionGroup &group, QWidget *parent = nullptr);

    void fit(PanelFit fit);
    // A stored group that is not the table plays this row (from 0); an empty group: none.
    void showGroupRow(const QString &group, int row);

signals:
    // The run reached a row: where it takes the arm.
    void playingAt(const ArmPosition &at);

private:
    void runClicked();
    void rowStarted(int row, int run);
    void runOver(int run);
    // The upload of a run failed or was cancelled: the run has ended before it began.
    void uploadFailed(const TransferResult &result);
    // The arm went during the run or its upload: the run has ended, and the notice says so.
    void portLost(ArmWork ended);
    void showRunning(ArmModes::Mode mode);
    void relabel();

    PanelContext &m_context;
    ActionGroup &m_group;
    QLabel *m_heading;
    QLabel *m_loopLabel;
    QLabel *m_groupRow;
    QString m_playingGroup; // the stored group told, and its row
    int m_playingRow = -1;
    SwitchButton *m_loop;
    QPushButton *m_run;
    bool m_running = false;           // the button shows the pause picture
    bool m_uploadEndedByLoss = false; // until the upload's failure arrives
    PanelFit m_fit;
};
