// A window for kit tests: a 1920 x 1080 view (scale 1) showing an empty
// screen, the feel service running on it, and a resource folder whose
// effects exist (short silent WAV data under the .ogg names), so the effects
// trace shows what would have played. Everything is reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "pointer.h"
#include "spin.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/shell/shell_view.h"

namespace vesko::testing {

// Writes a mono 16-bit WAV of `frames` silent samples.
inline void write_wav(const QString& path, int frames = 2205) {
    QByteArray b;
    const auto u32 = [&](quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    b.append("RIFF");
    u32(36 + frames * 2);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    b.append("data");
    u32(frames * 2);
    b.append(QByteArray(frames * 2, '\0'));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(b);
}

// The resource folder of the kit tests: the source assets plus effects.
inline QString kit_res() {
    static QTemporaryDir dir;
    static const bool made = [] {
        const QDir src(QStringLiteral(VESKO_SOURCE_ASSETS));
        const QDir out(dir.path());
        for (const QString& e : src.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (e != QLatin1String("audio")) QFile::link(src.filePath(e), out.filePath(e));
        // A folder of its own, file by file: the test effects below must never
        // be written through a link into the source assets.
        out.mkpath(QStringLiteral("audio"));
        const QDir audio(src.filePath(QStringLiteral("audio")));
        for (const QString& e : audio.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFile::link(audio.filePath(e), out.filePath(QStringLiteral("audio/") + e));
        for (const char* id : {"hover_boton", "hover_carta", "clic"}) {
            const QString path = out.filePath(QStringLiteral("audio/%1.ogg").arg(id));
            QFile::remove(path);  // the link, not the source file
            write_wav(path);
        }
        return true;
    }();
    return made ? dir.path() : QString();
}

// How many times effect `id` started, per the effects trace.
inline int played(const QString& id) {
    const auto& t = Sfx::trace();
    return int(std::count_if(t.begin(), t.end(), [&](const Sfx::Played& p) { return p.id == id; }));
}

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("ALSOFT_DRIVERS", "null");
        qputenv("VESKO_RES_DIR", kit_res().toUtf8());
        Sfx::reset();
        Cfg::reset_prefs();
        QFile::remove(Cfg::prefs_path());
        QFile::remove(Sfx::settings_path());
        view = std::make_unique<ShellView>(false);
        view->host().add(QStringLiteral("prueba"), [] { return new Screen(QStringLiteral("prueba")); });
        view->setGeometry(0, 0, 1920, 1080);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        Juice::start(view.get());
        Sfx::apply();  // the effects pool attaches at the end of this frame
        view->host().change_screen(QStringLiteral("prueba"));
        spin(30);
        if (!view->design().isActive()) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&view->design(), &activate);
        }
        pointer = std::make_unique<Pointer>(*view);
    }
    void TearDown() override {
        Juice::stop();
        pointer.reset();
        view.reset();
        Sfx::reset();
        Cfg::reset_prefs();
        qunsetenv("VESKO_RES_DIR");
    }
    Screen* screen() const { return view->host().current(); }

    std::unique_ptr<ShellView> view;
    std::unique_ptr<Pointer> pointer;
};

}  // namespace vesko::testing
