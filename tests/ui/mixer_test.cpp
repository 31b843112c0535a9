/*
 * Checks how sounds are decoded, mixed through buses and played by voices, mostly with WAV bytes
 * built in memory so that sizes and durations are known exactly. The bytes go through
 * Sound::decode or Stream::decode, a Voice plays the result on a named bus, and spin or until_done
 * runs the event loop so that time passes and end signals arrive. Buses, levels and outputs belong
 * to the Mixer as a whole and are shared between tests, so tests restore main levels or count from
 * a starting value. Expected output counts depend on whether a device is open, while voices are
 * expected to keep time either way.
 */
#include "ui/kit/mixer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "spin.h"

namespace vesko {
namespace {

using testing::spin;

// A 16-bit PCM WAV file whose sample i of channel c is (i * 7 + c * 1000) % 20000.
QByteArray wav(int channels, int rate, int frames) {
    QByteArray pcm;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The wrap keeps values inside 16 bits: in channel 0, frame 2857 gives 19999 and frame
            // 2858 gives 6.
            const qint16 v = qToLittleEndian(qint16((i * 7 + c * 1000) % 20000));
            pcm.append(reinterpret_cast<const char*>(&v), 2);
        }
    // WAV numbers are little-endian, so both helpers convert from the host's order before copying
    // raw bytes.
    auto u32 = [](quint32 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [](quint16 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    // The header takes 44 bytes, and the RIFF size leaves out its first 8, hence 36 plus the data.
    // wav(1, 8000, 100) is therefore 244 bytes long.
    QByteArray out = "RIFF" + u32(36 + pcm.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) +
                     u32(rate) + u32(rate * channels * 2) + u16(channels * 2) + u16(16) + "data" +
                     u32(pcm.size()) + pcm;
    return out;
}

// Runs the event loop until the voice stops playing or `ms` pass; the time it took.
qint64 until_done(const Voice& v, int ms) {
    // A voice that never ends gives a result of at least `ms`, so callers test for a smaller value
    // to prove that it ended.
    QElapsedTimer t;
    t.start();
    while (v.playing() && t.elapsed() < ms) spin(2);
    return t.elapsed();
}

TEST(Mixer, DeviceIsTheOneTheEnvironmentGives) {
    const QByteArray drivers = qgetenv("ALSOFT_DRIVERS");
    if (drivers == "null")
        EXPECT_TRUE(Mixer::open());
    else if (drivers == "none")
        EXPECT_FALSE(Mixer::open());
    else
        GTEST_SKIP() << "no audio driver chosen for this run";
}

TEST(Mixer, BusesFeedTheMainOutputInDecibels) {
    const int a = Mixer::add_bus("prueba_a");
    const int b = Mixer::add_bus("prueba_b");
    EXPECT_EQ(b, a + 1);
    // Adding a name that exists returns its index and makes no second bus.
    EXPECT_EQ(Mixer::add_bus("prueba_a"), a);
    EXPECT_EQ(Mixer::buses().indexOf("prueba_b"), b);
    EXPECT_EQ(Mixer::bus_index("no_hay"), -1);
    EXPECT_EQ(Mixer::bus_index(QString::fromLatin1(Mixer::MAIN.data())), 0);

    const double main_db = Mixer::volume_db(0);
    Mixer::set_volume_db(0, -6.0);
    Mixer::set_volume_db(a, -14.0);
    // Decibels add along the path to the output: -14 on the bus and -6 on the main one make -20, a
    // factor of 0.1.
    EXPECT_NEAR(Mixer::gain(a), std::pow(10.0, -20.0 / 20), 1e-12);
    EXPECT_NEAR(Mixer::gain(b), std::pow(10.0, -6.0 / 20), 1e-12);
    // An index outside the list falls back to the main output's gain.
    EXPECT_NEAR(Mixer::gain(-1), Mixer::gain(0), 1e-12);
    EXPECT_NEAR(Mixer::gain(999), Mixer::gain(0), 1e-12);

    Mixer::set_mute(a, true);
    EXPECT_EQ(Mixer::gain(a), 0.0);
    EXPECT_GT(Mixer::gain(b), 0.0);
    // Muting the main output silences the buses that feed it, though b itself is not muted.
    Mixer::set_mute(0, true);
    EXPECT_EQ(Mixer::gain(b), 0.0);
    EXPECT_EQ(Mixer::gain(0), 0.0);
    // These settings outlive the test, so the main output gets back the level read at the start.
    Mixer::set_mute(0, false);
    Mixer::set_mute(a, false);
    Mixer::set_volume_db(a, 0.0);
    Mixer::set_volume_db(0, main_db);
    EXPECT_NEAR(Mixer::linear(-80.0), 1e-4, 1e-12);
}

TEST(Mixer, DecodesWavAndRefusesWhatItCannotPlay) {
    const auto s = Sound::decode(wav(2, 8000, 800));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->rate(), 8000);
    EXPECT_EQ(s->frames(), 800);
    EXPECT_DOUBLE_EQ(s->seconds(), 0.1);
    ASSERT_EQ(s->samples().size(), 1600u);
    // Samples are interleaved: index 1 is channel 1 of frame 0, and index 2 * 799 is channel 0 of
    // the last frame.
    EXPECT_EQ(s->samples()[1], 1000);
    EXPECT_EQ(s->samples()[2 * 799], 799 * 7);

    const auto st = Stream::decode(wav(1, 8000, 400), true);
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->loop());
    EXPECT_EQ(st->frames(), 400);
    const auto once = st->with_loop(false);
    EXPECT_FALSE(once->loop());
    EXPECT_TRUE(st->loop());
    // The copy differs in its loop flag but shares the same encoded bytes, and the original keeps
    // looping.
    EXPECT_EQ(once->bytes().constData(), st->bytes().constData());

