/*
 * Turns an art id into pixels and keeps the result for reuse. An id is looked up in the manifest,
 * its strip is read from disk or drawn as a placeholder, and single frames are cut from that
 * strip; manifest, strips and frames share one lazily filled cache. A file that is absent, cut
 * short or undecodable raises no error: the id simply gets the placeholder, sized from the same
 * manifest entry. Widgets point straight at the cached frames instead of copying them, so a cached
 * image must outlive the widgets that show it.
 */
#include "ui/kit/art.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/card.h"
#include "ui/kit/watch.h"
#include "ui/shell/paths.h"

namespace vesko {

// The hex digits stand without the leading '#', which pal adds when it builds the colour.
const std::array<std::pair<std::string_view, std::string_view>, 10> Art::PAL = {{
    {"cripta", "0b0709"},
    {"purpura", "2a1233"},
    {"carne", "5a2a2a"},
    {"sangre", "b0141e"},
    {"brasa", "e8402a"},
    {"naranja", "f08a24"},
    {"amarillo", "f6d65a"},
    {"hueso", "e8dcc0"},
    {"ceniza", "6c6470"},
    {"veneno", "4ea05a"},
}};

const std::array<std::string_view, 37> Art::GLYPHS = {
    "a25755", "b65656", "c34443", "d65556", "e74647", "f74644", "g34553", "h55755", "i72227", "j11152",
    "k55655", "l44447", "m57755", "n65555", "o25552", "p65644", "q25563", "r65655", "s34216", "t72222",
    "u55557", "v55552", "w55775", "x55255", "y55222", "z71247", "_00007", "075557", "126227", "261247",
    "361216", "455711", "574616", "634757", "771222", "875757", "975716",
};

namespace {

// A std::map never moves its values as it grows, so the references that strip and texture return,
// and the pointers widgets keep, stay valid while entries are added. A container that relocates
// its values would break them.
struct Caches {
    std::optional<Json> manifest;
    std::map<QString, QImage> strips;
    std::map<std::pair<QString, int>, QImage> frames;
};

Caches& caches() {
    static Caches c;
    return c;
}

// Reads the manifest on first use. A file that cannot be opened is remembered as an empty object
// too, so it is not tried again until clear_cache.
const Json& manifest() {
    auto& c = caches();
    if (!c.manifest) {
        QFile f(Paths::res(QStringLiteral("manifest.json")));
        c.manifest = f.open(QIODevice::ReadOnly) ? Art::parse_manifest(f.readAll()) : Json::object();
    }
    return *c.manifest;
}

// Clamps while the value is still a double, because casting an out-of-range double to int is
// undefined. With lo 1 and hi 4096, 2.9 gives 2, -5 gives 1 and 1e300 gives 4096; a missing or
// non-numeric value gives def, unclamped.
int clamped_int(const Json& j, const char* key, int def, int lo, int hi) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return def;
    const double v = it->get<double>();
    if (std::isnan(v)) return def;
    return static_cast<int>(std::clamp(std::trunc(v), double(lo), double(hi)));
}

// Finds the entry by its first character and turns the next five digits into row masks. A
// character outside the table gives nothing, which draw_label shows as a blank cell.
const std::optional<std::array<int, 5>> glyph(QChar c) {
    for (const auto g : Art::GLYPHS) {
        if (QChar(g[0]) != c) continue;
        std::array<int, 5> rows{};
        for (int r = 0; r < 5; ++r) rows[r] = g[1 + r] - '0';
        return rows;
    }
    return std::nullopt;
}

// Rounds in whole channel steps and returns an opaque colour, unlike Art::lighter, which works in
// fractions and keeps alpha. A channel of 11 with amount 0.12 becomes 11 + 29.28, rounded to 40.
QColor lighten(QColor c, double amount) {
    auto ch = [&](int v) { return qRound(v + (255 - v) * amount); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// Compares the bytes starting at offset `at`, which need not be near the end: the WebP check uses
// offset 8.
bool ends_with(const QByteArray& b, qsizetype at, const char* text) {
    return b.mid(at, qsizetype(std::strlen(text))) == text;
}

// Truncated files would decode into partial images; refuse them up front.
const char* complete_format(const QByteArray& b) {
    // Needs at least 12 bytes, since the checks index both ends without testing bounds; load_raw
    // turns shorter input away first.
    const qsizetype n = b.size();
    const auto u = [&](qsizetype i) { return static_cast<unsigned char>(b[i]); };
    // The last chunk of a PNG ends with its four-letter type and a 4-byte checksum, so the type
    // sits 8 bytes before the end.
    if (u(0) == 137 && u(1) == 80 && ends_with(b, n - 8, "IEND")) return "PNG";
    if (b.startsWith("RIFF") && ends_with(b, 8, "WEBP")) {
        // The RIFF length is little-endian and leaves out the 8 bytes before the payload: a
        // 1000-byte file states 992. Bytes after the stated end are accepted, while PNG and JPEG
        // must finish exactly on their end marker.
        const quint64 len = quint64(u(4)) | quint64(u(5)) << 8 | quint64(u(6)) << 16 | quint64(u(7)) << 24;
        if (len + 8 <= quint64(n)) return "WEBP";
        return nullptr;
    }
    if (u(0) == 255 && u(1) == 216 && u(n - 2) == 255 && u(n - 1) == 217) return "JPEG";
    return nullptr;
}

}  // namespace

ArtInfo ArtInfo::from_json(const Json& j) {
    ArtInfo a;
    if (!j.is_object()) return a;
    if (auto it = j.find("path"); it != j.end() && it->is_string())
        a.path = QString::fromStdString(it->get<std::string>());
    a.frame_w = clamped_int(j, "frame_w", a.frame_w, 1, Art::MAX_SIDE);
    a.frame_h = clamped_int(j, "frame_h", a.frame_h, 1, Art::MAX_SIDE);
    // Uses the frame_w just clamped, so the order of these reads matters. It keeps frame_w *
    // frames within MAX_STRIP: a width of 4096 allows at most 4 frames.
    a.frames = clamped_int(j, "frames", a.frames, 1, Art::MAX_STRIP / a.frame_w);
    if (auto it = j.find("fps"); it != j.end() && it->is_number() && std::isfinite(it->get<double>()))
        a.fps = std::clamp(it->get<double>(), 0.0, 1000.0);
    if (auto it = j.find("loop"); it != j.end() && it->is_boolean()) a.loop = it->get<bool>();
    if (auto it = j.find("kind"); it != j.end() && it->is_string())
        a.kind = QString::fromStdString(it->get<std::string>());
    return a;
}

QColor Art::lighter(QColor c, double k) {
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * k, c.greenF() + (1 - c.greenF()) * k,
                            c.blueF() + (1 - c.blueF()) * k, c.alphaF());
}

QColor Art::pal(std::string_view name) {
    for (const auto& [n, hex] : PAL)
        if (n == name) return QColor(QStringLiteral("#") + QString::fromLatin1(hex.data(), hex.size()));
    return QColor(Qt::black);
}

Json Art::parse_manifest(const QByteArray& bytes) {
    // The final false makes malformed text yield a discarded value instead of an exception; that
    // value is no object, so it becomes the empty manifest.
    Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return j.is_object() ? j : Json::object();
}

ArtInfo Art::info(const QString& id) {
    const Json& m = manifest();
    const auto it = m.find(id.toStdString());
    return it == m.end() ? ArtInfo{} : ArtInfo::from_json(*it);
}

std::optional<QImage> Art::load_raw(const QString& rel_path, int w, int h) {
    QFile f(Paths::res(rel_path));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Covers a file that is missing, empty or too short for complete_format to index. A longer but
    // damaged file does not reach the built-in art and gives nothing.
    if (bytes.size() < 12) {
        // Art built into the program's own resources is used at its own size.
        const QString builtin = QStringLiteral(":/assets/") + rel_path;
        if (QImage img(builtin); QFile::exists(builtin) && !img.isNull()) return img;
        return std::nullopt;
    }
    const char* format = complete_format(bytes);
    if (!format) return std::nullopt;
    QImage img = QImage::fromData(bytes, format);
    if (img.isNull()) return std::nullopt;
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Nearest-neighbour scaling keeps pixel edges hard. The aspect ratio is ignored so that the
    // strip divides exactly into the manifest's frames.
    if (w > 0 && img.size() != QSize(w, h))
        img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return img;
}

QColor Art::color_of(const QString& id, const QString& kind) {
    if (kind == u"card" || kind == u"card_back" || kind == u"card_frame") {
        // Backs and frames may nest ("marco_reverso_pacto"): every marker goes.
        const std::string key =
            QString(id).remove(QStringLiteral("reverso_")).remove(QStringLiteral("marco_")).toStdString();
        const CardDef* def = Cards::def(key);
        // An id that names no card is tried as a family itself: "marco_reverso_pacto" is cut down
        // to "pacto" and gets that family's colour.
        const std::string family = def ? std::string(def->family) : key;
        if (family == "pacto") return pal("sangre");
        if (family == "casino") return pal("naranja");
        if (family == "habpacto") return pal("veneno");
        if (family == "habmundana") return pal("carne");
        if (family == "meta") return pal("amarillo");
        return pal("ceniza");
    }
    if (kind == u"character" || kind == u"tallador") return pal("purpura");
    if (kind == u"background") return pal("cripta");
    if (kind == u"bodypart") return pal("hueso");
    if (kind == u"casino") return pal("veneno");
    if (kind == u"fx") return pal("brasa");
    if (kind == u"table") return pal("carne");
    return pal("ceniza");
}

void Art::draw_label(QImage& img, const QString& text, int x0, int w, int h, QColor ink) {
    const QString t = text.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (t.isEmpty()) return;
    // Each character takes a 4 x 6 cell, a 3 x 5 glyph plus one pixel of gap, with 4 pixels of
    // width held back as margin. For w = 24 a line holds 5 characters, so 12 characters need 3
    // lines; with h = 24 they start at y = 3.
    const int per_line = std::max(1, (w - 4) / 4);
    const int lines = (int(t.size()) + per_line - 1) / per_line;
    const int top = std::max(2, (h - 6 * lines) / 2);
    const QRgb rgb = ink.rgba();
    for (int l = 0; l < lines; ++l) {
        const QString line = t.mid(qsizetype(l) * per_line, per_line);
        const int y0 = top + 6 * l;
        const int left = x0 + std::max(2, (w - 4 * int(line.size())) / 2);
        for (int i = 0; i < line.size(); ++i) {
            const auto rows = glyph(line[i]);
            if (!rows) continue;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c) {
                    const int x = left + 4 * i + c, y = y0 + r;
                    // Mask bit 4 is the left column, so a row of 5 lights columns 0 and 2. The
                    // bounds tests clip lines that run past the bottom of the image.
                    if (((*rows)[r] & (4 >> c)) && y < img.height() && x >= 0 && x < img.width() && y >= 0)
                        img.setPixel(x, y, rgb);
                }
        }
    }
}

