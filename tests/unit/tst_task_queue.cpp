#include "ArmWorker.h"
#include "StopSignal.h"
#include "TaskQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QVector>
#include <atomic>
#include <thread>
#include <vector>

namespace {
// A task that says, when run, which producer queued it and as which of its tasks.
ArmTask numbered(int producer, int index, QVector<QPair<int, int>> &ran) {
    return {ArmTask::Kind::Erase, [&ran, producer, index] { ran.append({producer, index}); }};
}
} // namespace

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
    QVector<QPair<int, int>> ran; // filled by the tasks, run on this thread only
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, &ran, p] {
            for (int k = 0; k < perProducer; ++k)
                queue.put(numbered(p, k, ran));
        });
    }
    for (int i = 0; i < producers * perProducer; ++i)
        queue.take().work();
    for (auto &t : threads)
        t.join();

    QCOMPARE(queue.size(), 0);
    QHash<int, int> next;
    for (const auto &[producer, index] : qAsConst(ran)) {
        QCOMPARE(index, next.value(producer));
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
    // Waiting inside take: a take that did not block would have returned by then.
    QTRY_COMPARE(queue.waiting(), 1);
    const bool takenEarly = taken.load();
    queue.put({ArmTask::Kind::Erase, {}});
    worker.join(); // hangs (and the ctest time-out fails the test) if put does not wake take
    QVERIFY(!takenEarly);
    QCOMPARE(task.kind, ArmTask::Kind::Erase);
    QCOMPARE(queue.waiting(), 0);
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
    QTRY_COMPARE(queue.waiting(), 1);
    queue.put({ArmTask::Kind::Erase, {}});
    worker.join();
    QVERIFY2(timer.elapsed() < 5000, "a put did not end the wait");
    QVERIFY(taken);
    QCOMPARE(taken->kind, ArmTask::Kind::Erase);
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
