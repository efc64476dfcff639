// What the window keeps between runs (each value comes back in a new window on the same
// settings file, a damaged file or a missing port gives defaults), Save and Save As, the title,
// the recent files, and the window speaking one language throughout.
#include "Controls.h"
#include "WindowHarness.h"

#include "HelpDialog.h"
#include "NumberEdit.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// One action lasting 100 with all five values set; a file holding it loads as exactly one row,
// which recentFileGone_removedWithNotice checks with a group size of 1.
const QByteArray kOneAction = "{\"Actions\":[{\"Duration\":100,\"Values\":{\"x\":1,\"y\":2,\"z\":3,"
                              "\"nozzle\":4,\"suck\":0}}]}";

// Overwrites path with bytes. On failure QVERIFY returns from this helper only, so the calling
// test keeps running but is already marked failed.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The settings file a window keeps in folder (QSettings' place for this program).
QString settingsFile(const QString &folder) {
    // For example, folder "/tmp/s" gives "/tmp/s/kestro/kestro.ini".
    // unreadableSettings_defaultsAndToldOnce makes a directory at exactly this path.
    return folder + QStringLiteral("/kestro/kestro.ini");
}

// Every text a person can see in the window now: labels, buttons, entries of the selectors,
// the table's headers and the title bar's help tip.
QStringList visibleTexts(MainWindow &w) {
    // Texts are collected whether or not the window is on screen.
    QStringList texts;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // isVisibleTo(&w) skips widgets hidden inside the window without needing the window itself
        // to be shown.
        if (!widget->isVisibleTo(&w)) continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text() << button->toolTip();
        if (auto *box = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    }
    for (int column = 0; column < w.group().columnCount(); ++column)
        texts << w.group().headerData(column, Qt::Horizontal).toString();
    // Empty labels and buttons without a tool tip add empty strings, and those must not count as
    // text in any language.
    texts.removeAll(QString());
    return texts;
}
} // namespace

// m_dir is shared by every test and holds the .rob files. Each test makes its own settings folder,
// so values kept by one test never reach another.
class TestRemember : public QObject {
    Q_OBJECT
private slots:
    // Loaded before any window exists, so that h.text and LanguageTool::getTranslateStr find every
    // language.
    void initTestCase() { LanguageTool::loadAll(); }

    void restart_bringsBackEachValue();
    void restart_maximised_staysMaximisedAndRestoresItsPlace();
    void lastPort_selectedNotOpened_data();
    void lastPort_selectedNotOpened();
    void unreadableSettings_defaultsAndToldOnce();
    void recentFileGone_removedWithNotice();
    void recentFiles_sameNameToldApartByFolder();
    void save_writesToItsFile_saveAsAsksInLastFolder();
    void languageSwitch_relabelsWhatIsShowing();
    void everyVisibleText_inTheChosenLanguage_data();
    void everyVisibleText_inTheChosenLanguage();
    void informationBox_saysOkInTheLanguage_data();
    void informationBox_saysOkInTheLanguage();
    void helpKey_opensHelpInTheLanguage();

private:
    QTemporaryDir m_dir;
};

// The first window lives in a block so it is destroyed, and has written its settings, before the
// second window opens on the same settings folder.
void TestRemember::restart_bringsBackEachValue() {
    QTemporaryDir settings;
    const QString file = m_dir.filePath(QStringLiteral("kept.rob"));
    writeFile(file, kOneAction);
    QRect place;
    QString chosen;
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        control<QComboBox>(w, "lanCombox")
            ->setCurrentIndex(control<QComboBox>(w, "lanCombox")->currentIndex() == 0 ? 1 : 0);
        chosen = w.language().code();
        // stepBtns1 selects a step of 4, as the second window's check shows.
        control<QPushButton>(*h.window, "stepBtns1")->click();
        h.dialogs.openPath = file;
        // Opening a file both adds it to the recent files and makes its folder the one the open
        // dialog starts in next time.
        control<ImagButton>(w, "openFileBtn")->click();
        // Inset from the screen area, so the kept place differs from both the screen and the
        // maximised size.
        place = w.screenArea().adjusted(10, 20, -30, -40);
        w.setGeometry(place);
        place = w.geometry(); // as far as the window's own limits let it
        // close() must be accepted; the file was only opened, so the window has nothing to ask
        // about.
        QVERIFY(w.close());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QCOMPARE(w.language().code(), chosen);
    QCOMPARE(w.jog().step(), 4);
    // The button of the current step is disabled, so the restored step also restored the buttons'
    // state.
    QVERIFY(!control<QPushButton>(w, "stepBtns1")->isEnabled());
    QCOMPARE(w.geometry(), place);
    QCOMPARE(Settings(settingsFile(settings.path())).recentFiles(),
             QStringList{QFileInfo(file).absoluteFilePath()});
    // Nothing is loaded this time. What is checked is startPaths, the folder the open dialog was
    // started in, which must be the last opened file's folder.
    h.dialogs.openPath.clear();
    control<ImagButton>(w, "openFileBtn")->click();
    QCOMPARE(h.dialogs.startPaths, QStringList{m_dir.path()});
}

