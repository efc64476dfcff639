// The table played in the workspace view with no arm: a view, a table, the playback bar and
// its controller, on a clock the test moves. The marker and the ghost follow the rows in order,
// the slider follows the time, pause, scrubbing and speed change what is shown, an edit of the
// table stops the play, and a run on the arm can drive it instead. Nothing is sent anywhere.
#include "ActionGroup.h"
#include "Console.h"
#include "Controls.h"
#include "LanguageTool.h"
#include "PlaybackBar.h"
#include "ViewPlayback.h"
#include "WorkspaceView.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using State = ViewPlayback::State;
Q_DECLARE_METATYPE(State)

namespace {
ActionRow rowAt(int ms, int x, int y, int z, int angle = 0, int suck = 0) {
    ActionInfo action;
    action.duration = ms;
    action.xValue = x;
    action.yValue = y;
    action.zValue = z;
    action.nozzleValue = angle;
    action.suck = suck;
    return ActionGroup::make(action);
}

// Three rows of a second each, well apart; the nozzle stands at kStart.
const QVector3D kStart(0, -150, 200);
const QVector<ActionRow> kRows = {rowAt(1000, 100, -200, 100), rowAt(1000, 100, -200, 200, 45, 1),
                                  rowAt(1000, -100, -250, 150, -30, 0)};

bool near(const QVector3D &a, const QVector3D &b) {
    return (a - b).length() < 0.01f;
}
} // namespace

class TestViewPlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void play_movesMarkerOverRowsInOrder();
    void play_runsOnItsOwnTimer();
    void pause_holdsWhatIsShown();
    void scrub_showsThatMoment_data();
    void scrub_showsThatMoment();
    void speed_playsFaster_data();
    void speed_playsFaster();
    void tableChange_stopsPlay_data();
    void tableChange_stopsPlay();
    void clickOnPoint_jumpsThere();
    void follow_runOnArmDrivesIt();
    void emptyTable_offersNothingToPlay();
    void bar_longTableFitsTheSlider();
    void bar_relabelsInBothLanguages();

private:
    // Moves the test's clock on and lets the controller catch up, as a frame would.
    void advance(qint64 ms) {
        m_now += ms;
        m_playback->step();
    }
    QToolButton *playButton() const { return control<QToolButton>(*m_bar, "viewPlayBtn"); }
    QSlider *slider() const { return control<QSlider>(*m_bar, "viewTimeSlider"); }
    QComboBox *speedBox() const { return control<QComboBox>(*m_bar, "viewSpeedBox"); }
    QVector3D ghostAt() const { return m_view->ghost() ? m_view->ghost()->at : QVector3D(); }

    std::unique_ptr<QWidget> m_window;
    ActionGroup *m_group = nullptr;
    WorkspaceView *m_view = nullptr;
    PlaybackBar *m_bar = nullptr;
    ViewPlayback *m_playback = nullptr;
    qint64 m_now = 0;
    QStringList m_printed; // every line the program printed: a statement sent prints one
};

void TestViewPlayback::initTestCase() {
    LanguageTool::loadAll();
}

