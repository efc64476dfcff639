// Building the right column: the action table, the editing panel, the file path row with
// the save reminder, and the online-run, file and stored-group panels.
#include "MainWindow.h"

#include "RecordingController.h"

#include "ActionDocument.h"
#include "ContentFit.h"
#include "LayoutKit.h"
#include "NumberEdit.h"
#include "SwitchButton.h"
#include "TableDelegates.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QListView>
#include <QMutexLocker>
#include <QPropertyAnimation>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LayoutKit;

namespace {
// Rows the table keeps in view on a low screen, while the column is short.
constexpr int kRowsOnLowScreen = 6;
// The panels under the path line, and their buttons, while the column is short.
constexpr int kShortPanelHeight = 200;
// The open, save and join file buttons take this size when the column is short, in place of 200 by
// 70.
const QSize kShortFileButton(200, 58);
// The erase, run and stop buttons take this size when short, in place of 100 by 65.
const QSize kShortSmallButton(100, 52);
// The download button becomes 220 by 40 when short, down from 220 by 50.
const QSize kShortDownloadButton(220, 40);
// The round run-online button becomes 64 by 64 when short, down from 80 by 80.
const QSize kShortRunButton(64, 64);
// These margins and the spacing below apply to all three lower panels when short.
const QMargins kShortPanelMargins(8, 6, 8, 6);
constexpr int kShortPanelSpacing = 4;
// Inside the lower buttons whose picture stands over their text.
const QMargins kShortButtonMargins(4, 3, 4, 3);
constexpr int kShortButtonSpacing = 2;
constexpr int kShortPathLineHeight = 28;
// The editing panel's buttons and time field.
constexpr int kShortEditHeight = 44;
// The total box when short. arrangeForShortRoom uses half its height, 26 / 2 = 13, as the corner
// radius, so its ends stay round.
const QSize kShortTotalBox(90, 26);
// The radius is filled in through %1, because the box's height differs between the two
// arrangements.
const QString kTotalBoxStyle =
    QStringLiteral("#totaltimewidget{background:#f99100;border-radius:%1px;}");
// The reminder slides this far along the built path band.
constexpr int kSaveTipTravel = 500;
} // namespace

QLayout *MainWindow::buildRightColumn(QWidget *parent) {
    auto *rightLayout = new QVBoxLayout;
    rightLayout->setContentsMargins(10, 10, 10, 5);
    // Only the table has stretch 1, so it alone takes spare height; the panels below keep their
    // own heights.
    rightLayout->addWidget(buildActionTable(parent), 1);
    rightLayout->addWidget(buildEditingPanel(parent));
    rightLayout->addWidget(buildFilePathRow(parent));

    auto *actionDownloadLayout = new QGridLayout;
    // Each panel fills one column across two rows. Stretch factors of 2, 3 and 3 leave the
    // run-online panel the narrowest: about 2/8 of the spare width against 3/8 for each of the
    // others.
    actionDownloadLayout->addWidget(buildRunOnlinePanel(parent), 0, 0, 2, 1);
    actionDownloadLayout->addWidget(buildFilePanel(parent), 0, 1, 2, 1);
    actionDownloadLayout->addWidget(buildStoredGroupPanel(parent), 0, 2, 2, 1);
    actionDownloadLayout->setColumnStretch(0, 2);
    actionDownloadLayout->setColumnStretch(1, 3);
    actionDownloadLayout->setColumnStretch(2, 3);
    rightLayout->addLayout(actionDownloadLayout);
    rightLayout->addWidget(buildTransferPanel(parent));

    // ContentFit calls this function when it needs the table's height on a low screen, so the
    // height follows the current fonts: header height plus six rows plus both frame edges. For
    // example, a 30-pixel header, 30-pixel rows and a 1-pixel frame give 30 + 180 + 2 = 212.
    contentFit->setStretchingWidget(actionList, [this] {
        return actionList->horizontalHeader()->sizeHint().height() +
               kRowsOnLowScreen * actionList->verticalHeader()->defaultSectionSize() +
               2 * actionList->frameWidth();
    });
    // Connected only once every widget that arrangeForShortRoom moves has been built.
    connect(contentFit, &ContentFit::shortChanged, this, &MainWindow::arrangeForShortRoom);
    return rightLayout;
}

