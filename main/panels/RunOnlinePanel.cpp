#include "RunOnlinePanel.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "Console.h"
#include "Dialogs.h"
#include "Language.h"
#include "LayoutKit.h"
#include "PanelContext.h"
#include "SwitchButton.h"
#include "TransferNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace LayoutKit;

namespace {
constexpr int kRunButton = 80;
constexpr int kLowRunButton = 64;

QString runButtonStyle(const QString &picture) {
    return QStringLiteral("QPushButton{border-image:url(resources/%1);font-family:'Microsoft "
                          "YaHei';font-size:17px;font-weight:bold;color:white;}"
                          "QPushButton:hover{border-image:url(resources/%1);}")
        .arg(picture);
}

// The table is played, or typed onto the controller to be played: the button stops it.
bool runs(ArmModes::Mode mode) {
    return mode == ArmModes::Mode::OnlineRun || mode == ArmModes::Mode::RunUpload;
}
} // namespace

RunOnlinePanel::RunOnlinePanel(PanelContext &context, ActionGroup &group, QWidget *parent)
    : QWidget(parent), m_context(context), m_group(group) {
    setObjectName(QStringLiteral("runonlinewidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#runonlinewidget{%1}").arg(kPanelStyle));
    setFixedHeight(kLowerPanelHeight);
    auto *layout = new QVBoxLayout(this);
    m_heading = textLabel(this, QString(), kHeadingText, "runOnlineLabel");
    layout->addWidget(m_heading, 0, Qt::AlignHCenter | Qt::AlignTop);
    // Shown only while a stored group plays that is not the table.
    m_groupRow = textLabel(this, QString(), kFont + QStringLiteral("font-size:14px;color:#f99000;"),
                           "groupRowLabel");
    m_groupRow->hide();
    layout->addWidget(m_groupRow, 0, Qt::AlignHCenter);
    layout->addStretch();

    auto *loopRow = new QHBoxLayout;
    m_loopLabel = textLabel(this, QString(), kFont + QStringLiteral("font-size:15px;color:black;"),
                            "loopLabel");
    m_loop = named(new SwitchButton(this), "loopSwitch");
    m_loop->setFixedSize(60, 25);
    connect(m_loop, &SwitchButton::stateChangeSignal, this, [](bool on) {
        Console::printLine(on ? QStringLiteral("开启循环") : QStringLiteral("关闭循环"));
    });
    loopRow->addStretch();
    loopRow->addWidget(m_loopLabel, 0, Qt::AlignVCenter);
    loopRow->addWidget(m_loop, 0, Qt::AlignVCenter);
    loopRow->addStretch();
    layout->addLayout(loopRow);
    layout->addStretch();

    m_run = named(new QPushButton(this), "runOnlineBtn");
    m_run->setCursor(Qt::PointingHandCursor);
    m_run->setFixedSize(kRunButton, kRunButton);
    m_run->setStyleSheet(runButtonStyle(QStringLiteral("play-online.png")));
    connect(m_run, &QPushButton::clicked, this, &RunOnlinePanel::runClicked);
    layout->addLayout(centredRow(m_run));
    layout->addStretch();

    Arm &arm = context.arm();
    connect(&arm, &Arm::modeChanged, this, &RunOnlinePanel::showRunning);
    OnlineRun &run = arm.onlineRun();
    connect(&run, &OnlineRun::rowStarted, this, &RunOnlinePanel::rowStarted);
    connect(&run, &OnlineRun::runOver, this, &RunOnlinePanel::runOver);
    connect(&run, &OnlineRun::uploadFailed, this, &RunOnlinePanel::uploadFailed);
    connect(&arm, &Arm::portLost, this, &RunOnlinePanel::portLost);
    connect(&context.language(), &Language::changed, this, &RunOnlinePanel::relabel);
    relabel();
}

