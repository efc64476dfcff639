#include "Console.h"
#include "PtyPair.h"
#include "SerialLink.h"
#include "Statements.h"
#include "StopSignal.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

// The link against a pseudo-terminal: the test plays the controller on the master side.
class TestSerialLink : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void write_framesStatementWithCrLf_data();
    void write_framesStatementWithCrLf();
    void write_whileClosed_printsAndSendsNothing();
    void write_fromTwoThreads_statementsArriveWholeInPrintedOrder();
    void readAll_quietLine_returnsEmptyAfterQuietWait();
    void readAll_closeBursts_comeInOnePiece();
    void readSome_returnsOnceBytesArrive();
    void readSome_quietLine_returnsEmptyAtDeadline();
    void readSome_waiting_endsOnStopOrClose_data();
    void readSome_waiting_endsOnStopOrClose();
    void drain_keepsUnreadInput();
    void stopSignal_cutsReadAndDrainShort();
    void drain_stuckLine_endsOnStopOrClose_data();
    void drain_stuckLine_endsOnStopOrClose();
    void deviceVanishes_readAndDrainThrowAndPortLost();
    void open_missingPath_givesSystemMessage();

private:
    QByteArray readAllUntil(int size);
    QStringList printed();

    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<SerialLink> m_link;
    QMutex m_printedMutex;
    QStringList m_printed;
};

void TestSerialLink::init() {
    Console::setSink([this](const QString &line) {
        QMutexLocker lock(&m_printedMutex);
        m_printed << line;
    });
    m_pty = std::make_unique<PtyPair>();
    QVERIFY2(m_pty->isValid(), qPrintable(m_pty->errorString()));
    m_link = std::make_unique<SerialLink>();
    const QString message = m_link->open(m_pty->slavePath());
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(m_link->isOpen());
}

void TestSerialLink::cleanup() {
    m_link.reset();
    m_pty.reset();
    Console::setSink({});
    m_printed.clear();
}

QStringList TestSerialLink::printed() {
    QMutexLocker lock(&m_printedMutex);
    return m_printed;
}

// Reads until size bytes came or a generous deadline passed.
QByteArray TestSerialLink::readAllUntil(int size) {
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < size && timer.elapsed() < 5000)
        got += m_link->readAll();
    return got;
}

void TestSerialLink::write_framesStatementWithCrLf_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QStringLiteral("arm.read_position()")
                           << QByteArray("arm.read_position()\r\n");
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("os.remove('动作ü.rob')")
        << QByteArray("os.remove('\xe5\x8a\xa8\xe4\xbd\x9c\xc3\xbc.rob')\r\n");
    QTest::newRow("interrupt") << Statements::interrupt() << QByteArray("\x03\r\n");
}

void TestSerialLink::write_framesStatementWithCrLf() {
    QFETCH(QString, statement);
    QFETCH(QByteArray, expected);
    m_link->write(statement);
    QCOMPARE(m_pty->read(expected.size(), 5000), expected);
    QCOMPARE(m_pty->readFor(50), QByteArray());
    QCOMPARE(printed(), QStringList{QStringLiteral("command:") + statement});
}

void TestSerialLink::write_whileClosed_printsAndSendsNothing() {
    m_link->close();
    QVERIFY(!m_link->isOpen());
    m_link->write(QStringLiteral("nozzle.on()"));
    QCOMPARE(printed(), QStringList{QStringLiteral("command:nozzle.on()")});
    QCOMPARE(m_pty->readFor(100), QByteArray());

    // A link that was never opened behaves the same, and closes as one that was.
    SerialLink fresh;
    fresh.write(QStringLiteral("nozzle.off()"));
    QCOMPARE(printed().size(), 2);
    fresh.close();
    QVERIFY(!fresh.isOpen());
}

