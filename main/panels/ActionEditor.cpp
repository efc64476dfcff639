/*
 * Builds a column of a status line with tabs, a stacked page area holding the action table, and a
 * grid of edit buttons, and ties them to the document's action group, its undo stack and the arm's
 * motion object. A button press asks the panel context whether its command is refused, reads the
 * controls into a row through rowFromControls, and pushes an undo command; the commands change the
 * group. The group's markerMoved and appended signals then steer the table's selection and
 * scrolling, whatever made the change. sharePlaceWith lets a second page share the stacked area,
 * and showPage keeps the tab bar and stack in step.
 */
#include "ActionEditor.h"

#include "ActionDocument.h"
#include "Arm.h"
#include "Console.h"
#include "ImagButton.h"
#include "Language.h"
#include "LayoutKit.h"
#include "NumberEdit.h"
#include "PanelContext.h"
#include "PathSpeed.h"
#include "RecordingController.h"
#include "TableDelegates.h"
#include "TableStatusLine.h"
#include "TableUndo.h"
#include "UndoCommands.h"
#include "WholeNumber.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace LayoutKit;
using ArmModes::Command;

namespace {
// Full-size cell for each of the eight edit-grid widgets; fit() swaps the width for
// kNarrowEditWidth and the height for kLowEditHeight independently, so a narrow but not low fit
// gives 166x50.
const QSize kEditCell(170, 50);
constexpr int kNarrowEditWidth = 166;
constexpr int kLowEditHeight = 40;
// Rows the table keeps in view beside the other panels.
constexpr int kRowsWanted = 6;
} // namespace

// Order matters: the buttons and duration field must exist before the RecordingController is given
// them, and relabel, which calls into the controller, runs last.
ActionEditor::ActionEditor(PanelContext &context, ActionDocument &document, QWidget *parent)
    : QWidget(parent), m_context(context), m_document(document), m_group(document.group()) {
    setObjectName(QStringLiteral("actionEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_statusLine = new TableStatusLine(context, document, this);
    layout->addWidget(m_statusLine);
    layout->addWidget(buildTable(), 1);
    layout->addWidget(buildEditPanel());
    // Not kept in a member; as a child of this widget it lives as long as the editor does.
    new TableUndo(context, document, m_table, this);

    m_recording = new RecordingController(context, document, m_record, m_duration, this);

    // The table and the labels follow the group, whatever changed it.
    connect(&m_group, &ActionGroup::markerMoved, this, [this](int row) {
        // A negative row means no marker, and the selection is then left as it is.
        if (row >= 0) m_table->selectRow(row);
    });
    connect(&m_group, &ActionGroup::appended, m_table, &QTableView::scrollToBottom);
    QTabBar &tabs = m_statusLine->tabs();
    // Tab 0 is the shared page and tab 1 the table, the order sharePlaceWith adds them in; with no
    // shared page the tabs mean nothing and are ignored.
    connect(&tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || !m_shared) return;
        showPage(index == 0 ? Page::View : Page::Table);
        emit pageChosen(pageInFront());
    });

    ArmMotion &motion = context.arm().motion();
    connect(&motion, &ArmMotion::teachingChanged, this, &ActionEditor::showTeaching);
    connect(&motion, &ArmMotion::positionRead, this, &ActionEditor::positionRead);
    // A failed position read only reports an error; no row is added.
    connect(&motion, &ArmMotion::positionUnread, this,
            [this] { m_context.tellError(m_context.language().text("read_angle_fail")); });
    connect(&context.language(), &Language::changed, this, &ActionEditor::relabel);
    relabel();
}

