#pragma once

#include <QObject>

class ConsolePanel;
class PanelContext;
struct ConsoleAnswer;
struct LinkTraffic;

// Joins the console to the arm and the window: the line's traffic into its log, in the order it
// crossed; a statement the user typed to the arm's console, or its refusal as a notice in the
// console and over the window; what became of an answer that did not come. It also keeps whether
// the console is shown, as the user left it last time.
class ConsoleController final : public QObject {
    Q_OBJECT
public:
    ConsoleController(PanelContext &context, ConsolePanel &panel, QObject *parent = nullptr);

    bool isShown() const { return m_shown; }
    // Shows or hides the console and keeps the choice for the next start.
    void setShown(bool shown);
    void toggle() { setShown(!m_shown); }

signals:
    void shownChanged(bool shown);

private:
    void crossed(const LinkTraffic &crossing);
    void send(const QString &statement);
    void answered(const ConsoleAnswer &answer);

    PanelContext &m_context;
    ConsolePanel &m_panel;
    bool m_shown = false;
};
