// Frame time of the match table: six bot seats, the CRT pass on, in a real
// 1920 x 1080 window on an OpenGL viewport. Prints the time of one rebuild of
// the table (`_refresh`) and of one full paint of the scene through the view
// (the CRT shader included), separately, then both together, as the median,
// the 95th percentile and the worst of N runs each. Between runs only the
// items a rebuild threw away are deleted; no timer runs, so the bots wait and
// every run shows the same table.
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 match_bench [runs=200]
#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/overlay.h"
#include "ui/match/match_screen.h"
#include "ui/shell/shell_view.h"

namespace {

using namespace vesko;

struct Figures {
    double median, p95, worst;
};

// Runs `f` n times and returns its times in milliseconds.
Figures time_of(int n, const std::function<void()>& f) {
    std::vector<double> ms;
    ms.reserve(n);
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s median %7.3f ms   p95 %7.3f ms   worst %7.3f ms\n", what, f.median, f.p95, f.worst);
}

// Runs the event loop for ms milliseconds.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    if (runs <= 0) {
        std::fprintf(stderr, "match_bench: the number of runs must be positive\n");
        return 2;
    }
    QTemporaryDir user;
    qputenv("VESKO_USER_DIR", user.path().toUtf8());
    qputenv("ALSOFT_DRIVERS", "null");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesko"));

    Cfg::load_prefs();
    Cfg::crt = true;
    Cfg::tutorial_offered = true;
    Json seats = Json::array();
    for (int i = 0; i < 6; ++i) seats.push_back({{"human", false}, {"style", "equilibrado"}});
    Cfg::seats = seats;
    MatchScreen::test_seed = 1;

    ShellView view(true);
    view.host().add(QStringLiteral("match"), [] { return new MatchScreen(); });
    view.setGeometry(0, 0, 1920, 1080);
    view.show();
    Juice::start(&view);
    view.host().change_screen(QStringLiteral("match"));
    spin(400);  // the opening events and the first frames
    auto* m = dynamic_cast<MatchScreen*>(view.host().current());
    if (!m || m->panels.size() != 6) {
        std::fprintf(stderr, "match_bench: the six-seat table did not open\n");
        return 1;
    }
    auto* gl = qobject_cast<QOpenGLWidget*>(view.viewport());
    auto* crt = m->findChild<CrtOverlay*>(QStringLiteral("crt"));
    if (!crt) {
        for (QGraphicsItem* i : view.design().items())
            if (auto* c = dynamic_cast<CrtOverlay*>(i->toGraphicsObject())) crt = c;
    }

    // One paint of the whole scene through the view, finished on the GPU.
    // A one-pixel item that counts how often the view really paints.
    struct Counter : QGraphicsItem {
        int paints = 0;
        QRectF boundingRect() const override { return {0, 0, 1, 1}; }
        void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { ++paints; }
    };
    auto* counter = new Counter;
    view.design().addItem(counter);
    const auto paint = [&] {
        QPaintEvent e(view.viewport()->rect());  // what a frame's update delivers
        QApplication::sendEvent(view.viewport(), &e);
        if (gl && gl->context()) {
            gl->makeCurrent();
            gl->context()->functions()->glFinish();
            gl->doneCurrent();
        }
    };
    paint();
    std::printf("match table, 6 seats, CRT %s, %s, %d runs each\n", crt && crt->isVisible() ? "on" : "off",
                crt && crt->ran_gl() ? "OpenGL pass ran" : "no OpenGL pass", runs);
    if (gl && gl->context()) {
        gl->makeCurrent();
        const auto* r = reinterpret_cast<const char*>(gl->context()->functions()->glGetString(GL_RENDERER));
        std::printf("renderer: %s\n", r ? r : "?");
        gl->doneCurrent();
    }
    print("rebuild (_refresh)", time_of(runs, [&] { m->_refresh(); }));
    const int before = counter->paints;
    print("full scene paint", time_of(runs, paint));
    std::printf("(the view painted %d times in %d paint runs)\n", counter->paints - before, runs);
    print("redraw (rebuild + paint)", time_of(runs, [&] {
              m->_refresh();
              paint();
          }));
    if (crt) {
        crt->hide();
        print("full scene paint, CRT off", time_of(runs, paint));
        crt->show();
    }
    Juice::stop();
    return 0;
}
