/*
 * Plays sounds through OpenAL from files decoded by libsndfile, and keeps time for voices that get
 * no output. Voice::play() opens the device on first use and start_output() takes a source; a 20
 * ms timer then runs Mixer::pump(), which ticks the voices until none plays. A Sound is decoded
 * whole into one buffer shared by its voices, while a Stream is decoded piece by piece into four
 * rotating buffers. The generation in State, raised at every open, tells whether an OpenAL name
 * still belongs to the current context. Nothing is locked, so all calls must come from one thread.
 */
#include "ui/kit/mixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/shell/clock.h"

namespace vesko {

// libsndfile reading from bytes in memory, so every file goes through one path.
class Decoder {
  public:
    // The callbacks receive this object's address as their user pointer, so a Decoder must stay
    // where it was built; copying is deleted for that reason.
    explicit Decoder(const QByteArray& bytes) : _bytes(bytes) {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* me) -> sf_count_t { return self(me)._bytes.size(); };
        io.seek = [](sf_count_t off, int whence, void* me) -> sf_count_t {
            Decoder& d = self(me);
            const sf_count_t base = whence == SEEK_CUR ? d._at : whence == SEEK_END ? d._bytes.size() : 0;
            // Positions are kept within the data: with 100 bytes, seeking -10 from the end gives
            // 90, and seeking past the end gives 100.
            d._at = std::clamp<sf_count_t>(base + off, 0, d._bytes.size());
            return d._at;
        };
        io.read = [](void* ptr, sf_count_t count, void* me) -> sf_count_t {
            Decoder& d = self(me);
            // Near the end the count shrinks to the bytes left, and at the end it is 0, which
            // libsndfile takes as end of file.
            const sf_count_t n = std::clamp<sf_count_t>(d._bytes.size() - d._at, 0, count);
            std::memcpy(ptr, d._bytes.constData() + d._at, size_t(n));
            d._at += n;
            return n;
        };
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* me) -> sf_count_t { return self(me)._at; };
        _file = sf_open_virtual(&io, SFM_READ, &_info, this);
        if (!_file) return;
        // Vorbis and MP3 decode to floats; scale them to the full 16-bit range.
        sf_command(_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        // al_format() knows only mono and stereo, so other channel counts are closed here and ok()
        // reports false.
        if (_info.channels < 1 || _info.channels > 2 || _info.samplerate <= 0) close();
    }
    ~Decoder() { close(); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool ok() const { return _file != nullptr; }
    const SF_INFO& info() const { return _info; }
    // Up to `frames` frames into `out`; the number read (0 at the end).
    std::int64_t read(std::int16_t* out, std::int64_t frames) {
        // A frame holds one sample per channel, so out needs room for frames * channels values.
        return _file ? sf_readf_short(_file, out, frames) : 0;
    }
    bool rewind() { return _file && sf_seek(_file, 0, SEEK_SET) == 0; }

  private:
    static Decoder& self(void* me) { return *static_cast<Decoder*>(me); }
    void close() {
        if (_file) sf_close(_file);
        _file = nullptr;
    }
    QByteArray _bytes;
    sf_count_t _at = 0;
    SF_INFO _info{};
    SNDFILE* _file = nullptr;
};

namespace {

constexpr int PUMP_MS = 20;
// Four pieces of 0.25 s keep up to a second queued, so a pump that comes late by less than that
// causes no gap.
constexpr int STREAM_BUFFERS = 4;
constexpr double STREAM_PIECE_SECONDS = 0.25;

struct Bus {
    QString name;
    double db = 0.0;
    bool mute = false;
};

struct State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set by the first attempt to open, so a machine without a device is not asked again on every
    // play(); close() clears it.
    bool tried = false;
    std::uint64_t generation = 0;  // bumped at every open, so stale handles are never freed twice
    // Bus 0 is the main bus and exists from the start; Mixer::gain() depends on the list not being
    // empty.
    std::vector<Bus> buses{{QString::fromLatin1(Mixer::MAIN.data(), Mixer::MAIN.size())}};
    std::vector<Voice*> voices;
    QTimer* pump = nullptr;
    QElapsedTimer since;
    // Sources currently held by voices, limited by Mixer::MAX_OUTPUTS.
    int outputs = 0;
};

// Lives for the whole run and is never destroyed, so no static order can free it early.
State& st() {
    static State* s = new State();
    return *s;
}

// The bus of an index, or nullptr outside the list.
Bus* bus_at(int bus) {
    auto& b = st().buses;
    return bus >= 0 && bus < int(b.size()) ? &b[size_t(bus)] : nullptr;
}

// True when a name made in this generation can still be used: the context is open and has not been
// reopened since.
bool live(std::uint64_t generation) {
    return st().context && generation == st().generation;
}

// A file that cannot be opened and an empty file both give empty bytes, which the load functions
// turn into nullptr.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

ALenum al_format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

}  // namespace

