// Short sound effects by id, and the audio settings of the whole program: the
// effects and music buses of the mixer, the master, effects and music volumes,
// the global mute and "audio.cfg". A static class on the main loop; a missing
// effect, or no audio device at all, is silence and never an error.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <string_view>

#include "ui/kit/cfg_file.h"

namespace vesko {

class Sfx {
  public:
    Sfx() = delete;

    static constexpr std::string_view BUS = "Sala";
    static constexpr std::string_view MUSIC_BUS = "Musica";
    static constexpr int MAX_VOICES = 16;
    // The effect ids, in the order the sound test lists them.
    static const std::array<std::string_view, 19> IDS;

    // Linear volumes 0..1 and the global mute (persisted in "audio.cfg").
    inline static double master = 0.9, volume = 0.9, music_volume = 0.6;
    inline static bool muted = false;

    // Plays effect `id` on the effects bus at `vol_db` and `pitch`; with gap > 0 a
    // repeat of the same id within `gap` seconds is suppressed. Missing ids play nothing.
    static void play(const QString& id, double vol_db = 0.0, double pitch = 1.0, double gap = 0.0);
    // Mutes or unmutes the effects bus only; not persisted.
    static void set_deaf(bool deaf);
    // Sets the global mute, applies and saves.
    static void set_muted(bool m);
    // The linear volume of "master", "music_volume" or (any other key) "volume".
    static double get_vol(const QString& key);
    // Sets "master", "music_volume" or (any other key) `volume`; applies and saves.
    static void set_vol(const QString& key, double v);
    // Pushes the volumes and the mute to the buses (making buses, pool and settings ready first).
    static void apply();
    // Writes "audio.cfg"; a failed write is ignored.
    static void save();

    // A linear volume as decibels: 20 log10(max(v, 0.0001)), so 0 -> -80 and 1 -> 0.
    static double to_db(double v);
    // The settings file: "audio.cfg" in the user data folder.
    static QString settings_path();
    // The file that save writes: section "a", keys in their fixed order.
    static CfgFile settings_file();

    // Test seams.
    // One effect that really started (passed the gap rule and the voice cap).
    struct Played {
        QString id;
        double vol_db;
        double pitch;
        double at;  // seconds on the effects clock
    };
    // The effects started since the last reset, oldest first; only the last
    // TRACE_KEPT are kept, so a long run does not grow it without end.
    static constexpr std::size_t TRACE_KEPT = 256;
    static const std::deque<Played>& trace();
    // The holder of the sounding effects (nullptr before the first use).
    static QObject* pool();
    // The pool is attached, so requests are no longer dropped.
    static bool pool_ready();
    // Effects sounding now.
    static int sounding();
    // Replaces the monotonic clock (seconds); an empty function restores it.
    static void set_clock(std::function<double()> clock);
    // Defaults back, every voice stopped, caches, start times and trace emptied,
    // settings to be read again at the next use. The buses stay.
    static void reset();

  private:
    static void ensure();
};

}  // namespace vesko