QImage Art::placeholder(const QString& id, const ArtInfo& info) {
    const int w = info.frame_w, h = info.frame_h, n = info.frames;
    const QColor base = color_of(id, info.kind);
    // Picks light ink for dark fills and dark ink for bright ones. "sangre" has a luminance of
    // about 0.21 and gets "hueso"; "naranja", at about 0.60, gets "cripta".
    const double lum = 0.2126 * base.redF() + 0.7152 * base.greenF() + 0.0722 * base.blueF();
    const QColor ink = lum < 0.45 ? pal("hueso") : pal("cripta");
    QImage img(w * n, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int f = 0; f < n; ++f) {
        const int x0 = f * w;
        const bool lighter = f % 2 == 1 && info.kind != u"background";
        p.fillRect(x0, 0, w, h, lighter ? lighten(base, 0.12) : base);
        if (w >= 12 && h >= 12) {
            p.fillRect(x0, 0, w, 1, ink);
            p.fillRect(x0, h - 1, w, 1, ink);
            p.fillRect(x0, 0, 1, h, ink);
            p.fillRect(x0 + w - 1, 0, 1, h, ink);
        }
    }
    // The painter must finish here, because draw_label writes pixels directly into the image.
    p.end();
    // Narrower cells stay unlabelled; from 24 pixels on, a line holds at least 5 characters.
    if (w >= 24)
        for (int f = 0; f < n; ++f)
            draw_label(img, n == 1 ? id : id + QLatin1Char(' ') + QString::number(f + 1), f * w, w, h, ink);
    return img;
}

