#include "StoredGroupsPanel.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "Console.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "Language.h"
#include "LayoutKit.h"
#include "PanelContext.h"
#include "PictureLoader.h"
#include "TransferNotice.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QListView>
#include <utility>

using namespace LayoutKit;
using ArmModes::Command;

namespace {
constexpr int kGroups = 230;
const QString kRobSuffix = QStringLiteral(".rob");
const QSize kDownload(220, 50);
const QSize kLowDownload(220, 34);
const QSize kSmall(100, 65);
constexpr int kLowSmallHeight = 34;

// A picture button's inside: the picture over the text as drawn, or beside it while low.
void arrangeInside(ImagButton *button, bool low) {
    button->layout->setDirection(low ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    button->layout->setContentsMargins(low ? QMargins(4, 2, 4, 2) : QMargins(9, 9, 9, 9));
    button->layout->setSpacing(low ? 4 : 10);
}
} // namespace

StoredGroupsPanel::StoredGroupsPanel(PanelContext &context, const ActionGroup &group,
                                     QWidget *parent)
    : QWidget(parent), m_context(context), m_group(group) {
    setObjectName(QStringLiteral("downloadwidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#downloadwidget{%1}").arg(kPanelStyle));
    setFixedHeight(kLowerPanelHeight);
    auto *layout = new QVBoxLayout(this);
    // Picture buttons are made with their text: one made without has no place for it.
    const Language &language = context.language();

    auto *groupRow = new QHBoxLayout;
    m_groupLabel = textLabel(this, QString(), kFont + QStringLiteral("font-size:15px;color:black;"),
                             "actionLabel");
    m_groupBox = named(new QComboBox(this), "actionCombox");
    m_groupBox->setFixedSize(90, 30);
    // The box's size is fixed, so its size hint is never used; left to adjust to its contents,
    // the hint would measure all 230 numbers each time it is asked for.
    m_groupBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_groupBox->setStyleSheet(kBoxText);
    // 230 rows of one height: the list need not measure each of them whenever the box's style
    // or font changes.
    if (auto *list = qobject_cast<QListView *>(m_groupBox->view())) list->setUniformItemSizes(true);
    QStringList numbers;
    for (int number = 1; number <= kGroups; ++number)
        numbers.append(QString::number(number));
    m_groupBox->addItems(numbers);
    // The worker reads the group number when a download runs; it may not touch the box.
    connect(m_groupBox, &QComboBox::currentTextChanged, &context.arm().groups(),
            &GroupStore::setGroupNumber);
    groupRow->addStretch(1);
    groupRow->addWidget(m_groupLabel);
    groupRow->addStretch(1);
    groupRow->addWidget(m_groupBox);
    groupRow->addStretch(1);
    layout->addLayout(groupRow);

    m_download = imagButton(this, "download.png", language.text("download"), "yellow", "h",
                            kDownload, "downloadBtn");
    connect(m_download, &QPushButton::clicked, this, &StoredGroupsPanel::download);
    layout->addWidget(m_download, 0, Qt::AlignHCenter);

    m_eraseOne = imagButton(this, "erase.png", language.text("single_erase"), "white", "v", kSmall,
                            "eraseSingleBtn");
    connect(m_eraseOne, &QPushButton::clicked, this, &StoredGroupsPanel::eraseOne);
    m_eraseAll = imagButton(this, "erase-all.png", language.text("all_erase"), "yellow", "v",
                            kSmall, "eraseAllBtn");
    connect(m_eraseAll, &QPushButton::clicked, this, &StoredGroupsPanel::eraseAll);
    auto *eraseRow = new QHBoxLayout;
    eraseRow->addWidget(m_eraseOne);
    eraseRow->addWidget(m_eraseAll);
    layout->addLayout(eraseRow);

    m_run =
        imagButton(this, "run.png", language.text("run_action"), "white", "v", kSmall, "runBtn");
    connect(m_run, &QPushButton::clicked, this, &StoredGroupsPanel::run);
    m_stop =
        imagButton(this, "stop-run.png", language.text("stop"), "yellow", "v", kSmall, "stopBtn");
    connect(m_stop, &QPushButton::clicked, this, &StoredGroupsPanel::stop);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_run);
    runRow->addWidget(m_stop);
    layout->addLayout(runRow);