    // Refused in turn: no data, plain text, three channels, zero frames, and a file cut off inside
    // its format chunk.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not a sound at all, just text"),
                                  wav(3, 8000, 100), wav(1, 8000, 0), wav(1, 8000, 100).left(30)}) {
        EXPECT_FALSE(Sound::decode(bad)) << bad.size();
        EXPECT_FALSE(Stream::decode(bad, false)) << bad.size();
    }
    EXPECT_FALSE(Sound::load("/no/existe.ogg"));
    EXPECT_FALSE(Stream::load("/no/existe.ogg", true));
}

TEST(Mixer, DecodesOggVorbisAndMp3) {
    // The path comes from where this source was compiled, so the source tree must still be there
    // when the test runs.
    const QString mp3 = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("data/tono.mp3");  // 0.3 s
    const QString ogg = QStringLiteral(VESKO_SOURCE_ASSETS "/audio/clic.ogg");                // 0.04 s
    struct Case {
        QString path;
        double seconds, slack;  // MP3 adds encoder padding
    };
    for (const Case& c : {Case{mp3, 0.3, 0.1}, Case{ogg, 0.04, 0.01}}) {
        const auto s = Sound::load(c.path);
        ASSERT_TRUE(s) << c.path.toStdString();
        EXPECT_EQ(s->channels(), 1);
        EXPECT_NEAR(s->seconds(), c.seconds, c.slack) << c.path.toStdString();
        const auto top = std::max_element(s->samples().begin(), s->samples().end());
        EXPECT_GT(*top, 3000) << c.path.toStdString();  // real sound, not silence
        const auto st = Stream::load(c.path, false);
        ASSERT_TRUE(st) << c.path.toStdString();
        EXPECT_NEAR(st->seconds(), c.seconds, c.slack) << c.path.toStdString();
    }
}

TEST(Mixer, VoicesEndByThemselvesUnlessTheyLoopOrAreStopped) {
    const auto sound = Sound::decode(wav(1, 8000, 800));  // 0.1 s
    const auto stream = Stream::decode(wav(2, 8000, 800), false);
    ASSERT_TRUE(sound && stream);

    Voice clip(sound, "Main");
    Voice track(stream, "no_hay");  // an unknown bus is the main output
    Voice loop(stream->with_loop(true), "Main");
    Voice halted(sound, "Main");
    // The spies connect before play() so that no end signal is missed.
    QSignalSpy clip_end(&clip, &Voice::finished), track_end(&track, &Voice::finished),
        loop_end(&loop, &Voice::finished), halted_end(&halted, &Voice::finished);
    EXPECT_FALSE(clip.playing());
    clip.play();
    track.play();
    loop.play();
    halted.play();
    // Stopping by hand ends the voice at once but does not emit finished, as the zero count below
    // confirms.
    halted.stop();
    EXPECT_FALSE(halted.playing());
    EXPECT_EQ(track.gain(), Mixer::gain(0));

    // Long enough for the 0.1 s sounds to end and for the loop to go round several times.
    spin(450);
    EXPECT_FALSE(clip.playing());
    EXPECT_FALSE(track.playing());
    EXPECT_TRUE(loop.playing());
    EXPECT_EQ(clip_end.count(), 1);
    EXPECT_EQ(track_end.count(), 1);
    EXPECT_EQ(loop_end.count(), 0);
    EXPECT_EQ(halted_end.count(), 0);
    // A looping voice reports its place within the sound, not the total time played.
    EXPECT_GE(loop.position(), 0.0);
    EXPECT_LT(loop.position(), 0.1 + 1e-9);

    // Played again from the start, it ends again.
    clip.play();
    EXPECT_LT(until_done(clip, 1000), 1000);
    EXPECT_EQ(clip_end.count(), 2);
}

