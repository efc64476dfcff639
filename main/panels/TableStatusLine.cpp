#include "TableStatusLine.h"

#include "ActionDocument.h"
#include "Language.h"
#include "LayoutKit.h"
#include "PanelContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTabBar>
#include <QUndoStack>

using namespace LayoutKit;

namespace {
const QSize kTotalBox(90, 35);
const QSize kLowTotalBox(90, 26);
constexpr int kHeight = 40;
constexpr int kLowHeight = 30;
const QString kTotalBoxStyle =
    QStringLiteral("#totaltimewidget{background:#f99100;border-radius:%1px;}");
// How long the save reminder takes to slide across its slot and back.
constexpr int kReminderSlideMs = 10000;

// The file's path, shortened in its middle where the line is too narrow for it: the folder's
// start and the file's name stay in view. text() is always the whole path.
class PathLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // As wide as the path where there is room, and as narrow as need be where there is not.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }
};
} // namespace

TableStatusLine::TableStatusLine(PanelContext &context, ActionDocument &document, QWidget *parent)
    : QWidget(parent), m_context(context), m_document(document),
      m_tabs(named(new QTabBar(this), "viewTabs")),
      m_path(named(new PathLabel(this), "filePathLabel")),
      m_reminderSlot(named(new QWidget(this), "saveTipWidget")),
      m_reminder(textLabel(m_reminderSlot, QString(),
                           kFont + QStringLiteral("font-size:18px;color:red;"), "saveTipLabel")),
      m_reminderSlide(new QPropertyAnimation(m_reminder, "pos", this)),
      m_totalLabel(textLabel(this, QString(), kCaptionText, "totalTimeLabel1")),
      m_totalBox(namedPanel(this, "totaltimewidget",
                            QStringLiteral("background:#f99100;border-radius:15px;"))),
      m_total(textLabel(m_totalBox, QStringLiteral("0s"), kCaptionText, "totalTimeLabel")) {
    setObjectName(QStringLiteral("filePathWidget"));
    setFixedHeight(kHeight);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab{") + kFont +
                          QStringLiteral("font-size:14px;padding:4px 14px;}"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->hide();
    line->addWidget(m_tabs);

    m_path->setStyleSheet(kFont + QStringLiteral("font-size:12px;color:black;"));
    line->addWidget(m_path);
    // What the path leaves: the reminder slides across it.
    line->addWidget(m_reminderSlot, 1);
    // Hidden until reminding; it takes the size of its text when shown.
    m_reminder->hide();
    m_reminderSlide->setObjectName(QStringLiteral("saveTipAnimation"));
    m_reminderSlide->setKeyValueAt(0, QPoint(0, 0));
    m_reminderSlide->setKeyValueAt(0.5, QPoint(0, 0));
    m_reminderSlide->setKeyValueAt(1, QPoint(0, 0));
    m_reminderSlide->setDuration(kReminderSlideMs);
    m_reminderSlide->setLoopCount(-1);
    m_reminderSlide->setEasingCurve(QEasingCurve::Linear);
    m_reminderSlide->start(); // it runs while hidden too: shown, it is somewhere on its way
    new ResizeWatcher({m_reminderSlot, m_reminder}, [this] { setReminderTravel(); });

    line->addWidget(m_totalLabel);
    m_totalBox->setFixedSize(kTotalBox);
    auto *boxLayout = new QHBoxLayout(m_totalBox);
    boxLayout->setContentsMargins(4, 0, 4, 0);
    boxLayout->addWidget(m_total, 0, Qt::AlignHCenter);
    line->addWidget(m_totalBox);

    ActionGroup &group = document.group();
    connect(&group, &ActionGroup::pathChanged, this, &TableStatusLine::showPath);
    connect(&group, &ActionGroup::totalChanged, this, &TableStatusLine::showTotal);
    connect(&document.undoStack(), &QUndoStack::indexChanged, this, &TableStatusLine::showTotal);
    connect(&document, &ActionDocument::saveReminder, this, &TableStatusLine::showReminder);
    connect(&context.language(), &Language::changed, this, &TableStatusLine::relabel);
    relabel();
}

void TableStatusLine::fit(PanelFit fit) {
    const QSize total = fit.low ? kLowTotalBox : kTotalBox;
    m_totalBox->setFixedSize(total);
    m_totalBox->setStyleSheet(kTotalBoxStyle.arg(fit.low ? total.height() / 2 : 15));
    setFixedHeight(fit.low ? kLowHeight : kHeight);
}

void TableStatusLine::showPath(const QString &path) {
    m_path->setText(path);
    m_path->setToolTip(path);
}

void TableStatusLine::showReminder(bool show) {
    if (show) m_reminder->adjustSize();
    m_reminder->setVisible(show);
}

void TableStatusLine::setReminderTravel() {
    // Across its slot and back, whatever width the slot has.
    const int travel = qMax(0, m_reminderSlot->width() - m_reminder->width());
    m_reminderSlide->setKeyValueAt(0.5, QPoint(travel, 0));
}

void TableStatusLine::showTotal() {
    m_total->setText(QString::number(double(m_document.group().totalMs()) / 1000.0, 'f', 3) +
                     QLatin1Char('s'));
}

void TableStatusLine::relabel() {
    const Language &language = m_context.language();
    m_totalLabel->setText(language.text("total_duration"));
    m_reminder->setText(language.text("save_file_tips"));
    m_reminder->adjustSize();
    if (m_tabs->count() == 2) {
        m_tabs->setTabText(0, language.text("tab_view"));
        m_tabs->setTabText(1, language.text("tab_table"));
    }
    m_tabs->setAccessibleName(language.text("tabs_name"));
}