// Every movable cell is first taken out of the layout holding it, then put back for the chosen
// arrangement. manualBtn and readAngleBtn never move and stay at row 0, columns 0 and 1.
void MainWindow::arrangeForShortRoom(bool isShort) {
    const std::initializer_list<QWidget *> editButtons = {addActionBtn, deleteActionBtn,
                                                          updateActionBtn, insertActionBtn};
    for (QWidget *cell : editButtons)
        m_editGrid->removeWidget(cell);
    m_editGrid->removeWidget(recordBtn);
    m_editGrid->removeWidget(m_durationBox);
    QWidget *const total[] = {totalTimeLabel1, totalTimeWidget};
    // The totals may be in either layout, so both are asked to remove them; a layout that does not
    // hold a widget leaves it alone.
    for (QWidget *widget : total) {
        m_totalLayout->removeWidget(widget);
        m_pathLayout->removeWidget(widget);
    }
    // When short, row 0 holds manual, read-back, record and duration, and row 1 holds the four
    // edit buttons. The total label and box move onto the path line, which now runs left to right.
    // m_totalLayout stays at row 0, column 3, and stays empty.
    if (isShort) {
        m_editGrid->addWidget(recordBtn, 0, 2);
        m_editGrid->addWidget(m_durationBox, 0, 3);
        m_pathLayout->setDirection(QBoxLayout::LeftToRight);
        for (QWidget *widget : total)
            m_pathLayout->addWidget(widget);
    } else {
        m_editGrid->addWidget(m_durationBox, 0, 2);
        m_editGrid->addWidget(recordBtn, 1, 0);
        m_pathLayout->setDirection(QBoxLayout::TopToBottom);
        for (QWidget *widget : total)
            m_totalLayout->addWidget(widget);
    }
    int column = 0;
    for (QWidget *cell : editButtons)
        m_editGrid->addWidget(cell, isShort ? 1 : 2, column++);
    // When short, the reminder band takes all spare width on the shared line. When not short, it
    // keeps its 500 by 40 minimum from buildFilePathRow.
    m_pathLayout->setStretchFactor(saveTipWidget, isShort ? 1 : 0);
    saveTipWidget->setMinimumSize(isShort ? QSize(0, kShortPathLineHeight) : QSize(500, 40));
    // The corner radius is 13 when short and 15 otherwise, matching the 26-pixel and 35-pixel box
    // heights.
    totalTimeWidget->setStyleSheet(kTotalBoxStyle.arg(isShort ? kShortTotalBox.height() / 2 : 15));
    // Moved into another layout, a widget is shown again only later, after the layouts have
    // been measured without it.
    for (QWidget *widget : total)
        widget->show();
    // findChild returns null when openFileBtn has no "recentBtn" child; then this step is skipped.
    // Otherwise the side button is kept as tall as the file button's new height.
    if (auto *recent = openFileBtn->findChild<QToolButton *>(QStringLiteral("recentBtn")))
        recent->setFixedHeight(openFileBtn->height());
    // These calls ask the layouts to measure the two rebuilt areas again. The reminder's travel is
    // then worked out from the new widths.
    actionWiget->updateGeometry();
    filePathWidget->updateGeometry();
    setSaveTipTravel();
}

void MainWindow::setSaveTipTravel() {
    // The resize watcher and shortChanged can fire while buildRightColumn runs, before initWindow
    // creates the animation; this check covers those calls.
    if (!saveTipAnimation) return;
    // When short, the label travels the free width of its band, never below 0. For example, a
    // 420-pixel band and a 180-pixel label give 240, while a label wider than the band gives 0.
    // When not short, the travel stays at the fixed 500.
    const int travel = contentFit->isShort()
                           ? qMax(0, saveTipWidget->width() - saveTipLabel->width())
                           : kSaveTipTravel;
    // Only the middle key changes; the start and end keys stay at 0,0, so each cycle still begins
    // and ends at the left.
    saveTipAnimation->setKeyValueAt(0.5, QPoint(travel, 0));
}

