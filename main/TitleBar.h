#pragma once

#include <QWidget>

class Language;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The window's own title bar, drawn over the whole width: the logo (the maker's web site), the
// title with the file's name, the language box and the connection, the console's switch, help,
// and the minimise, maximise and close buttons. Pressed anywhere else, it drags the window.
class TitleBar final : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(Language &language, QWidget *parent = nullptr);

    // The port selector and its picture, beside the language box; made under this bar.
    void addConnection(QWidget *connection);
    void setTitle(const QString &title);
    // The console's switch follows the console, however it was shown or hidden.
    void showConsoleShown(bool shown);

signals:
    void websiteRequested();
    void helpRequested();
    // The console's switch was pressed: shown is what the user asks for.
    void consoleRequested(bool shown);
    void minimizeRequested();
    void maximizeRequested();
    void closeRequested();

private:
    void relabel();

    Language &m_language;
    QPushButton *m_logo;
    QLabel *m_title;
    QComboBox *m_languages;
    QPushButton *m_console;
    QPushButton *m_help;
    QPushButton *m_minimize;
    QPushButton *m_maximize;
    QPushButton *m_close;
    QHBoxLayout *m_connectionRow;
};
