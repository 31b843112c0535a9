/*
 * Exercises the static Sfx service from the request for an effect to the samples that reach the
 * output. The fixture tests reset the service, move its clock by hand and read the trace, the
 * pool's voices, the mixer buses and the settings file. Sfx state is shared by the whole process,
 * so each of those tests has to clear it on the way in and out. The last two tests work as a pair
 * outside the fixture: one starts this same executable again to run the other, which plays into a
 * WAV file whose loudest sample is then measured.
 */
#include "ui/kit/sfx.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "spin.h"
#include "ui/kit/mixer.h"
#include "ui/shell/paths.h"

namespace vesko {
namespace {

using testing::spin;

// Passes the length along because a string_view need not end in a zero byte. Latin-1 is enough for
// the plain ids and bus names used here.
QString qs(std::string_view v) {
    return QString::fromLatin1(v.data(), qsizetype(v.size()));
}

int bus(std::string_view name) {
    return Mixer::bus_index(qs(name));
}

// An unreadable file and an empty one both give an empty array, so a contains() check fails in
// either case.
QByteArray read_settings() {
    QFile f(Sfx::settings_path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. The folder is made
// first, since opening a file for writing does not create it, and the text is flushed when f
// closes at the end.
void write_settings(const QByteArray& text) {
    QDir().mkpath(Paths::user());
    QFile f(Sfx::settings_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Every test starts from a fresh service on a clock it moves by hand.
class SfxTest : public ::testing::Test {
  protected:
    // The file goes first, so that the first apply() of a test finds no saved values and the
    // defaults stand.
    void SetUp() override {
        QFile::remove(Sfx::settings_path());
        Sfx::reset();
        Sfx::set_clock([this] { return now; });
    }
    // The clock captures this fixture, so it has to be replaced before the fixture is destroyed.
    void TearDown() override {
        Sfx::reset();
        Sfx::set_clock({});
        QFile::remove(Sfx::settings_path());
    }
    // The pool made and attached, so requests are no longer dropped.
    static void ready() {
        // apply() makes the pool, but it becomes ready only once the event loop has run, hence the
        // bounded wait of up to 100 short spins.
        Sfx::apply();
        for (int i = 0; i < 100 && !Sfx::pool_ready(); ++i) spin(1);
        ASSERT_TRUE(Sfx::pool_ready());
    }
    // Counts requests that were started, not voices still sounding: an effect that has ended stays
    // in the trace.
    static size_t played(const QString& id) {
        size_t n = 0;
        for (const auto& p : Sfx::trace()) n += p.id == id;
        return n;
    }
    double now = 100.0;
};

TEST_F(SfxTest, IdsAreTheNineteenEffectsAndEachHasAFile) {
    EXPECT_EQ(Sfx::IDS.front(), "hover_carta");
    EXPECT_EQ(Sfx::IDS[15], "timbre");
    EXPECT_EQ(Sfx::IDS.back(), "victoria");
    for (std::string_view id : Sfx::IDS) {
        const auto sound = Sound::load(Paths::res("audio/" + qs(id) + ".ogg"));
        // ASSERT rather than EXPECT, because the sound is dereferenced right after.
        ASSERT_TRUE(sound) << id;
        // Short, except the three long stings.
        const bool long_one = id == "victoria" || id == "muerte" || id == "risa";
        EXPECT_LT(sound->seconds(), long_one ? 2.0 : 1.0) << id;
    }
}

TEST_F(SfxTest, RequestInTheFrameThePoolIsMadeIsDropped) {
    // This request creates the pool and is itself lost: the pool exists at once but is not ready
    // until the loop runs.
    Sfx::play("clic");
    EXPECT_TRUE(Sfx::trace().empty());
    ASSERT_NE(Sfx::pool(), nullptr);
    EXPECT_EQ(Sfx::pool()->objectName(), "SfxPool");
    EXPECT_FALSE(Sfx::pool_ready());
    spin(5);
    ASSERT_TRUE(Sfx::pool_ready());
    EXPECT_EQ(Sfx::pool()->parent(), QCoreApplication::instance());
    Sfx::play("clic", -3.0, 1.2);
    ASSERT_EQ(Sfx::trace().size(), 1u);
    EXPECT_EQ(Sfx::trace()[0].vol_db, -3.0);
    EXPECT_EQ(Sfx::trace()[0].pitch, 1.2);
    EXPECT_EQ(Sfx::sounding(), 1);

    // A destroyed pool is made again, and its first frame drops requests again.
    delete Sfx::pool();
    Sfx::play("clic");
    // Still 1: the trace outlives the deleted pool, and the request that made the new pool was
    // dropped.
    EXPECT_EQ(Sfx::trace().size(), 1u);
    spin(5);
    Sfx::play("clic");
    EXPECT_EQ(Sfx::trace().size(), 2u);
}

// Tried with and without a pool. The first request must fail before a pool is made, the second
// must leave no trace in one that is ready.
TEST_F(SfxTest, MissingEffectPlaysNothingAndMakesNoPool) {
    Sfx::play("no_existe");
    EXPECT_EQ(Sfx::pool(), nullptr);
    ready();
    Sfx::play("no_existe");
    EXPECT_TRUE(Sfx::trace().empty());
    EXPECT_EQ(Sfx::sounding(), 0);
}

TEST_F(SfxTest, GapSuppressesRepeatsOfTheSameIdOnly) {
    ready();
    struct Case {
        double second_after;  // seconds between the two requests
        double gap;
        size_t sounded;
    };
    // 0.05 s is inside a gap of 0.06 and leaves one sound, 0.07 s is past it and gives two. A gap
    // of zero or less turns the check off, even for two requests at the same instant.
    const Case cases[] = {{0.05, 0.06, 1}, {0.07, 0.06, 2}, {0.0, 0.0, 2}, {0.0, -1.0, 2}};
    for (const Case& c : cases) {
        // Empties the trace, so each case counts only its own two requests; the pool then has to
        // be made ready again.
        Sfx::reset();
        ready();
        now += 10;
        Sfx::play("hover_boton", 0, 1, c.gap);
        now += c.second_after;
        Sfx::play("hover_boton", 0, 1, c.gap);
        EXPECT_EQ(played("hover_boton"), c.sounded) << c.second_after << " " << c.gap;
    }

    // A suppressed request does not move the last start time; other ids are free.
    Sfx::reset();
    ready();
    Sfx::play("hover_boton", 0, 1, 0.06);
    now += 0.05;
    Sfx::play("hover_boton", 0, 1, 0.06);
    Sfx::play("hover_carta", 0, 1, 0.06);
    // Now 0.07 s after the first start, so the third request plays. Had the suppressed one at 0.05
    // moved the time, only 0.02 s would have passed and the count would stay at 1.
    now += 0.02;
    Sfx::play("hover_boton", 0, 1, 0.06);
    EXPECT_EQ(played("hover_boton"), 2u);
    EXPECT_EQ(played("hover_carta"), 1u);
}

// An id that never played must not look as if it had started at time 0: then 0 - 0 would fall
// within the gap of 5 and suppress the first request.
TEST_F(SfxTest, FirstRequestWithAGapAtClockZeroPlays) {
    now = 0.0;
    ready();
    Sfx::play("clic", 0, 1, 5.0);
    EXPECT_EQ(played("clic"), 1u);
}

TEST_F(SfxTest, VoiceCapDropsButStillRecordsTheTime) {
    ready();
    // The clock stands still here, so the 17th request is lost to the cap of 16 and not to a gap.
    for (int i = 0; i < 17; ++i) Sfx::play("carta");
    EXPECT_EQ(played("carta"), 16u);
    EXPECT_EQ(Sfx::sounding(), Sfx::MAX_VOICES);

    Sfx::play("clic", 0, 1, 0.03);
    EXPECT_EQ(played("clic"), 0u);
    // A voice frees; the next "clic" 0.02 s later is still within the dropped one's gap.
    auto voices = Sfx::pool()->findChildren<Voice*>();
    ASSERT_EQ(voices.size(), 16);
    // Deleting a voice is enough to free its place, since sounding() follows the voices that are
    // alive.
    delete voices.front();
    EXPECT_EQ(Sfx::sounding(), 15);
    now += 0.02;
    Sfx::play("clic", 0, 1, 0.03);
    EXPECT_EQ(played("clic"), 0u);
    // 0.04 s after the request dropped at the cap, which is past the gap of 0.03. The request in
    // between was suppressed and did not move the time, or only 0.02 s would count.
    now += 0.02;
    Sfx::play("clic", 0, 1, 0.03);
    EXPECT_EQ(played("clic"), 1u);
    EXPECT_EQ(Sfx::sounding(), 16);
}

TEST_F(SfxTest, EffectsEndByThemselvesAndLeaveThePool) {
    ready();
    Sfx::play("clic");          // 0.04 s
    Sfx::play("clic", 0, 0.5);  // twice as long
    Sfx::play("muerte");        // 1.5 s
    ASSERT_EQ(Sfx::sounding(), 3);
    // After 0.4 s both "clic" voices have ended, the slower one at 0.08 s, while "muerte" still
    // runs.
    spin(400);
    EXPECT_EQ(Sfx::sounding(), 1);
    EXPECT_EQ(Sfx::pool()->findChildren<Voice*>().size(), 1);
}

TEST_F(SfxTest, VolumesBecomeDecibelsOnTheirBuses) {
    struct Case {
        double v, db;
    };
    // The scale is 20 * log10(v) with a floor at -80: 0.01 gives -40, while 0.00005 would give
    // about -86 and is held at -80. Zero and negative values, which have no logarithm, land on the
    // floor too.
    for (const Case& c : {Case{0.0, -80.0}, Case{1.0, 0.0}, Case{0.5, -6.0206}, Case{-1.0, -80.0},
                          Case{0.00005, -80.0}, Case{0.01, -40.0}})
        EXPECT_NEAR(Sfx::to_db(c.v), c.db, 1e-3) << c.v;

    // An earlier test may already have applied the settings in this process, so the counts of 1
    // also show that a repeat adds no second bus.
    Sfx::apply();
    const QStringList buses = Mixer::buses();
    ASSERT_GE(buses.size(), 3);
    EXPECT_EQ(buses.front(), qs(Mixer::MAIN));
    // Made once each, after the main output.
    EXPECT_EQ(buses.count("Sala"), 1);
    EXPECT_EQ(buses.count("Musica"), 1);
    EXPECT_GT(bus(Sfx::BUS), 0);
    EXPECT_GT(bus(Sfx::MUSIC_BUS), 0);
    EXPECT_NEAR(Mixer::volume_db(0), Sfx::to_db(0.9), 1e-9);
    EXPECT_NEAR(Mixer::volume_db(bus(Sfx::MUSIC_BUS)), Sfx::to_db(0.6), 1e-9);

    struct Set {
        const char* key;
        double* field;
        int bus;
    };
    // "volume", "sfx" and an unknown key such as "cualquiera" all end at the effects volume; only
    // "master" and "music_volume" have a field of their own.
    const Set sets[] = {{"master", &Sfx::master, 0},
                        {"music_volume", &Sfx::music_volume, bus(Sfx::MUSIC_BUS)},
                        {"volume", &Sfx::volume, bus(Sfx::BUS)},
                        {"sfx", &Sfx::volume, bus(Sfx::BUS)},
                        {"cualquiera", &Sfx::volume, bus(Sfx::BUS)}};
    for (const Set& s : sets) {
        // Starts at 0.0 because keys sharing a field find the 0.25 left by the one before. Every
        // step therefore changes the value, and no check passes on a leftover.
        Sfx::set_vol(s.key, 0.0);
        EXPECT_EQ(*s.field, 0.0) << s.key;
        EXPECT_EQ(Sfx::get_vol(s.key), 0.0) << s.key;
        EXPECT_NEAR(Mixer::volume_db(s.bus), -80.0, 1e-9) << s.key;
        Sfx::set_vol(s.key, 1.0);
        EXPECT_NEAR(Mixer::volume_db(s.bus), 0.0, 1e-9) << s.key;
        Sfx::set_vol(s.key, 0.25);
        EXPECT_NEAR(Mixer::volume_db(s.bus), -12.0412, 1e-3) << s.key;
    }
    EXPECT_EQ(Sfx::get_vol("master"), 0.25);
    EXPECT_EQ(Sfx::get_vol("music_volume"), 0.25);
}

TEST_F(SfxTest, MuteSilencesEverythingDeafOnlyTheEffects) {
    ready();
    Sfx::play("muerte");
    auto effects = Sfx::pool()->findChildren<Voice*>();
    ASSERT_EQ(effects.size(), 1);
    const Voice* fx = effects.front();
    auto track = Stream::load(Paths::res("audio/music/menu.ogg"), true);
    ASSERT_TRUE(track);
    // Made outside the pool and on the music bus, so it shows what a mute does to sound that is
    // not an effect.
    Voice music(track, qs(Sfx::MUSIC_BUS));
    music.play();
    const double fx_on = fx->gain(), music_on = music.gain();
    // A voice's gain is the master volume times that of its bus: 0.9 * 0.9 = 0.81 for effects and
    // 0.9 * 0.6 = 0.54 for music.
    EXPECT_NEAR(fx_on, 0.9 * 0.9, 1e-9);
    EXPECT_NEAR(music_on, 0.9 * 0.6, 1e-9);

    Sfx::set_muted(true);
    EXPECT_EQ(fx->gain(), 0.0);
    EXPECT_EQ(music.gain(), 0.0);
    EXPECT_TRUE(read_settings().contains("muted=true"));
    Sfx::set_muted(false);
    EXPECT_EQ(fx->gain(), fx_on);

    Sfx::set_deaf(true);
    EXPECT_EQ(fx->gain(), 0.0);
    EXPECT_EQ(music.gain(), music_on);
    EXPECT_FALSE(Sfx::muted);
    // Applying the settings again leaves the deaf mute as it was.
    Sfx::set_vol("master", 0.9);
    EXPECT_EQ(fx->gain(), 0.0);
    EXPECT_TRUE(read_settings().contains("muted=false"));
    Sfx::set_deaf(false);
    EXPECT_EQ(fx->gain(), fx_on);
}

TEST_F(SfxTest, SettingsFileIsWrittenWholeAndReadBackOnce) {
    Sfx::set_vol("master", 0.5);
    Sfx::set_vol("sfx", 0.25);
    Sfx::set_vol("music_volume", 0.0);
    Sfx::set_muted(true);
    // The key "music_volume" is stored as "music", and a whole number keeps its decimal, as in
    // 0.0.
    EXPECT_EQ(read_settings().toStdString(), "[a]\nmaster=0.5\nsfx=0.25\nmusic=0.0\nmuted=true\n");

    // Puts the defaults back in memory but leaves the file alone, so the values seen after apply()
    // can only have come from disk.
    Sfx::reset();
    EXPECT_EQ(Sfx::master, 0.9);
    Sfx::apply();
    EXPECT_EQ(Sfx::master, 0.5);
    EXPECT_EQ(Sfx::volume, 0.25);
    EXPECT_EQ(Sfx::music_volume, 0.0);
    EXPECT_TRUE(Sfx::muted);
    EXPECT_TRUE(Mixer::mute(0));
    EXPECT_NEAR(Mixer::volume_db(bus(Sfx::MUSIC_BUS)), -80.0, 1e-9);

    // Read once per run: a later change of the file is not seen.
    write_settings("[a]\nmaster=0.1\n");
    Sfx::apply();
    EXPECT_EQ(Sfx::master, 0.5);
}

TEST_F(SfxTest, SettingsKeysMissingOrOutOfShapeKeepTheValuesInMemory) {
    struct Case {
        const char* text;
        double master, volume, music;
        bool muted;
    };
    // Each key stands alone: a text for master or an integer for muted is skipped, while the
    // integer 1 is accepted for music as 1.0. Another section is not read at all.
    const Case cases[] = {
        {"[a]\nsfx=0.3\n", 0.9, 0.3, 0.6, false},
        {"[a]\nmaster=\"alto\"\nmuted=1\nmusic=1\n", 0.9, 0.9, 1.0, false},
        {"[otra]\nmaster=0.1\n", 0.9, 0.9, 0.6, false},
        {"[a]\nmaster=0.1\nsfx=", 0.9, 0.9, 0.6, false},  // malformed: the whole file is ignored
        {"\x01\x02\xff", 0.9, 0.9, 0.6, false},
    };
    for (const Case& c : cases) {
        // The file is read once per run, so without a reset the later cases would never be loaded.
        Sfx::reset();
        write_settings(c.text);
        Sfx::apply();
        EXPECT_EQ(Sfx::master, c.master) << c.text;
        EXPECT_EQ(Sfx::volume, c.volume) << c.text;
        EXPECT_EQ(Sfx::music_volume, c.music) << c.text;
        EXPECT_EQ(Sfx::muted, c.muted) << c.text;
        EXPECT_NEAR(Mixer::volume_db(bus(Sfx::BUS)), Sfx::to_db(c.volume), 1e-9) << c.text;
    }
}

TEST_F(SfxTest, FailedSettingsWriteIsIgnored) {
    // A folder where the file should be: every write fails.
    ASSERT_TRUE(QDir().mkpath(Sfx::settings_path()));
    Sfx::set_vol("sfx", 0.4);
    Sfx::set_muted(true);
    EXPECT_EQ(Sfx::volume, 0.4);
    EXPECT_TRUE(Mixer::mute(0));
    // Still a folder: the failed writes did not replace it, and the new values live on in memory
    // and in the mixer.
    EXPECT_TRUE(QFileInfo(Sfx::settings_path()).isDir());
    // Has to happen here, as the QFile::remove in TearDown does not delete a folder and later
    // tests could not write their settings.
    QDir(Sfx::settings_path()).removeRecursively();
}

// The loudest sample of a 16-bit WAV file; -1 when it is not one.
int peak(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray b = f.readAll();
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return -1;
    // After the 12-byte header come chunks of a 4-byte id, a 4-byte length and the data. Unknown
    // chunks are stepped over.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype len = qFromLittleEndian<quint32>(b.constData() + at + 4);
        if (id == "fmt " && qFromLittleEndian<quint16>(b.constData() + at + 8 + 14) != 16) return -1;
        if (id == "data") {
            int top = 0;
            // The stated length may run past the end of the file, so the smaller of the two ends
            // the scan.
            const qsizetype end = std::min(b.size(), at + 8 + len);
            // Samples are widened to int before abs(), so the lowest one, -32768, gives 32768
            // instead of overflowing. Left and right are not told apart.
            for (qsizetype i = at + 8; i + 1 < end; i += 2)
                top = std::max(top, std::abs(int(qFromLittleEndian<qint16>(b.constData() + i))));
            return top;
        }
        // Chunks are padded to an even length: 5 bytes of data take 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    return -1;
}

// Runs only as the child of the test below, with the mix written to a WAV file.
TEST(SfxWave, DISABLED_Render) {
    // The DISABLED_ prefix keeps this out of normal runs. The variable also guards a run by hand
    // with disabled tests enabled, where no WAV output was set up.
    const QByteArray mode = qgetenv("VESKO_SFX_WAVE_MODE");
    if (mode.isEmpty()) GTEST_SKIP() << "run by SfxWave.PlayedSoundReachesTheMixUnlessItsBusIsMuted";
    ASSERT_TRUE(Mixer::open());
    Sfx::apply();
    for (int i = 0; i < 100 && !Sfx::pool_ready(); ++i) spin(1);
    // The mode name carries both choices: "sfx_deaf" plays an effect with the deaf mute on. Mutes
    // are set before anything plays, so no sound slips into the file ahead of them.
    if (mode.contains("deaf")) Sfx::set_deaf(true);
    if (mode.contains("muted")) Sfx::set_muted(true);
    std::unique_ptr<Voice> music;
    if (mode.startsWith("sfx")) {
        Sfx::play("dano");
        ASSERT_EQ(Sfx::trace().size(), 1u);
    } else {
        music = std::make_unique<Voice>(Stream::load(Paths::res("audio/music/tension.ogg"), true),
                                        qs(Sfx::MUSIC_BUS));
        music->play();
    }
    // Leaves 0.6 s for the sound to be mixed into the file before the output is closed.
    spin(600);
    Mixer::close();
}

TEST(SfxWave, PlayedSoundReachesTheMixUnlessItsBusIsMuted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* mode;
        bool heard;
    };
    const Case cases[] = {{"sfx", true},
                          {"sfx_deaf", false},
                          {"sfx_muted", false},
                          {"music_deaf", true},
                          {"music_muted", false}};
    for (const Case& c : cases) {
        const QString out = dir.filePath(QString("%1.wav").arg(c.mode));
        const QString conf = dir.filePath(QString("%1.conf").arg(c.mode));
        QFile cf(conf);
        ASSERT_TRUE(cf.open(QIODevice::WriteOnly));
        // peak() accepts only 16-bit samples, and dither is off because its noise would blur the
        // line between silence and sound.
        cf.write(("[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=44100\n"
                  "dither=false\n[wave]\nfile=" +
                  out + "\n")
                     .toUtf8());
        // Closed before the child starts, so the configuration is complete on disk when it is
        // read.
        cf.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The output is chosen through the environment, so each case gets a process of its own and
        // this one keeps its settings.
        env.insert("ALSOFT_CONF", conf);
        env.insert("ALSOFT_DRIVERS", "wave");
        env.insert("VESKO_SFX_WAVE_MODE", c.mode);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=SfxWave.DISABLED_Render"});
        ASSERT_TRUE(child.waitForFinished(30000)) << c.mode;
        ASSERT_EQ(child.exitCode(), 0) << c.mode << child.readAll().toStdString();
        const int top = peak(out);
        // A missing or unreadable WAV gives -1, which would otherwise pass as silence in the muted
        // cases.
        ASSERT_GE(top, 0) << c.mode;
        if (c.heard)
            EXPECT_GT(top, 1000) << c.mode;
        else
            EXPECT_LT(top, 16) << c.mode;
    }
}

}  // namespace
}  // namespace vesko