void RunOnlinePanel::fit(PanelFit fit) {
    if (fit.low != m_fit.low) {
        setFixedHeight(fit.low ? kLowLowerPanelHeight : kLowerPanelHeight);
        layout()->setContentsMargins(fit.low ? QMargins(6, 4, 6, 4) : QMargins(9, 9, 9, 9));
        layout()->setSpacing(fit.low ? 4 : 6);
        const int size = fit.low ? kLowRunButton : kRunButton;
        m_run->setFixedSize(size, size);
    }
    m_fit = fit;
}

// The button's picture follows the arm: whatever ended the run (its end, a stop, the group
// Stop, a lost port, a failed upload) shows the play picture again.
void RunOnlinePanel::showRunning(ArmModes::Mode mode) {
    if (runs(mode) == m_running) return;
    m_running = runs(mode);
    m_run->setStyleSheet(runButtonStyle(m_running ? QStringLiteral("pause-online.png")
                                                  : QStringLiteral("play-online.png")));
    relabel();
}

void RunOnlinePanel::runClicked() {
    if (m_context.refused(ArmModes::Command::OnlineRun)) return;
    Arm &arm = m_context.arm();
    // While the table is typed or played, the button stops it; its picture follows the mode.
    if (runs(arm.mode())) {
        arm.onlineRun().stop();
        return;
    }
    if (m_group.size() == 0) {
        m_context.dialogs().information(&m_context.window(), m_context.language().text("runonline"),
                                        m_context.language().text("add_action_first"));
        return;
    }
    if (arm.onlineRun().start(m_group.actions()) != 0) m_uploadEndedByLoss = false;
}

void RunOnlinePanel::rowStarted(int row, int run) {
    Arm &arm = m_context.arm();
    if (!arm.onlineRun().isCurrent(run) || row < 0 || row >= m_group.size()) return;
    const ActionInfo &action = m_group.at(row).action;
    const ArmPosition at{action.xValue, action.yValue, action.zValue};
    arm.motion().setWorking(at);
    emit playingAt(at);
    m_group.setMarkedRow(row);
}

void RunOnlinePanel::runOver(int run) {
    Arm &arm = m_context.arm();
    // The end of a run the user has stopped, or of an earlier one, arrives late: it changes
    // nothing and starts nothing. A run whose port went has ended with it.
    if (!arm.onlineRun().isCurrent(run)) return;
    const Language &language = m_context.language();
    if (m_loop->state()) {
        arm.onlineRun().repeat(run);
        return;
    }
    arm.onlineRun().end();
    m_context.dialogs().information(&m_context.window(), language.text("runonline_over"),
                                    language.text("runonline_over"));
}

void RunOnlinePanel::uploadFailed(const TransferResult &result) {
    // After a lost arm, what its upload left says no more than the loss did.
    const char *key = std::exchange(m_uploadEndedByLoss, false)
                          ? "runupload_port_lost"
                          : TransferNotice::ofRunUpload(result).key;
    m_context.tellError(m_context.language().text(key));
}

// The arm has closed the port by then and ended the run; the button follows the mode.
void RunOnlinePanel::portLost(ArmWork ended) {
    if (ended == ArmWork::RunUpload) {
        m_uploadEndedByLoss = true;
        m_context.tellError(m_context.language().text("runupload_port_lost"));
    } else if (ended == ArmWork::OnlineRun) {
        m_context.tellError(m_context.language().text("disconnect_to_stop"));
    }
}

void RunOnlinePanel::showGroupRow(const QString &group, int row) {
    m_playingGroup = group;
    m_playingRow = row;
    m_groupRow->setVisible(!group.isEmpty());
    relabel();
}

void RunOnlinePanel::relabel() {
    const Language &language = m_context.language();
    // As the view's bar names a row: numbered from 1 as in the table; the arm counts from 0.
    m_groupRow->setText(
        m_playingGroup.isEmpty()
            ? QString()
            : language.text("group_playing", m_playingGroup) + QStringLiteral(" · ") +
                  language.text("view_play_row", QString::number(m_playingRow + 1)));
    m_heading->setText(language.text("run_online"));
    m_loopLabel->setText(language.text("loop"));
    m_loop->setAccessibleName(language.text("loop"));
    m_run->setAccessibleName(language.text(m_running ? "run_online_stop" : "run_online_start"));
}
