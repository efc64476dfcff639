/*
 * Shows one progress bar for two kinds of arm work: a file transfer (pieces sent, time left, and a
 * Cancel button) and an online run (the current row and the loop pass). m_showing picks which one
 * is drawn. Transfer progress switches it to Transfer, a current run's start switches it to Run,
 * and modeChanged hides the panel once the arm's mode leaves that work. showState redraws the bar
 * from the stored fields, including after a language change.
 */
#include "TransferPanel.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "Language.h"
#include "LanguageTool.h"
#include "LayoutKit.h"
#include "PanelContext.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QString kBarStyle = QStringLiteral(
    "QProgressBar{background:white;border:1px solid #d0d0d0;border-radius:6px;color:black;"
    "font-family:'Microsoft YaHei';font-size:13px;text-align:center;}"
    "QProgressBar::chunk{background:rgb(249,144,0);border-radius:5px;}");
} // namespace

TransferPanel::TransferPanel(PanelContext &context, const ActionGroup &group, QWidget *parent)
    : QWidget(parent), m_context(context), m_group(group), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("transferPanel"));
    m_bar->setObjectName(QStringLiteral("transferProgress"));
    m_bar->setStyleSheet(kBarStyle);
    m_bar->setFixedHeight(24);
    m_bar->setTextVisible(true);
    m_cancel->setObjectName(QStringLiteral("cancelTransferBtn"));
    m_cancel->setStyleSheet(LayoutKit::kOrangeButton);
    m_cancel->setFixedSize(90, 26);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &TransferPanel::cancel);

    Arm &arm = context.arm();
    connect(&arm, &Arm::transferProgress, this, &TransferPanel::showProgress);
    connect(&arm.onlineRun(), &OnlineRun::runStarted, this, &TransferPanel::runStarted);
    connect(&arm.onlineRun(), &OnlineRun::rowStarted, this, &TransferPanel::showRow);
    // A transfer's progress shows as long as the arm's mode holds the transfer: however it
    // ends (done, failed, cancelled, the port gone), the bar and its Cancel go with it.
    connect(&arm, &Arm::modeChanged, this, &TransferPanel::modeChanged);
    connect(&context.language(), &Language::changed, this, &TransferPanel::relabel);
    relabel();
    hide();
}

QString TransferPanel::progressText(const QString &pattern, const QString &leftPattern, int sent,
                                    int total, qint64 elapsedMs) {
    // "sent / total" fills the one place the text has for it.
    QString text = LanguageTool::fill(pattern, QStringLiteral("%1 / %2").arg(sent).arg(total));
    // No estimate is made before the first piece (which avoids dividing by zero) or once all
    // pieces are sent.
    if (sent <= 0 || sent >= total) return text;
    const qint64 leftMs = elapsedMs * (total - sent) / sent;
    const qint64 leftS = (leftMs + 999) / 1000;
    return text + QStringLiteral(" · ") + LanguageTool::fill(leftPattern, QString::number(leftS));
}

void TransferPanel::showProgress(int sent, int total) {
    // A zero count restarts the clock even mid-Transfer, so a transfer that follows another
    // without a mode change measures its own pace.
    if (m_showing != Showing::Transfer || sent == 0) {
        // A new transfer: its pace counts from its first piece on.
        if (m_showing != Showing::Transfer) m_cancel->setEnabled(true);
        m_showing = Showing::Transfer;
        m_clock.start();
    }
    m_sent = sent;
    m_total = total;
    m_cancel->show();
    show();
    showState();
}

void TransferPanel::runStarted(int run) {
    // Reports from a run that is no longer current are ignored.
    if (!m_context.arm().onlineRun().isCurrent(run)) return;
    m_showing = Showing::Run;
    // A row of -1 means no row has played yet, so the first row 0 does not count as a new pass.
    m_row = -1;
    m_pass = 1;
    m_cancel->hide();
    show();
    showState();
}

void TransferPanel::showRow(int row, int run) {
    if (m_showing != Showing::Run || !m_context.arm().onlineRun().isCurrent(run)) return;
    // The run starts again from its first row at each pass of a loop.
    if (row == 0 && m_row >= 0) ++m_pass;
    m_row = row;
    showState();
}

void TransferPanel::modeChanged(ArmModes::Mode mode) {
    // A run's upload counts as a transfer, while a run stays shown until the mode leaves
    // OnlineRun.
    const bool transferring = mode == ArmModes::Mode::Transfer || mode == ArmModes::Mode::RunUpload;
    const bool ended =
        m_showing == Showing::Transfer ? !transferring : mode != ArmModes::Mode::OnlineRun;
    if (m_showing == Showing::Nothing || !ended) return;
    m_showing = Showing::Nothing;
    hide();
}

void TransferPanel::cancel() {
    m_cancel->setEnabled(false);
    m_context.arm().cancelTransfer();
}

void TransferPanel::relabel() {
    const Language &language = m_context.language();
    m_cancel->setText(language.text("cancel_transfer"));
    m_cancel->setAccessibleName(language.text("cancel_transfer"));
    m_bar->setAccessibleName(language.text("transfer_name"));
    showState();
}

void TransferPanel::showState() {
    const Language &language = m_context.language();
    switch (m_showing) {
    case Showing::Nothing:
        break;
    case Showing::Transfer:
        // The floor of 1 keeps the range from being 0 to 0, which QProgressBar draws as a busy
        // indicator.
        m_bar->setRange(0, qMax(m_total, 1));
        m_bar->setValue(m_sent);
        m_bar->setFormat(progressText(language.text("transfer_progress"),
                                      language.text("transfer_left"), m_sent, m_total,
                                      m_clock.elapsed()));
        break;
    case Showing::Run: {
        const int rows = m_group.size();
        m_bar->setRange(0, qMax(rows, 1));
        // A row of -1 shows as 0, and row 2 shows as "3 / rows".
        m_bar->setValue(qMax(m_row + 1, 0));
        QString text =
            language.text("run_row", QStringLiteral("%1 / %2").arg(qMax(m_row + 1, 0)).arg(rows));
        if (m_pass > 1)
            text += QStringLiteral(" · ") + language.text("run_pass", QString::number(m_pass));
        m_bar->setFormat(text);
        break;
    }
    }
}
