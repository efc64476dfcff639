// Renders the main window to PNG files in both languages: as it first appears, and with a few
// rows in the table and, when a port name is given, connected to that port. With --recording it
// renders the Record button idle and recording, the pad with keys held and the keys' tooltips.
// With --questions it renders the questions that keep the user's work (unsaved changes,
// recovery, an unreadable recovery file), the notices that keep the user's work told (the
// autosave, a recording ended by a lost port, an empty file, a group not stored) and the
// table's context menu instead, with --notices
// the download's notices. With --transfer (and --port, best on a slow line) it renders a download
// under way with its progress bar, and the question closing asks meanwhile. With --screen it
// grabs the whole screen of the running display (for looking at a session under Xvfb).
#include "ActionDocument.h"
#include "Arm.h"
#include "ComboBox.h"
#include "ConsoleController.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "Controls.h"
#include "FileTransfer.h"
#include "HelpDialog.h"
#include "ImagButton.h"
#include "Language.h"
#include "LanguageTool.h"
#include "MainWindow.h"

#include "FilePanel.h"
#include "NumberEdit.h"
#include "PortPanel.h"
#include "ProgramStart.h"
#include "ToastTip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <cstdio>
#include <functional>
#include <optional>

// The scenes it renders: window states staged through the window's own handlers, which it
// reaches as a friend (tests reach the window only through its controls and seams).
class ScreenshotScenes {
public:
    static void settle(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static void connectTo(MainWindow &window, const QString &portName) {
        emit control<ComboBox>(window, "comCombox")->clicked(); // as a press refills the list
        const int index = control<ComboBox>(window, "comCombox")->findText(portName);
        if (index < 0) {
            std::fprintf(stderr, "port %s not found\n", qPrintable(portName));
            return;
        }
        control<ComboBox>(window, "comCombox")->setCurrentIndex(index);
    }

    static void addSampleRows(MainWindow &window) {
        const int rows[][6] = {{1000, 0, -160, 210, 0, 0},
                               {800, 120, -180, 150, 30, 1},
                               {1200, -90, -220, 60, -45, 1},
                               {600, 0, -160, 210, 0, 0}};
        for (const auto &row : rows) {
            // Without a port the controls take a row as a marker's click gives it them.
            window.arm().motion().moveToRow({row[0], row[1], row[2], row[3], row[4], row[5]});
            control<NumberEdit>(window, "actionTimeEdit")->setText(QString::number(row[0]));
            control<ImagButton>(window, "addActionBtn")->click();
        }
        window.group().setMarkedRow(1);
    }

    // The window built next starts in this language ("cn" or "en").
    static void useLanguage(const QString &language) {
        QLocale::setDefault(language == QLatin1String("cn")
                                ? QLocale(QLocale::Chinese, QLocale::China)
                                : QLocale(QLocale::English));
    }

    static bool saved(const QPixmap &picture, const QString &path) {
        const bool ok = picture.save(path);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
        return ok;
    }

    // Grabs the next message box the window opens, then answers it with the button of that text.
    static void grabNextBox(const QString &path, const QString &answer, bool *ok) {
        QTimer::singleShot(300, [path, answer, ok] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                std::printf("could not write %s: no box\n", qPrintable(path));
                *ok = false;
                return;
            }
            *ok = saved(box->grab(), path) && *ok;
            for (QAbstractButton *button : box->buttons())
                if (button->text() == answer) return button->click();
            box->reject();
        });
    }

    static bool renderQuestions(const QString &language, const QString &outDir) {
        useLanguage(language);
        const QDir out(outDir);
        QTemporaryDir recovery;
        bool ok = true;
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        addSampleRows(window);
        control<ImagButton>(window, "deleteActionBtn")->click();
        window.show();
        settle(300);

        auto *table = control<QTableView>(window, "actionList");
        emit table->customContextMenuRequested(
            table->visualRect(window.group().index(1, 3)).center());
        settle(200);
        ok = saved(control<QMenu>(window, "tableMenu")->grab(),
                   out.filePath(QStringLiteral("menu-%1.png").arg(language))) &&
             ok;
        control<QMenu>(window, "tableMenu")->hide();

        grabNextBox(out.filePath(QStringLiteral("unsaved-%1.png").arg(language)),
                    window.language().text("unsaved_cancel"), &ok);
        window.m_files->mayDiscardChanges();

        // A table left by a killed run, then one whose file cannot be read.
        Recovery::Snapshot leftOver = window.document().snapshot();
        leftOver.sourcePath = QStringLiteral("/home/student/groups/pick-and-place.rob");
        QFile file(recovery.filePath(QStringLiteral("left-over.recovery")));
        ok = file.open(QIODevice::WriteOnly) && file.write(Recovery::encode(leftOver)) > 0 && ok;
        file.close();
        grabNextBox(out.filePath(QStringLiteral("recovery-%1.png").arg(language)),
                    window.language().text("recovery_discard"), &ok);
        window.offerRecovery();
        QFile broken(recovery.filePath(QStringLiteral("broken.recovery")));
        ok = broken.open(QIODevice::WriteOnly) && broken.write("{\"Rows\": [[") > 0 && ok;
        broken.close();
        grabNextBox(out.filePath(QStringLiteral("recovery-damaged-%1.png").arg(language)),
                    QString(), &ok);
        window.offerRecovery();

        // The notices that keep the user told: the autosave failing, a recording ended by a lost
        // port, and as notices in the corner the autosave working again, an empty group file and
        // a group the arm does not have.
        grabNextBox(out.filePath(QStringLiteral("autosave-failed-%1.png").arg(language)), QString(),
                    &ok);
        emit window.document().autosaveProblem(
            QStringLiteral("cannot create the folder /home/student/.local/share/kestro/recovery"));
        grabNextBox(out.filePath(QStringLiteral("record-port-lost-%1.png").arg(language)),
                    QString(), &ok);
        emit window.arm().portLost(ArmWork::Recording);
        const auto grabNotice = [&](const char *name) {
            settle(200);
            ok = saved(window.notice().grab(), out.filePath(QStringLiteral("notice-%1-%2.png")
                                                                .arg(QLatin1String(name))
                                                                .arg(language))) &&
                 ok;
        };
        emit window.document().autosaveProblem(QString());
        grabNotice("autosave-works");
        QFile empty(recovery.filePath(QStringLiteral("empty.rob")));
        ok = empty.open(QIODevice::WriteOnly) && empty.write("{\"Actions\": []}") > 0 && ok;
        empty.close();
        window.openPath(empty.fileName(), false);
        grabNotice("open-empty");
        emit window.arm().groups().groupNotStored(QStringLiteral("7"));
        grabNotice("group-not-stored");
        window.document().markSaved();
        return ok;
    }

    // The window as it first appears: empty table, no port.
    static bool renderStart(const QString &language, const QString &outDir) {
        MainWindow window;
        window.show();
        settle(300);
        const QString path =
            QDir(outDir).filePath(QStringLiteral("kestro-start-%1.png").arg(language));
        const bool ok = saved(window.grab(), path);
        window.close();
        return ok;
    }

    // The notices a download ends with: done, and each way it can fail.
    static bool renderNotices(const QString &language, const QString &outDir) {
        useLanguage(language);
        using Failure = TransferResult::Failure;
        const std::pair<const char *, std::optional<Failure>> notices[] = {
            {"done", std::nullopt},
            {"failed", Failure::Other},
            {"not-stored", Failure::NotStored},
            {"mismatch", Failure::Mismatch},
            {"part-left", Failure::PartLeft}};
        MainWindow window;
        window.show();
        settle(300);
        bool ok = true;
        for (const auto &[name, failure] : notices) {
            emit window.arm().groups().downloadFinished(
                failure ? TransferResult::failed(QString(), *failure) : TransferResult::done(),
                QStringLiteral("1"));
            settle(100);
            ok = saved(window.notice().grab(),
                       QDir(outDir).filePath(QStringLiteral("notice-%1-%2.png")
                                                 .arg(QLatin1String(name))
                                                 .arg(language))) &&
                 ok;
        }
        window.close();
        return ok;
    }

    static bool render(const QString &language, const QString &portName, const QString &outDir) {
        useLanguage(language);
        if (!renderStart(language, outDir)) return false;
        QTemporaryDir recovery; // the sample table is never offered back to a real user
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        addSampleRows(window);
        // The sample rows count as saved, so closing asks no question that nobody could answer.
        window.document().markSaved();
        if (!portName.isEmpty()) connectTo(window, portName);
        window.show();
        settle(300); // let layouts settle and queued notices arrive
        emit window.document().saveReminder(true);
        // The reminder slides all the time; a fixed point on its path makes runs comparable.
        control<QPropertyAnimation>(window, "saveTipAnimation")->pause();
        control<QPropertyAnimation>(window, "saveTipAnimation")->setCurrentTime(1000);
        const QString path = QDir(outDir).filePath(QStringLiteral("kestro-%1.png").arg(language));
        bool ok = saved(window.grab(), path);
        // On a real display, also the whole screen: where the window lies on it.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            settle(200); // the display shows what was painted only once the loop has flushed it
            const QString screenPath =
                QDir(outDir).filePath(QStringLiteral("kestro-%1-screen.png").arg(language));
            ok = saved(window.screen()->grabWindow(0), screenPath) && ok;
        }
        ok = renderConsole(window, language, outDir, !portName.isEmpty()) && ok;
        window.close();
        return ok;
    }

    // The console shown, with a statement typed at the arm's prompt and its answer when a port
    // is there (kestro-console-<language>.png).
    static bool renderConsole(MainWindow &window, const QString &language, const QString &outDir,
                              bool connected) {
        window.console().setShown(true);
        settle(200);
        if (connected) {
            for (const QString &statement :
                 {QStringLiteral("1+41"), QStringLiteral("print('hello from the arm')")}) {
                auto *input = control<QLineEdit>(window, "consoleInput");
                input->setText(statement);
                emit input->returnPressed();
                settle(600);
            }
        }
        settle(200); // the log shows its lines in batches
        const QString path =
            QDir(outDir).filePath(QStringLiteral("kestro-console-%1.png").arg(language));
        const bool ok = saved(window.grab(), path);
        window.console().setShown(false);
        return ok;
    }

    // A group stored from the table played on the arm and followed in the view (with a row out
    // of the arm's reach, which it refuses), and the group list with the numbers the arm holds
    // marked. The arm on portName keeps what earlier languages stored.
    static bool renderStored(const QString &language, const QString &portName,
                             const QString &outDir) {
        useLanguage(language);
        const QDir out(outDir);
        QTemporaryDir recovery;
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        addSampleRows(window);
        window.arm().motion().moveToRow({900, 60, -150, 420, 0, 0}); // above the arm's reach
        control<NumberEdit>(window, "actionTimeEdit")->setText(QStringLiteral("900"));
        control<ImagButton>(window, "addActionBtn")->click();
        window.document().markSaved();
        connectTo(window, portName);
        window.show();
        GroupStore &groups = window.arm().groups();
        if (!settleUntil([&] { return groups.storedGroups().has_value(); }, 10000)) {
            std::printf("could not write %s: no listing\n", qPrintable(outDir));
            return false;
        }
        auto *box = control<QComboBox>(window, "actionCombox");
        for (const char *number : {"3", "12", "4"}) {
            box->setCurrentText(QString::fromLatin1(number));
            control<ImagButton>(window, "downloadBtn")->click();
            settleUntil([&] { return control<ImagButton>(window, "downloadBtn")->isEnabled(); },
                        30000);
        }
        window.group().setMarkedRow(-1);
        control<ImagButton>(window, "runBtn")->click();
        // Past the refused row, the ghost on its way to the last one.
        settleUntil([&] { return window.group().markedRow() == 4; }, 30000);
        settle(300);
        bool ok =
            saved(window.grab(), out.filePath(QStringLiteral("stored-run-%1.png").arg(language)));

        box->setCurrentIndex(0);
        box->showPopup();
        settle(300);
        ok = saved(box->view()->grab(),
                   out.filePath(QStringLiteral("group-list-%1.png").arg(language))) &&
             ok;
        box->hidePopup();

        // The table changed since it was stored: the run panel names the group's row instead.
        settleUntil([&] { return !window.arm().groups().playing(); }, 30000);
        control<ImagButton>(window, "addActionBtn")->click();
        box->setCurrentText(QStringLiteral("4"));
        control<ImagButton>(window, "runBtn")->click();
        settleUntil([&] { return !control<QLabel>(window, "groupRowLabel")->isHidden(); }, 30000);
        ok = saved(control<QWidget>(window, "runonlinewidget")->grab(),
                   out.filePath(QStringLiteral("group-row-%1.png").arg(language))) &&
             ok;
        control<ImagButton>(window, "stopBtn")->click();
        settle(200);
        window.document().markSaved();
        window.close();
        return ok;
    }

    // The tooltip shown for widget, grabbed as it is drawn; an empty picture when none showed.
    static QPixmap grabToolTip(QWidget *widget) {
        QToolTip::showText(widget->mapToGlobal(widget->rect().center()), widget->toolTip(), widget);
        settle(200);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) return top->grab();
        return QPixmap();
    }

    // The editing panel with the Record button idle and recording, the pad with a key held down,
    // and the tooltips that name the keys.
    static bool renderRecording(const QString &language, const QString &outDir) {
        useLanguage(language);
        const QDir out(outDir);
        QTemporaryDir recovery;
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        addSampleRows(window);
        window.show();
        settle(300);
        const auto file = [&](const char *name) {
            return out.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), language));
        };
        bool ok = saved(control<QWidget>(window, "actionwiget")->grab(), file("record-idle"));
        emit window.arm().modeChanged(ArmModes::Mode::Recording); // as the arm reports it
        settle(100);
        ok = saved(control<QWidget>(window, "actionwiget")->grab(), file("record-recording")) && ok;
        emit window.arm().modeChanged(ArmModes::Mode::Idle);

        control<ControlView>(window, "controlView")
            ->upBtn->setDown(true); // as while its key is held
        control<QPushButton>(window, "zMinusBtn")->setDown(true);
        settle(100);
        ok = saved(control<QWidget>(window, "controlWidget")->grab(), file("pad-keys-held")) && ok;
        control<ControlView>(window, "controlView")->upBtn->setDown(false);
        control<QPushButton>(window, "zMinusBtn")->setDown(false);

        const std::pair<QWidget *, const char *> tips[] = {
            {control<ControlView>(window, "controlView")->upBtn, "tip-up"},
            {control<ControlView>(window, "controlView")->centerBtn, "tip-centre"},
            {control<QPushButton>(window, "zAddBtn"), "tip-z-plus"},
            {control<QPushButton>(window, "stepBtns0"), "tip-step"}};
        for (const auto &[widget, name] : tips)
            ok = saved(grabToolTip(widget), file(name)) && ok;
        QToolTip::hideText();
        window.document().markSaved();
        window.close();
        return ok;
    }
    // Grabs the next modal dialog of type T the window opens, then closes it.
    template <typename T> static void grabNextDialog(const QString &path, bool *ok) {
        QTimer::singleShot(300, [path, ok] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog) {
                std::printf("could not write %s: no dialog\n", qPrintable(path));
                *ok = false;
                return;
            }
            *ok = saved(dialog->grab(), path) && *ok;
            dialog->reject();
        });
    }

    // What the window remembers and says in the chosen language: the title with the file's name
    // and the unsaved mark, the recent files, an information box, a file dialog, the permission
    // message and the help.
    static bool renderRemembered(const QString &language, const QString &outDir) {
        useLanguage(language);
        const QDir out(outDir);
        const auto file = [&](const char *name) {
            return out.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), language));
        };
        QTemporaryDir recovery;
        QTemporaryDir files;
        bool ok = true;
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        control<QComboBox>(window, "lanCombox")
            ->setCurrentIndex(language == QLatin1String("cn") ? 0 : 1);
        for (const char *name : {"square.rob", "stack-three.rob", "pick-and-place.rob"}) {
            QFile rob(files.filePath(QLatin1String(name)));
            ok = rob.open(QIODevice::WriteOnly) &&
                 rob.write("{\"Actions\":[{\"Duration\":800,\"Values\":{\"x\":0,\"y\":-160,"
                           "\"z\":210,\"nozzle\":0,\"suck\":0}}]}") > 0 &&
                 ok;
            rob.close();
            ok = window.openPath(rob.fileName(), false) && ok;
        }
        control<NumberEdit>(window, "actionTimeEdit")->setText(QStringLiteral("600"));
        control<ImagButton>(window, "addActionBtn")->click();
        window.show();
        settle(300);
        ok = saved(control<QWidget>(window, "tiltewidget")->grab(), file("title")) && ok;

        auto *menu = window.findChild<QMenu *>(QStringLiteral("recentMenu"));
        auto *recentBtn = window.findChild<QWidget *>(QStringLiteral("recentBtn"));
        if (menu && recentBtn) {
            menu->popup(recentBtn->mapToGlobal(QPoint(0, recentBtn->height())));
            settle(200);
            ok = saved(menu->grab(), file("recent")) && ok;
            menu->hide();
        } else {
            ok = false;
        }

        grabNextBox(file("information"), QString(), &ok);
        window.dialogs().information(&window, window.language().text("save_file"),
                                     window.language().text("add_action_first"));
        grabNextBox(file("permission"), QString(), &ok);
        window.m_ports->showOpenError(QStringLiteral("Permission denied"), true);
        grabNextDialog<HelpDialog>(file("help"), &ok);
        window.showHelp();
        grabNextDialog<QFileDialog>(file("file-dialog"), &ok);
        window.dialogs().openFileName(&window, window.language().text("choose_path_open"),
                                      QStringLiteral("rob Files (*.rob)"), files.path());
        window.document().markSaved();
        window.close();
        return ok;
    }
    // Runs the event loop until done() holds or timeoutMs have passed; false on the time-out.
    static bool settleUntil(const std::function<bool()> &done, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs) return false;
            settle(50);
        }
        return true;
    }

    // A download under way on the port: the window with its progress bar, then the question a
    // close asks meanwhile (answered No: the download goes on, and is cancelled after).
    static bool renderTransfer(const QString &language, const QString &portName,
                               const QString &outDir) {
        useLanguage(language);
        const QDir out(outDir);
        QTemporaryDir recovery;
        MainWindow window;
        window.setRecoveryFolder(recovery.path());
        connectTo(window, portName);
        for (int row = 0; row < 40; ++row) {
            window.arm().motion().setWorking({100 + 3 * row, -160 - 2 * row, 150 + row});
            control<NumberEdit>(window, "actionTimeEdit")->setText(QStringLiteral("1000"));
            control<ImagButton>(window, "addActionBtn")->click();
        }
        window.document().markSaved();
        window.show();
        settle(300);
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("transferProgress"));
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("cancelTransferBtn"));
        if (!bar || !cancel || !window.arm().isOpen()) {
            std::printf("could not write %s: no port or no progress bar\n", qPrintable(outDir));
            return false;
        }
        control<ImagButton>(window, "downloadBtn")->click();
        if (!settleUntil([bar] { return bar->isVisible() && bar->value() >= 3; }, 30000)) {
            std::printf("could not write %s: the download shows no progress\n", qPrintable(outDir));
            return false;
        }
        bool ok =
            saved(window.grab(), out.filePath(QStringLiteral("transfer-%1.png").arg(language)));
        ok = saved(bar->parentWidget()->grab(),
                   out.filePath(QStringLiteral("transfer-bar-%1.png").arg(language))) &&
             ok;
        grabNextBox(out.filePath(QStringLiteral("close-during-download-%1.png").arg(language)),
                    QString(), &ok);
        window.close();
        ok = window.isVisible() && window.arm().transfer() && ok;
        cancel->click();
        ok = settleUntil([&window] { return !window.arm().transfer(); }, 20000) && ok;
        window.close();
        return ok;
    }
};

