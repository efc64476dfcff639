#pragma once

#include <QDialog>

class QTextBrowser;

// A short help: the keys, the modes and what each panel does. F1 and the title bar's "?"
// open it; it follows the language it is given.
class HelpDialog final : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget *parent = nullptr);

    // title and body (simple rich text) in the current language.
    void setTexts(const QString &title, const QString &body);

private:
    QTextBrowser *m_text;
};