QWidget *ActionEditor::buildTable() {
    // The stacked widget, not the table, goes into the layout, so a shared page can later sit
    // beside the table in the same place.
    m_pages = named(new QStackedWidget(this), "tablePages");
    // The columns come after the fonts: every font change makes the header measure all its
    // sections again, which is slow for texts not yet drawn.
    m_table = named(new QTableView(m_pages), "actionList");
    // The same family and size as the rest of the window's texts, so the headers fit their
    // columns whatever the system's default font is.
    QFont tableFont(QStringLiteral("Microsoft YaHei"));
    tableFont.setPixelSize(13);
    m_table->setFont(tableFont);
    QHeaderView *header = m_table->horizontalHeader();
    header->setFont(tableFont);
    // Under the window's style sheet a font set on the header does not reach the viewport the
    // sections are painted on.
    header->viewport()->setFont(tableFont);
    // The model goes in before the per-column settings below, which address header sections that
    // exist only once the header knows the model's columns.
    m_table->setModel(&m_group);
    // Every column shares the spare width except Marker and Time, which start at 30 and 100 pixels
    // and can be dragged.
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(ActionGroup::Marker, QHeaderView::Interactive);
    header->setSectionResizeMode(ActionGroup::Time, QHeaderView::Interactive);
    m_table->setColumnWidth(ActionGroup::Marker, 30);
    m_table->setColumnWidth(ActionGroup::Time, 100);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The default delegate is the one relabel, setRefusedRows and isRowRefused find again through
    // itemDelegate(); the Marker column gets its own.
    auto *cells = new WholeNumberDelegate(m_table);
    m_table->setItemDelegate(cells);
    m_table->setItemDelegateForColumn(ActionGroup::Marker, new MarkerDelegate(m_table));
    // A cell still being edited commits when the window goes; by then it reaches nobody.
    connect(cells, &WholeNumberDelegate::cellEdited, this, &ActionEditor::cellEdited);
    // A click reaches rowClicked, which moves the arm only when the click was in the Marker
    // column.
    connect(m_table, &QTableView::clicked, this, &ActionEditor::rowClicked);
    // Passes on just the row number, which is -1 when the current index becomes invalid.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.row()); });
    m_pages->addWidget(m_table);
    return m_pages;
}

QWidget *ActionEditor::buildEditPanel() {
    m_editPanel = namedPanel(this, "actionwiget", kPanelStyle);
    m_editGrid = new QGridLayout(m_editPanel);
    // Picture buttons are made with their text: one made without has no place for it.
    const Language &language = m_context.language();

    m_teach = imagButton(m_editPanel, "hand.png", language.text("manual"), "white", "h", kEditCell,
                         "manualBtn");
    connect(m_teach, &QPushButton::clicked, this, &ActionEditor::teachClicked);
    m_readPosition = imagButton(m_editPanel, "angle.png", language.text("read_angle"), "white", "h",
                                kEditCell, "readAngleBtn");
    connect(m_readPosition, &QPushButton::clicked, this, &ActionEditor::readPositionClicked);
    m_record = imagButton(m_editPanel, "record.png", language.text("record"), "white", "h",
                          kEditCell, "recordBtn");
    // m_recording is still null here; the lambda reads it only when clicked, after the constructor
    // has made it.
    connect(m_record, &QPushButton::clicked, this, [this] { m_recording->toggle(); });

    m_durationBox = new QWidget(m_editPanel);
    m_durationBox->setFixedSize(kEditCell);
    auto *durationLayout = new QHBoxLayout(m_durationBox);
    durationLayout->setContentsMargins(2, 2, 2, 2);
    m_durationLabel = textLabel(m_durationBox, QString(), kCaptionText, "actionTimeLabel");
    // The field is read as text by rowFromControls, not as a number, so an empty or malformed
    // entry can be caught there.
    m_duration =
        named(new NumberEdit(1000, NumberEdit::kDefaultMax, NumberEdit::kDefaultMin, m_durationBox),
              "actionTimeEdit");
    m_duration->setFixedSize(60, 25);
    durationLayout->addWidget(m_durationLabel);
    durationLayout->addWidget(m_duration);

    m_add = imagButton(m_editPanel, "add.png", language.text("add_action"), "white", "h", kEditCell,
                       "addActionBtn");
    connect(m_add, &QPushButton::clicked, this, &ActionEditor::addRow);
    m_delete = imagButton(m_editPanel, "delete.png", language.text("delete_action"), "white", "h",
                          kEditCell, "deleteActionBtn");
    connect(m_delete, &QPushButton::clicked, this, &ActionEditor::deleteRow);
    m_update = imagButton(m_editPanel, "reset.png", language.text("update_action"), "white", "h",
                          kEditCell, "updateActionBtn");
    connect(m_update, &QPushButton::clicked, this, &ActionEditor::updateRow);
    m_insert = imagButton(m_editPanel, "insert.png", language.text("insert_action"), "white", "h",
                          kEditCell, "insertActionBtn");
    connect(m_insert, &QPushButton::clicked, this, &ActionEditor::insertRow);

    // Two full rows: what makes rows (teach, read back, record, and the time they take), then
    // what edits them.
    m_editGrid->addWidget(m_teach, 0, 0);
    m_editGrid->addWidget(m_readPosition, 0, 1);
    m_editGrid->addWidget(m_record, 0, 2);
    m_editGrid->addWidget(m_durationBox, 0, 3);
    m_editGrid->addWidget(m_add, 1, 0);
    m_editGrid->addWidget(m_delete, 1, 1);
    m_editGrid->addWidget(m_update, 1, 2);
    m_editGrid->addWidget(m_insert, 1, 3);
    return m_editPanel;
}

