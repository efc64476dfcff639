/*
 * Two item delegates for the action table. WholeNumberDelegate gives in-place line edits a
 * validator that only lets through text WholeNumber::canBecome accepts. When an edit is committed
 * it emits cellEdited instead of writing to the model. When tinting and when showing tooltips, it
 * puts the refused rows it was handed ahead of the model's SpeedWarningRole. MarkerDelegate draws
 * the play icon in the cell of any row whose MarkedRole is true.
 */
#include "TableDelegates.h"

#include "ActionGroup.h"
#include "PictureLoader.h"
#include "WholeNumber.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace {
// Lets through whatever is a whole number or on the way to one; what never could be is not
// typed at all. An unfinished cell is still refused when the table is read out.
class WholeNumberValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate is never returned: any text canBecome allows counts as Acceptable, so the edit
    // may be committed with it, and any other text is refused keystroke by keystroke. The cursor
    // position is ignored.
    State validate(QString &input, int &) const override {
        return WholeNumber::canBecome(input) ? Acceptable : Invalid;
    }
};
} // namespace

QWidget *WholeNumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const {
    // The base class picks the editor from the cell's data, so only a line edit gets the validator
    // and centring; any other editor is returned as it came.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setValidator(new WholeNumberValidator(line));
        line->setAlignment(Qt::AlignCenter);
    }
    return editor;
}

void WholeNumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const {
    // Any editor other than a line edit falls back to the base class and writes straight into the
    // model.
    const auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Comparing with the cell's EditRole text means committing "12" over a cell that already shows
    // 12 emits nothing.
    if (line->text() != index.data(Qt::EditRole).toString())
        emit cellEdited(index.row(), index.column(), line->text());
}

void WholeNumberDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A row that is both refused and speed-warned is tinted orange: the refusal wins.
    if (m_refusedRows.contains(index.row()))
        option->backgroundBrush = QColor(255, 226, 178); // the window's orange, pale
    else if (index.data(ActionGroup::SpeedWarningRole).toBool())
        option->backgroundBrush = QColor(252, 214, 216); // the view's warning red, pale
}

bool WholeNumberDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
    // This keeps the same order as the tinting. Returning true keeps the base class from also
    // showing the cell's own tooltip.
    if (event && event->type() == QEvent::ToolTip && m_refusedRows.contains(index.row())) {
        QToolTip::showText(event->globalPos(), m_refusedTip, view);
        return true;
    }
    if (event && event->type() == QEvent::ToolTip &&
        index.data(ActionGroup::SpeedWarningRole).toBool()) {
        QToolTip::showText(event->globalPos(), m_speedWarningTip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void MarkerDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(ActionGroup::MarkedRole).toBool()) return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = PictureLoader::icon(QStringLiteral("play.png"));
    option->decorationAlignment = Qt::AlignCenter;
    // boundedTo caps each side on its own: a 30 by 14 cell gets an 18 by 14 icon.
    option->decorationSize = option->rect.size().boundedTo(QSize(18, 18));
}
