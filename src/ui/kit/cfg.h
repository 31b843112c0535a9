// Preferences of "ui.cfg" and the cross-screen record: what survives every
// change of screen for the whole run. Also the window mode and full screen.
// A static class; everything lives on the main loop.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/json.h"
#include "ui/kit/cfg_file.h"

class QWidget;

namespace vesko {

class Cfg {
  public:
    Cfg() = delete;

    // Preferences (section "ui" of "ui.cfg").
    inline static bool crt = false;
    inline static bool scanlines = false;
    inline static bool tips = true;
    inline static QStringList casino_seen;
    inline static bool tutorial_offered = false;
    inline static QString window_mode = QStringLiteral("pantalla completa");
    inline static std::array<int, 6> avatars = {-1, -1, -1, -1, -1, -1};
    inline static int favorite = 0;
    inline static QString music_match;

    static const QStringList WINDOWS;
    static inline const QString FULLSCREEN = QStringLiteral("pantalla completa");

    // Cross-screen record; not persisted.
    inline static Json seats = Json::array(
        {{{"human", false}, {"style", "equilibrado"}}, {{"human", false}, {"style", "equilibrado"}}});
    inline static bool online = false;
    inline static bool tutorial = false;
    inline static Json result = Json::object();
    inline static QString death_text;

    // Reads "ui.cfg" the first time in a run; later calls do nothing.
    static void load_prefs();
    // Writes all nine preference keys to "ui.cfg"; a failed write is ignored.
    static void save_prefs();
    // Applies `window_mode` to the registered window; nothing without one.
    static void apply_window();
    // Full screen <-> windowed without changing `window_mode`; nothing without a window.
    static void toggle_fullscreen();

    // The preferences file: "ui.cfg" in the user data folder.
    static QString prefs_path();
    // Sets every preference from a parsed file; defaults where it says nothing.
    static void read_prefs(const std::optional<CfgFile>& file);
    // The file that save_prefs writes, keys in their fixed order.
    static CfgFile prefs_file();
    // The window that apply_window and toggle_fullscreen act on (nullptr: none).
    static void set_window(QWidget* window);
    // Test seam: defaults back and load_prefs armed again.
    static void reset_prefs();

    // The size a windowed mode asks for; nothing for the empty mode, which is
    // also what a mode that is not two whole numbers of at least 1280 x 720 means.
    static std::optional<QSize> wanted_size(const QString& mode);
    // Geometry of the window for a windowed mode on a screen with that usable area.
    static QRect window_rect(const QString& mode, const QRect& usable);

  private:
    inline static bool _loaded = false;
};

}  // namespace vesko