// Maximising must keep both facts: the window comes back maximised, and un-maximising returns to
// the place it had before.
void TestRemember::restart_maximised_staysMaximisedAndRestoresItsPlace() {
    QTemporaryDir settings;
    QRect normal;
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        w.setGeometry(w.screenArea().adjusted(10, 20, -30, -40));
        // Read back after setting, because the window may adjust the geometry to its own limits.
        normal = w.geometry();
        control<QPushButton>(w, "maxsizeBtn")->click();
        QCOMPARE(w.geometry(), w.screenArea());
        QVERIFY(w.close());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QCOMPARE(w.geometry(), w.screenArea());
    control<QPushButton>(w, "maxsizeBtn")->click(); // back to where it was before maximising
    QCOMPARE(w.geometry(), normal);
}

void TestRemember::lastPort_selectedNotOpened_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("present") << true;
    QTest::newRow("missing") << false;
}

// KESTRO_VIRTUAL_PORTS points at a folder whose entries act as ports. "target" is an empty file,
// and each port name is a link to it. "other-port" always exists, so the missing row shows that
// another port is not picked in place of the kept one.
void TestRemember::lastPort_selectedNotOpened() {
    QFETCH(bool, present);
    QTemporaryDir ports;
    QTemporaryDir settings;
    qputenv("KESTRO_VIRTUAL_PORTS", QFile::encodeName(ports.path()));
    const QString target = ports.filePath(QStringLiteral("target"));
    writeFile(target, QByteArray());
    QVERIFY(QFile::link(target, ports.filePath(QStringLiteral("other-port"))));
    if (present) QVERIFY(QFile::link(target, ports.filePath(QStringLiteral("kept-port"))));
    // The last port is stored before the window exists, so the window reads it at start-up.
    Settings(settingsFile(settings.path())).setLastPort(QStringLiteral("kept-port"));

    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    // In both rows the port is only selected, never opened.
    QVERIFY(!w.arm().isOpen());
    if (present) {
        QCOMPARE(control<ComboBox>(w, "comCombox")->currentText(), QStringLiteral("kept-port"));
        QVERIFY(h.noticeShows(LanguageTool::fill(h.text("last_port"), "kept-port")));
    } else {
        QCOMPARE(control<ComboBox>(w, "comCombox")->currentIndex(), -1);
        QVERIFY(!w.notice().isShow);
    }
    // Unset so that later rows and tests see the real ports again.
    qunsetenv("KESTRO_VIRTUAL_PORTS");
}

void TestRemember::unreadableSettings_defaultsAndToldOnce() {
    QTemporaryDir settings;
    // A directory at the file's own path makes the settings file unusable for reading and writing.
    QVERIFY(QDir().mkpath(settingsFile(settings.path()))); // a folder where the file should be
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QVERIFY(w.notice().isShow);
    QVERIFY2(w.notice().tipLabel->text().contains(QStringLiteral("kestro.ini")),
             qPrintable(w.notice().tipLabel->text()));
    QCOMPARE(w.jog().step(), 8); // the default
    // Hides the notice as its own timer would, so the next check shows that no second notice
    // appears.
    w.notice().timeOutSignal();
    control<QPushButton>(w, "stepBtns0")->click(); // another failing write: not told again
    QVERIFY(!w.notice().isShow);
    // The step still changes in memory to 2, even though writing it fails.
    QCOMPARE(w.jog().step(), 2);
}

