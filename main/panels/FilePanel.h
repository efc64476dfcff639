#pragma once

#include "Dialogs.h"
#include "PanelFit.h"

#include <QWidget>
#include <optional>

class ActionDocument;
class ImagButton;
class PanelContext;
class QMenu;
class QToolButton;

// Action files: open, append and save .rob files (Save and Save As also by their keys), the
// files used last, and keeping the user's work: the question before unsaved changes would be
// lost, the autosave's problems, and offering back a table left by a run that did not end
// cleanly.
class FilePanel final : public QWidget {
    Q_OBJECT
public:
    FilePanel(PanelContext &context, ActionDocument &document, QWidget *parent = nullptr);

    // True when nothing unsaved would be lost: there was none, it was saved, or the user chose
    // to discard it.
    bool mayDiscardChanges();
    // Opens the file at path (with append, adds its rows to the table), as the buttons do
    // after their dialog; false (with a notice) when it was not read.
    bool openPath(const QString &path, bool append);
    // At start: offers back, one by one, tables left by runs that did not end cleanly, until
    // one is restored. A preset answer stands in for the user's.
    void offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer);
    void fit(PanelFit fit);

private:
    void buildRecentButton();
    // Returns false (and shows why) when the text is not a usable action file. path is the
    // file the rows come from.
    bool openText(const QByteArray &text, bool append, const QString &path);
    void open(bool append); // open or append, after the file dialog
    // Writes to the file the table is in; askName (Save As), or a table in no file, asks for
    // a name first. True once the file is written.
    bool save(bool askName);
    void saveClicked(bool askName);
    void fillRecentMenu();
    // Opens a recent file; one that is gone leaves the list with a notice.
    void openRecent(const QString &path);
    // A file was opened or saved: its folder and the recent files remember it.
    void remember(const QString &path);
    // The autosave failed (error says why; told once) or, error empty, works again.
    void showAutosaveProblem(const QString &error);
    void relabel();

    PanelContext &m_context;
    ActionDocument &m_document;
    ImagButton *m_open;
    ImagButton *m_save;
    ImagButton *m_append;
    QToolButton *m_recentButton = nullptr;
    QMenu *m_recent = nullptr;
    PanelFit m_fit;
};
