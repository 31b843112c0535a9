#include "ui/shell/client.h"

#include <QApplication>
#include <QImage>

#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/match/end_screen.h"
#include "ui/match/match_screen.h"
#include "ui/shell/frame_ticker.h"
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

}  // namespace

int run_client(int argc, char** argv) {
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
    if (!view.isVisible()) view.show();
    view.host().add(QStringLiteral("match"), [] { return new MatchScreen(); });
    view.host().add(QStringLiteral("end"), [] { return new EndScreen(); });
    view.host().change_screen(QStringLiteral("title"));

    if (const QString shot = qEnvironmentVariable("VESKO_SCREENSHOT"); !shot.isEmpty())
        arm_screenshot(view, shot);
    return app.exec();
}

}  // namespace vesko
