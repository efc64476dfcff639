/*
 * Builds a white dialog with a frameless text browser above a Close button; setTexts puts in the
 * title and rich text of the current language.
 */
#include "HelpDialog.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 560;
constexpr int kHeight = 620;
} // namespace

HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent), m_text(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpDialog"));
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setOpenExternalLinks(false);
    m_text->setFrameShape(QFrame::NoFrame);
    // A default style sheet applies to HTML set afterwards, so it has to be in place before
    // setTexts.
    m_text->document()->setDefaultStyleSheet(QStringLiteral(
        "h3 { color: rgb(249,144,0); margin-top: 12px; }"
        "td { padding: 2px 10px 2px 0; } .key { font-weight: bold; color: rgb(80,80,80); }"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role, so it and Escape both reject the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    setStyleSheet(QStringLiteral("QDialog { background: white; } QTextBrowser { font-family: "
                                 "'Microsoft YaHei'; font-size: 14px; color: rgb(51,51,51); }"));
    // Only the starting size; the user may resize.
    resize(kWidth, kHeight);
}

void HelpDialog::setTexts(const QString &title, const QString &body) {
    setWindowTitle(title);
    // Replaces the whole text each time, so a language change leaves nothing of the old one.
    m_text->setHtml(body);
}
