/*
 * Shows a log of sent statements, received bytes, markers and notices, with filter boxes, copy,
 * clear and an input line with history. New lines go into m_log, and linesAdded starts the
 * single-shot batch timer; showNewLines then draws lines from m_next up to the log's end in time
 * slices, noting each drawn line's number in m_onScreen. dropLinesGone uses those numbers to
 * remove from the top what the log no longer keeps, so view and log agree. Refiltering and
 * clearing reset m_next and the view. Texts come from a replaceable lookup, English by default.
 */
#include "ConsolePanel.h"

#include "LanguageTool.h"
#include "LayoutKit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Pixel size, applied to the log, the prompt and the input.
constexpr int kLogFontPixels = 12;
constexpr int kButtonHeight = 24;
// How many lines go to the screen between two looks at the clock.
constexpr int kLinesPerClockLook = 32;

// The window's greys and orange; the orange darkened and the red deep enough to be read as
// small text on white.
const QColor kSentColour(184, 88, 0);
const QColor kReceivedColour(51, 51, 51);
const QColor kMarkerColour(120, 120, 120);
const QColor kErrorColour(200, 30, 45);
const QColor kTimeColour(155, 155, 155);

using LayoutKit::kFont;
using LayoutKit::named;
// Scoped to the panel by its object name, which the constructor sets; the #consoleHeading selector
// matches the heading's object name.
const QString kPanelStyle =
    QStringLiteral("#consolePanel{background:#e0e0e0;border-radius:10px;}"
                   "QLabel,QCheckBox{") +
    kFont +
    QStringLiteral("font-size:13px;color:#333333;}"
                   "QLabel#consoleHeading{font-size:15px;color:black;}"
                   "QPushButton{background:white;border:1px solid rgb(208,208,208);"
                   "border-radius:6px;color:#333333;padding:0px 12px;") +
    kFont +
    QStringLiteral("font-size:13px;}"
                   "QPushButton:hover{background:rgb(236,236,236);}"
                   "QPushButton:pressed{background:rgb(249,144,0);color:white;}"
                   "QPlainTextEdit,QLineEdit{background:white;border:1px solid rgb(208,208,208);"
                   "border-radius:6px;color:#333333;}"
                   "QLineEdit:focus{border:1px solid rgb(249,144,0);}"
                   "QCheckBox::indicator:checked{background:rgb(249,144,0);"
                   "border:1px solid rgb(231,97,32);border-radius:3px;width:12px;height:12px;}"
                   "QCheckBox::indicator:unchecked{background:white;"
                   "border:1px solid rgb(155,155,155);border-radius:3px;width:12px;height:12px;}");

QFont logFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Where the platform names no fixed font (off screen, some desktops) it gives the ordinary
    // one: a log reads better in columns.
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    // Set after the family, so it holds whether or not the fallback family was chosen.
    font.setPixelSize(kLogFontPixels);
    return font;
}
} // namespace