void TestViewPlayback::init() {
    m_printed.clear();
    Console::setSink([this](const QString &line) { m_printed << line; });
    m_window = std::make_unique<QWidget>();
    m_group = new ActionGroup(m_window.get());
    m_group->reset(kRows, 0);
    m_view = new WorkspaceView(m_window.get());
    m_view->setPath(
        {{{100, -200, 100}, 1000}, {{100, -200, 200}, 1000}, {{-100, -250, 150}, 1000}});
    m_view->setNozzle(kStart);
    m_bar = new PlaybackBar(m_window.get());
    auto *column = new QVBoxLayout(m_window.get());
    column->addWidget(m_view);
    column->addWidget(m_bar);
    m_window->resize(400, 340);
    // As the window links them: the view shows the table's marker.
    connect(m_group, &ActionGroup::markerMoved, m_view, &WorkspaceView::setMarkedRow);
    m_playback = new ViewPlayback(*m_view, *m_group, m_window.get());
    m_playback->connectBar(*m_bar);
    m_now = 0;
    m_playback->setClock([this] { return m_now; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestViewPlayback::cleanup() {
    m_window.reset();
    Console::setSink({});
    // Nothing reached a port: every statement the program sends is printed as it goes.
    for (const QString &line : qAsConst(m_printed))
        QVERIFY2(!line.startsWith(QLatin1String("command:")), qPrintable(line));
}

void TestViewPlayback::play_movesMarkerOverRowsInOrder() {
    QSignalSpy marker(m_group, &ActionGroup::markerMoved);
    QSignalSpy reached(m_playback, &ViewPlayback::rowReached);
    QTest::mouseClick(playButton(), Qt::LeftButton);
    QCOMPARE(m_playback->state(), State::Playing);
    QVERIFY(near(ghostAt(), kStart)); // the first row starts where the nozzle stands

    int lastSlider = -1;
    for (int frame = 0; frame < 14 && m_playback->state() == State::Playing; ++frame) {
        advance(250);
        QVERIFY2(slider()->value() > lastSlider, "the slider moves on with the time");
        lastSlider = slider()->value();
        QCOMPARE(qint64(slider()->value()), m_playback->time());
    }
    QList<int> marked, told;
    for (const auto &args : marker)
        marked << args.at(0).toInt();
    for (const auto &args : reached)
        told << args.at(0).toInt();
    QCOMPARE(marked, QList<int>({1, 2})); // row 1 was marked already
    QCOMPARE(told, QList<int>({0, 1, 2}));
    QCOMPARE(m_view->markedRow(), 2);

    // At the end it stops on the last point, and starts again from the first on play.
    QCOMPARE(m_playback->state(), State::Paused);
    QCOMPARE(m_playback->time(), qint64(3000));
    QCOMPARE(slider()->value(), slider()->maximum());
    QVERIFY(near(ghostAt(), QVector3D(-100, -250, 150)));
    QCOMPARE(control<QLabel>(*m_bar, "viewTimeLabel")->text(),
             QStringLiteral("3.0 / 3.0 s · row 3"));
    QTest::mouseClick(playButton(), Qt::LeftButton);
    QCOMPARE(m_playback->time(), qint64(0));
    QCOMPARE(m_group->markedRow(), 0);
}

void TestViewPlayback::play_runsOnItsOwnTimer() {
    // The steady clock and the frame timer, with rows short enough to end soon.
    auto playback = std::make_unique<ViewPlayback>(*m_view, *m_group);
    m_group->reset(
        {rowAt(60, 100, -200, 100), rowAt(60, 100, -200, 200), rowAt(60, -100, -250, 150)}, 0);
    QSignalSpy reached(playback.get(), &ViewPlayback::rowReached);
    playback->play();
    QTRY_COMPARE_WITH_TIMEOUT(playback->state(), State::Paused, 10000);
    QCOMPARE(playback->time(), qint64(180));
    QVERIFY(!reached.isEmpty());
    QCOMPARE(reached.last().at(0).toInt(), 2);
    for (int i = 1; i < reached.size(); ++i)
        QVERIFY(reached.at(i).at(0).toInt() > reached.at(i - 1).at(0).toInt());
}

void TestViewPlayback::pause_holdsWhatIsShown() {
    m_playback->play();
    advance(1500);
    QTest::mouseClick(playButton(), Qt::LeftButton);
    QCOMPARE(m_playback->state(), State::Paused);
    const QVector3D held = ghostAt();
    QVERIFY(near(held, QVector3D(100, -200, 150)));
    advance(1000);
    QCOMPARE(m_playback->time(), qint64(1500));
    QVERIFY(near(ghostAt(), held));
    QCOMPARE(slider()->value(), 1500);

    // Play goes on from there, not from the start.
    m_playback->play();
    advance(500);
    QCOMPARE(m_playback->time(), qint64(2000));
    QCOMPARE(m_group->markedRow(), 1);
}

void TestViewPlayback::scrub_showsThatMoment_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVector3D>("at");
    QTest::addColumn<bool>("suction");
    QTest::newRow("idle: halfway through row 1")
        << false << 500 << 0 << QVector3D(50, -175, 150) << false;
    QTest::newRow("idle: halfway through row 2")
        << false << 1500 << 1 << QVector3D(100, -200, 150) << true;
    QTest::newRow("playing: row 3 reached")
        << true << 3000 << 2 << QVector3D(-100, -250, 150) << false;
    QTest::newRow("playing: back into row 1")
        << true << 250 << 0 << QVector3D(25, -162.5f, 175) << false;
}

void TestViewPlayback::scrub_showsThatMoment() {
    QFETCH(bool, playing);
    QFETCH(int, ms);
    QFETCH(int, row);
    QFETCH(QVector3D, at);
    QFETCH(bool, suction);
    if (playing) {
        m_playback->play();
        advance(2200);
    }
    slider()->setValue(ms); // as a drag of the handle does
    QCOMPARE(m_playback->time(), qint64(ms));
    QCOMPARE(m_group->markedRow(), row);
    QVERIFY(m_view->ghost().has_value());
    QVERIFY(near(ghostAt(), at));
    QCOMPARE(m_view->ghost()->suction, suction);
    QCOMPARE(m_playback->state(), playing ? State::Playing : State::Paused);
    if (playing) { // and plays on from there
        advance(100);
        QCOMPARE(m_playback->time(), std::min<qint64>(ms + 100, 3000));
    }
}

void TestViewPlayback::speed_playsFaster_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("factor");
    QTest::newRow("1x") << 0 << 1;
    QTest::newRow("2x") << 1 << 2;
    QTest::newRow("5x") << 2 << 5;
    QTest::newRow("10x") << 3 << 10;
}

void TestViewPlayback::speed_playsFaster() {
    QFETCH(int, index);
    QFETCH(int, factor);
    m_playback->play();
    advance(100); // at 1x so far
    QSignalSpy chosen(m_playback, &ViewPlayback::speedChanged);
    speedBox()->setFocus();
    for (int i = 0; i < index; ++i)
        QTest::keyClick(speedBox(), Qt::Key_Down);
    QCOMPARE(m_playback->speed(), factor);
    QCOMPARE(chosen.count(), index); // one change a step down the list
    advance(200);
    QCOMPARE(m_playback->time(), std::min<qint64>(100 + 200 * factor, 3000));
    QCOMPARE(qint64(slider()->value()), m_playback->time());
}

void TestViewPlayback::tableChange_stopsPlay_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("stops");
    QTest::newRow("a row edited") << 0 << true;
    QTest::newRow("a row added") << 1 << true;
    QTest::newRow("a row removed") << 2 << true;
    QTest::newRow("another file opened") << 3 << true;
    QTest::newRow("the marker moved: no change of rows") << 4 << false;
    QTest::newRow("a row rewritten as it was") << 5 << false;
}