// The placeholder is cached like a decoded strip, so a file that failed to load is not read again
// on later calls.
const QImage& Art::strip(const QString& id) {
    auto& strips = caches().strips;
    if (auto it = strips.find(id); it != strips.end()) return it->second;
    const ArtInfo a = info(id);
    std::optional<QImage> img;
    if (!a.path.isEmpty()) img = load_raw(a.path, a.frame_w * a.frames, a.frame_h);
    return strips.emplace(id, img ? *img : placeholder(id, a)).first->second;
}

const QImage& Art::texture(const QString& id, int frame) {
    const ArtInfo a = info(id);
    const int f = std::clamp(frame, 0, a.frames - 1);
    auto& frames = caches().frames;
    // The key uses the clamped frame, so every request past the end shares the last frame's
    // object. ArtRect::paint relies on this identity when it compares pointers.
    const auto key = std::make_pair(id, f);
    if (auto it = frames.find(key); it != frames.end()) return it->second;
    const QImage& s = strip(id);
    // A strip at its own size (built-in art) is sliced in equal parts.
    const int fw = s.width() / a.frames;
    return frames.emplace(key, s.copy(f * fw, 0, fw, s.height())).first->second;
}

ArtRect* Art::rect(const QString& id, int frame, QGraphicsItem* parent) {
    return new ArtRect(id, frame, parent);
}