// An invalid current index yields row -1.
int ActionEditor::currentRow() const {
    return m_table->currentIndex().row();
}

// The index is taken in the Index column, so rowClicked never treats it as a marker click and
// never moves the arm; it still marks the row and emits rowChosen. An out-of-range row gives an
// invalid index, which rowClicked ignores.
void ActionEditor::pickRow(int row) {
    const QModelIndex index = m_group.index(row, ActionGroup::Index);
    m_table->setCurrentIndex(index);
    m_table->scrollTo(index);
    rowClicked(index);
}

// Unlike pickRow this checks the range itself and touches neither selection nor marker.
void ActionEditor::scrollToRow(int row) {
    if (row >= 0 && row < m_group.size()) m_table->scrollTo(m_group.index(row, ActionGroup::Index));
}

// Passing the page already shared only changes which page is in front. A replaced page is taken
// out of the stack but stays alive for the caller.
void ActionEditor::sharePlaceWith(QWidget *page, Page inFront) {
    if (page == m_shared) {
        if (page) showPage(inFront);
        return;
    }
    if (m_shared) {
        m_pages->removeWidget(m_shared);
        m_shared = nullptr;
    }
    QTabBar &tabs = m_statusLine->tabs();
    // Blocked while tabs are removed and added so currentChanged cannot reach the lambda in the
    // constructor and emit pageChosen for a change the user did not make.
    const QSignalBlocker quiet(&tabs);
    while (tabs.count() > 0)
        tabs.removeTab(0);
    if (!page) {
        tabs.hide();
        m_pages->setCurrentWidget(m_table);
        return;
    }
    m_shared = page;
    // Inserted at index 0, ahead of the table, matching tab 0.
    m_pages->insertWidget(0, page);
    const Language &language = m_context.language();
    tabs.addTab(language.text("tab_view"));
    tabs.addTab(language.text("tab_table"));
    tabs.show();
    showPage(inFront);
}

ActionEditor::Page ActionEditor::pageInFront() const {
    // With no shared page the table is always what is in front.
    return m_shared && m_pages->currentWidget() == m_shared ? Page::View : Page::Table;
}

void ActionEditor::showPage(Page page) {
    // Without a shared page the table is the only page, so there is nothing to switch.
    if (!m_shared) return;
    m_pages->setCurrentWidget(page == Page::View ? m_shared : m_table);
    // Blocked so a programmatic switch is not reported as the user's choice through pageChosen.
    const QSignalBlocker quiet(&m_statusLine->tabs());
    m_statusLine->tabs().setCurrentIndex(page == Page::View ? 0 : 1);
}

void ActionEditor::fit(PanelFit fit) {
    // Unchanged fits return early, so repeated layout passes do not resize the cells again.
    if (fit == m_fit) return;
    m_fit = fit;
    const QSize cell(fit.narrow ? kNarrowEditWidth : kEditCell.width(),
                     fit.low ? kLowEditHeight : kEditCell.height());
    for (QWidget *widget : {static_cast<QWidget *>(m_teach), static_cast<QWidget *>(m_readPosition),
                            static_cast<QWidget *>(m_record), m_durationBox,
                            static_cast<QWidget *>(m_add), static_cast<QWidget *>(m_delete),
                            static_cast<QWidget *>(m_update), static_cast<QWidget *>(m_insert)})
        widget->setFixedSize(cell);
    // A low fit also tightens the grid's margins and row spacing to save height.
    m_editGrid->setContentsMargins(fit.low ? QMargins(6, 4, 6, 4) : QMargins(9, 9, 9, 9));
    m_editGrid->setVerticalSpacing(fit.low ? 4 : 6);
    m_statusLine->fit(fit);
}