int main(int argc, char *argv[]) {
    ProgramStart start;
    QApplication app(argc, argv);
    start.applicationCreated();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the Kestro window to PNG files."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                      QStringLiteral("dir"), QStringLiteral("screenshots")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to connect to first."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("questions"),
                      QStringLiteral("Render the questions and the table's menu into this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("notices"),
                      QStringLiteral("Render the download's notices into this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("recording"),
                      QStringLiteral("Render the Record button, a held key and the keys' tooltips "
                                     "into this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("transfer"),
                      QStringLiteral("Render a download under way on --port and the question "
                                     "closing asks meanwhile into this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("screen"),
                      QStringLiteral("Grab the whole screen of the display into this file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("remembered"),
                      QStringLiteral("Render the title with a file, the recent files, an "
                                     "information box, a file dialog, the permission message "
                                     "and the help into this folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("stored"),
                      QStringLiteral("Render a stored group followed as it plays on --port and "
                                     "the group list into this folder."),
                      QStringLiteral("dir")});
    parser.process(app);
    // The pictures never touch the user's own settings, nor take anything from them.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    if (parser.isSet(QStringLiteral("remembered"))) {
        const QString dir = parser.value(QStringLiteral("remembered"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderRemembered(language, dir) && ok;
        return ok ? 0 : 1;
    }

    if (parser.isSet(QStringLiteral("stored"))) {
        const QString dir = parser.value(QStringLiteral("stored"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderStored(language, parser.value(QStringLiteral("port")),
                                                dir) &&
                 ok;
        return ok ? 0 : 1;
    }

    if (parser.isSet(QStringLiteral("transfer"))) {
        const QString dir = parser.value(QStringLiteral("transfer"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderTransfer(language, parser.value(QStringLiteral("port")),
                                                  dir) &&
                 ok;
        return ok ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("screen"))) {
        const QString file = parser.value(QStringLiteral("screen"));
        return QGuiApplication::primaryScreen()->grabWindow(0).save(file) ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("recording"))) {
        const QString dir = parser.value(QStringLiteral("recording"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderRecording(language, dir) && ok;
        return ok ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("questions"))) {
        const QString dir = parser.value(QStringLiteral("questions"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderQuestions(language, dir) && ok;
        return ok ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("notices"))) {
        const QString dir = parser.value(QStringLiteral("notices"));
        QDir().mkpath(dir);
        bool ok = true;
        for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
            ok = ScreenshotScenes::renderNotices(language, dir) && ok;
        return ok ? 0 : 1;
    }
    const QString outDir = parser.value(QStringLiteral("out"));
    QDir().mkpath(outDir);
    bool ok = true;
    for (const QString &language : {QStringLiteral("cn"), QStringLiteral("en")})
        ok = ScreenshotScenes::render(language, parser.value(QStringLiteral("port")), outDir) && ok;
    return ok ? 0 : 1;
}