// Sound

std::shared_ptr<const Sound> Sound::load(const QString& path) {
    const QByteArray bytes = read_file(path);
    return bytes.isEmpty() ? nullptr : decode(bytes);
}

std::shared_ptr<const Sound> Sound::decode(const QByteArray& bytes) {
    Decoder d(bytes);
    if (!d.ok()) return nullptr;
    std::shared_ptr<Sound> s(new Sound());
    s->_channels = d.info().channels;
    s->_rate = d.info().samplerate;
    // The frame count some formats report is an estimate; read until the end instead.
    std::vector<std::int16_t> piece(size_t(4096) * s->_channels);
    for (std::int64_t n; (n = d.read(piece.data(), 4096)) > 0;)
        s->_samples.insert(s->_samples.end(), piece.begin(), piece.begin() + n * s->_channels);
    s->_frames = std::int64_t(s->_samples.size()) / s->_channels;
    // A readable header with no samples behind it counts as a failed load, so a Sound always has
    // at least one frame.
    if (s->_frames == 0) return nullptr;
    return s;
}

Sound::~Sound() {
    // After a close or reopen the buffer went with its old device, and the same number could now
    // name another sound's buffer.
    if (_buffer && live(_generation)) alDeleteBuffers(1, &_buffer);
}

// Uploads the samples on first use and again after each reopening of the device; in between, all
// voices share the cached buffer. Returns 0 without a device or when OpenAL refuses.
unsigned Sound::buffer() const {
    if (!st().context) return 0;
    if (_buffer && _generation == st().generation) return _buffer;
    ALuint id = 0;
    // Clears any earlier error, so the checks below report only on these calls.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, al_format(_channels), _samples.data(), ALsizei(_samples.size() * sizeof(std::int16_t)),
                 _rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    _buffer = id;
    _generation = st().generation;
    return _buffer;
}

// Stream

std::shared_ptr<const Stream> Stream::load(const QString& path, bool loop) {
    const QByteArray bytes = read_file(path);
    return bytes.isEmpty() ? nullptr : decode(bytes, loop);
}

std::shared_ptr<const Stream> Stream::decode(const QByteArray& bytes, bool loop) {
    Decoder d(bytes);
    if (!d.ok()) return nullptr;
    std::shared_ptr<Stream> s(new Stream());
    // Keeps the encoded bytes, not the samples; each playing voice opens its own decoder on them.
    s->_bytes = bytes;
    s->_loop = loop;
    s->_channels = d.info().channels;
    s->_rate = d.info().samplerate;
    s->_frames = d.info().frames;
    // Not every format knows its length up front; count it once.
    if (s->_frames <= 0 || s->_frames == SF_COUNT_MAX) {
        // Counting decodes to the end of this local decoder, which playback does not use, so
        // nothing has to be rewound.
        std::vector<std::int16_t> piece(size_t(4096) * s->_channels);
        s->_frames = 0;
        for (std::int64_t n; (n = d.read(piece.data(), 4096)) > 0;) s->_frames += n;
    }
    if (s->_frames <= 0) return nullptr;
    return s;
}

std::shared_ptr<const Stream> Stream::with_loop(bool loop) const {
    // A copy, because other voices may be playing this stream with the old setting. The byte array
    // is shared, not duplicated.
    std::shared_ptr<Stream> s(new Stream(*this));
    s->_loop = loop;
    return s;
}

// Voice