int ActionEditor::heightBesidePages() const {
    // Two spacings: one between the status line and the pages, one between the pages and the edit
    // panel; the outer margins were set to zero in the constructor.
    const int spacing = layout()->spacing();
    return m_statusLine->minimumHeight() + spacing + m_editPanel->minimumSizeHint().height() +
           spacing;
}

int ActionEditor::tableWantedHeight() const {
    // Header height plus kRowsWanted rows at the default row height plus the frame on top and
    // bottom; a 25-pixel header with 30-pixel rows and a 1-pixel frame gives 25 + 180 + 2 = 207.
    return m_table->horizontalHeader()->sizeHint().height() +
           kRowsWanted * m_table->verticalHeader()->defaultSectionSize() +
           2 * m_table->frameWidth();
}

// ---- making and editing rows: every change goes through the undo stack, whose commands do
// the work (UndoCommands.h) ----

std::optional<ActionRow> ActionEditor::rowFromControls() {
    // The raw text is passed on to ActionGroup::make so the row keeps the time as typed.
    const QString durationText = m_duration->text();
    const std::optional<int> duration = WholeNumber::parse(durationText);
    if (!duration) {
        // An empty field would otherwise become a zero-length move in the group.
        m_context.tellInfo(m_context.language().text("duration_invalid"));
        return std::nullopt;
    }
    const ArmMotion &motion = m_context.arm().motion();
    ActionInfo action;
    action.duration = *duration;
    // The position, nozzle angle and suction come from the arm's motion state, not from the table;
    // suction is stored as 1 or 0.
    const ArmPosition at = motion.working();
    action.xValue = at.x;
    action.yValue = at.y;
    action.zValue = at.z;
    action.nozzleValue = motion.nozzleAngle();
    action.suck = motion.suctionOn() ? 1 : 0;
    return ActionGroup::make(action, durationText);
}

bool ActionEditor::refusesEdit(Edit edit) {
    // Adding maps to AddRow and every other edit to EditTable, so the two can be allowed
    // separately.
    return m_context.refused(edit == Edit::Add ? Command::AddRow : Command::EditTable);
}

void ActionEditor::addRow() {
    // Refusal is asked first, so a refused add shows no duration notice.
    if (refusesEdit(Edit::Add)) return;
    if (const std::optional<ActionRow> row = rowFromControls())
        m_document.undoStack().push(new AddRowCommand(m_group, *row));
}

void ActionEditor::insertRow() {
    if (refusesEdit()) return;
    const std::optional<ActionRow> row = rowFromControls();
    if (!row) return;
    // With no current row the new row goes to the top, index 0.
    m_document.undoStack().push(new InsertRowCommand(m_group, std::max(currentRow(), 0), *row));
}

void ActionEditor::updateRow() {
    if (refusesEdit()) return;
    const int r = currentRow();
    // An update needs a current row; without one nothing is read or pushed.
    if (r < 0) return;
    const std::optional<ActionRow> row = rowFromControls();
    if (!row) return;
    m_document.undoStack().push(new UpdateRowCommand(m_group, r, *row));
}

void ActionEditor::deleteRow() {
    // With no row to delete nothing changes, so nothing becomes unsaved.
    const int row = currentRow();
    // The range is checked before refusal is asked.
    if (row < 0 || row >= m_group.size()) return;
    if (refusesEdit()) return;
    m_document.undoStack().push(new DeleteRowCommand(m_group, row));
}

void ActionEditor::rowClicked(const QModelIndex &index) {
    if (!index.isValid()) return;
    const int r = currentRow();
    Console::printLine(QString::number(m_table->currentIndex().column()));
    // The marker's click moves the arm: not while a hand moves it for a recording, nor while
    // a run moves it.
    if (index.column() == ActionGroup::Marker && r >= 0 && !m_context.refused(Command::MoveToRow))
        moveArmToRow(r);
    m_group.setMarkedRow(r); // the table selects the row as the marker moves
    emit rowChosen(r);
}

void ActionEditor::moveArmToRow(int r) {
    // The row's action is copied out before the arm is asked to move.
    if (r < 0 || r >= m_group.size()) return;
    const ActionInfo row = m_group.at(r).action;
    Arm &arm = m_context.arm();
    // With an arm, the labels and the nozzle follow its answer: a move it refuses leaves them,
    // and the nozzle, as they were. Without one, the controls simply take the row.
    if (!arm.isOpen()) emit rowTakenWithoutArm({row.xValue, row.yValue, row.zValue});
    // The move is asked for in both cases; with no arm open the signal above has already updated
    // the controls.
    arm.motion().moveToRow(row);
}

