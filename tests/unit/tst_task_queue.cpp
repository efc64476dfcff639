#include "Arm.h"
#include "StopSignal.h"
#include "TaskQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QVector>
#include <atomic>
#include <thread>
#include <vector>

// The worker's two waiting primitives: the task queue and the stop flag.
class TestTaskQueue : public QObject {
    Q_OBJECT

private slots:
    void take_keepsEachProducersOrder();
    void take_blocksUntilPut();
    void takeWithWait_endsOnPutOrRunsOut();
    void waitFor_runsOutWhenNotStopped();
    void waitFor_endsAtOnceOnStop();
};

void TestTaskQueue::take_keepsEachProducersOrder() {
    constexpr int producers = 4;
    constexpr int perProducer = 500;
    TaskQueue<ArmTask> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int k = 0; k < perProducer; ++k) {
                ArmTask task;
                task.kind = ArmTask::Kind::EraseOne;
                task.argument = QString::number(p);
                task.session = k;
                queue.put(task);
            }
        });
    }
    QVector<ArmTask> taken;
    for (int i = 0; i < producers * perProducer; ++i)
        taken << queue.take();
    for (auto &t : threads)
        t.join();

    QCOMPARE(queue.size(), 0);
    QHash<int, int> next;
    for (const ArmTask &task : qAsConst(taken)) {
        const int producer = task.argument.toInt();
        QCOMPARE(task.session, next.value(producer));
        ++next[producer];
    }
    for (int p = 0; p < producers; ++p)
        QCOMPARE(next.value(p), perProducer);
}

void TestTaskQueue::take_blocksUntilPut() {
    TaskQueue<ArmTask> queue;
    std::atomic<bool> taken{false};
    ArmTask task;
    std::thread worker([&] {
        task = queue.take();
        taken = true;
    });
    QTest::qWait(100); // long enough for a take that does not block to have returned
    const bool takenEarly = taken.load();
    ArmTask eraseAll;
    eraseAll.kind = ArmTask::Kind::EraseAll;
    queue.put(eraseAll);
    worker.join(); // hangs (and the ctest time-out fails the test) if put does not wake take
    QVERIFY(!takenEarly);
    QCOMPARE(task.kind, ArmTask::Kind::EraseAll);
}

// The worker waits this way while it watches a playing group: a task put meanwhile must be
// taken at once, not when the wait runs out.
void TestTaskQueue::takeWithWait_endsOnPutOrRunsOut() {
    TaskQueue<ArmTask> queue;
    QVERIFY(!queue.take(20));
    std::optional<ArmTask> taken;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] { taken = queue.take(20000); });
    QTest::qWait(100); // long enough for the worker to be waiting
    ArmTask eraseAll;
    eraseAll.kind = ArmTask::Kind::EraseAll;
    queue.put(eraseAll);
    worker.join();
    QVERIFY2(timer.elapsed() < 5000, "a put did not end the wait");
    QVERIFY(taken);
    QCOMPARE(taken->kind, ArmTask::Kind::EraseAll);
    QCOMPARE(queue.size(), 0);
}

void TestTaskQueue::waitFor_runsOutWhenNotStopped() {
    StopSignal stop;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(stop.waitFor(30));
    QVERIFY(timer.elapsed() >= 29);
}

void TestTaskQueue::waitFor_endsAtOnceOnStop() {
    StopSignal stop;
    std::atomic<bool> result{true};
    QElapsedTimer timer;
    timer.start();
    std::thread sleeper([&] { result = stop.waitFor(20000); });
    stop.requestStop();
    sleeper.join();
    QVERIFY(!result.load());
    QVERIFY(stop.stopping());
    QVERIFY(!stop.waitFor(20000)); // later waits do not wait at all
    QVERIFY2(timer.elapsed() < 5000, "a stopped wait hung");
}

QTEST_GUILESS_MAIN(TestTaskQueue)
#include "tst_task_queue.moc"