Voice::Voice(std::shared_ptr<const Sound> sound, const QString& bus, QObject* parent)
    : QObject(parent), _sound(std::move(sound)), _bus(bus) {
    // Being on the mixer's list is what gets a voice its gain updates, its ticks and an output
    // when the device opens.
    Mixer::enrol(this);
}

Voice::Voice(std::shared_ptr<const Stream> stream, const QString& bus, QObject* parent)
    : QObject(parent), _stream(std::move(stream)), _bus(bus) {
    Mixer::enrol(this);
}

Voice::~Voice() {
    // The source must go before the members do, since it may still be using the buffer that _sound
    // owns.
    release_output();
    Mixer::leave(this);
}

void Voice::set_volume_db(double db) {
    _db = db;
    push_gain();
}

void Voice::set_pitch(double pitch) {
    // Not-a-number and infinity become 1.0, and zero or negative values become 0.01, as OpenAL
    // accepts only positive pitches.
    _pitch = std::max(0.01, std::isfinite(pitch) ? pitch : 1.0);
    if (live(_generation) && _source) alSourcef(_source, AL_PITCH, float(_pitch));
}

void Voice::set_bus(const QString& bus) {
    _bus = bus;
    push_gain();
}

double Voice::gain() const {
    // A bus name that is not known gives index -1, and then only the main bus applies. For
    // example, a voice at -20 dB (0.1) on a bus at -20 dB ends at 0.01.
    return Mixer::linear(_db) * Mixer::gain(Mixer::bus_index(_bus));
}

double Voice::length() const {
    if (_sound) return _sound->seconds();
    return _stream ? _stream->seconds() : 0.0;
}

// A sound with a source asks OpenAL for the exact offset. Streams and voices without an output
// return the time that tick() adds up, which moves in pump steps.
double Voice::position() const {
    if (!_playing) return 0.0;
    if (live(_generation) && _source && _sound) {
        ALfloat at = 0;
        alGetSourcef(_source, AL_SEC_OFFSET, &at);
        return at;
    }
    return _pos;
}

void Voice::play() {
    if (!_sound && !_stream) return;
    // Opening the device starts every playing voice, so open before this one counts as playing.
    Mixer::open();
    // A voice that is already playing gives up its source here and starts again from the
    // beginning.
    release_output();
    _playing = true;
    _pos = 0.0;
    _drained = false;
    if (_stream) {
        _decoder = std::make_unique<Decoder>(_stream->bytes());
        if (!_decoder->ok()) _decoder.reset();
    }
    start_output();
    Mixer::wake();
}

// Ends playback without emitting finished(), which is kept for voices that reach their end.
void Voice::stop() {
    _playing = false;
    release_output();
    _decoder.reset();
}

