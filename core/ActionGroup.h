#pragma once

#include "ActionFile.h"
#include "ActionInfo.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One row of the group: the action, and its time as typed where that differs from the plain
// number (a time typed with a leading zero keeps it in its cell and in a recovery file).
struct ActionRow {
    ActionInfo action;
    QString timeText; // empty: the plain number

    bool operator==(const ActionRow &o) const {
        return action == o.action && timeText == o.timeText;
    }
    bool operator!=(const ActionRow &o) const { return !(*this == o); }
};

// The action group: the truth for everything saved, uploaded, totalled and recovered. The
// table is only a view of it. Besides the rows it holds the row with the current-row marker
// and the file the group came from.
class ActionGroup final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Marker, Index, Time, X, Y, Z, Angle, Suction, ColumnCount };
    // True in the marker column of the marked row; the view draws the marker from it.
    static constexpr int MarkedRole = Qt::UserRole + 1;
    // True in the time cell of a row whose move into it the arm cannot follow (PathSpeed).
    static constexpr int SpeedWarningRole = Qt::UserRole + 2;
    static constexpr int kMinAngle = -90;
    static constexpr int kMaxAngle = 90;

    // Why a text typed into a cell is refused.
    enum class Refusal { None, NotWholeNumber, Time, Angle, Suction, NotEditable };

    explicit ActionGroup(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ActionGroup)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A text for a value cell; refused (false, nothing changed) as check() refuses it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    void setHeaderTexts(const QStringList &texts); // one per column, from Marker on

    int size() const { return m_rows.size(); }
    const ActionRow &at(int row) const { return m_rows.at(row); }
    const QVector<ActionRow> &rows() const { return m_rows; }
    QVector<ActionInfo> actions() const; // what is saved and uploaded, in order
    // The move from the row before into row is beyond what the arm can follow; never for the
    // first row, which has no move of its own.
    bool asksTooFast(int row) const;
    qint64 totalMs() const;

    // Rows change one at a time; the marker stays with the row it is on.
    void insert(int row, const ActionRow &content); // row is clamped into 0..size()
    void append(const ActionRow &content);
    void remove(int row); // a row outside the group removes nothing
    void replace(int row, const ActionRow &content);
    // The whole group at once, with its marker (open, append a file, restore).
    void reset(const QVector<ActionRow> &rows, int markedRow);

    int markedRow() const { return m_marked; }
    void setMarkedRow(int row); // a row outside the group clears the marker
    QString path() const { return m_path; }
    void setPath(const QString &path);

    // The text a cell shows; empty for the marker column.
    static QString cellText(const ActionRow &row, int column);
    // Refusal::None when text is a value column's valid content: a time as the time field
    // takes it (digits only), an angle from kMinAngle to kMaxAngle, a suction of 0 or 1, and
    // x, y and z whole numbers.
    static Refusal check(int column, const QString &text);
    // row with the cell of column set from text; nullopt when check() refuses it.
    static std::optional<ActionRow> withCell(const ActionRow &row, int column, const QString &text);
    // A row of the action, its time shown as timeText (blank or the plain number: as is).
    static ActionRow make(const ActionInfo &action, const QString &timeText = QString());
    // The six cell texts, as a recovery file keeps them and the file reader gives them, and
    // back. The values are taken as they are, whatever their range; a text that is no whole
    // number (an unfinished cell kept by an older recovery file) takes the field's default,
    // and *allWhole tells.
    static ActionFile::Row texts(const ActionRow &row);
    static ActionRow fromTexts(const ActionFile::Row &texts, bool *allWhole = nullptr);

signals:
    // Also when set to the row it was on: the view selects that row again.
    void markerMoved(int row);
    void appended(int row);
    void pathChanged(const QString &path);
    // After every change that can change the sum of the times.
    void totalChanged(qint64 ms);

private:
    void emitRowChanged(int row);

    QVector<ActionRow> m_rows;
    int m_marked = -1;
    QString m_path;
    QStringList m_headers;
};
