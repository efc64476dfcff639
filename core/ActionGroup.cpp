/*
 * A Qt table model over a vector of ActionRow: a marker column, an index column counted from 1,
 * and six value columns that field() maps onto ActionInfo. Edits run through setData, withCell and
 * check, then replace. Each change emits dataChanged for the row and for the time cell of the row
 * after it, whose speed warning depends on the move from the row above. insert, remove and reset
 * keep m_marked on the same row and emit totalChanged. Static helpers convert between rows and the
 * six texts of ActionFile::Row.
 */
#include "ActionGroup.h"

#include "PathSpeed.h"
#include "WholeNumber.h"

#include <algorithm>

namespace {
// The one mapping of value columns to the action's fields.
int *field(ActionInfo &a, int column) {
    // Only Time through Suction map to a field; every other column gives nullptr, so callers test
    // isValueColumn first.
    switch (column) {
    case ActionGroup::Time:
        return &a.duration;
    case ActionGroup::X:
        return &a.xValue;
    case ActionGroup::Y:
        return &a.yValue;
    case ActionGroup::Z:
        return &a.zValue;
    case ActionGroup::Angle:
        return &a.nozzleValue;
    case ActionGroup::Suction:
        return &a.suck;
    default:
        return nullptr;
    }
}

// Takes a copy because field() needs a non-const action; the column must be a value column, since
// the pointer is dereferenced unchecked.
int valueOf(ActionInfo a, int column) {
    return *field(a, column);
}

bool isValueColumn(int column) {
    // Relies on Time, X, Y, Z, Angle and Suction being contiguous in the Column enum.
    return column >= ActionGroup::Time && column <= ActionGroup::Suction;
}

// Only ASCII digits count, so "-5", "+5" and " 5" are refused, and so is the empty text.
bool digitsOnly(const QString &text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}
} // namespace

// One empty header per column, so headerData and setHeaderData can index any section from the
// start.
ActionGroup::ActionGroup(QObject *parent) : QAbstractTableModel(parent) {
    for (int c = 0; c < ColumnCount; ++c)
        m_headers.append(QString());
}

int ActionGroup::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

int ActionGroup::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ActionGroup::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return QVariant();
    const int row = index.row();
    const int column = index.column();
    const bool marked = column == Marker && row == m_marked;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == Marker) return QVariant();
        // The number is derived from the position, not stored, so insert and remove must re-emit
        // every number below the change.
        if (column == Index) return QString::number(row + 1);
        return cellText(m_rows.at(row), column);
    case Qt::TextAlignmentRole:
        // Only the marked marker cell gets an alignment; other marker cells have no content.
        if (column == Marker && !marked) return QVariant();
        return int(Qt::AlignCenter);
    case MarkedRole:
        return marked;
    case SpeedWarningRole:
        return column == Time && asksTooFast(row);
    default:
        return QVariant();
    }
}

bool ActionGroup::asksTooFast(int row) const {
    // Row 0 has no predecessor and so no move to judge; rows out of range give false.
    if (row <= 0 || row >= m_rows.size()) return false;
    const ActionInfo &from = m_rows.at(row - 1).action;
    const ActionInfo &to = m_rows.at(row).action;
    // The move runs from the previous row's x, y, z to this row's, over this row's duration.
    return PathSpeed::isWarning(PathSpeed::speed(
        QVector3D(float(from.xValue), float(from.yValue), float(from.zValue)),
        QVector3D(float(to.xValue), float(to.yValue), float(to.zValue)), to.duration));
}

bool ActionGroup::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size()) return false;
    const std::optional<ActionRow> changed =
        withCell(m_rows.at(index.row()), index.column(), value.toString());
    if (!changed) return false;
    // replace emits the row and total changes that setData would otherwise have to.
    replace(index.row(), *changed);
    return true;
}

Qt::ItemFlags ActionGroup::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    switch (index.column()) {
    case Marker:
        // The marked cell is not selected with its row, so the marker stays plain to see.
        return index.row() == m_marked ? Qt::ItemIsEnabled
                                       : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Index:
        return Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
}

QVariant ActionGroup::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QVariant();
    return m_headers.at(section);
}

bool ActionGroup::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) ||
        section < 0 || section >= ColumnCount)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

void ActionGroup::setHeaderTexts(const QStringList &texts) {
    for (int c = 0; c < ColumnCount; ++c)
        m_headers[c] = c < texts.size() ? texts.at(c) : QString();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QVector<ActionInfo> ActionGroup::actions() const {
    QVector<ActionInfo> out;
    out.reserve(m_rows.size());
    for (const ActionRow &row : m_rows)
        out.append(row.action);
    return out;
}

qint64 ActionGroup::totalMs() const {
    qint64 total = 0;
    // Summed in qint64, so many durations near int's maximum cannot overflow.
    for (const ActionRow &row : m_rows)
        total += row.action.duration;
    return total;
}

void ActionGroup::insert(int row, const ActionRow &content) {
    row = qBound(0, row, m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, content);
    // A marker at or below the insertion point moves with its row: marker on 2, insert at 2,
    // marker now 3.
    if (m_marked >= row) ++m_marked;
    endInsertRows();
    // The numbers below the new row moved on by one, and the row after it has a new move.
    if (row + 1 < m_rows.size())
        emit dataChanged(index(row + 1, Index), index(m_rows.size() - 1, Time));
    emit totalChanged(totalMs());
}

void ActionGroup::append(const ActionRow &content) {
    insert(m_rows.size(), content);
    emit appended(m_rows.size() - 1);
}

void ActionGroup::remove(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    // Removing the marked row clears the marker; a marker further down moves up by one.
    if (m_marked == row)
        m_marked = -1;
    else if (m_marked > row)
        --m_marked;
    endRemoveRows();
    // Rows from the removed index on have new numbers, and the row now at that index has a new
    // predecessor, so its warning may change.
    if (row < m_rows.size()) emit dataChanged(index(row, Index), index(m_rows.size() - 1, Time));
    emit totalChanged(totalMs());
}

void ActionGroup::replace(int row, const ActionRow &content) {
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row] = content;
    emitRowChanged(row);
    emit totalChanged(totalMs());
}