// Children are made in the initializer list with object names that the style sheet and
// accessibility rely on.
ConsolePanel::ConsolePanel(QWidget *parent)
    : QWidget(parent), m_heading(named(new QLabel(this), "consoleHeading")),
      m_hideMarkers(named(new QCheckBox(this), "consoleHideMarkers")),
      m_hideJogs(named(new QCheckBox(this), "consoleHideJogs")),
      m_copy(named(new QPushButton(this), "consoleCopyBtn")),
      m_clear(named(new QPushButton(this), "consoleClearBtn")),
      m_view(named(new QPlainTextEdit(this), "consoleLog")),
      m_prompt(named(new QLabel(QStringLiteral(">>>"), this), "consolePrompt")),
      m_input(named(new QLineEdit(this), "consoleInput")) {
    setObjectName(QStringLiteral("consolePanel"));
    // A plain QWidget paints a style sheet's background and rounded border only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kPanelStyle);
    buildStyles();

    m_view->setReadOnly(true);
    m_view->setUndoRedoEnabled(false); // a log has nothing to undo; the stack would only grow
    // Each drawn line is one block, so the view never holds more lines than the log's limit.
    m_view->setMaximumBlockCount(ConsoleLog::kLimit);
    m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines with no spaces still wrap at the widget's width.
    m_view->setWordWrapMode(QTextOption::WrapAnywhere);
    m_view->setFont(logFont());
    m_view->setMinimumHeight(80);
    m_prompt->setFont(logFont());
    m_input->setFont(logFont());
    // The filter catches Up and Down for the history before the line edit handles them.
    m_input->installEventFilter(this);
    for (QPushButton *button : {m_copy, m_clear}) {
        button->setFixedHeight(kButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
        // Tab focus only: a click on Copy or Clear leaves the focus in the input line.
        button->setFocusPolicy(Qt::TabFocus);
    }

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(m_heading);
    top->addWidget(m_hideMarkers);
    top->addWidget(m_hideJogs);
    top->addStretch(1);
    top->addWidget(m_copy);
    top->addWidget(m_clear);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(m_prompt);
    bottom->addWidget(m_input, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(m_view, 1);
    column->addLayout(bottom);

    // Single shot: linesAdded and showNewLines start it again as needed.
    m_batch.setSingleShot(true);
    connect(&m_batch, &QTimer::timeout, this, &ConsolePanel::showNewLines);
    connect(m_hideMarkers, &QCheckBox::toggled, this, &ConsolePanel::refilter);
    connect(m_hideJogs, &QCheckBox::toggled, this, &ConsolePanel::refilter);
    connect(m_copy, &QPushButton::clicked, this, &ConsolePanel::copy);
    connect(m_clear, &QPushButton::clicked, this, &ConsolePanel::clear);
    connect(m_input, &QLineEdit::returnPressed, this, &ConsolePanel::enter);

    // English until setTextLookup supplies another lookup.
    m_lookup = [](const char *key) {
        return LanguageTool::getTranslateStr(QStringLiteral("en"), QString::fromLatin1(key));
    };
    retranslate();
}

void ConsolePanel::buildStyles() {
    m_timeFormat.setForeground(kTimeColour);
    // One format per kind, indexed by int(kind), so showNewLines can pick a line's format without
    // a switch.
    for (auto kind : {ConsoleLog::Kind::Sent, ConsoleLog::Kind::Received, ConsoleLog::Kind::Marker,
                      ConsoleLog::Kind::Error, ConsoleLog::Kind::Notice}) {
        QTextCharFormat &format = m_formats[int(kind)];
        format.setForeground(colour(kind));
        // A notice is the program speaking, not the line: it stands out from the Traceback.
        if (kind == ConsoleLog::Kind::Notice) format.setFontWeight(QFont::Bold);
    }
}

const std::vector<const char *> &ConsolePanel::textKeys() {
    // Built once; every key retranslate asks for.
    static const std::vector<const char *> keys = {
        "console_heading",   "console_hide_markers",  "console_hide_markers_tip",
        "console_hide_jogs", "console_hide_jogs_tip", "console_copy",
        "console_copy_tip",  "console_clear",         "console_clear_tip",
        "console_log_name",  "console_input_name",    "console_input_hint",
        "console_input_tip"};
    return keys;
}

QColor ConsolePanel::colour(ConsoleLog::Kind kind) {
    switch (kind) {
    case ConsoleLog::Kind::Sent:
        return kSentColour;
    case ConsoleLog::Kind::Received:
        return kReceivedColour;
    case ConsoleLog::Kind::Marker:
        return kMarkerColour;
    case ConsoleLog::Kind::Error:
    // Errors and notices share the red; notices differ only by being bold.
    case ConsoleLog::Kind::Notice:
        break;
    }
    return kErrorColour;
}

void ConsolePanel::setTextLookup(TextLookup lookup) {
    m_lookup = std::move(lookup);
    retranslate();
}

QString ConsolePanel::text(const char *key) const {
    // An empty lookup gives empty texts rather than failing.
    return m_lookup ? m_lookup(key) : QString();
}

void ConsolePanel::retranslate() {
    m_heading->setText(text("console_heading"));
    m_hideMarkers->setText(text("console_hide_markers"));
    m_hideMarkers->setToolTip(text("console_hide_markers_tip"));
    m_hideMarkers->setAccessibleName(text("console_hide_markers"));
    m_hideJogs->setText(text("console_hide_jogs"));
    m_hideJogs->setToolTip(text("console_hide_jogs_tip"));
    m_hideJogs->setAccessibleName(text("console_hide_jogs"));
    m_copy->setText(text("console_copy"));
    m_copy->setToolTip(text("console_copy_tip"));
    m_copy->setAccessibleName(text("console_copy_tip"));
    m_clear->setText(text("console_clear"));
    m_clear->setToolTip(text("console_clear_tip"));
    m_clear->setAccessibleName(text("console_clear_tip"));
    m_view->setAccessibleName(text("console_log_name"));
    m_input->setAccessibleName(text("console_input_name"));
    m_input->setPlaceholderText(text("console_input_hint"));
    m_input->setToolTip(text("console_input_tip"));
    m_prompt->setAccessibleName(text("console_input_name"));
}

void ConsolePanel::focusInput() {
    m_input->setFocus(Qt::ShortcutFocusReason);
}

void ConsolePanel::setJogDurationMs(int ms) {
    m_log.setJogDurationMs(ms);
}

void ConsolePanel::addSent(const QString &statement, qint64 atMs) {
    // Each add stores the line first; drawing waits for the batch timer.
    m_log.addSent(statement, atMs);
    linesAdded();
}

void ConsolePanel::addReceived(const QByteArray &bytes, qint64 atMs) {
    m_log.addReceived(bytes, atMs);
    linesAdded();
}

void ConsolePanel::showNotice(const QString &text, qint64 atMs) {
    m_log.addNotice(text, atMs);
    linesAdded();
}

void ConsolePanel::linesAdded() {
    // A running timer is left alone, so a burst of lines is drawn once after kBatchMs.
    if (!m_batch.isActive() && m_next < m_log.endNumber()) m_batch.start(kBatchMs);
}

void ConsolePanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Drawing is skipped while hidden, so starting at 0 draws the backlog on the next turn of the
    // event loop.
    m_batch.start(0); // what came while hidden
}

void ConsolePanel::dropLinesGone() {
    // Lines the log no longer keeps leave the screen too, so it shows what Copy gives.
    const auto kept = std::find_if(m_onScreen.begin(), m_onScreen.end(),
                                   [this](qint64 number) { return number >= m_log.firstNumber(); });
    const int gone = int(kept - m_onScreen.begin());
    if (gone == 0) return;
    // When nothing drawn is still kept, clearing is simpler than selecting every block.
    if (kept == m_onScreen.end()) {
        m_view->clear();
    } else {
        QTextCursor cursor(m_view->document());
        // From the start, moving gone blocks forward selects those lines and their separators,
        // leaving the first kept line at the top.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, gone);
        cursor.removeSelectedText();
    }
    m_onScreen.erase(m_onScreen.begin(), kept);
}

void ConsolePanel::showNewLines() {
    // m_next is not advanced, so nothing is lost while hidden.
    if (!isVisible()) return; // shown at the next show
    QElapsedTimer slice;
    slice.start();
    QScrollBar *bar = m_view->verticalScrollBar();
    // Taken before drawing, since new text raises the maximum.
    const bool followEnd = bar->value() >= bar->maximum();
    dropLinesGone();
    // Lines the log dropped before they were drawn are skipped.
    m_next = std::max(m_next, m_log.firstNumber());

    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    int sinceClockLook = 0;
    while (m_next < m_log.endNumber()) {
        const qint64 number = m_next++;
        const ConsoleLog::Line &line = m_log.line(number);
        // A filtered line is still consumed, so it is not looked at again until a refilter.
        if (!m_log.shows(line)) continue;
        // A block is inserted before every line but the first, so the view has no empty leading
        // line.
        if (!m_onScreen.empty()) cursor.insertBlock();
        cursor.insertText(ConsoleLog::timeText(line.atMs) + QLatin1Char(' '), m_timeFormat);
        cursor.insertText(ConsoleLog::sign(line.kind) + QLatin1Char(' ') + line.text,
                          m_formats[int(line.kind)]);
        m_onScreen.push_back(number);
        if (++sinceClockLook == kLinesPerClockLook) {
            sinceClockLook = 0;
            // Stopping here leaves the rest for the next turn of the event loop, started below, so
            // the window stays responsive during a long backlog.
            if (slice.elapsed() >= kSliceMs) break;
        }
    }
    cursor.endEditBlock();
    // Following the newest line unless the user scrolled back to read.
    if (followEnd) bar->setValue(bar->maximum());
    if (m_next < m_log.endNumber()) m_batch.start(0);
}

void ConsolePanel::refilter() {
    // Everything is redrawn from the oldest kept line under the new filter; if hidden, the reset
    // m_next makes the next show do it.
    m_log.setFilter({m_hideMarkers->isChecked(), m_hideJogs->isChecked()});
    m_view->clear();
    m_onScreen.clear();
    m_next = m_log.firstNumber();
    showNewLines();
}

void ConsolePanel::clear() {
    m_log.clear();
    m_view->clear();
    m_onScreen.clear();
    // m_next moves to the end so nothing from before the clear is drawn.
    m_next = m_log.endNumber();
}

void ConsolePanel::copy() {
    // The text comes from the log, not the view.
    QGuiApplication::clipboard()->setText(m_log.copyText());
}

void ConsolePanel::enter() {
    const QString statement = m_input->text();
    // Empty input is neither stored in history nor emitted.
    if (statement.isEmpty()) return;
    m_history.add(statement);
    m_input->clear();
    emit statementEntered(statement);
}

void ConsolePanel::recall(const std::optional<QString> &statement) {
    // No statement from the history leaves the input as it is.
    if (statement) m_input->setText(*statement);
}

bool ConsolePanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        // Up passes the current text to the history along with the request; Down does not.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            recall(m_history.older(m_input->text()));
            // The key is consumed so the line edit does not also move its cursor.
            return true;
        }
        if (key == Qt::Key_Down) {
            recall(m_history.newer());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
