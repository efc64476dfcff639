#pragma once

#include "ArmTypes.h"
#include "FileTransfer.h"
#include "PanelFit.h"

#include <QWidget>

class ActionGroup;
class ImagButton;
class PanelContext;
class QComboBox;
class QHBoxLayout;
class QLabel;
struct TransferNotice;

// The groups stored on the controller: the group number (the numbers the arm holds marked in
// the list), download the table under it, erase one or all, run one and stop it.
class StoredGroupsPanel final : public QWidget {
    Q_OBJECT
public:
    StoredGroupsPanel(PanelContext &context, const ActionGroup &group, QWidget *parent = nullptr);

    void fit(PanelFit fit);

private:
    void download();
    void downloadFinished(const TransferResult &result, const QString &group);
    void eraseOne();
    void eraseAll();
    // fileName: the file erased; empty for all.
    void eraseFinished(const TransferResult &result, const QString &fileName);
    // The arm went during work of this panel: what ended is said, its controls are reset.
    void portLost(ArmWork ended);
    // The notice of a transfer's end: a failure after the arm went says first that it went.
    void tellTransferEnd(const TransferNotice &notice, const QString &text, bool cancelled);
    void run();
    void stop();
    // The group numbers the arm holds are marked in the list; !known: nothing is marked.
    void markStored(const QList<int> &groups, bool known);
    // True, with a notice, when the arm was listed and holds nothing under the chosen number.
    bool holdsNothing();
    void relabel();

    PanelContext &m_context;
    const ActionGroup &m_group;
    QLabel *m_groupLabel;
    QComboBox *m_groupBox;
    ImagButton *m_download;
    ImagButton *m_eraseOne;
    ImagButton *m_eraseAll;
    ImagButton *m_run;
    ImagButton *m_stop;
    // The transfer the lost arm ended (a download or an erase), until its end arrives.
    ArmWork m_endedByLoss = ArmWork::None;
    PanelFit m_fit;
};
