#pragma once

#include "ArmModes.h"

#include <QElapsedTimer>
#include <QWidget>

class ActionGroup;
class PanelContext;
class QProgressBar;
class QPushButton;

// Under the download and run buttons while long work goes on: a download's or a run's upload
// as pieces sent of the total with the time left at the pace so far, and a Cancel that stops it
// before its next statement; then, while an online run plays, the row playing of the total and
// the pass. Hidden while none of these goes on.
class TransferPanel final : public QWidget {
    Q_OBJECT
public:
    TransferPanel(PanelContext &context, const ActionGroup &group, QWidget *parent = nullptr);

    // The text for pieces sent of total after elapsedMs: the time left at that pace, none
    // before the first piece.
    static QString progressText(const QString &pattern, const QString &leftPattern, int sent,
                                int total, qint64 elapsedMs);

private:
    enum class Showing { Nothing, Transfer, Run };

    void showProgress(int sent, int total);
    void showRow(int row, int run);
    void runStarted(int run);
    void modeChanged(ArmModes::Mode mode);
    void cancel();
    void relabel();
    void showState();

    PanelContext &m_context;
    const ActionGroup &m_group;
    QProgressBar *m_bar;
    QPushButton *m_cancel;

    Showing m_showing = Showing::Nothing;
    QElapsedTimer m_clock;
    int m_sent = 0;
    int m_total = 0;
    int m_row = -1;
    int m_pass = 1;
};