void TestRemember::recentFiles_sameNameToldApartByFolder() {
    QTemporaryDir settings;
    QTemporaryDir other;
    const QString first = m_dir.filePath(QStringLiteral("same.rob"));
    const QString second = QDir(other.path()).filePath(QStringLiteral("same.rob"));
    const QString single = m_dir.filePath(QStringLiteral("single.rob"));
    {
        Settings store(settingsFile(settings.path()));
        for (const QString &path : {single, second, first})
            store.addRecentFile(path);
    }
    WindowHarness h(QString(), settings.path());
    auto *menu = control<QMenu>(*h.window, "recentMenu");
    // Emitting aboutToShow fills the menu's entries without opening it on screen.
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions())
        if (action->isEnabled() && !action->isSeparator()) entries << action->text();
    const auto inFolder = [](const QString &path) {
        return QStringLiteral("same.rob (%1)")
            .arg(QDir::toNativeSeparators(QFileInfo(path).path()));
    };
    QCOMPARE(entries,
             (QStringList{inFolder(first), inFolder(second), QStringLiteral("single.rob")}));
}

void TestRemember::recentFileGone_removedWithNotice() {
    QTemporaryDir settings;
    const QString kept = m_dir.filePath(QStringLiteral("here.rob"));
    const QString gone = m_dir.filePath(QStringLiteral("gone.rob"));
    // Only here.rob is written; gone.rob never exists on disk.
    writeFile(kept, kOneAction);
    {
        Settings store(settingsFile(settings.path()));
        store.addRecentFile(gone);
        store.addRecentFile(kept);
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    auto *menu = w.findChild<QMenu *>(QStringLiteral("recentMenu"));
    QVERIFY(menu);
    QVERIFY(w.findChild<QToolButton *>(QStringLiteral("recentBtn")));
    emit control<QMenu>(w, "recentMenu")->aboutToShow();
    QStringList entries;
    QList<QAction *> files;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) continue;
        entries << action->text();
        if (action->isEnabled()) files << action;
    }
    // The heading comes first, then files newest first. kept was added last, so here.rob precedes
    // gone.rob even though gone.rob is missing.
    QCOMPARE(entries, (QStringList{h.text("recent_files"), QStringLiteral("here.rob"),
                                   QStringLiteral("gone.rob")}));

    // files holds only enabled entries, so index 1 is gone.rob and index 0 is here.rob.
    files.at(1)->trigger();
    QVERIFY(
        h.noticeShows(LanguageTool::fill(h.text("recent_gone"), QDir::toNativeSeparators(gone))));
    QCOMPARE(w.group().size(), 0);
    // The missing file is dropped from the stored list, and the existing one stays.
    QCOMPARE(Settings(settingsFile(settings.path())).recentFiles(), QStringList{kept});

    files.at(0)->trigger();
    QCOMPARE(w.group().size(), 1);
    QCOMPARE(w.group().path(), kept);
}

void TestRemember::save_writesToItsFile_saveAsAsksInLastFolder() {
    // The window is shown and made active so that the Ctrl+S and Ctrl+Shift+S key clicks reach its
    // shortcuts.
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString file = m_dir.filePath(QStringLiteral("mine.rob"));
    writeFile(file, kOneAction);
    h.dialogs.openPath = file;
    control<ImagButton>(w, "openFileBtn")->click();
    QCOMPARE(control<QLabel>(w, "titleLabel")->text(),
             QStringLiteral("Kestro " KESTRO_VERSION " - mine.rob"));

    // A 500 duration that the file did not have, so finding "500" in the saved bytes proves the
    // edit was written.
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("500"));
    control<ImagButton>(w, "addActionBtn")->click();
    QCOMPARE(control<QLabel>(w, "titleLabel")->text(),
             QStringLiteral("Kestro " KESTRO_VERSION " - mine.rob*"));
    QVERIFY(w.isWindowModified());

    // fileCaptions is cleared so that its staying empty proves Save asked for no file name.
    h.dialogs.fileCaptions.clear();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); // Save: no question, the same file
    QCOMPARE(h.dialogs.fileCaptions, QStringList());
    QVERIFY(!w.document().unsaved());
    QCOMPARE(control<QLabel>(w, "titleLabel")->text(),
             QStringLiteral("Kestro " KESTRO_VERSION " - mine.rob"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("500"));

    const QString other = m_dir.filePath(QStringLiteral("copy.rob"));
    h.dialogs.savePath = other;
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); // Save As
    // Save As starts its dialog at the current file's full path, not only at its folder.
    QCOMPARE(h.dialogs.startPaths.last(), QDir(m_dir.path()).filePath(QStringLiteral("mine.rob")));
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), other);
    QCOMPARE(control<QLabel>(w, "titleLabel")->text(),
             QStringLiteral("Kestro " KESTRO_VERSION " - copy.rob"));
}