QWidget *MainWindow::buildActionTable(QWidget *parent) {
    // The columns come after the fonts: every font change makes the header measure all its
    // sections again, which is slow for texts not yet drawn.
    actionList = named(new QTableView(parent), "actionList");
    // The same family and size as the rest of the window's texts, so the headers fit their
    // columns whatever the system's default font is.
    QFont tableFont(QStringLiteral("Microsoft YaHei"));
    // A pixel size, not a point size, so the text keeps the same pixel height whatever the
    // screen's DPI setting is.
    tableFont.setPixelSize(13);
    actionList->setFont(tableFont);
    QHeaderView *header = actionList->horizontalHeader();
    header->setFont(tableFont);
    // Under the window's style sheet a font set on the header does not reach the viewport the
    // sections are painted on.
    header->viewport()->setFont(tableFont);
    // The Chinese texts shown at start; changeLanguage replaces them with the same list in the
    // same column order.
    group().setHeaderTexts({QString(), QStringLiteral("Index"), QStringLiteral("运行时间(ms)"),
                            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                            QStringLiteral("吸嘴角度"), QStringLiteral("吸嘴状态")});
    // setModel does not take ownership; the table only shows the group.
    actionList->setModel(&group());
    // Every column stretches except the marker and time columns. Those two can be resized by hand
    // and start at 30 and 100 pixels. The per-column calls come after setModel, so those sections
    // already exist.
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(ActionGroup::Marker, QHeaderView::Interactive);
    header->setSectionResizeMode(ActionGroup::Time, QHeaderView::Interactive);
    actionList->setColumnWidth(ActionGroup::Marker, 30);
    actionList->setColumnWidth(ActionGroup::Time, 100);
    // Row numbers are hidden; the model's Index column takes their place.
    actionList->verticalHeader()->hide();
    // A click selects one whole row, and never more than one.
    actionList->setSelectionBehavior(QAbstractItemView::SelectRows);
    actionList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every column edits through WholeNumberDelegate, except the marker column, which uses
    // MarkerDelegate.
    actionList->setItemDelegate(new WholeNumberDelegate(actionList));
    actionList->setItemDelegateForColumn(ActionGroup::Marker, new MarkerDelegate(actionList));
    connect(actionList, &QTableView::clicked, this, &MainWindow::actionSelect);
    return actionList;
}

