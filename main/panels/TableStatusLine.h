#pragma once

#include "PanelFit.h"

#include <QWidget>

class ActionDocument;
class PanelContext;
class QLabel;
class QPropertyAnimation;
class QTabBar;

// The line above the action table: the tabs when another page shares the table's place, the
// file the table is in, the reminder to save it (sliding across its slot) and the total time.
class TableStatusLine final : public QWidget {
    Q_OBJECT
public:
    TableStatusLine(PanelContext &context, ActionDocument &document, QWidget *parent = nullptr);

    // Hidden until a page shares the table's place; the editor fills it.
    QTabBar &tabs() const { return *m_tabs; }
    void fit(PanelFit fit);

private:
    void showPath(const QString &path);
    void showReminder(bool show);
    void setReminderTravel();
    void showTotal();
    void relabel();

    PanelContext &m_context;
    ActionDocument &m_document;
    QTabBar *m_tabs;
    QLabel *m_path;
    QWidget *m_reminderSlot;
    QLabel *m_reminder;
    QPropertyAnimation *m_reminderSlide;
    QLabel *m_totalLabel;
    QWidget *m_totalBox;
    QLabel *m_total;
};