void TestViewPlayback::tableChange_stopsPlay() {
    QFETCH(int, change);
    QFETCH(bool, stops);
    m_playback->play();
    advance(1200);
    QVERIFY(m_view->ghost().has_value());
    switch (change) {
    case 0:
        m_group->replace(2, rowAt(500, 0, -300, 50));
        break;
    case 1:
        m_group->append(rowAt(500, 0, -300, 50));
        break;
    case 2:
        m_group->remove(0);
        break;
    case 3:
        m_group->reset({rowAt(500, 0, -300, 50)}, 0);
        break;
    case 4:
        m_group->setMarkedRow(0);
        break;
    case 5:
        m_group->replace(1, kRows[1]);
        break;
    }
    if (!stops) {
        QCOMPARE(m_playback->state(), State::Playing);
        advance(100);
        QCOMPARE(m_playback->time(), qint64(1300));
        return;
    }
    QCOMPARE(m_playback->state(), State::Idle);
    QVERIFY(!m_view->ghost().has_value());
    QCOMPARE(m_playback->time(), qint64(0));
    QCOMPARE(slider()->value(), 0);
    QCOMPARE(qint64(slider()->maximum()), m_playback->duration()); // the new table's time
    advance(1000);
    QCOMPARE(m_playback->time(), qint64(0));
}

void TestViewPlayback::clickOnPoint_jumpsThere() {
    const auto pointOf = [this](int row) {
        const ActionInfo &a = kRows[row].action;
        return m_view->projection()
            .project(QVector3D(float(a.xValue), float(a.yValue), float(a.zValue)))
            .toPoint();
    };
    QSignalSpy clicked(m_view, &WorkspaceView::rowClicked);
    // Idle, a click only sets where play starts: no ghost yet.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, pointOf(1));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(m_playback->time(), qint64(2000));
    QCOMPARE(slider()->value(), 2000);
    QVERIFY(!m_view->ghost().has_value());
    m_playback->play();
    QVERIFY(near(ghostAt(), QVector3D(100, -200, 200)));
    QCOMPARE(m_group->markedRow(), 1);

    // Playing, a click on another point takes the ghost there and plays on from it.
    QTest::mouseClick(m_view, Qt::LeftButton, {}, pointOf(0));
    QVERIFY(near(ghostAt(), QVector3D(100, -200, 100)));
    QCOMPARE(m_group->markedRow(), 0);
    advance(500);
    QCOMPARE(m_playback->time(), qint64(1500));
    QCOMPARE(m_group->markedRow(), 1);
}