void TestRemember::languageSwitch_relabelsWhatIsShowing() {
    WindowHarness h;
    MainWindow &w = *h.window;
    // Index 1 is shown first, and everything below is raised in that language before switching
    // back to index 0 ("cn").
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1);
    emit w.arm().motion().positionConfirmed(
        {0, -160, 210}); // a jog answered: the status line shows it
    // Runs pending events so the status line has shown the confirmation before the language
    // changes back.
    QCoreApplication::processEvents();
    w.notice().showText(QStringLiteral("success"), h.text("open_file"));
    // Raises the save reminder so that saveTipLabel has a text to relabel.
    emit w.document().saveReminder(true);
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(0);
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(),
             LanguageTool::getTranslateStr("cn", "set_success"));
    QCOMPARE(w.notice().tipLabel->text(), LanguageTool::getTranslateStr("cn", "open_file"));
    QCOMPARE(control<QLabel>(w, "saveTipLabel")->text(),
             LanguageTool::getTranslateStr("cn", "save_file_tips"));
}

void TestRemember::everyVisibleText_inTheChosenLanguage_data() {
    QTest::addColumn<int>("languageIndex");
    QTest::newRow("Chinese") << 0;
    QTest::newRow("English") << 1;
}

// Each text must either match fixed as a whole, or contain no writing of the other language once
// key names and units are removed.
void TestRemember::everyVisibleText_inTheChosenLanguage() {
    QFETCH(int, languageIndex);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    // The selector is set away and back, because setting the index that is already current changes
    // nothing, and the chosen language would otherwise not be applied.
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1 - languageIndex);
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(languageIndex);
    const bool chinese = languageIndex == 0;
    // The fixed ones: the Z buttons, the steps, the position display, the column names, the
    // program's name and the language box's entries, each in its own language.
    const QRegularExpression fixed(QStringLiteral(
        "^(Z\\+|Z-|\\d+MM|Index|X|Y|Z|[XYZ]:-?\\d+mm|Kestro [\\d.]+.*|\\?|English|简体|-?\\d+|"
        "\\d+\\.\\d+s)$"));
    // In Chinese any run of two or more Latin letters counts as wrong; in English any ideograph
    // from U+4E00 to U+9FFF does.
    const QRegularExpression other(chinese ? QStringLiteral("[A-Za-z]{2,}")
                                           : QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Names printed on the keys and the units stay as they are inside a text.
    const QRegularExpression keysAndUnits(
        QStringLiteral("Home|Page Up|Page Down|Ctrl\\+|\\(ms\\)|\\d+ ?mm|\\.rob|dialout"));
    QStringList wrong;
    // For example, "Ctrl+S" loses "Ctrl+" and leaves the single letter "S", which is too short to
    // count as English inside a Chinese text.
    for (const QString &text : visibleTexts(w))
        if (!fixed.match(text).hasMatch() &&
            other.match(QString(text).remove(keysAndUnits)).hasMatch())
            wrong << text;
    // On failure the message lists every wrong text, separated by " | ".
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
}

void TestRemember::informationBox_saysOkInTheLanguage_data() {
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("ok");
    QTest::newRow("Chinese") << 0 << QStringLiteral("确定");
    QTest::newRow("English") << 1 << QStringLiteral("OK");
}

void TestRemember::informationBox_saysOkInTheLanguage() {
    QFETCH(int, languageIndex);
    QFETCH(QString, ok);
    WindowHarness h;
    MainWindow &w = *h.window;
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1 - languageIndex);
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(languageIndex);
    QStringList buttons;
    // Runs once information() has started its modal loop. It reads the button texts with their '&'
    // mnemonics removed, then accepts the box so that information() returns.
    QTimer::singleShot(0, [&buttons] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton *button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        box->accept();
    });
    SystemDialogs().information(&w, QStringLiteral("t"), QStringLiteral("x"));
    // Exactly one button, named in the chosen language.
    QCOMPARE(buttons, QStringList{ok});
}

void TestRemember::helpKey_opensHelpInTheLanguage() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("helpBtn")));
    // Both the first and second language are tried in one window.
    for (int index : {0, 1}) {
        // Activated again on each pass so that F1 goes to the main window after the previous help
        // dialog has closed.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QComboBox>(w, "lanCombox")->setCurrentIndex(index);
        QString title;
        // Reads the modal help dialog's title, then rejects the dialog so that the key click
        // returns.
        QTimer::singleShot(0, [&title] {
            auto *help = qobject_cast<HelpDialog *>(QApplication::activeModalWidget());
            if (!help) return;
            title = help->windowTitle();
            help->reject();
        });
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(title, h.text("help_title"));
    }
}

QTEST_MAIN(TestRemember)
#include "tst_remember.moc"