    GroupStore &groups = context.arm().groups();
    connect(&groups, &GroupStore::downloadFinished, this, &StoredGroupsPanel::downloadFinished);
    connect(&groups, &GroupStore::eraseFinished, this, &StoredGroupsPanel::eraseFinished);
    connect(&groups, &GroupStore::groupsListed, this, &StoredGroupsPanel::markStored);
    connect(&groups, &GroupStore::groupNotStored, this, [this](const QString &name) {
        m_context.tellError(m_context.language().text("run_group_not_stored", name));
    });
    connect(&context.arm(), &Arm::portLost, this, &StoredGroupsPanel::portLost);
    connect(&context.language(), &Language::changed, this, &StoredGroupsPanel::relabel);
    relabel();
}

void StoredGroupsPanel::fit(PanelFit fit) {
    if (fit.low == m_fit.low) {
        m_fit = fit;
        return;
    }
    m_fit = fit;
    setFixedHeight(fit.low ? kLowLowerPanelHeight : kLowerPanelHeight);
    layout()->setContentsMargins(fit.low ? QMargins(6, 4, 6, 4) : QMargins(9, 9, 9, 9));
    layout()->setSpacing(fit.low ? 4 : 6);
    m_download->setFixedSize(fit.low ? kLowDownload : kDownload);
    for (ImagButton *button : {m_eraseOne, m_eraseAll, m_run, m_stop}) {
        if (fit.low) {
            // Beside its text, the picture needs the width the panel has.
            button->setMinimumSize(kSmall.width(), kLowSmallHeight);
            button->setMaximumSize(QWIDGETSIZE_MAX, kLowSmallHeight);
        } else {
            button->setFixedSize(kSmall);
        }
        arrangeInside(button, fit.low);
    }
}

void StoredGroupsPanel::download() {
    if (m_context.refused(Command::Download)) return;
    const Language &language = m_context.language();
    if (m_group.size() == 0) {
        m_context.dialogs().information(&m_context.window(), language.text("download"),
                                        language.text("download_add_first"));
        return;
    }
    if (!m_context.arm().groups().download(m_group.actions())) return;
    m_download->setEnabled(false);
    m_endedByLoss = ArmWork::None;
}

// A download's end says what the controller holds under the group number now.
void StoredGroupsPanel::downloadFinished(const TransferResult &result, const QString &group) {
    const TransferNotice notice = TransferNotice::ofDownload(result);
    const QString text = notice.namesGroup ? m_context.language().text(notice.key, group)
                                           : m_context.language().text(notice.key);
    tellTransferEnd(notice, text, result.failure == TransferResult::Failure::Cancelled);
    m_download->setEnabled(true);
}

void StoredGroupsPanel::eraseOne() {
    if (m_context.refused(Command::Erase) || holdsNothing()) return;
    const Language &language = m_context.language();
    const QString fileName = m_groupBox->currentText() + kRobSuffix;
    // Named as the user sees it ("action group 1"), not as the file on the controller.
    const QString groupName = language.text("action_group_name", m_groupBox->currentText());
    if (!m_context.dialogs().question(&m_context.window(), language.text("delete_tip"),
                                      language.text("delete_file_tip", groupName)))
        return;
    if (m_context.arm().groups().erase(fileName)) m_endedByLoss = ArmWork::None;
    Console::printLine(fileName);
}

void StoredGroupsPanel::eraseAll() {
    if (m_context.refused(Command::Erase)) return;
    const Language &language = m_context.language();
    if (!m_context.dialogs().question(&m_context.window(), language.text("delete_tip"),
                                      language.text("delete_all_file_tip")))
        return;
    if (m_context.arm().groups().erase()) m_endedByLoss = ArmWork::None;
}

