/*
 * Checks that Settings keeps its values in the INI file at the given path, that a fresh object
 * reads them back, and that bad content gives defaults. It also checks that the recent-files list
 * is newest first with no doubles, and that read or write trouble is reported through takeProblem
 * and recovery through takeHealed. Both of these are taken, not peeked: a message comes once and
 * then an empty string, and takeHealed is true once. Each test gets its own temporary folder from
 * init, so no test sees another's file.
 */
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs as root in CI, where file modes do not keep anyone out: a settings file that cannot be
// written is one below a plain file, and one that cannot be read is a folder.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void valuesComeBackInANewRun();
    void nonsenseGivesDefaults_data();
    void nonsenseGivesDefaults();
    void recentFiles_newestFirstWithoutDoubles();
    void unwritableFile_toldOnceThenHealed();
    void unreadableFile_defaultsAndToldOnce();

private:
    // Valid only after init has made m_dir; the name points into the current test's folder.
    QString file() const { return m_dir->filePath(QStringLiteral("kestro.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init() {
    // QtTest calls init before every test function. Replacing the pointer deletes the previous
    // QTemporaryDir, which removes its folder, so each test starts with no settings file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettings::valuesComeBackInANewRun() {
    {
        // The inner block destroys this object before the second one reads the file, so the checks
        // below cover what reached the file and not what one object holds.
        Settings settings(file());
        settings.setLanguage(QStringLiteral("cn"));
        settings.setStepPosition(3);
        settings.setLastPort(QStringLiteral("ttyUSB0"));
        settings.setLastFolder(m_dir->path());
        // The length is given because the value starts with control bytes; 2 control bytes and 8
        // letters make 10.
        settings.setWindowGeometry(QByteArray("\x01\x02geometry", 10));
        settings.setConsoleShown(true);
        settings.addRecentFile(QStringLiteral("/a/one.rob"));
        // An empty string means no write went wrong.
        QCOMPARE(settings.takeProblem(), QString());
    }
    const Settings again(file());
    QCOMPARE(again.language(), QStringLiteral("cn"));
    // As the rows of nonsenseGivesDefaults use it, the first argument bounds the stored step and
    // the second is what comes back when it is missing or unusable. Here 3 was stored, so 3
    // returns.
    QCOMPARE(again.stepPosition(5, 0), 3);
    QCOMPARE(again.lastPort(), QStringLiteral("ttyUSB0"));
    QCOMPARE(again.lastFolder(), m_dir->path());
    QCOMPARE(again.windowGeometry(), QByteArray("\x01\x02geometry", 10));
    QVERIFY(again.consoleShown());
    QCOMPARE(again.recentFiles(), QStringList{QStringLiteral("/a/one.rob")});
}

void TestSettings::nonsenseGivesDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("values of the wrong kind")
        << QByteArray("language=de\n[jog]\nstep=seven\n[files]\nlastFolder=/no/such/folder\n"
                      "[window]\nconsole=perhaps\n");
    QTest::newRow("step out of range") << QByteArray("[jog]\nstep=9\n");
    QTest::newRow("negative step") << QByteArray("[jog]\nstep=-1\n");
    // The length 9 is needed because the third byte is a NUL, which would otherwise end the array
    // after two bytes.
    QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00[[[=\n\x01", 9);
}

void TestSettings::nonsenseGivesDefaults() {
    QFETCH(QByteArray, content);
    QFile out(file());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    const Settings settings(file());
    QCOMPARE(settings.language(), QString());
    // Every row falls back to the default passed in, here 2.
    QCOMPARE(settings.stepPosition(5, 2), 2);
    QCOMPARE(settings.lastFolder(), QString());
    QVERIFY(!settings.consoleShown());
}

// Trace: adding 1 to 10 keeps eight entries, 10 down to 3. Adding 5 again moves it to the front
// and drops its old place, so 4 and 3 survive and the list stays at eight.
void TestSettings::recentFiles_newestFirstWithoutDoubles() {
    Settings settings(file());
    for (int i = 1; i <= 10; ++i)
        settings.addRecentFile(QStringLiteral("/f/%1.rob").arg(i));
    settings.addRecentFile(QStringLiteral("/f/5.rob"));
    const QStringList expected{"/f/5.rob", "/f/10.rob", "/f/9.rob", "/f/8.rob",
                               "/f/7.rob", "/f/6.rob",  "/f/4.rob", "/f/3.rob"};
    QCOMPARE(settings.recentFiles(), expected);
    settings.removeRecentFile(QStringLiteral("/f/9.rob"));
    QCOMPARE(settings.recentFiles().size(), 7);
    QVERIFY(!settings.recentFiles().contains(QStringLiteral("/f/9.rob")));
}

void TestSettings::unwritableFile_toldOnceThenHealed() {
    // The settings' folder is a plain file, so nothing can be written below it.
    const QString blocker = m_dir->filePath(QStringLiteral("config"));
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    Settings settings(blocker + QStringLiteral("/kestro.ini"));
    settings.setLanguage(QStringLiteral("cn"));
    // The first failed write produces a message that names the file.
    const QString problem = settings.takeProblem();
    QVERIFY2(problem.contains(QStringLiteral("kestro.ini")), qPrintable(problem));
    settings.setStepPosition(2);
    // A second failed write adds no new message.
    QCOMPARE(settings.takeProblem(), QString()); // told once only
    QVERIFY(!settings.takeHealed());

    // Replacing the blocking file with a folder makes the path writable again.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    // This write succeeds, so healed turns true exactly once.
    settings.setLastPort(QStringLiteral("ttyACM0"));
    QVERIFY(settings.takeHealed());
    QVERIFY(!settings.takeHealed());
    // A temporary second object shows that the value reached the disk.
    QCOMPARE(Settings(blocker + QStringLiteral("/kestro.ini")).lastPort(),
             QStringLiteral("ttyACM0"));
}

void TestSettings::unreadableFile_defaultsAndToldOnce() {
    // A folder with the file's name can be neither read nor written as a file.
    QVERIFY(QDir().mkpath(file())); // a folder where the file should be
    Settings settings(file());
    QCOMPARE(settings.language(), QString());
    QCOMPARE(settings.recentFiles(), QStringList());
    settings.setLanguage(QStringLiteral("en"));
    QVERIFY(!settings.takeProblem().isEmpty());
    QCOMPARE(settings.takeProblem(), QString());
}

// Builds a QCoreApplication, not a GUI one, and runs the test object.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