QWidget *MainWindow::buildEditingPanel(QWidget *parent) {
    actionWiget = namedPanel(parent, "actionwiget", kPanelStyle);
    actionWiget->setMinimumHeight(110);
    // The grid is kept in m_editGrid so arrangeForShortRoom can move its cells later.
    auto *actionLayout = m_editGrid = new QGridLayout(actionWiget);

    const QSize buttonSize(170, 50);
    manualBtn = imagButton(actionWiget, "hand.png", QStringLiteral("手掰编程"), "white", "h",
                           buttonSize, "manualBtn");
    connect(manualBtn, &QPushButton::clicked, this, &MainWindow::manualClick);
    readAngleBtn = imagButton(actionWiget, "angle.png", QStringLiteral("角度回读"), "white", "h",
                              buttonSize, "readAngleBtn");
    connect(readAngleBtn, &QPushButton::clicked, this, &MainWindow::readAngleClick);
    recordBtn = imagButton(actionWiget, "record.png", QStringLiteral("录制动作"), "white", "h",
                           buttonSize, "recordBtn");
    connect(recordBtn, &QPushButton::clicked, this, [this] { m_recording->toggle(); });

    // The time label and field share one box sized like a button, so the grid moves and resizes
    // them as one cell.
    auto *durationBox = m_durationBox = new QWidget(actionWiget);
    durationBox->setFixedSize(buttonSize);
    auto *durationLayout = new QHBoxLayout(durationBox);
    durationLayout->setContentsMargins(2, 2, 2, 2);
    actionTimeLabel =
        textLabel(durationBox, QStringLiteral("动作时间(ms)"), kCaptionText, "actionTimeLabel");
    actionTimeEdit =
        named(new NumberEdit(1000, NumberEdit::kDefaultMax, NumberEdit::kDefaultMin, durationBox),
              "actionTimeEdit");
    actionTimeEdit->setFixedSize(60, 25);
    durationLayout->addWidget(actionTimeLabel);
    durationLayout->addWidget(actionTimeEdit);

    // The totals' row is a bare layout kept in m_totalLayout, so arrangeForShortRoom can move its
    // widgets to the path line and back.
    auto *totalLayout = m_totalLayout = new QHBoxLayout;
    totalTimeLabel1 =
        textLabel(actionWiget, QStringLiteral("总时长:"), kCaptionText, "totalTimeLabel1");
    totalTimeWidget = namedPanel(actionWiget, "totaltimewidget",
                                 QStringLiteral("background:#f99100;border-radius:15px;"));
    // The box is 90 by 35 normally and 90 by 26 when short.
    totalTimeWidget->setFixedSize(90, 35);
    contentFit->addShortSize(totalTimeWidget, kShortTotalBox);
    auto *totalBoxLayout = new QHBoxLayout(totalTimeWidget);
    contentFit->addShortSpacing(totalBoxLayout, QMargins(4, 0, 4, 0), totalBoxLayout->spacing());
    totalTimeLabel =
        textLabel(totalTimeWidget, QStringLiteral("0s"), kCaptionText, "totalTimeLabel");
    totalBoxLayout->addWidget(totalTimeLabel, 0, Qt::AlignHCenter);
    totalLayout->addWidget(totalTimeLabel1);
    totalLayout->addWidget(totalTimeWidget);

    addActionBtn = imagButton(actionWiget, "add.png", QStringLiteral("添加动作"), "white", "h",
                              buttonSize, "addActionBtn");
    connect(addActionBtn, &QPushButton::clicked, this, &MainWindow::addAction);
    deleteActionBtn = imagButton(actionWiget, "delete.png", QStringLiteral("删除动作"), "white",
                                 "h", buttonSize, "deleteActionBtn");
    connect(deleteActionBtn, &QPushButton::clicked, this, &MainWindow::deleteAction);
    updateActionBtn = imagButton(actionWiget, "reset.png", QStringLiteral("更新动作"), "white", "h",
                                 buttonSize, "updateActionBtn");
    connect(updateActionBtn, &QPushButton::clicked, this, &MainWindow::updateAction);
    insertActionBtn = imagButton(actionWiget, "insert.png", QStringLiteral("插入动作"), "white",
                                 "h", buttonSize, "insertActionBtn");
    connect(insertActionBtn, &QPushButton::clicked, this, &MainWindow::insertAction);

    // Each of the eight cells narrows from 170 to 166 pixels in compact mode. When short it drops
    // to 44 pixels high; the -1 keeps its width.
    for (QWidget *cell :
         {static_cast<QWidget *>(manualBtn), static_cast<QWidget *>(readAngleBtn),
          static_cast<QWidget *>(recordBtn), durationBox, static_cast<QWidget *>(addActionBtn),
          static_cast<QWidget *>(deleteActionBtn), static_cast<QWidget *>(updateActionBtn),
          static_cast<QWidget *>(insertActionBtn)}) {
        contentFit->addCompactWidth(cell, 166);
        contentFit->addShortSize(cell, QSize(-1, kShortEditHeight));
    }

    actionLayout->addWidget(manualBtn, 0, 0);
    actionLayout->addWidget(readAngleBtn, 0, 1);
    actionLayout->addWidget(durationBox, 0, 2);
    actionLayout->addLayout(totalLayout, 0, 3);
    // Recording belongs with teaching by hand: right below it.
    actionLayout->addWidget(recordBtn, 1, 0);
    actionLayout->addWidget(addActionBtn, 2, 0);
    actionLayout->addWidget(deleteActionBtn, 2, 1);
    actionLayout->addWidget(updateActionBtn, 2, 2);
    actionLayout->addWidget(insertActionBtn, 2, 3);
    return actionWiget;
}

QWidget *MainWindow::buildFilePathRow(QWidget *parent) {
    filePathWidget = named(new QWidget(parent), "filePathWidget");
    // The row is 50 pixels high normally and 28 when short, the height of the single line.
    filePathWidget->setFixedHeight(50);
    contentFit->addShortSize(filePathWidget, QSize(-1, kShortPathLineHeight));
    auto *filePathLayout = new QVBoxLayout(filePathWidget);
    // The row's QVBoxLayout is kept in m_pathLayout; arrangeForShortRoom flips its direction so
    // the row can become one line.
    m_pathLayout = filePathLayout;
    // While short, one line that starts where the editing panel's buttons start.
    contentFit->addShortSpacing(filePathLayout, QMargins(11, 0, 0, 0), 10);
    filePathLabel =
        textLabel(filePathWidget, QString(), kFont + QStringLiteral("font-size:12px;color:black;"),
                  "filePathLabel");
    filePathLayout->addWidget(filePathLabel);
    // The band gives the label room to slide. The label is not added to any layout, so only the
    // animation places it.
    saveTipWidget = named(new QWidget(filePathWidget), "saveTipWidget");
    saveTipWidget->setMinimumSize(500, 40);
    saveTipLabel = textLabel(saveTipWidget, QStringLiteral("请及时保存动作组！"),
                             kFont + QStringLiteral("font-size:18px;color:red;"), "saveTipLabel");
    // Hidden until reminding; it takes the size of its text when shown (saveTipStatus). Sizing
    // it here would lay out the Chinese text even for an English start, which reads a large
    // part of the CJK font.
    filePathLayout->addWidget(saveTipWidget);
    // When either the band or the label changes size, the reminder's travel is worked out again.
    new ResizeWatcher({saveTipWidget, saveTipLabel}, [this] { setSaveTipTravel(); });
    return filePathWidget;
}

