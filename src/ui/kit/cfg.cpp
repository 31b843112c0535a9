/*
 * Loads, resets and saves the interface preferences held in Cfg's static fields, and turns the
 * stored window mode into real window geometry. load_prefs parses the file once and hands it to
 * read_prefs, which starts from the defaults and overlays what the file holds; save_prefs goes the
 * other way and builds a fresh file from the fields. The window half acts on the one widget
 * registered with set_window. A windowed mode passes through wanted_size and window_rect on its
 * way to that widget, while full screen skips both.
 */
#include "ui/kit/cfg.h"

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "core/avatar.h"
#include "ui/shell/paths.h"

namespace vesko {

namespace {

constexpr const char* SECTION = "ui";
// A QPointer goes null by itself when the widget is destroyed, so apply_window and
// toggle_fullscreen then do nothing instead of touching a dead window.
QPointer<QWidget> g_window;

// Largest first: window_rect takes the first entry that fits and falls back on index 2, so the
// smallest must stay last.
QSize const PRESETS[] = {{1920, 1080}, {1600, 900}, {1280, 720}};

Json strings_to_json(const QStringList& list) {
    Json out = Json::array();
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

void apply_windowed(QWidget* w, const QString& mode) {
    if (w->isFullScreen()) w->showNormal();
    QScreen* screen = w->screen();
    if (!screen) return;
    w->setGeometry(Cfg::window_rect(mode, screen->availableGeometry()));
    if (!w->isVisible()) w->show();
}

// Without a window manager a full-screen request alone leaves the size as it
// was, so the window is first given the whole screen.
void show_fullscreen(QWidget* w) {
    if (QScreen* screen = w->screen()) w->setGeometry(screen->geometry());
    w->showFullScreen();
}

}  // namespace

// The last entry must stay equal to FULLSCREEN, because apply_window recognises full screen by
// comparing the text; anything else is treated as a windowed mode.
const QStringList Cfg::WINDOWS = {QStringLiteral("1280x720"), QStringLiteral("1600x900"),
                                  QStringLiteral("1920x1080"), QStringLiteral("pantalla completa")};

QString Cfg::prefs_path() {
    return QDir(Paths::user()).filePath(QStringLiteral("ui.cfg"));
}

void Cfg::load_prefs() {
    if (_loaded) return;
    _loaded = true;
    read_prefs(CfgFile::load(prefs_path()));
}

void Cfg::read_prefs(const std::optional<CfgFile>& file) {
    // reset_prefs also clears _loaded, so the flag is kept aside and put back; otherwise every
    // load_prefs would read the file again.
    const bool loaded = _loaded;
    reset_prefs();
    _loaded = loaded;
    if (!file) return;
    const CfgFile& f = *file;
    crt = f.get_bool(SECTION, "crt", crt);
    scanlines = f.get_bool(SECTION, "scanlines", scanlines);
    tips = f.get_bool(SECTION, "tips", tips);
    tutorial_offered = f.get_bool(SECTION, "tutorial_offered", tutorial_offered);
    for (const Json& v : f.get_list(SECTION, "casino_seen", Json::array()))
        if (v.is_string()) casino_seen.push_back(QString::fromStdString(v.get<std::string>()));
    window_mode = QString::fromStdString(f.get_text(SECTION, "window", FULLSCREEN.toStdString()));
    if (window_mode.isEmpty()) window_mode = FULLSCREEN;
    music_match = QString::fromStdString(f.get_text(SECTION, "musica_partida", ""));

    // A file without "favorito" is taken as the old layout: its keys have other names and its
    // character numbers go through Avatar::from_legacy.
    const bool old_layout = !f.has(SECTION, "favorito");
    const Json list = f.get_list(SECTION, old_layout ? "avatars" : "personajes", Json());
    // A list of any length but six is ignored whole, leaving every slot at -1.
    if (list.is_array() && list.size() == avatars.size()) {
        for (size_t i = 0; i < avatars.size(); ++i) {
            const int v = whole_number(list[i], -1);
            avatars[i] = old_layout ? Avatar::from_legacy(v) : v;
        }
    }
    const Json* fav = f.find(SECTION, old_layout ? "avatar_online" : "favorito");
    int want = fav ? whole_number(*fav, 0) : 0;
    if (old_layout && fav) want = Avatar::from_legacy(want);
    favorite = want >= 0 && want < Avatar::CHARS ? want : 0;
}

CfgFile Cfg::prefs_file() {
    CfgFile f;
    f.set(SECTION, "crt", crt);
    f.set(SECTION, "scanlines", scanlines);
    f.set(SECTION, "tips", tips);
    f.set(SECTION, "casino_seen", strings_to_json(casino_seen));
    f.set(SECTION, "tutorial_offered", tutorial_offered);
    f.set(SECTION, "window", window_mode.toStdString());
    f.set(SECTION, "personajes", Json(avatars));
    // Writing this key is what makes the next read_prefs choose the new layout, so "personajes"
    // must hold new-style numbers beside it.
    f.set(SECTION, "favorito", favorite);
    f.set(SECTION, "musica_partida", music_match.toStdString());
    return f;
}

void Cfg::save_prefs() {
    QDir().mkpath(Paths::user());
    prefs_file().save(prefs_path());
}

void Cfg::reset_prefs() {
    crt = false;
    scanlines = false;
    tips = true;
    casino_seen.clear();
    tutorial_offered = false;
    window_mode = FULLSCREEN;
    avatars = {-1, -1, -1, -1, -1, -1};
    favorite = 0;
    music_match.clear();
    _loaded = false;
}

void Cfg::set_window(QWidget* window) {
    g_window = window;
}

std::optional<QSize> Cfg::wanted_size(const QString& mode) {
    const QStringList parts = mode.split(QLatin1Char('x'));
    if (parts.size() != 2) return std::nullopt;
    bool ok_w = false, ok_h = false;
    const int w = parts[0].toInt(&ok_w), h = parts[1].toInt(&ok_h);
    // A size the window could not be usable at counts as no choice at all.
    if (!ok_w || !ok_h || w < 1280 || h < 720) return std::nullopt;
    return QSize(w, h);
}

// The asked size is used if it fits, else the largest preset that does, centred. With "1920x1080"
// on a usable area of 1920x1040 the room is 1920x992, so 1080 is too tall; 1600x900 fits and is
// placed 160 right and 70 down from the corner.
QRect Cfg::window_rect(const QString& mode, const QRect& usable) {
    const std::optional<QSize> asked = wanted_size(mode);
    const QSize wanted = asked.value_or(QSize(1920, 1080));
    const QSize room(usable.width(), usable.height() - 48);
    QSize size = wanted;
    if (!asked || wanted.width() > room.width() || wanted.height() > room.height()) {
        // Stays in force when no preset fits, even if the window is then larger than the usable
        // area.
        size = PRESETS[2];
        for (const QSize& p : PRESETS)
            if (p.width() <= room.width() && p.height() <= room.height() && p.width() <= wanted.width()) {
                size = p;
                break;
            }
    }
    const QPoint origin =
        usable.topLeft() + QPoint((usable.width() - size.width()) / 2, (usable.height() - size.height()) / 2);
    return QRect(origin, size);
}

void Cfg::apply_window() {
    QWidget* w = g_window;
    if (!w) return;
    if (window_mode == FULLSCREEN) {
        show_fullscreen(w);
        return;
    }
    apply_windowed(w, window_mode);
}

void Cfg::toggle_fullscreen() {
    QWidget* w = g_window;
    if (!w) return;
    // With full screen as the stored mode there is no windowed size to return to; the empty mode
    // makes window_rect pick the largest preset that fits.
    if (w->isFullScreen())
        apply_windowed(w, window_mode == FULLSCREEN ? QString() : window_mode);
    else
        show_fullscreen(w);
}

}  // namespace vesko