void ActionGroup::reset(const QVector<ActionRow> &rows, int markedRow) {
    beginResetModel();
    m_rows = rows;
    // An out-of-range markedRow, including one past the new rows, becomes -1.
    m_marked = markedRow >= 0 && markedRow < m_rows.size() ? markedRow : -1;
    endResetModel();
    emit markerMoved(m_marked);
    emit totalChanged(totalMs());
}

void ActionGroup::setMarkedRow(int row) {
    if (row < 0 || row >= m_rows.size()) row = -1;
    const int before = m_marked;
    m_marked = row;
    // Both the old and new marker rows are redrawn; the old one only when it differs.
    if (before >= 0 && before != row) emitRowChanged(before);
    if (row >= 0) emitRowChanged(row);
    emit markerMoved(row);
}

void ActionGroup::setPath(const QString &path) {
    if (path == m_path) return;
    m_path = path;
    emit pathChanged(path);
}

QString ActionGroup::cellText(const ActionRow &row, int column) {
    // A time kept as typed, such as "007", takes precedence over the plain number.
    if (column == Time && !row.timeText.isEmpty()) return row.timeText;
    if (!isValueColumn(column)) return QString();
    return QString::number(valueOf(row.action, column));
}

ActionGroup::Refusal ActionGroup::check(int column, const QString &text) {
    if (!isValueColumn(column)) return Refusal::NotEditable;
    const std::optional<int> value = WholeNumber::parse(text);
    switch (column) {
    case Time:
        // Time needs both a whole number and digits only, so negative or signed times are refused.
        return value && digitsOnly(text) ? Refusal::None : Refusal::Time;
    case Angle:
        // 90 is accepted and 91 refused as Angle, inclusive at both ends.
        return value && *value >= kMinAngle && *value <= kMaxAngle ? Refusal::None : Refusal::Angle;
    case Suction:
        return value && (*value == 0 || *value == 1) ? Refusal::None : Refusal::Suction;
    default:
        return value ? Refusal::None : Refusal::NotWholeNumber;
    }
}

std::optional<ActionRow> ActionGroup::withCell(const ActionRow &row, int column,
                                               const QString &text) {
    // Once check passes, parse is known to succeed, so the optional below is dereferenced
    // directly.
    if (check(column, text) != Refusal::None) return std::nullopt;
    ActionRow changed = row;
    *field(changed.action, column) = *WholeNumber::parse(text);
    // Rebuilt through make so timeText is kept only when it differs: "007" keeps it, while "7"
    // clears it.
    if (column == Time) changed = make(changed.action, text);
    return changed;
}

ActionRow ActionGroup::make(const ActionInfo &action, const QString &timeText) {
    ActionRow row{action, QString()};
    // A time text equal to the plain number is dropped, so two rows that show the same time
    // compare equal.
    if (!timeText.isEmpty() && timeText != QString::number(action.duration))
        row.timeText = timeText;
    return row;
}

ActionFile::Row ActionGroup::texts(const ActionRow &row) {
    return {cellText(row, Time), cellText(row, X),     cellText(row, Y),
            cellText(row, Z),    cellText(row, Angle), cellText(row, Suction)};
}

ActionRow ActionGroup::fromTexts(const ActionFile::Row &texts, bool *allWhole) {
    // Indexed by c - Time, in the same order as the columns Time through Suction.
    const QString *cells[] = {&texts.duration, &texts.x,      &texts.y,
                              &texts.z,        &texts.nozzle, &texts.suck};
    ActionInfo action;
    bool whole = true;
    for (int c = Time; c <= Suction; ++c) {
        const std::optional<int> value = WholeNumber::parse(*cells[c - Time]);
        // A text that does not parse leaves the field's default, for instance a duration of 1000,
        // and clears whole.
        whole = whole && value;
        if (value) *field(action, c) = *value;
    }
    if (allWhole) *allWhole = whole;
    // The duration text is kept only when it parses; otherwise the row shows the default duration
    // as a plain number.
    return make(action, WholeNumber::parse(texts.duration) ? texts.duration : QString());
}

void ActionGroup::emitRowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // The row after it moves from it: its warning may change.
    if (row + 1 < m_rows.size()) emit dataChanged(index(row + 1, Time), index(row + 1, Time));
}
