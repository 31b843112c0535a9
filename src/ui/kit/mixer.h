// The small audio mixer under Sfx and the music: named buses with volumes in
// decibels and a mute, each feeding the main output; voices that play a decoded
// sound or stream an encoded track (looping or not) on a bus, with their own
// gain and pitch, and that report their end. Output is OpenAL, decoding
// libsndfile. Without an audio device everything still runs, silently: voices
// keep time and end when their sound would have ended.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPropertyAnimation>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vesko {

// A sound decoded whole into 16-bit samples, shared by every voice that plays it.
class Sound {
  public:
    // The file decoded (Ogg Vorbis, WAV, MP3); nullptr when missing, undecodable or
    // with more than two channels.
    static std::shared_ptr<const Sound> load(const QString& path);
    // The same from the bytes of a file.
    static std::shared_ptr<const Sound> decode(const QByteArray& bytes);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    int channels() const { return _channels; }
    int rate() const { return _rate; }
    // Sample frames (one sample per channel each).
    std::int64_t frames() const { return _frames; }
    // Length at pitch 1.
    double seconds() const { return _rate > 0 ? double(_frames) / _rate : 0.0; }
    // Interleaved samples.
    const std::vector<std::int16_t>& samples() const { return _samples; }
    // The output buffer of this sound, made on first use; 0 without a device.
    unsigned buffer() const;

  private:
    Sound() = default;
    int _channels = 0, _rate = 0;
    std::int64_t _frames = 0;
    std::vector<std::int16_t> _samples;
    mutable unsigned _buffer = 0;
    mutable std::uint64_t _generation = 0;  // device the buffer belongs to
};

// An encoded track kept as its file bytes and decoded piece by piece while it
// plays, so long music costs little memory.
class Stream {
  public:
    // The file, checked to decode (Ogg Vorbis, WAV, MP3); nullptr when missing or undecodable.
    static std::shared_ptr<const Stream> load(const QString& path, bool loop);
    // The same from the bytes of a file.
    static std::shared_ptr<const Stream> decode(const QByteArray& bytes, bool loop);
    // A copy with another looping flag; the bytes are shared, not copied.
    std::shared_ptr<const Stream> with_loop(bool loop) const;

    bool loop() const { return _loop; }
    int channels() const { return _channels; }
    int rate() const { return _rate; }
    std::int64_t frames() const { return _frames; }
    // Length of one pass at pitch 1.
    double seconds() const { return _rate > 0 ? double(_frames) / _rate : 0.0; }
    const QByteArray& bytes() const { return _bytes; }

  private:
    Stream() = default;
    QByteArray _bytes;
    bool _loop = false;
    int _channels = 0, _rate = 0;
    std::int64_t _frames = 0;
};

class Decoder;

// One sounding thing on a bus. It does nothing until play(); it emits finished()
// when it reaches its end by itself (a looping stream never does). Gain changes
// of the voice or of its buses reach the output at once.
class Voice : public QObject {
    Q_OBJECT
    Q_PROPERTY(double volume_db READ volume_db WRITE set_volume_db)
  public:
    // A voice playing a decoded sound on the named bus (an unknown bus is the main output).
    Voice(std::shared_ptr<const Sound> sound, const QString& bus, QObject* parent = nullptr);
    // A voice streaming a track on the named bus.
    Voice(std::shared_ptr<const Stream> stream, const QString& bus, QObject* parent = nullptr);
    ~Voice() override;

    // Gain of the voice itself in decibels (0 = as recorded).
    void set_volume_db(double db);
    double volume_db() const { return _db; }
    // Speed and pitch factor (1 = as recorded); kept at 0.01 or more.
    void set_pitch(double pitch);
    double pitch() const { return _pitch; }
    // Moves the voice to another bus.
    void set_bus(const QString& bus);
    QString bus() const { return _bus; }
    // Starts from the beginning (again when already playing).
    void play();
    // Stops without emitting finished().
    void stop();
    // Started and not yet ended or stopped.
    bool playing() const { return _playing; }
    // Seconds of sound played so far in the current pass.
    double position() const;
    // The linear gain that reaches the output: the voice's, its bus's and the main
    // output's volumes, 0 when the bus or the main output is muted.
    double gain() const;
    // Tweens volume_db to `db` over `seconds` (shell-scaled); the animation belongs
    // to the voice and deletes itself when it ends or is stopped.
    QPropertyAnimation* fade_to(double db, double seconds);

  signals:
    // The sound reached its end by itself.
    void finished();

  private:
    friend class Mixer;
    void start_output();
    void release_output();
    void push_gain();
    void tick(double dt);
    void fill(unsigned buffer_id);
    double length() const;

    std::shared_ptr<const Sound> _sound;
    std::shared_ptr<const Stream> _stream;
    std::unique_ptr<Decoder> _decoder;
    QString _bus;
    double _db = 0.0, _pitch = 1.0;
    bool _playing = false;
    double _pos = 0.0;  // seconds into the pass, kept when there is no output
    unsigned _source = 0;
    std::vector<unsigned> _buffers;
    std::uint64_t _generation = 0;
    bool _drained = false;  // the stream has queued its last piece
};

// The process-wide mixer. Main loop only; the output mixes on its own thread.
class Mixer {
  public:
    Mixer() = delete;

    static constexpr std::string_view MAIN = "Main";
    // How many voices may hold an output channel at once; more are silent but keep time.
    static constexpr int MAX_OUTPUTS = 64;

    // Opens the default audio device once per run (again after close()); false when
    // there is none, which leaves the mixer silent.
    static bool open();
    // An audio device is open.
    static bool has_device();
    // Silences every voice and closes the device; voices keep time without it.
    static void close();

    // Bus names in order; the main output is first.
    static QStringList buses();
    // Index of the named bus, or -1.
    static int bus_index(const QString& name);
    // Appends a bus feeding the main output; an existing name gives its index unchanged.
    static int add_bus(const QString& name);
    // Volume of a bus in decibels; unknown indices are ignored (and read 0).
    static void set_volume_db(int bus, double db);
    static double volume_db(int bus);
    // Mute of a bus; muting the main output silences every bus.
    static void set_mute(int bus, bool mute);
    static bool mute(int bus);
    // The linear gain a bus passes to the output (its volume times the main
    // output's; 0 when either is muted); unknown buses read as the main output.
    static double gain(int bus);
    // Voices alive now, playing or not.
    static int voices();

    // Decibels to a linear factor.
    static double linear(double db);

  private:
    friend class Voice;
    friend class Sound;
    static void enrol(Voice* v);
    static void leave(Voice* v);
    static void wake();
    static void pump();
    static void push_gains();
};

}  // namespace vesko