void TestViewPlayback::follow_runOnArmDrivesIt() {
    m_playback->followRow(1);
    QCOMPARE(m_playback->state(), State::Following);
    QCOMPARE(m_group->markedRow(), 1);
    QVERIFY(near(ghostAt(), QVector3D(100, -200, 100))); // row 2 starts at row 1's point
    QVERIFY(!playButton()->isEnabled());
    QVERIFY(!slider()->isEnabled());
    QVERIFY(!speedBox()->isEnabled());

    // At the arm's pace, whatever speed was chosen, and never past the row until the arm
    // starts the next one.
    m_playback->setSpeed(10);
    advance(500);
    QCOMPARE(m_playback->time(), qint64(1500));
    advance(5000);
    QCOMPARE(m_playback->time(), qint64(2000));
    QCOMPARE(m_group->markedRow(), 1);
    m_playback->play(); // the user's controls wait
    m_playback->seek(0);
    QCOMPARE(m_playback->state(), State::Following);
    m_playback->followRow(2);
    QCOMPARE(m_group->markedRow(), 2);
    QCOMPARE(m_playback->time(), qint64(2000));

    m_playback->endFollow();
    QCOMPARE(m_playback->state(), State::Idle);
    QVERIFY(!m_view->ghost().has_value());
    QVERIFY(playButton()->isEnabled());
    QVERIFY(slider()->isEnabled());
}

void TestViewPlayback::emptyTable_offersNothingToPlay() {
    m_group->reset({}, -1);
    QVERIFY(!playButton()->isEnabled());
    QVERIFY(!slider()->isEnabled());
    m_playback->play();
    m_playback->seek(500);
    m_playback->jumpToRow(0);
    m_playback->followRow(0);
    QCOMPARE(m_playback->state(), State::Idle);
    QVERIFY(!m_view->ghost().has_value());
    QCOMPARE(control<QLabel>(*m_bar, "viewTimeLabel")->text(), QStringLiteral("No rows to play"));
    // A row again: it can be played.
    m_group->append(rowAt(0, 10, -200, 30));
    QVERIFY(playButton()->isEnabled());
    m_playback->play();
    QVERIFY(near(ghostAt(), QVector3D(10, -200, 30)));
}

void TestViewPlayback::bar_longTableFitsTheSlider() {
    // Rows of the longest time a cell takes: more milliseconds than a slider counts.
    m_group->reset(
        {rowAt(INT_MAX, 0, -200, 0), rowAt(INT_MAX, 0, -300, 0), rowAt(INT_MAX, 0, -200, 0)}, 0);
    const qint64 total = 3 * qint64(INT_MAX);
    QCOMPARE(m_playback->duration(), total);
    slider()->setValue(slider()->maximum());
    QCOMPARE(m_playback->time(), total);
    QCOMPARE(m_group->markedRow(), 2);
    slider()->setValue(slider()->maximum() / 2);
    QCOMPARE(m_group->markedRow(), 1);
}

void TestViewPlayback::bar_relabelsInBothLanguages() {
    for (const char *key : PlaybackBar::textKeys()) {
        QVERIFY2(!LanguageTool::getTranslateStr("cn", key).isEmpty(), key);
        QVERIFY2(!LanguageTool::getTranslateStr("en", key).isEmpty(), key);
    }
    QString lan = QStringLiteral("cn");
    m_bar->setTextLookup([&lan](const char *key) {
        return LanguageTool::getTranslateStr(lan, QString::fromLatin1(key));
    });
    m_playback->seek(1500);
    auto *label = control<QLabel>(*m_bar, "viewTimeLabel");
    QCOMPARE(label->text(), QStringLiteral("1.5 / 3.0 秒 · 第 2 行"));
    QCOMPARE(playButton()->accessibleName(), QStringLiteral("在视图中播放"));
    QCOMPARE(slider()->accessibleName(), QStringLiteral("播放位置"));
    QCOMPARE(speedBox()->accessibleName(), QStringLiteral("播放速度"));
    m_playback->play();
    QCOMPARE(playButton()->accessibleName(), QStringLiteral("暂停"));
    lan = QStringLiteral("en");
    m_bar->retranslate();
    QCOMPARE(playButton()->accessibleName(), QStringLiteral("Pause"));
    QCOMPARE(label->text(), QStringLiteral("1.5 / 3.0 s · row 2"));
}

QTEST_MAIN(TestViewPlayback)
#include "tst_view_playback.moc"
