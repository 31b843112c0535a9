#include "ui/shell/client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <memory>

#include "net/net.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/match/end_screen.h"
#include "ui/match/match_screen.h"
#include "ui/menus/title_screen.h"
#include "ui/shell/frame_ticker.h"
#include "ui/shell/live_probe.h"
#include "ui/shell/shell_view.h"

namespace vesko {

namespace {

// Frames to let pass before a test screenshot, so the window is mapped and drawn.
constexpr qint64 SHOT_FRAMES = 30;

void arm_screenshot(ShellView& view, const QString& path) {
    auto& ticker = FrameTicker::instance();
    const qint64 at = ticker.frames() + SHOT_FRAMES;
    QObject::connect(&ticker, &FrameTicker::frame, &view, [&view, path, at] {
        if (FrameTicker::instance().frames() != at) return;
        const bool ok = view.grab_screen().save(path, "PNG");
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

// Prints when the first frame that shows a screen is on the window, then quits.
void arm_first_frame(ShellView& view, const QElapsedTimer& since) {
    auto done = std::make_shared<bool>(false);
    QObject::connect(&view, &ShellView::drawn, &view, [&view, &since, done] {
        if (*done || !view.host().current()) return;
        *done = true;
        std::printf("first frame: %s %lld ms\n", qPrintable(view.host().current_name()),
                    static_cast<long long>(since.elapsed()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

}  // namespace

void add_screens(ScreenHost& host) {
    host.add(QStringLiteral("title"), [] { return new TitleScreen(); });
    host.add(QStringLiteral("match"), [] { return new MatchScreen(); });
    host.add(QStringLiteral("end"), [] { return new EndScreen(); });
}

int run_client(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    // No organisation: AppDataLocation is then the core's user folder.
    QCoreApplication::setApplicationName(QStringLiteral("vesko"));
    QCoreApplication::setOrganizationName(QString());

    ShellView view(true);
    Cfg::set_window(&view);
    // Preferences, window mode, cursors, F11 and screen fades, before the first screen.
    Juice::start(&view);
    // Buses, volumes and the effects pool before anything can sound; the music
    // service will make the same call when it starts.
    Sfx::apply();
    // The connection service reads its settings now and stays idle until a screen asks.
    Net::instance();
    if (!view.isVisible()) view.show();
    if (const QString seed = qEnvironmentVariable("VESKO_SEED"); !seed.isEmpty()) {
        bool ok = false;
        const qlonglong n = seed.toLongLong(&ok);
        if (ok) MatchScreen::test_seed = n;
    }
    add_screens(view.host());
    view.host().change_screen(QStringLiteral("title"));

    if (const QString shot = qEnvironmentVariable("VESKO_SCREENSHOT"); !shot.isEmpty())
        arm_screenshot(view, shot);
    if (qEnvironmentVariableIsSet("VESKO_FIRST_FRAME")) arm_first_frame(view, started);
    if (const QString probe = qEnvironmentVariable("VESKO_PROBE"); !probe.isEmpty())
        LiveProbe::arm(view, probe);
    return app.exec();
}

}  // namespace vesko