TEST(Mixer, VoicesPlayingWhenTheDeviceOpensGetOneOutputEach) {
    // One second of sound, so both voices are still playing when the outputs are counted.
    const auto sound = Sound::decode(wav(1, 8000, 8000));
    ASSERT_TRUE(sound);
    Voice early(sound, "Main");
    early.play();
    // Closing takes the outputs away but leaves the voice playing. Reopening must give it exactly
    // one again, which with the late voice makes two.
    Mixer::close();
    EXPECT_EQ(Mixer::outputs(), 0);
    EXPECT_TRUE(early.playing());
    Voice late(sound, "Main");
    late.play();  // opens the device again
    EXPECT_EQ(Mixer::outputs(), Mixer::has_device() ? 2 : 0);
    early.stop();
    late.stop();
    EXPECT_EQ(Mixer::outputs(), 0);
}

TEST(Mixer, PitchChangesHowLongASoundLasts) {
    const auto sound = Sound::decode(wav(1, 8000, 3200));  // 0.4 s
    ASSERT_TRUE(sound);
    Voice fast(sound, "Main"), slow(sound, "Main");
    fast.set_pitch(4.0);
    slow.set_pitch(0.0);  // kept at the floor, so it effectively never ends here
    EXPECT_DOUBLE_EQ(slow.pitch(), 0.01);
    fast.play();
    slow.play();
    // At pitch 4 the 0.4 s sound takes about 0.1 s. The 300 ms limit is below its normal length,
    // so an ignored pitch would fail.
    EXPECT_LT(until_done(fast, 1000), 300);
    EXPECT_TRUE(slow.playing());
}

TEST(Mixer, MoreVoicesThanOutputsStillKeepTimeAndEnd) {
    const auto sound = Sound::decode(wav(1, 8000, 800));
    ASSERT_TRUE(sound);
    const int before = Mixer::voices();
    std::vector<std::unique_ptr<Voice>> many;
    // Six voices more than there are outputs, so some must run their course without one.
    for (int i = 0; i < Mixer::MAX_OUTPUTS + 6; ++i) {
        many.push_back(std::make_unique<Voice>(sound, "Main"));
        many.back()->play();
    }
    EXPECT_EQ(Mixer::voices(), before + Mixer::MAX_OUTPUTS + 6);
    EXPECT_EQ(Mixer::outputs(), Mixer::has_device() ? Mixer::MAX_OUTPUTS : 0);
    spin(400);
    EXPECT_EQ(Mixer::outputs(), 0);
    for (const auto& v : many) EXPECT_FALSE(v->playing());
    many.clear();
    EXPECT_EQ(Mixer::voices(), before);
    // Every output was given back: a fresh voice still ends on its own.
    Voice again(sound, "Main");
    again.play();
    EXPECT_LT(until_done(again, 1000), 1000);
}

TEST(Mixer, GainFollowsTheBusAndFadesReachTheirTarget) {
    const int bus = Mixer::add_bus("prueba_fade");
    // Looping keeps the voice alive through the fade, so the last check cannot fail because the
    // sound ran out.
    const auto stream = Stream::decode(wav(1, 8000, 8000), true);
    ASSERT_TRUE(stream);
    Voice v(stream, "prueba_fade");
    v.set_volume_db(-6.0);
    v.play();
    const double before = v.gain();
    EXPECT_NEAR(before, Mixer::gain(bus) * std::pow(10.0, -6.0 / 20), 1e-12);
    Mixer::set_volume_db(bus, -20.0);
    // Lowering the bus from 0 to -20 dB divides the gain by ten, even for a voice already playing.
    EXPECT_NEAR(v.gain(), before / 10.0, 1e-12);
    Mixer::set_volume_db(bus, 0.0);

    QPropertyAnimation* fade = v.fade_to(-60.0, 0.1);
    ASSERT_NE(fade, nullptr);
    QSignalSpy done(fade, &QAbstractAnimation::finished);
    EXPECT_TRUE(done.wait(1000));
    EXPECT_DOUBLE_EQ(v.volume_db(), -60.0);
    // Reaching the target of a fade does not stop the voice, however quiet it is.
    EXPECT_TRUE(v.playing());
}

}  // namespace
}  // namespace vesko
