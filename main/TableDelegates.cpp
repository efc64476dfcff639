#include "TableDelegates.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

QWidget *WholeNumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const {
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        static const QRegularExpression kWholeNumber(QStringLiteral("\\s*[+-]?\\d{0,9}\\s*"));
        line->setValidator(new QRegularExpressionValidator(kWholeNumber, line));
        line->setAlignment(Qt::AlignCenter);
    }
    return editor;
}

void WholeNumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const {
    const auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (line->text() != index.data(Qt::EditRole).toString())
        emit cellEdited(index.row(), index.column(), line->text());
}

void CentredIconDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationAlignment = Qt::AlignCenter;
    option->decorationSize = option->rect.size().boundedTo(QSize(18, 18));
}
