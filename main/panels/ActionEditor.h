#pragma once

#include "ActionGroup.h"
#include "PanelFit.h"

#include <QSet>
#include <QWidget>
#include <optional>

class ActionDocument;
class ImagButton;
class NumberEdit;
class PanelContext;
class QGridLayout;
class QLabel;
class QModelIndex;
class QStackedWidget;
class QTableView;
class RecordingController;
class TableStatusLine;
struct ArmPosition;

// The action table and its edit buttons: the rows as a table with its status line above it;
// teaching by hand, reading the position back and recording
// a motion; adding, inserting, updating and deleting rows, cells typed over in place, undo and
// redo. Every change goes through the document's undo stack. On a low screen another page (the
// workspace view) shares the table's place, behind a tab.
class ActionEditor final : public QWidget {
    Q_OBJECT
public:
    ActionEditor(PanelContext &context, ActionDocument &document, QWidget *parent = nullptr);

    // The table's current row, -1 when there is none.
    int currentRow() const;
    // As a click on the row's number: it becomes current and marked.
    void pickRow(int row);
    // Brings the row into view, leaving the selection as it is.
    void scrollToRow(int row);
    // The rows whose move the arm refused during the run: tinted, with a tooltip.
    void setRefusedRows(const QSet<int> &rows);
    bool isRowRefused(int row) const;
    RecordingController &recording() const { return *m_recording; }

    // The pages that share the table's place; the table alone needs no tab.
    enum class Page { View, Table };
    // page (the workspace view) shares the table's place, in front when asked; nullptr takes it
    // back out, to be placed elsewhere by the caller.
    void sharePlaceWith(QWidget *page, Page inFront);
    QWidget *sharedPage() const { return m_shared; }
    Page pageInFront() const;
    void showPage(Page page);
    void fit(PanelFit fit);
    // The height the editor needs besides its pages (the line above them, the edit buttons).
    int heightBesidePages() const;
    // The table with rows enough to work with: six, and its header.
    int tableWantedHeight() const;

signals:
    void currentRowChanged(int row);
    // The user clicked a row (or picked it in the view).
    void rowChosen(int row);
    // The user brought a page to the front.
    void pageChosen(Page page);
    // A row's marker was clicked with no arm to confirm the move: the controls take the row
    // as it is (the nozzle does so through the arm's motion), and the position shows it.
    void rowTakenWithoutArm(const ArmPosition &at);

private:
    QWidget *buildTable();
    QWidget *buildEditPanel();
    void placeEditCells();

    // What a new or updated row takes: the position, the nozzle and the time (shown as typed).
    // nullopt, with a notice, when the duration field holds no whole number.
    std::optional<ActionRow> rowFromControls();
    // Rows may still be added while a run plays; every other change waits for its end.
    enum class Edit { Add, Change };
    bool refusesEdit(Edit edit = Edit::Change);
    void addRow();
    void insertRow();
    void updateRow();
    void deleteRow();
    void rowClicked(const QModelIndex &index);
    // A click on a row's marker: the arm, the nozzle and the suction go to that row.
    void moveArmToRow(int row);
    void cellEdited(int row, int column, const QString &text);
    void teachClicked();
    void readPositionClicked();
    void positionRead(const ArmPosition &at);
    void showTeaching(bool on);
    void relabel();

    PanelContext &m_context;
    ActionDocument &m_document;
    ActionGroup &m_group;

    TableStatusLine *m_statusLine = nullptr;

    QStackedWidget *m_pages = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_shared = nullptr;

    QWidget *m_editPanel = nullptr;
    QGridLayout *m_editGrid = nullptr;
    ImagButton *m_teach = nullptr;
    ImagButton *m_readPosition = nullptr;
    ImagButton *m_record = nullptr;
    QWidget *m_durationBox = nullptr;
    QLabel *m_durationLabel = nullptr;
    NumberEdit *m_duration = nullptr;
    ImagButton *m_add = nullptr;
    ImagButton *m_delete = nullptr;
    ImagButton *m_update = nullptr;
    ImagButton *m_insert = nullptr;

    RecordingController *m_recording = nullptr;
    PanelFit m_fit;
};