void ActionEditor::cellEdited(int row, int column, const QString &text) {
    // Refusal comes first, so a refused edit reports nothing about the text itself.
    if (refusesEdit()) return; // the cell keeps its value
    if (row < 0 || row >= m_group.size()) return;
    const char *refusalKey = nullptr;
    // Each kind of refusal picks its own message key; NotWholeNumber and NotEditable share the
    // general one.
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
        // Messages count rows from 1, so an error in row 0 names row 1.
        m_context.tellError(m_context.language().text(refusalKey, QString::number(row + 1)));
        return;
    }
    // Only text that passed check gets here; the whole changed row is pushed as an update labelled
    // with the edit_cell key.
    const std::optional<ActionRow> after = ActionGroup::withCell(m_group.at(row), column, text);
    m_document.undoStack().push(
        new UpdateRowCommand(m_group, row, *after, QStringLiteral("edit_cell")));
}

// ---- teaching by hand and reading the position back ----

void ActionEditor::teachClicked() {
    // The button's colour does not change here; it follows teachingChanged through showTeaching.
    if (m_context.refused(Command::Teach)) return;
    m_context.arm().motion().teach();
}

void ActionEditor::showTeaching(bool on) {
    // Yellow while teaching by hand is on, white otherwise.
    m_teach->setBackground(on ? QStringLiteral("yellow") : QStringLiteral("white"));
}

void ActionEditor::readPositionClicked() {
    // Refused while recording: its row would land in the middle of the recording.
    if (m_context.refused(Command::ReadPosition)) return;
    // The result comes back later through positionRead or positionUnread, connected in the
    // constructor.
    m_context.arm().motion().readPosition();
}

void ActionEditor::positionRead(const ArmPosition &at) {
    // The time, nozzle and suction come from the controls; only the position is replaced by the
    // one read.
    std::optional<ActionRow> row = rowFromControls();
    if (!row) return;
    // The row records where the arm was taught; the arm object starts the next jog there.
    row->action.xValue = at.x;
    row->action.yValue = at.y;
    row->action.zValue = at.z;
    m_document.undoStack().push(new AddRowCommand(m_group, *row));
}

void ActionEditor::relabel() {
    const Language &language = m_context.language();
    // The record button is not listed; its text belongs to the recording controller, relabelled
    // below.
    const std::pair<ImagButton *, const char *> buttons[] = {
        {m_teach, "manual"},         {m_readPosition, "read_angle"}, {m_add, "add_action"},
        {m_delete, "delete_action"}, {m_update, "update_action"},    {m_insert, "insert_action"}};
    for (const auto &[button, key] : buttons)
        button->setText(language.text(key));
    m_recording->relabel();
    m_durationLabel->setText(language.text("action_time"));
    m_duration->setAccessibleName(language.text("action_time"));
    // The first column, the marker, has no heading; Index, X, Y and Z stay untranslated.
    m_group.setHeaderTexts({QString(), QStringLiteral("Index"), language.text("duration_ms"),
                            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                            language.text("nozzle_angle"), language.text("nozzle_status")});
    m_table->setAccessibleName(language.text("table_name"));
    if (auto *cells = qobject_cast<WholeNumberDelegate *>(m_table->itemDelegate())) {
        cells->setSpeedWarningTip(
            language.text("view_warning_row", QString::number(PathSpeed::kWarningMmPerS, 'f', 0)));
        cells->setRefusedTip(language.text("row_refused_tip"));
    }
}

void ActionEditor::setRefusedRows(const QSet<int> &rows) {
    if (auto *cells = qobject_cast<WholeNumberDelegate *>(m_table->itemDelegate())) {
        cells->setRefusedRows(rows);
        // The refused rows live in the delegate, not the model, so the view would not repaint them
        // by itself.
        m_table->viewport()->update();
    }
}

bool ActionEditor::isRowRefused(int row) const {
    const auto *cells = qobject_cast<const WholeNumberDelegate *>(m_table->itemDelegate());
    // False when the default delegate is not a WholeNumberDelegate.
    return cells && cells->isRefused(row);
}
