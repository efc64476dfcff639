#pragma once

#include <QSet>
#include <QStyledItemDelegate>

// Cells edited in place accept only what can become a whole number: blanks, a sign, digits.
// A finished edit is not written here but announced, so the window can make it an undoable
// change; an edit that leaves the text as it was announces nothing.
class WholeNumberDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    // A time cell whose move the arm cannot follow is tinted and explains itself by this
    // tooltip.
    void setSpeedWarningTip(const QString &tip) { m_speedWarningTip = tip; }
    // Rows whose move the arm refused during the last run are tinted and say so in a tooltip.
    void setRefusedRows(const QSet<int> &rows) { m_refusedRows = rows; }
    void setRefusedTip(const QString &tip) { m_refusedTip = tip; }
    bool isRefused(int row) const { return m_refusedRows.contains(row); }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

signals:
    void cellEdited(int row, int column, const QString &text) const;

private:
    QString m_speedWarningTip;
    QSet<int> m_refusedRows;
    QString m_refusedTip;
};

// Draws the current-row marker, where the model marks the row, in the middle of its narrow
// cell.
class MarkerDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
