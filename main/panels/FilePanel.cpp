#include "FilePanel.h"

#include "ActionDocument.h"
#include "ActionFile.h"
#include "Console.h"
#include "ImagButton.h"
#include "Language.h"
#include "LayoutKit.h"
#include "PanelContext.h"
#include "RecoveryStore.h"
#include "SettingsController.h"
#include "UndoCommands.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QToolButton>

using namespace LayoutKit;

namespace {
const QString kFilter = QStringLiteral("rob Files (*.rob)");
const QString kSuffix = QStringLiteral("rob");
const QSize kButton(200, 70);
const QSize kLowButton(200, 40);
constexpr int kRecentButtonWidth = 24;
} // namespace

FilePanel::FilePanel(PanelContext &context, ActionDocument &document, QWidget *parent)
    : QWidget(parent), m_context(context), m_document(document),
      m_open(imagButton(this, "open-file.png", context.language().text("open_action"), "white", "v",
                        kButton, "openFileBtn")),
      m_save(imagButton(this, "save-file.png", context.language().text("save_action"), "white", "v",
                        kButton, "saveFileBtn")),
      m_append(imagButton(this, "integ-file.png", context.language().text("integrate_action"),
                          "white", "v", kButton, "integFileBtn")) {
    setObjectName(QStringLiteral("actionfilewidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#actionfilewidget{%1}").arg(kPanelStyle));
    setFixedHeight(kLowerPanelHeight);
    auto *layout = new QVBoxLayout(this);
    for (ImagButton *button : {m_open, m_save, m_append})
        layout->addWidget(button, 0, Qt::AlignHCenter);
    connect(m_open, &QPushButton::clicked, this, [this] { open(false); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveClicked(false); });
    connect(m_append, &QPushButton::clicked, this, [this] { open(true); });
    buildRecentButton();

    // Save and Save As work wherever the focus is in the window.
    auto *saveAs = new QAction(this);
    saveAs->setObjectName(QStringLiteral("saveAsAction"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, this, [this] { saveClicked(true); });
    auto *saveKey = new QAction(this);
    saveKey->setObjectName(QStringLiteral("saveAction"));
    saveKey->setShortcut(QKeySequence::Save);
    connect(saveKey, &QAction::triggered, this, [this] { saveClicked(false); });
    context.window().addActions({saveAs, saveKey});

    connect(&document, &ActionDocument::autosaveProblem, this, &FilePanel::showAutosaveProblem);
    connect(&context.language(), &Language::changed, this, &FilePanel::relabel);
    relabel();
}

void FilePanel::buildRecentButton() {
    // The recent files hang from a narrow drop-down on the Open button's right edge.
    m_recentButton = named(new QToolButton(m_open), "recentBtn");
    m_recentButton->setArrowType(Qt::DownArrow);
    m_recentButton->setAutoRaise(true);
    m_recentButton->setPopupMode(QToolButton::InstantPopup);
    m_recentButton->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"
                                                 "QToolButton::menu-indicator{image:none;}"));
    m_recentButton->setGeometry(m_open->width() - kRecentButtonWidth, 0, kRecentButtonWidth,
                                m_open->height());
    m_recent = new QMenu(m_recentButton);
    m_recent->setObjectName(QStringLiteral("recentMenu"));
    m_recentButton->setMenu(m_recent);
    connect(m_recent, &QMenu::aboutToShow, this, &FilePanel::fillRecentMenu);
    fillRecentMenu();
}

void FilePanel::fit(PanelFit fit) {
    if (fit.low != m_fit.low) {
        setFixedHeight(fit.low ? kLowLowerPanelHeight : kLowerPanelHeight);
        layout()->setContentsMargins(fit.low ? QMargins(6, 4, 6, 4) : QMargins(9, 9, 9, 9));
        layout()->setSpacing(fit.low ? 4 : 6);
        for (ImagButton *button : {m_open, m_save, m_append}) {
            button->setFixedSize(fit.low ? kLowButton : kButton);
            // Low, the picture stands beside its text rather than over it.
            button->layout->setDirection(fit.low ? QBoxLayout::LeftToRight
                                                 : QBoxLayout::TopToBottom);
            button->layout->setContentsMargins(fit.low ? QMargins(4, 2, 4, 2)
                                                       : QMargins(9, 9, 9, 9));
            button->layout->setSpacing(fit.low ? 4 : 10);
        }
        m_recentButton->setGeometry(m_open->width() - kRecentButtonWidth, 0, kRecentButtonWidth,
                                    m_open->height());
    }
    m_fit = fit;
}

// ---- opening and appending ----