// The fade is linear in decibels: halfway from 0 to -40 dB it is at -20, a tenth of the amplitude.
// The voice goes on playing at the end, and the returned animation deletes itself when it stops.
QPropertyAnimation* Voice::fade_to(double db, double seconds) {
    auto* a = new QPropertyAnimation(this, "volume_db", this);
    a->setStartValue(_db);
    a->setEndValue(db);
    a->setDuration(Clock::ms(seconds));
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

void Voice::start_output() {
    State& s = st();
    // Without a device or a free slot the voice stays silent but keeps playing; tick() counts its
    // time. It gets another chance only at the next play() or device opening.
    if (!s.context || s.outputs >= Mixer::MAX_OUTPUTS) return;
    alGetError();
    ALuint src = 0;
    alGenSources(1, &src);
    if (alGetError() != AL_NO_ERROR) return;
    _source = src;
    _generation = s.generation;
    // Counted before the steps that can fail, because release_output() takes one off again.
    ++s.outputs;
    // Fixed to the listener's own position, so neither distance nor direction changes the sound.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(src, AL_POSITION, 0.f, 0.f, 0.f);
    alSourcef(src, AL_PITCH, float(_pitch));
    if (_sound) {
        const ALuint buf = _sound->buffer();
        if (!buf) {
            release_output();
            return;
        }
        alSourcei(src, AL_BUFFER, ALint(buf));
    } else if (_decoder) {
        _buffers.assign(STREAM_BUFFERS, 0);
        alGenBuffers(STREAM_BUFFERS, _buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            _buffers.clear();
            release_output();
            return;
        }
        for (ALuint b : _buffers) {
            fill(b);
            // A short stream may run out before all four buffers are used. The unused ones stay in
            // _buffers and are deleted with the rest.
            if (_drained) break;
        }
    }
    // Before the source starts, so that its first moment is already at the right volume.
    push_gain();
    alSourcePlay(src);
}

// Decodes the next piece of the stream into a buffer and queues it; at the end
// of a looping stream decoding goes on from the start.
void Voice::fill(unsigned buffer_id) {
    if (!_decoder || _drained) return;
    const int ch = _stream->channels();
    // A quarter of a second: 11025 frames at 44100 Hz.
    const std::int64_t want = std::max<std::int64_t>(1, std::int64_t(_stream->rate() * STREAM_PIECE_SECONDS));
    std::vector<std::int16_t> pcm(size_t(want * ch));
    std::int64_t got = 0;
    bool rewound = false;
    while (got < want) {
        const std::int64_t n = _decoder->read(pcm.data() + got * ch, want - got);
        got += n;
        if (n > 0) {
            rewound = false;
            continue;
        }
        // A second empty read right after a rewind means a file with nothing in it.
        if (!_stream->loop() || rewound || !_decoder->rewind()) break;
        rewound = true;
    }
    if (got == 0) {
        _drained = true;
        return;
    }
    alBufferData(buffer_id, al_format(ch), pcm.data(), ALsizei(got * ch * sizeof(std::int16_t)),
                 _stream->rate());
    ALuint b = buffer_id;
    alSourceQueueBuffers(_source, 1, &b);
    // A piece stays short only when no more data follows, so this was the last one.
    if (got < want) _drained = true;
}

// The order matters: OpenAL does not delete a buffer that is still attached to a source, so the
// source is stopped, emptied and deleted first. If the context has gone, the names are just
// forgotten.
void Voice::release_output() {
    if (!_source) return;
    if (live(_generation)) {
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        if (!_buffers.empty()) alDeleteBuffers(ALsizei(_buffers.size()), _buffers.data());
        --st().outputs;
    }
    _source = 0;
    _buffers.clear();
}

void Voice::push_gain() {
    if (live(_generation) && _source) alSourcef(_source, AL_GAIN, float(gain()));
}

// One pump step: streams get fresh pieces, and a voice whose sound is over ends.
void Voice::tick(double dt) {
    if (!_playing) return;
    bool ended = false;
    if (live(_generation) && _source) {
        if (_stream) {
            ALint done = 0;
            alGetSourcei(_source, AL_BUFFERS_PROCESSED, &done);
            // Played buffers are taken off the queue, refilled and put back at its end. Once the
            // stream is drained fill() queues nothing, so the queue runs dry.
            while (done-- > 0) {
                ALuint b = 0;
                alSourceUnqueueBuffers(_source, 1, &b);
                fill(b);
            }
        }
        ALint state = 0, queued = 0;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED) {
            if (_stream && !_drained && queued > 0)
                alSourcePlay(_source);  // starved for a moment; carry on
            else
                ended = true;
        }
        _pos += dt * _pitch;
        // Wraps the time of a looping stream: with a length of 10 s, 10.01 becomes 0.01.
        if (_stream && _stream->loop() && length() > 0) _pos = std::fmod(_pos, length());
    } else {
        // No output channel: keep the time the sound would take.
        _pos += dt * _pitch;
        // A looping stream goes on without end; anything else finishes after its length, so
        // finished() arrives even when nothing could be heard.
        const double len = length();
        if (_stream && _stream->loop() && len > 0)
            _pos = std::fmod(_pos, len);
        else if (_pos >= len)
            ended = true;
    }
    if (!ended) return;
    // All state is settled before the signal, because a handler may call play() again or delete
    // this voice. Nothing here may touch the voice after the emit.
    _playing = false;
    release_output();
    _decoder.reset();
    emit finished();
}

// Mixer

double Mixer::linear(double db) {
    // Amplitude ratio: 0 dB gives 1, -20 dB gives 0.1.
    return std::pow(10.0, db / 20.0);
}

