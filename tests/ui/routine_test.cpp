/*
 * Checks coroutines that wait on timers, channels, Qt signals and animations, and the
 * environment-driven time scale that those timers follow. The tests start their coroutines in a
 * Scope and then turn the event loop with spin, because a resumption comes from the loop and not
 * from the call that caused it. Guard counters show when a frame was destroyed, while flags and
 * vectors show how far its body ran. The clock tests change VESKO_TIME_SCALE for the whole
 * process, so they unset it again before they end.
 */
#include "ui/shell/routine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>

#include "spin.h"
#include "ui/shell/clock.h"

namespace vesko {
namespace {

using vesko::testing::spin;

// Counts its destruction, so a test can tell a destroyed frame from a leaked one.
struct Guard {
    // Points into the test's stack, so the counter must outlive the frame: a test declares it
    // before the Scope or clears the scope by hand.
    int* dead;
    ~Guard() { ++*dead; }
};

// The guard dies both when the body ends and when a suspended frame is destroyed; `after` is set
// only if the sleep really resumed.
Routine wait_then_mark(double seconds, int* dead, bool* after) {
    Guard g{dead};
    co_await sleep(seconds);
    *after = true;
}

// The loop has no exit, so a frame of this routine goes away only when its scope destroys it.
Routine take(Channel<int>& ch, std::vector<int>* got, int* dead) {
    Guard g{dead};
    for (;;) got->push_back(co_await ch.next());
}

TEST(Routine, ClearingTheScopeDestroysRoutinesWithoutResumingThem) {
    int dead = 0;
    bool after = false;
    {
        Scope scope;
        scope.start(wait_then_mark(0.02, &dead, &after));
        EXPECT_EQ(scope.size(), 1u);
        const auto gen = scope.generation();
        scope.clear();
        EXPECT_NE(scope.generation(), gen);
        EXPECT_EQ(scope.size(), 0u);
        // Destruction happens inside clear(), before the event loop runs again.
        EXPECT_EQ(dead, 1);
        spin(80);  // the timer it waited on must not fire into a dead frame
        EXPECT_FALSE(after);

        scope.start(wait_then_mark(0.01, &dead, &after));
        // Declared after the scope, so the channel is destroyed first and the frame still waiting
        // on it second; that order must work too.
        Channel<int> ch;
        std::vector<int> got;
        scope.start(take(ch, &got, &dead));
    }  // the scope goes with both routines still waiting
    // One frame from the earlier clear() plus the two destroyed with the scope.
    EXPECT_EQ(dead, 3);
    spin(50);
    EXPECT_FALSE(after);
}

TEST(Routine, AFinishedRoutineLeavesItsScope) {
    int dead = 0;
    bool after = false;
    Scope scope;
    scope.start(wait_then_mark(0.005, &dead, &after));
    spin(100);
    EXPECT_TRUE(after);
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(scope.size(), 0u);
}

TEST(Routine, ChannelsHaveNoMemoryAndWakeFromTheEventLoop) {
    Scope scope;
    Channel<int> ch;
    std::vector<int> a, b;
    int dead = 0;
    ch.send(1);  // nobody waits: lost
    scope.start(take(ch, &a, &dead));
    scope.start(take(ch, &b, &dead));
    EXPECT_EQ(ch.waiting(), 2u);
    // One send reaches both waiters and empties the waiting list at once; the values arrive when
    // the loop runs.
    ch.send(2);
    EXPECT_TRUE(a.empty());  // not on the sender's stack
    EXPECT_EQ(ch.waiting(), 0u);
    ch.send(3);  // before they wait again: lost too
    spin(20);
    EXPECT_EQ(a, std::vector<int>{2});
    EXPECT_EQ(b, std::vector<int>{2});
    ch.send(4);
    spin(20);
    EXPECT_EQ(a, (std::vector<int>{2, 4}));
    scope.clear();
    EXPECT_EQ(ch.waiting(), 0u);  // destroyed waiters leave the channel
    ch.send(5);
    spin(20);
    EXPECT_EQ(a, (std::vector<int>{2, 4}));
}

TEST(Routine, AWaiterWhoseChannelIsGoneStaysAsleepUntilItsScopeGoes) {
    Scope scope;
    std::vector<int> got;
    int dead = 0;
    {
        Channel<int> ch;
        scope.start(take(ch, &got, &dead));
    }
    spin(20);
    EXPECT_TRUE(got.empty());
    scope.clear();
    EXPECT_EQ(dead, 1);
}

// Q_OBJECT in a .cpp file needs the routine_test.moc include at the bottom.
class Emitter : public QObject {
    Q_OBJECT
  signals:
    void said(int n, QString text);
    void done();
};

Routine listen(Emitter* e, std::vector<QString>* log) {
    auto [n, text] = co_await on_signal(e, &Emitter::said);
    log->push_back(QString::number(n) + text);
    co_await on_signal(e, &Emitter::done);
    log->push_back("done");
}

Routine animate(QVariantAnimation* anim, bool* ended) {
    anim->start();
    co_await finished(anim);
    *ended = anim->state() == QAbstractAnimation::Stopped;
}

TEST(Routine, SignalsAndAnimationsResumeTheirWaiters) {
    Scope scope;
    Emitter e;
    std::vector<QString> log;
    scope.start(listen(&e, &log));
    // The routine waits for one signal at a time: this done() is lost, 7 is taken, and 8 comes
    // when said() is no longer awaited.
    emit e.done();  // not waited for yet
    emit e.said(7, "x");
    emit e.said(8, "y");
    spin(20);
    EXPECT_EQ(log, std::vector<QString>{"7x"});
    emit e.done();
    spin(20);
    EXPECT_EQ(log, (std::vector<QString>{"7x", "done"}));

    QVariantAnimation anim;
    anim.setStartValue(0.0);
    anim.setEndValue(1.0);
    anim.setDuration(30);
    bool ended = false;
    scope.start(animate(&anim, &ended));
    spin(10);
    EXPECT_FALSE(ended);
    spin(150);
    EXPECT_TRUE(ended);
}

TEST(Clock, TimeScaleFromTheEnvironment) {
    const std::vector<std::pair<const char*, double>> cases = {{"0.5", 0.5},    {"2", 2.0},  {"", 1.0},
                                                               {"rapido", 1.0}, {"-1", 1.0}, {"0", 1.0},
                                                               {"inf", 1.0},    {"nan", 1.0}};
    // Text that is not a finite number above zero falls back to 1.0. The variable changes between
    // calls, so a cached scale would fail here.
    for (const auto& [text, want] : cases) {
        qputenv("VESKO_TIME_SCALE", text);
        EXPECT_EQ(Clock::scale(), want) << text;
    }
    qputenv("VESKO_TIME_SCALE", "0.25");
    // ms() takes seconds, scaled_ms() milliseconds: 2.0 s * 1000 * 0.25 is 500, and 90000 * 0.25
    // is 22500.
    EXPECT_EQ(Clock::ms(2.0), 500);
    EXPECT_EQ(Clock::scaled_ms(90000), 22500);  // the server's 90 s decision clock
    EXPECT_EQ(Clock::ms(-1), 0);
    qunsetenv("VESKO_TIME_SCALE");
    EXPECT_EQ(Clock::ms(0.09), 90);
}

TEST(Clock, ScaledTimeMakesLongWaitsShort) {
    qputenv("VESKO_TIME_SCALE", "0.01");
    int dead = 0;
    bool after = false;
    Scope scope;
    QElapsedTimer t;
    t.start();
    scope.start(wait_then_mark(90.0, &dead, &after));  // 90 s at 1 % is 0.9 s
    while (!after && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qunsetenv("VESKO_TIME_SCALE");
    EXPECT_TRUE(after);
    EXPECT_GE(t.elapsed(), 850);
    EXPECT_LT(t.elapsed(), 3000);
}

}  // namespace
}  // namespace vesko

#include "routine_test.moc"
