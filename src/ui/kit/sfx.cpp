/*
 * Plays short effects by id and holds the volume and mute settings behind the mixer's buses. A
 * request finds its sound in a cache, passes the limits on repetition and on voices at once, and
 * becomes a Voice owned by a pool object that deletes itself at its end. Settings live in static
 * members, which push() turns into bus volumes and settings_file() into a file. ensure() must have
 * run before a voice is made, since it creates the pool and the buses.
 */
#include "ui/kit/sfx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "ui/kit/mixer.h"
#include "ui/shell/paths.h"

namespace vesko {

namespace {

constexpr const char* SECTION = "a";
// Low enough that a first request passes: at time 0 it counts as 9 seconds since the last, more
// than any shorter gap.
constexpr double NEVER = -9.0;  // start time of an id never requested

struct State {
    // Turns null by itself when the application deletes the pool, and ensure() then makes another.
    QPointer<QObject> pool;
    bool attached = false;
    bool loaded = false;
    std::map<QString, std::shared_ptr<const Sound>> effects;  // nullptr: looked up, not found
    std::map<QString, double> last;
    std::deque<Sfx::Played> trace;
    std::function<double()> clock;
};

State& st() {
    static State s;
    return s;
}

QString name(std::string_view v) {
    return QString::fromLatin1(v.data(), qsizetype(v.size()));
}

// Seconds from the clock given to set_clock, or else since the first call that needed the timer.
double now() {
    if (st().clock) return st().clock();
    static QElapsedTimer t;
    if (!t.isValid()) t.start();
    return double(t.elapsed()) / 1000.0;
}

std::shared_ptr<const Sound> effect(const QString& id) {
    auto& cache = st().effects;
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    auto sound = Sound::load(Paths::res(QStringLiteral("audio/") + id + QStringLiteral(".ogg")));
    // Failed loads are stored as well, so a missing file is tried once and not at every request
    // until reset() empties the cache.
    cache.emplace(id, sound);
    return sound;
}

void push() {
    // Bus 0 is the main output, so the master level and mute act on the effects and the music
    // together.
    Mixer::set_volume_db(0, Sfx::to_db(Sfx::master));
    Mixer::set_mute(0, Sfx::muted);
    Mixer::set_volume_db(Mixer::bus_index(name(Sfx::BUS)), Sfx::to_db(Sfx::volume));
    Mixer::set_volume_db(Mixer::bus_index(name(Sfx::MUSIC_BUS)), Sfx::to_db(Sfx::music_volume));
}

void read_settings() {
    const std::optional<CfgFile> f = CfgFile::load(Sfx::settings_path());
    if (!f) return;
    // The current value is passed as the default, so a key absent from the file leaves its setting
    // alone.
    Sfx::master = f->get_real(SECTION, "master", Sfx::master);
    Sfx::volume = f->get_real(SECTION, "sfx", Sfx::volume);
    Sfx::music_volume = f->get_real(SECTION, "music", Sfx::music_volume);
    Sfx::muted = f->get_bool(SECTION, "muted", Sfx::muted);
}

}  // namespace

const std::array<std::string_view, 19> Sfx::IDS = {
    "hover_carta", "hover_boton", "clic",  "carta",         "robar",   "ataque", "defensa",
    "dano",        "cura",        "pacto", "parte_perdida", "moneda",  "dados",  "ruleta",
    "pulso",       "timbre",      "risa",  "muerte",        "victoria"};

double Sfx::to_db(double v) {
    // The floor keeps the logarithm finite: 1 gives 0 dB, 0.5 about -6 dB, and 0 gives -80 dB.
    return 20.0 * std::log10(std::max(v, 0.0001));
}

QString Sfx::settings_path() {
    return QDir(Paths::user()).filePath(QStringLiteral("audio.cfg"));
}

// The section and keys must match those in read_settings(); the effects level is stored under
// "sfx".
CfgFile Sfx::settings_file() {
    CfgFile f;
    f.set(SECTION, "master", master);
    f.set(SECTION, "sfx", volume);
    f.set(SECTION, "music", music_volume);
    f.set(SECTION, "muted", muted);
    return f;
}

// First use: the pool (attached at the end of this frame), the two buses, and
// the settings file read once.
void Sfx::ensure() {
    State& s = st();
    if (!s.pool) {
        s.attached = false;
        auto* pool = new QObject();
        pool->setObjectName(QStringLiteral("SfxPool"));
        s.pool = pool;
        // Until it is attached the pool drops requests; it then lives as long as the application.
        QTimer::singleShot(0, pool, [pool] {
            pool->setParent(QCoreApplication::instance());
            // Requests are let through only if this is still the pool in use.
            if (st().pool == pool) st().attached = true;
        });
    }
    Mixer::add_bus(name(BUS));
    Mixer::add_bus(name(MUSIC_BUS));
    if (!s.loaded) {
        s.loaded = true;
        read_settings();
        // Comes after both add_bus calls, because push() looks the buses up by name.
        push();
    }
}

void Sfx::play(const QString& id, double vol_db, double pitch, double gap) {
    const auto sound = effect(id);
    if (!sound) return;
    ensure();
    State& s = st();
    // The request that creates the pool is itself dropped here, as attaching waits for the event
    // loop.
    if (!s.attached) return;
    const double t = now();
    const auto last = s.last.find(id);
    // With a gap of 0.1, a request 0.05 seconds after the last is dropped and one 0.15 after it
    // passes; a gap of 0 or less skips the test.
    if (gap > 0 && t - (last == s.last.end() ? NEVER : last->second) < gap) return;
    // Noted before the voice limit is tested, so a request dropped for lack of a voice also starts
    // a new gap.
    s.last[id] = t;
    if (sounding() >= MAX_VOICES) return;
    auto* v = new Voice(sound, name(BUS), s.pool);
    v->set_volume_db(vol_db);
    v->set_pitch(pitch);
    // deleteLater waits for the event loop, since the voice is still running its own code when it
    // emits finished().
    QObject::connect(v, &Voice::finished, v, &QObject::deleteLater);
    v->play();
    s.trace.push_back({id, vol_db, pitch, t});
    if (s.trace.size() > TRACE_KEPT) s.trace.pop_front();
}

// Mutes the effects bus alone: music goes on, and the state is not saved.
void Sfx::set_deaf(bool deaf) {
    ensure();
    Mixer::set_mute(Mixer::bus_index(name(BUS)), deaf);
}

void Sfx::set_muted(bool m) {
    muted = m;
    apply();
    save();
}

double Sfx::get_vol(const QString& key) {
    if (key == QLatin1String("master")) return master;
    if (key == QLatin1String("music_volume")) return music_volume;
    return volume;
}

void Sfx::set_vol(const QString& key, double v) {
    if (key == QLatin1String("master"))
        master = v;
    else if (key == QLatin1String("music_volume"))
        music_volume = v;
    else
        volume = v;
    apply();
    save();
}

void Sfx::apply() {
    ensure();
    push();
}

void Sfx::save() {
    QDir().mkpath(Paths::user());
    settings_file().save(settings_path());
}

const std::deque<Sfx::Played>& Sfx::trace() {
    return st().trace;
}

QObject* Sfx::pool() {
    return st().pool;
}

bool Sfx::pool_ready() {
    return st().pool && st().attached;
}

int Sfx::sounding() {
    const QObject* pool = st().pool;
    if (!pool) return 0;
    const auto voices = pool->findChildren<Voice*>(QString(), Qt::FindDirectChildrenOnly);
    // Voices that have ended but still await deletion are children too, so only playing ones count
    // toward the limit.
    return int(std::count_if(voices.begin(), voices.end(), [](const Voice* v) { return v->playing(); }));
}

void Sfx::set_clock(std::function<double()> clock) {
    st().clock = std::move(clock);
}

void Sfx::reset() {
    State& s = st();
    // Takes its voices along and cancels an attachment still pending, because the pool is that
    // timer's context.
    delete s.pool.data();
    s.pool = nullptr;
    s.attached = false;
    s.loaded = false;
    s.effects.clear();
    s.last.clear();
    s.trace.clear();
    master = 0.9;
    volume = 0.9;
    music_volume = 0.6;
    muted = false;
    // push() does not touch this mute, so one left by set_deaf has to be lifted here. The levels
    // above reach the mixer at the next ensure(), after the file is read again.
    if (const int bus = Mixer::bus_index(name(BUS)); bus >= 0) Mixer::set_mute(bus, false);
}

}  // namespace vesko