void TestSerialLink::write_fromTwoThreads_statementsArriveWholeInPrintedOrder() {
    constexpr int perThread = 200;
    auto writer = [this](char tag) {
        for (int i = 0; i < perThread; ++i)
            m_link->write(QStringLiteral("robot.%1(%2,'%3')")
                              .arg(QLatin1Char(tag))
                              .arg(i)
                              .arg(QString(40, QLatin1Char(tag))));
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();

    const QStringList sent = printed();
    QCOMPARE(sent.size(), 2 * perThread);
    QByteArray expected;
    for (const QString &line : sent)
        expected += line.mid(int(qstrlen("command:"))).toUtf8() + "\r\n";
    // Whole statements, in exactly the order they were printed.
    QCOMPARE(m_pty->read(expected.size(), 10000), expected);
}

void TestSerialLink::readAll_quietLine_returnsEmptyAfterQuietWait() {
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_link->readAll(), QByteArray());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 9, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestSerialLink::readAll_closeBursts_comeInOnePiece() {
    QByteArray whole;
    for (int i = 0; i < 6; ++i)
        whole += "$$>" + QByteArray::number(i) + "<$$\r\n";
    // A busy machine can stretch a 1 ms gap past the quiet wait, so a split answer is
    // retried a few times, spread out to get past a load peak; a read that stops at the
    // first burst never comes out whole.
    QByteArray got;
    for (int attempt = 0; attempt < 8 && got != whole; ++attempt) {
        QTest::qWait(25 * attempt);
        std::thread device([&] {
            for (int i = 0; i < 6; ++i) {
                m_pty->write(whole.mid(i * 9, 9));
                QThread::msleep(1); // the gap under test, well inside the quiet wait
            }
        });
        got.clear();
        QElapsedTimer timer;
        timer.start();
        // An empty read only means the first burst had not reached the link yet.
        while (got.isEmpty() && timer.elapsed() < 5000)
            got = m_link->readAll();
        device.join();
        while (!m_link->readAll().isEmpty()) {
        }
    }
    QCOMPARE(got, whole);
}

void TestSerialLink::readSome_returnsOnceBytesArrive() {
    std::thread device([this] {
        QThread::msleep(100);
        m_pty->write("128\r\n>>> ");
    });
    // The deadline lies far beyond any sane delay: only a read that waits for it, rather than
    // for the bytes, comes near it.
    QElapsedTimer timer;
    timer.start();
    QByteArray got;
    while (!got.endsWith(">>> ") && timer.elapsed() < 30000)
        got += m_link->readSome(60000);
    device.join();
    QCOMPARE(got, QByteArray("128\r\n>>> "));
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

void TestSerialLink::readSome_quietLine_returnsEmptyAtDeadline() {
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_link->readSome(50), QByteArray());
    QVERIFY2(timer.elapsed() >= 49, qPrintable(QString::number(timer.elapsed())));
}

void TestSerialLink::readSome_waiting_endsOnStopOrClose_data() {
    QTest::addColumn<bool>("byClose");
    QTest::newRow("stop signal") << false;
    QTest::newRow("port closed") << true;
}

void TestSerialLink::readSome_waiting_endsOnStopOrClose() {
    QFETCH(bool, byClose);
    StopSignal stop;
    m_link->setStopSignal(&stop);
    std::atomic<bool> threw{false};
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] {
        try {
            m_link->readSome(60000);
        } catch (const LinkError &) {
            threw = true;
        }
    });
    QTRY_VERIFY(m_link->readWaiting()); // the read waits first
    byClose ? m_link->close() : stop.requestStop();
    worker.join();
    QVERIFY(threw.load());
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

void TestSerialLink::drain_keepsUnreadInput() {
    QVERIFY(m_pty->write("True\r\n>>> "));
    m_link->write(QStringLiteral("arm.go_home(1500)"));
    m_link->drain();
    QCOMPARE(m_pty->read(19, 5000), QByteArray("arm.go_home(1500)\r\n"));
    QCOMPARE(readAllUntil(10), QByteArray("True\r\n>>> "));
}

void TestSerialLink::stopSignal_cutsReadAndDrainShort() {
    StopSignal stop;
    m_link->setStopSignal(&stop);
    stop.requestStop();
    QVERIFY(m_pty->write("still talking\r\n"));
    QVERIFY_EXCEPTION_THROWN(m_link->readAll(), LinkError);
    QVERIFY_EXCEPTION_THROWN(m_link->drain(), LinkError);
    QVERIFY(m_link->isOpen()); // stopping is not a failure of the port
}

void TestSerialLink::drain_stuckLine_endsOnStopOrClose_data() {
    QTest::addColumn<bool>("byClose");
    QTest::newRow("stop signal") << false;
    QTest::newRow("port closed") << true;
}

void TestSerialLink::drain_stuckLine_endsOnStopOrClose() {
    QFETCH(bool, byClose);
    StopSignal stop;
    m_link->setStopSignal(&stop);
    // The device reads nothing, so far more than the kernel holds stays queued.
    m_link->write(QString(1 << 20, QLatin1Char('x')));
    std::atomic<bool> threw{false};
    std::thread worker([&] {
        try {
            m_link->drain();
        } catch (const LinkError &) {
            threw = true;
        }
    });
    QTRY_VERIFY(m_link->draining()); // the drain is stuck first
    QElapsedTimer timer;
    timer.start();
    byClose ? m_link->close() : stop.requestStop();
    const qint64 callMs = timer.elapsed(); // a close must not wait for the drain to give up
    worker.join();
    QVERIFY(threw.load());
    QCOMPARE(m_link->isOpen(), !byClose);
    QVERIFY2(callMs < 1000, qPrintable(QString::number(callMs)));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TestSerialLink::deviceVanishes_readAndDrainThrowAndPortLost() {
    QSignalSpy lost(m_link.get(), &SerialLink::portLost);
    m_pty->closeMaster();
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.size(), 1);
    QVERIFY(!m_link->isOpen());
    QVERIFY_EXCEPTION_THROWN(m_link->readAll(), LinkError);
    QVERIFY_EXCEPTION_THROWN(m_link->drain(), LinkError);
    m_link->write(QStringLiteral("nozzle.off()")); // silently skipped

    // The program runs on: a device that comes back can be opened again.
    PtyPair again;
    QVERIFY(again.isValid());
    QCOMPARE(m_link->open(again.slavePath()), QString());
    m_link->write(QStringLiteral("nozzle.on()"));
    QCOMPARE(again.read(13, 5000), QByteArray("nozzle.on()\r\n"));
    QCOMPARE(lost.size(), 1);
}

void TestSerialLink::open_missingPath_givesSystemMessage() {
    m_link->close();
    const QString message = m_link->open(QStringLiteral("/nonexistent/ttyKESTRO"));
    QVERIFY(!message.isEmpty());
    QVERIFY(!m_link->isOpen());
    QVERIFY_EXCEPTION_THROWN(m_link->readAll(), LinkError);
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serial_link.moc"