bool FilePanel::openText(const QByteArray &text, bool append, const QString &path) {
    const Language &language = m_context.language();
    // The whole file is checked before the table is touched, so a bad file never leaves
    // half its rows behind.
    const ActionFile::ReadResult result = ActionFile::read(text);
    if (!result.ok()) {
        Console::printLine(result.error);
        m_context.tellError(language.text("open_file_fail", result.error));
        return false;
    }
    Console::printLine(QString::fromUtf8(text));
    // A file with no actions would leave the table as it was under another file's name.
    if (result.rows.isEmpty()) {
        m_context.tellError(language.text("open_file_empty"));
        return false;
    }
    ActionGroup &group = m_document.group();
    ReplaceGroupCommand::State after;
    if (append) after = ReplaceGroupCommand::stateOf(group);
    after.rows.reserve(after.rows.size() + result.rows.size());
    for (const ActionFile::Row &texts : result.rows)
        after.rows.append(ActionGroup::fromTexts(texts));
    after.markedRow = 0; // the first row, also when appending
    // An appended file's rows make a table that is in no file until it is saved.
    after.path = append ? QString() : path;
    m_document.undoStack().push(new ReplaceGroupCommand(
        group, after, append ? QStringLiteral("integrate_action") : QStringLiteral("open_action")));
    return true;
}

void FilePanel::open(bool append) {
    if (m_context.refused(ArmModes::Command::Open)) return;
    // Opening replaces the table; appending keeps it, so only opening asks.
    if (!append && !mayDiscardChanges()) return;
    const QString path = m_context.dialogs().openFileName(
        &m_context.window(), m_context.language().text("choose_path_open"), kFilter,
        m_context.settingsController().startFolder());
    Console::printLine(path);
    if (path.isEmpty()) return;
    openPath(path, append);
}

bool FilePanel::openPath(const QString &path, bool append) {
    const Language &language = m_context.language();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.tellError(language.text("open_file_fail", file.errorString()));
        return false;
    }
    if (!openText(file.readAll(), append, path)) return false;
    // The path is shown only for a file that was really read and now holds the table.
    if (!append) m_document.group().setPath(path);
    remember(path);
    m_context.tellSuccess(language.text(append ? "integrate_file" : "open_file"));
    // An opened file is the saved state. Appended rows are a change like any other: the
    // combined group is in no file yet, so it stays unsaved.
    if (!append) m_document.markSaved();
    return true;
}

// ---- saving ----

void FilePanel::saveClicked(bool askName) {
    if (m_context.refused(ArmModes::Command::Save)) return;
    save(askName);
}

bool FilePanel::save(bool askName) {
    const Language &language = m_context.language();
    ActionGroup &group = m_document.group();
    if (group.size() == 0) {
        m_context.dialogs().information(&m_context.window(), language.text("save_file"),
                                        language.text("add_action_first"));
        return false;
    }
    QString path = group.path();
    if (askName || path.isEmpty()) {
        path = m_context.dialogs().saveFileName(
            &m_context.window(), language.text("choose_path_save"), kFilter, kSuffix,
            m_context.settingsController().savePathFor(group.path()));
        Console::printLine(path);
        if (path.isEmpty()) return false;
    }
    // The dialog adds the suffix itself; a name that still comes without one would not show
    // in the open dialog's filter.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kSuffix;

    // The rows are read once the dialog has closed: what is written is what the table shows.
    const QByteArray text = ActionFile::write(group.actions());
    const QString error = ActionFile::saveAtomically(path, text);
    if (!error.isEmpty()) {
        Console::printLine(error);
        m_context.tellError(language.text("save_file_fail", error));
        return false;
    }
    Console::printLine(QString::fromLatin1(text));
    m_context.tellSuccess(language.text("save_file_success"));
    // The table is in this file now: the path, the title and the next Save follow.
    group.setPath(path);
    // Saved only when the file holds the rows shown; a change since then stays unsaved.
    if (ActionFile::write(group.actions()) == text) m_document.markSaved();
    remember(path);
    return true;
}

// ---- keeping the user's work ----