// Destroys the cached images, which ends every reference and pointer obtained from strip or
// texture before the call.
void Art::clear_cache() {
    caches() = Caches{};
}

ArtRect::ArtRect(const QString& id, int frame, QGraphicsItem* parent)
    : QGraphicsWidget(parent), _id(id), _image(&Art::texture(id, frame)) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setMinimumSize(0, 0);
    const ArtInfo a = Art::info(id);
    resize(a.frame_w, a.frame_h);
    // Built straight into a scene: itemChange ran before this class existed.
    if (scene()) Watch::notice(this);
}

// Swaps the picture but keeps the widget's size, even if the new art has other frame dimensions.
void ArtRect::show_frame(const QString& id, int frame) {
    _id = id;
    _image = &Art::texture(id, frame);
    update();
}

void ArtRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (tint() == QVector3D(1, 1, 1)) {
        painter->drawImage(rect(), *_image);
        return;
    }
    // Comparing pointers is enough to notice a new frame, since cached frames are not edited in
    // place. _tinted_of starts null, so the first tinted paint always builds the copy.
    if (_tinted_of != _image || _tinted_by != tint()) {
        _tinted = Tintable::apply(*_image, tint());
        _tinted_of = _image;
        _tinted_by = tint();
    }
    painter->drawImage(rect(), _tinted);
}

QVariant ArtRect::itemChange(GraphicsItemChange change, const QVariant& value) {
    // This change also arrives when the item leaves a scene; scene() is null then and no notice is
    // sent.
    if (change == ItemSceneHasChanged && scene()) Watch::notice(this);
    return QGraphicsWidget::itemChange(change, value);
}

}  // namespace vesko