bool Mixer::open() {
    State& s = st();
    if (s.context) return true;
    if (s.tried) return false;
    s.tried = true;
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return false;
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        return false;
    }
    // Makes every name from an earlier context stale, so Sound::buffer() uploads its samples anew.
    ++s.generation;
    s.outputs = 0;
    // Closed before the application goes, so the device is let go cleanly.
    static bool hooked = false;
    // Registers the routine once, however often the device is opened and closed.
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        qAddPostRoutine(close);
    }
    // Voices made before the device opened get their output now.
    for (Voice* v : s.voices)
        if (v->_playing) v->start_output();
    return true;
}

bool Mixer::has_device() {
    return st().context != nullptr;
}

void Mixer::close() {
    State& s = st();
    // Sources and stream buffers are given back while their context still exists. The voices keep
    // playing silently and get an output again at the next open().
    for (Voice* v : s.voices) v->release_output();
    if (s.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.tried = false;
    s.outputs = 0;
}

QStringList Mixer::buses() {
    QStringList out;
    for (const Bus& b : st().buses) out << b.name;
    return out;
}

int Mixer::bus_index(const QString& name) {
    const auto& b = st().buses;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) return int(i);
    return -1;
}

int Mixer::add_bus(const QString& name) {
    if (const int at = bus_index(name); at >= 0) return at;
    // Voices look their bus up by name whenever their gain is computed, so one that named this bus
    // before it existed now follows it.
    st().buses.push_back(Bus{name});
    push_gains();
    return int(st().buses.size()) - 1;
}

void Mixer::set_volume_db(int bus, double db) {
    Bus* b = bus_at(bus);
    if (!b) return;
    b->db = db;
    push_gains();
}

double Mixer::volume_db(int bus) {
    const Bus* b = bus_at(bus);
    return b ? b->db : 0.0;
}

void Mixer::set_mute(int bus, bool mute) {
    Bus* b = bus_at(bus);
    if (!b) return;
    b->mute = mute;
    push_gains();
}

bool Mixer::mute(int bus) {
    const Bus* b = bus_at(bus);
    return b && b->mute;
}

// Product of the main bus and the given one; a mute on either gives 0. Index 0 skips the second
// factor, so the main volume is not applied twice, and an unknown bus counts as the main bus
// alone.
double Mixer::gain(int bus) {
    const auto& b = st().buses;
    const Bus& main = b.front();
    if (main.mute) return 0.0;
    double g = linear(main.db);
    if (bus > 0 && bus < int(b.size())) {
        if (b[size_t(bus)].mute) return 0.0;
        g *= linear(b[size_t(bus)].db);
    }
    return g;
}

int Mixer::voices() {
    return int(st().voices.size());
}

int Mixer::outputs() {
    return st().outputs;
}

void Mixer::enrol(Voice* v) {
    st().voices.push_back(v);
}

void Mixer::leave(Voice* v) {
    auto& list = st().voices;
    list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

void Mixer::push_gains() {
    for (Voice* v : st().voices) v->push_gain();
}

// Starts the pump when a voice plays; it stops itself once nothing plays.
void Mixer::wake() {
    State& s = st();
    if (!s.pump) {
        s.pump = new QTimer();  // lives for the whole run, like the state
        s.pump->setTimerType(Qt::PreciseTimer);
        s.pump->setInterval(PUMP_MS);
        QObject::connect(s.pump, &QTimer::timeout, [] { pump(); });
    }
    if (!s.pump->isActive()) {
        // Restarted here so that the idle time before this does not count in the first step.
        s.since.start();
        s.pump->start();
    }
}

void Mixer::pump() {
    State& s = st();
    // The measured time rather than the nominal 20 ms, so a late timer does not slow the silent
    // voices down.
    const double dt = s.since.nsecsElapsed() / 1e9;
    s.since.start();
    // finished() handlers may delete voices or make new ones.
    std::vector<QPointer<Voice>> now(s.voices.begin(), s.voices.end());
    // Walks the copy, so voices made by a handler get their first tick at the next pump. The check
    // below uses the current list and keeps the timer running for them.
    for (const QPointer<Voice>& v : now)
        if (v) v->tick(dt);
    if (std::none_of(s.voices.begin(), s.voices.end(), [](const Voice* v) { return v->_playing; }))
        s.pump->stop();
}

}  // namespace vesko