bool FilePanel::mayDiscardChanges() {
    if (!m_document.unsaved()) return true;
    const Language &language = m_context.language();
    const Dialogs::Question question{language.text("unsaved_title"),
                                     language.text("unsaved_text"),
                                     {language.text("unsaved_save"),
                                      language.text("unsaved_discard"),
                                      language.text("unsaved_cancel")}};
    switch (m_context.dialogs().askUnsaved(&m_context.window(), question)) {
    case Dialogs::UnsavedAnswer::Save:
        return save(false); // a cancelled or failed save discards nothing
    case Dialogs::UnsavedAnswer::Discard:
        return true;
    case Dialogs::UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

namespace {
// What tells two left-over tables apart: the file the table came from, its rows, and when
// it was last changed (the recovery file is written about a second after each change).
QString recoveryDetails(const Language &language, const RecoveryStore::LeftOver &leftOver) {
    const QString source = leftOver.snapshot.sourcePath.isEmpty()
                               ? language.text("recovery_no_file")
                               : leftOver.snapshot.sourcePath;
    const QString changed =
        QFileInfo(leftOver.path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return source + QLatin1Char('\n') +
           language.text("recovery_rows", QString::number(leftOver.snapshot.rows.size())) +
           language.text("recovery_changed", changed);
}
} // namespace

void FilePanel::offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer) {
    const Language &language = m_context.language();
    RecoveryStore &recovery = m_document.recovery();
    for (;;) {
        QVector<RecoveryStore::SetAside> setAside;
        const std::optional<RecoveryStore::LeftOver> leftOver = recovery.claimLeftOver(&setAside);
        for (const RecoveryStore::SetAside &file : qAsConst(setAside)) {
            Console::printLine(QStringLiteral("recovery file unreadable, %1: %2 kept as %3")
                                   .arg(file.error, file.path, file.keptAs));
            if (!presetAnswer)
                m_context.dialogs().information(
                    &m_context.window(), language.text("recovery_damaged_title"),
                    language.text("recovery_damaged_text", file.keptAs));
        }
        if (!leftOver) return;

        const Dialogs::Question question{
            language.text("recovery_title"),
            language.text("recovery_text", recoveryDetails(language, *leftOver)),
            {language.text("recovery_restore"), language.text("recovery_discard")}};
        const Dialogs::RecoveryAnswer answer =
            presetAnswer ? *presetAnswer
                         : m_context.dialogs().askRecovery(&m_context.window(), question);
        if (answer == Dialogs::RecoveryAnswer::Restore) {
            // Adopted first: from now on this window's autosave keeps that very file.
            recovery.adoptClaimed();
            m_document.restore(leftOver->snapshot);
            Console::printLine(QStringLiteral("recovered %1: %2")
                                   .arg(leftOver->path, QString::fromUtf8(Recovery::encode(
                                                            m_document.snapshot()))));
            return;
        }
        recovery.discardClaimed();
        Console::printLine(QStringLiteral("recovery discarded: ") + leftOver->path);
    }
}

void FilePanel::showAutosaveProblem(const QString &error) {
    const Language &language = m_context.language();
    if (error.isEmpty()) {
        m_context.tellSuccess(language.text("autosave_works"));
        return;
    }
    m_context.dialogs().information(&m_context.window(), language.text("autosave_title"),
                                    language.text("autosave_failed", error));
}

// ---- the files used last ----

void FilePanel::remember(const QString &path) {
    m_context.settingsController().fileUsed(path);
    m_context.settingsWritten();
}

void FilePanel::fillRecentMenu() {
    const Language &language = m_context.language();
    m_recent->clear();
    m_recent->setTitle(language.text("recent_files"));
    // A popup menu shows no title of its own: the list says what it is in a heading.
    QAction *heading = m_recent->addAction(language.text("recent_files"));
    heading->setEnabled(false);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_recent->addSeparator();
    const QStringList files = m_context.settings().recentFiles();
    if (files.isEmpty()) m_recent->addAction(language.text("recent_none"))->setEnabled(false);
    // Files of the same name in different folders are told apart by their folder.
    QHash<QString, int> sameName;
    for (const QString &path : files)
        ++sameName[QFileInfo(path).fileName()];
    for (const QString &path : files) {
        const QFileInfo info(path);
        const QString label = sameName.value(info.fileName()) > 1
                                  ? QStringLiteral("%1 (%2)").arg(
                                        info.fileName(), QDir::toNativeSeparators(info.path()))
                                  : info.fileName();
        QAction *entry = m_recent->addAction(label);
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    m_recent->setToolTipsVisible(true);
}

void FilePanel::openRecent(const QString &path) {
    if (m_context.refused(ArmModes::Command::Open)) return;
    if (!QFileInfo(path).isFile()) {
        m_context.settings().removeRecentFile(path);
        m_context.tellError(
            m_context.language().text("recent_gone", QDir::toNativeSeparators(path)));
        m_context.settingsWritten();
        return;
    }
    if (!mayDiscardChanges()) return;
    openPath(path, false);
}

void FilePanel::relabel() {
    const Language &language = m_context.language();
    m_open->setText(language.text("open_action"));
    m_save->setText(language.text("save_action"));
    m_append->setText(language.text("integrate_action"));
    m_recentButton->setAccessibleName(language.text("recent_files"));
}