QWidget *MainWindow::buildRunOnlinePanel(QWidget *parent) {
    runOnlineWidget = namedPanel(parent, "runonlinewidget", kPanelStyle);
    // The lower panels are 260 pixels high normally and kShortPanelHeight, 200, when short.
    runOnlineWidget->setFixedHeight(260);
    contentFit->addShortSize(runOnlineWidget, QSize(-1, kShortPanelHeight));
    auto *panelLayout = new QVBoxLayout(runOnlineWidget);
    contentFit->addShortSpacing(panelLayout, kShortPanelMargins, kShortPanelSpacing);
    runOnlineLabel =
        textLabel(runOnlineWidget, QStringLiteral("在线运行"), kHeadingText, "runOnlineLabel");
    panelLayout->addWidget(runOnlineLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
    panelLayout->addStretch();

    auto *loopRow = new QHBoxLayout;
    loopLabel = textLabel(runOnlineWidget, QStringLiteral("循环"),
                          kFont + QStringLiteral("font-size:15px;color:black;"), "loopLabel");
    loopSwitch = named(new SwitchButton(runOnlineWidget), "loopSwitch");
    loopSwitch->setFixedSize(60, 25);
    connect(loopSwitch, &SwitchButton::stateChangeSignal, this, &MainWindow::loopChange);
    loopRow->addStretch();
    loopRow->addWidget(loopLabel, 0, Qt::AlignVCenter);
    loopRow->addWidget(loopSwitch, 0, Qt::AlignVCenter);
    loopRow->addStretch();
    panelLayout->addLayout(loopRow);
    panelLayout->addStretch();

    runOnlineBtn = named(new QPushButton(runOnlineWidget), "runOnlineBtn");
    runOnlineBtn->setCursor(Qt::PointingHandCursor);
    runOnlineBtn->setFixedSize(80, 80);
    contentFit->addShortSize(runOnlineBtn, kShortRunButton);
    // The button gets its picture for the false state before it is first shown.
    showRunOnlinePicture(false);
    connect(runOnlineBtn, &QPushButton::clicked, this, &MainWindow::runOnlineClick);
    panelLayout->addLayout(centredRow(runOnlineBtn));
    panelLayout->addStretch();
    return runOnlineWidget;
}

QWidget *MainWindow::buildFilePanel(QWidget *parent) {
    actionFileWidget = namedPanel(parent, "actionfilewidget", kPanelStyle);
    actionFileWidget->setFixedHeight(260);
    contentFit->addShortSize(actionFileWidget, QSize(-1, kShortPanelHeight));
    auto *panelLayout = new QVBoxLayout(actionFileWidget);
    contentFit->addShortSpacing(panelLayout, kShortPanelMargins, kShortPanelSpacing);
    const QSize buttonSize(200, 70);
    openFileBtn = imagButton(actionFileWidget, "open-file.png", QStringLiteral("打开动作文件"),
                             "white", "v", buttonSize, "openFileBtn");
    connect(openFileBtn, &QPushButton::clicked, this, &MainWindow::openFileClick);
    saveFileBtn = imagButton(actionFileWidget, "save-file.png", QStringLiteral("保存动作文件"),
                             "white", "v", buttonSize, "saveFileBtn");
    connect(saveFileBtn, &QPushButton::clicked, this, &MainWindow::saveFileClick);
    integFileBtn = imagButton(actionFileWidget, "integ-file.png", QStringLiteral("串联动作文件"),
                              "white", "v", buttonSize, "integFileBtn");
    connect(integFileBtn, &QPushButton::clicked, this, &MainWindow::integFileClick);
    // Each file button is centred in the panel. When short it takes the short size, and its own
    // inner layout takes the tighter margins and spacing.
    for (ImagButton *button : {openFileBtn, saveFileBtn, integFileBtn}) {
        panelLayout->addWidget(button, 0, Qt::AlignHCenter);
        contentFit->addShortSize(button, kShortFileButton);
        contentFit->addShortSpacing(static_cast<QWidget *>(button)->layout(), kShortButtonMargins,
                                    kShortButtonSpacing);
    }
    return actionFileWidget;
}

QWidget *MainWindow::buildStoredGroupPanel(QWidget *parent) {
    downloadWidget = namedPanel(parent, "downloadwidget", kPanelStyle);
    downloadWidget->setFixedHeight(260);
    contentFit->addShortSize(downloadWidget, QSize(-1, kShortPanelHeight));
    auto *panelLayout = new QVBoxLayout(downloadWidget);
    contentFit->addShortSpacing(panelLayout, kShortPanelMargins, kShortPanelSpacing);

    auto *groupRow = new QHBoxLayout;
    actionLabel = textLabel(downloadWidget, QStringLiteral("动作组"),
                            kFont + QStringLiteral("font-size:15px;color:black;"), "actionLabel");
    actionCombox = named(new QComboBox(downloadWidget), "actionCombox");
    // The fixed 90 by 30 size holds in both arrangements; this box registers no short size.
    actionCombox->setFixedSize(90, 30);
    // The box's size is fixed, so its size hint is never used; left to adjust to its contents,
    // the hint would measure all 230 numbers each time it is asked for.
    actionCombox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    actionCombox->setStyleSheet(kBoxText);
    // 230 rows of one height: the list need not measure each of them whenever the box's style
    // or font changes.
    if (auto *list = qobject_cast<QListView *>(actionCombox->view()))
        list->setUniformItemSizes(true);
    QStringList groups;
    // The box lists the group numbers 1 to 230 as text; item 0 is "1".
    for (int group = 1; group <= 230; ++group)
        groups.append(QString::number(group));
    actionCombox->addItems(groups);
    // The worker reads the group number when a download runs; it may not touch the box.
    connect(actionCombox, &QComboBox::currentTextChanged, &m_arm->groups(),
            &GroupStore::setGroupNumber);
    groupRow->addStretch(1);
    groupRow->addWidget(actionLabel);
    groupRow->addStretch(1);
    groupRow->addWidget(actionCombox);
    groupRow->addStretch(1);
    panelLayout->addLayout(groupRow);

    downloadBtn = imagButton(downloadWidget, "download.png", QStringLiteral("下载"), "yellow", "h",
                             QSize(220, 50), "downloadBtn");
    connect(downloadBtn, &QPushButton::clicked, this, &MainWindow::downloadClick);
    contentFit->addShortSize(downloadBtn, kShortDownloadButton);
    panelLayout->addWidget(downloadBtn, 0, Qt::AlignHCenter);

    const QSize smallSize(100, 65);
    eraseSingleBtn = imagButton(downloadWidget, "erase.png", QStringLiteral("单个擦除"), "white",
                                "v", smallSize, "eraseSingleBtn");
    connect(eraseSingleBtn, &QPushButton::clicked, this, &MainWindow::eraseSingle);
    eraseAllBtn = imagButton(downloadWidget, "erase-all.png", QStringLiteral("全部擦除"), "yellow",
                             "v", smallSize, "eraseAllBtn");
    connect(eraseAllBtn, &QPushButton::clicked, this, &MainWindow::eraseAll);
    auto *eraseRow = new QHBoxLayout;
    eraseRow->addWidget(eraseSingleBtn);
    eraseRow->addWidget(eraseAllBtn);
    panelLayout->addLayout(eraseRow);

    runBtn = imagButton(downloadWidget, "run.png", QStringLiteral("动作组运行"), "white", "v",
                        smallSize, "runBtn");
    connect(runBtn, &QPushButton::clicked, this, &MainWindow::runAction);
    stopBtn = imagButton(downloadWidget, "stop-run.png", QStringLiteral("停止"), "yellow", "v",
                         smallSize, "stopBtn");
    connect(stopBtn, &QPushButton::clicked, this, &MainWindow::stopRunAction);
    // The four small buttons each take kShortSmallButton, 100 by 52, when short, and their inner
    // layouts take the tight margins.
    for (ImagButton *button : {eraseSingleBtn, eraseAllBtn, runBtn, stopBtn}) {
        contentFit->addShortSize(button, kShortSmallButton);
        contentFit->addShortSpacing(static_cast<QWidget *>(button)->layout(), kShortButtonMargins,
                                    kShortButtonSpacing);
    }
    // Run and stop share the last row, under the two erase buttons.
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(runBtn);
    runRow->addWidget(stopBtn);
    panelLayout->addLayout(runRow);
    return downloadWidget;
}
