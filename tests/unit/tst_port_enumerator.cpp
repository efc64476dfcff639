/*
 * Tests that PortEnumerator lists, as virtual ports, the symbolic links in the folder named by the
 * KESTRO_VIRTUAL_PORTS environment variable. init gives every test a fresh temporary folder,
 * points the variable at it and opens a pseudo-terminal pair whose slave path the live links
 * target; cleanup unsets the variable and deletes the folder. A link is listed by its file name
 * and full path, and isPresent tells whether a recorded port still exists. virtualPorts narrows
 * the enumerator's whole list to this folder. The last test checks how the folder is chosen from
 * the environment.
 */
#include "PortEnumerator.h"
#include "PtyPair.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <unistd.h>

class TestPortEnumerator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void virtualPorts_liveLinksListedByName();
    void virtualPorts_removedLinkIsGone();
    void virtualPorts_missingFolderGivesNone();
    void isPresent_followsTheFileOrTheList();
    void virtualPortsFolder_followsEnvironment_data();
    void virtualPortsFolder_followsEnvironment();

private:
    QVector<PortRecord> virtualPorts();

    std::unique_ptr<QTemporaryDir> m_folder;
    PtyPair m_pty;
};

void TestPortEnumerator::init() {
    // Fails the test at once, with the pair's own error text, when no pseudo-terminal could be
    // opened; every live link below points at its slave path, so no link could be live without it.
    QVERIFY2(m_pty.isValid(), qPrintable(m_pty.errorString()));
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Set only after the folder exists, so that each later call to PortEnumerator reads this
    // test's folder; cleanup removes the variable again.
    qputenv("KESTRO_VIRTUAL_PORTS", m_folder->path().toLocal8Bit());
}

void TestPortEnumerator::cleanup() {
    qunsetenv("KESTRO_VIRTUAL_PORTS");
    // Destroying the QTemporaryDir deletes the folder together with any links a test left in it.
    m_folder.reset();
}

// Only the entries of our folder: the machine may have real ports as well.
QVector<PortRecord> TestPortEnumerator::virtualPorts() {
    QVector<PortRecord> ours;
    const auto all = PortEnumerator::ports();
    std::copy_if(all.begin(), all.end(), std::back_inserter(ours), [this](const PortRecord &p) {
        // The trailing slash keeps a sibling folder whose name merely begins with the same path
        // from being counted as ours.
        return p.location.startsWith(m_folder->path() + QLatin1Char('/'));
    });
    return ours;
}

void TestPortEnumerator::virtualPorts_liveLinksListedByName() {
    const QString dir = m_folder->path();
    QVERIFY(QFile::link(m_pty.slavePath(), dir + QStringLiteral("/virtual-arm")));
    QVERIFY(QFile::link(m_pty.slavePath(), dir + QStringLiteral("/arm-b")));
    // A dangling link: its target was never created, so it must not be listed, just as the plain
    // file below must not.
    QVERIFY(QFile::link(dir + QStringLiteral("/nothing-here"), dir + QStringLiteral("/dangling")));
    QFile plain(dir + QStringLiteral("/notes.txt")); // not a link: not a port
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    // Expected in name order: arm-b comes first although it was linked after virtual-arm.
    const QVector<PortRecord> expected{
        {QStringLiteral("arm-b"), dir + QStringLiteral("/arm-b")},
        {QStringLiteral("virtual-arm"), dir + QStringLiteral("/virtual-arm")},
    };
    QCOMPARE(virtualPorts(), expected);
}

void TestPortEnumerator::virtualPorts_removedLinkIsGone() {
    const QString link = m_folder->path() + QStringLiteral("/virtual-arm");
    QVERIFY(QFile::link(m_pty.slavePath(), link));
    QCOMPARE(virtualPorts().size(), 1);
    // The record is kept across the link's removal, so isPresent is asked about the same name and
    // location before and after.
    const PortRecord port = virtualPorts().first();
    QVERIFY(PortEnumerator::isPresent(port));
    QVERIFY(QFile::remove(link));
    QVERIFY(virtualPorts().isEmpty());
    QVERIFY(!PortEnumerator::isPresent(port));
    // Left behind by a device that crashed: the link points nowhere.
    QVERIFY(QFile::link(m_folder->path() + QStringLiteral("/nothing-here"), link));
    QVERIFY(!PortEnumerator::isPresent(port));
}