void StoredGroupsPanel::eraseFinished(const TransferResult &result, const QString &fileName) {
    const TransferNotice notice = TransferNotice::ofErase(result, fileName.isEmpty());
    tellTransferEnd(notice, m_context.language().text(notice.key), false);
}

void StoredGroupsPanel::tellTransferEnd(const TransferNotice &notice, const QString &text,
                                        bool cancelled) {
    const Language &language = m_context.language();
    const ArmWork endedByLoss = std::exchange(m_endedByLoss, ArmWork::None);
    if (notice.success) {
        m_context.tellSuccess(text); // it was done before the arm went
    } else if (endedByLoss == ArmWork::Download) {
        // The loss stopped it (the cancel was the loss's, not the user's); what it left on the
        // controller is worth knowing.
        const QString lost = language.text("download_port_lost");
        m_context.tellError(cancelled ? lost : lost + QLatin1Char('\n') + text);
    } else if (endedByLoss == ArmWork::Erase) {
        // Its failure says no more than the loss did.
        m_context.tellError(language.text("erase_port_lost"));
    } else {
        m_context.tellError(text);
    }
}

// The arm has closed the port by then. A transfer's own end follows and is told with it.
void StoredGroupsPanel::portLost(ArmWork ended) {
    const Language &language = m_context.language();
    switch (ended) {
    case ArmWork::Download:
        m_endedByLoss = ended;
        m_download->setEnabled(true);
        m_context.tellError(language.text("download_port_lost"));
        break;
    case ArmWork::Erase:
        m_endedByLoss = ended;
        m_context.tellError(language.text("erase_port_lost"));
        break;
    case ArmWork::StoredGroup:
        m_context.tellError(language.text("group_port_lost"));
        break;
    default:
        break;
    }
}

void StoredGroupsPanel::run() {
    // Refused while recording: a group playing would move the arm being taught.
    if (m_context.refused(Command::RunGroup) || holdsNothing()) return;
    m_context.arm().groups().run(m_groupBox->currentText());
}

bool StoredGroupsPanel::holdsNothing() {
    const std::optional<QList<int>> &stored = m_context.arm().groups().storedGroups();
    const QString number = m_groupBox->currentText();
    if (!stored || stored->contains(number.toInt())) return false;
    m_context.tellInfo(m_context.language().text("group_holds_nothing", number));
    return true;
}

// Only the picture marks a number: its text stays the number the statements use.
void StoredGroupsPanel::markStored(const QList<int> &groups, bool known) {
    const QIcon stored = PictureLoader::icon(QStringLiteral("stored.png"));
    const QString tip = m_context.language().text("group_stored_tip");
    for (int index = 0; index < m_groupBox->count(); ++index) {
        const bool marked = known && groups.contains(index + 1);
        m_groupBox->setItemIcon(index, marked ? stored : QIcon());
        m_groupBox->setItemData(index, marked ? tip : QVariant(), Qt::ToolTipRole);
    }
}

void StoredGroupsPanel::stop() {
    if (m_context.refused(Command::StopGroup)) return;
    // The controller stops whatever group plays; an online run ends with it.
    m_context.arm().groups().stop();
}

void StoredGroupsPanel::relabel() {
    const Language &language = m_context.language();
    m_groupLabel->setText(language.text("action_group"));
    m_groupBox->setAccessibleName(language.text("action_group"));
    m_download->setText(language.text("download"));
    m_eraseOne->setText(language.text("single_erase"));
    m_eraseAll->setText(language.text("all_erase"));
    m_run->setText(language.text("run_action"));
    m_stop->setText(language.text("stop"));
    const std::optional<QList<int>> &stored = m_context.arm().groups().storedGroups();
    markStored(stored.value_or(QList<int>()), stored.has_value());
}