void TestPortEnumerator::virtualPorts_missingFolderGivesNone() {
    // Points the variable at a subfolder that was never created; the prefix here has no slash, so
    // nothing under the temporary folder may be listed at all.
    qputenv("KESTRO_VIRTUAL_PORTS", (m_folder->path() + QStringLiteral("/missing")).toLocal8Bit());
    const auto all = PortEnumerator::ports();
    QVERIFY(std::none_of(all.begin(), all.end(), [this](const PortRecord &p) {
        return p.location.startsWith(m_folder->path());
    }));
}

// The port check asks this several times a second: a link removed (a pulled cable), or one left
// pointing nowhere, is a port gone; a port that is no file is looked up in the list.
void TestPortEnumerator::isPresent_followsTheFileOrTheList() {
    const QString link = m_folder->path() + QStringLiteral("/virtual-arm");
    QVERIFY(QFile::link(m_pty.slavePath(), link));
    QVERIFY(PortEnumerator::isPresent({QStringLiteral("virtual-arm"), link}));
    QVERIFY(QFile::remove(link));
    QVERIFY(!PortEnumerator::isPresent({QStringLiteral("virtual-arm"), link}));
    QVERIFY(QFile::link(m_folder->path() + QStringLiteral("/nothing-here"), link));
    QVERIFY(!PortEnumerator::isPresent({QStringLiteral("virtual-arm"), link}));
    // No file: the list decides, where the live link of the same name is found.
    QVERIFY(!PortEnumerator::isPresent({QStringLiteral("virtual-arm"), QString()}));
    // The dangling link is replaced by a live one of the same name, so the record without a
    // location is now found through the list.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(m_pty.slavePath(), link));
    QVERIFY(PortEnumerator::isPresent({QStringLiteral("virtual-arm"), QString()}));
}

void TestPortEnumerator::virtualPortsFolder_followsEnvironment_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QString>("expected");
    // A folder chosen through KESTRO_VIRTUAL_PORTS is used as given, even when XDG_RUNTIME_DIR is
    // also set.
    QTest::newRow("chosen wins") << QByteArray("/srv/ports") << QByteArray("/run/user/7")
                                 << QStringLiteral("/srv/ports");
    QTest::newRow("runtime folder")
        << QByteArray() << QByteArray("/run/user/7") << QStringLiteral("/run/user/7/kestro-ports");
#ifdef KESTRO_QT_SERIAL_ONLY
    // The fallback depends on the build: under KESTRO_QT_SERIAL_ONLY it sits in the temporary
    // location from QStandardPaths, otherwise it is /tmp/kestro-ports- followed by the numeric
    // user id from getuid.
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                 .filePath(QStringLiteral("kestro-ports"));
#else
    const QString fallback = QStringLiteral("/tmp/kestro-ports-%1").arg(getuid());
#endif
    QTest::newRow("fallback") << QByteArray() << QByteArray() << fallback;
}

void TestPortEnumerator::virtualPortsFolder_followsEnvironment() {
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, runtime);
    QFETCH(QString, expected);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Both the value and whether the variable was set at all are kept, because restoring an unset
    // variable means removing it, not setting it empty.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    chosen.isEmpty() ? qunsetenv("KESTRO_VIRTUAL_PORTS") : qputenv("KESTRO_VIRTUAL_PORTS", chosen);
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    const QString folder = PortEnumerator::virtualPortsFolder();
    // Restored before QCOMPARE, because a failing QCOMPARE returns from the slot and would leave
    // the changed variable for later tests; KESTRO_VIRTUAL_PORTS needs no restoring, as cleanup
    // unsets it.
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", savedRuntime) : qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(folder, expected);
}

QTEST_GUILESS_MAIN(TestPortEnumerator)
#include "tst_port_enumerator.moc"
