/*
 * Checks how Art turns an id and its manifest entry into a strip of frames, loaded from an image
 * file or painted as a placeholder, down to exact pixels, colours and clamped sizes. The fixture
 * points Art at a temporary resource folder through an environment variable; a test writes its
 * manifest and images there and then asks for strips, textures or entries. Art caches what it
 * looks up, so the manifest has to be on disk before the first lookup by id, and the cache is
 * cleared around each fixture test. Label glyphs and base colours need no folder and are tested
 * without the fixture.
 */
#include "ui/kit/art.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

namespace vesko {
namespace {

// A resource folder of our own for each test, with a manifest and images.
class ArtTest : public ::testing::Test {
  protected:
    // The variable is set before the cache is cleared, so the next lookup starts fresh from this
    // test's folder.
    void SetUp() override {
        qputenv("VESKO_RES_DIR", _dir.path().toUtf8());
        Art::clear_cache();
    }
    // The environment belongs to the whole process and _dir is deleted soon after this, so neither
    // the path nor anything cached from it may reach the next test.
    void TearDown() override {
        qunsetenv("VESKO_RES_DIR");
        Art::clear_cache();
    }
    void manifest(const Json& j) { file("manifest.json", QByteArray::fromStdString(j.dump())); }
    // rel may name a subfolder, as in "art/dos.png"; it is created first because QFile::open does
    // not make folders. A failing ASSERT here leaves only this helper, and the calling test goes
    // on.
    void file(const QString& rel, const QByteArray& bytes) {
        QDir(_dir.path()).mkpath(QFileInfo(rel).path());
        QFile f(_dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray encode(const QImage& img, const char* format) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        // -1 is Qt's default quality. The other formats are saved at 100 so that their decoded
        // colours stay within the 8 steps the loading test allows.
        EXPECT_TRUE(img.save(&buf, format, format == QByteArray("PNG") ? -1 : 100)) << format;
        return out;
    }
    QTemporaryDir _dir;
};

QRgb rgb(std::string_view pal) {
    return Art::pal(pal).rgba();
}

// The shade expected on odd frames: each channel moves 12% of the way to 255, so 100 becomes 100 +
// 155 * 0.12 = 118.6, rounded to 119.
QRgb lighter(std::string_view pal) {
    const QColor c = Art::pal(pal);
    auto ch = [](int v) { return qRound(v + (255 - v) * 0.12); };
    return qRgb(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// Requiring the plain base colour on every pixel inside the border is what proves that no label
// ink was painted.
TEST_F(ArtTest, WithoutAManifestAnIdIsABorderedGreySquareWithoutLabel) {
    ArtRect* r = Art::rect("mesa_fondo");
    const QImage& img = r->image();
    ASSERT_EQ(img.size(), QSize(16, 16));
    EXPECT_EQ(r->size(), QSizeF(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            ASSERT_EQ(img.pixel(x, y), edge ? rgb("hueso") : rgb("ceniza")) << x << "," << y;
        }
    EXPECT_EQ(r->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_EQ(r->minimumSize(), QSizeF(0, 0));
    // The item was never added to a scene, so nothing else deletes it.
    delete r;
}

TEST_F(ArtTest, PactCardStripOfFourLabelledCells) {
    manifest({{"vision", {{"frame_w", 100}, {"frame_h", 150}, {"frames", 4}, {"kind", "card"}}}});
    const QImage& s = Art::strip("vision");
    ASSERT_EQ(s.size(), QSize(400, 150));
    for (int f = 0; f < 4; ++f) {
        const int x0 = f * 100;
        // (5, 5) is inside the border and far above the label at row 72, so it shows the bare base
        // colour: plain on frames 0 and 2, lightened on 1 and 3.
        EXPECT_EQ(s.pixel(x0 + 5, 5), f % 2 ? lighter("sangre") : rgb("sangre")) << f;
        EXPECT_EQ(s.pixel(x0, 70), rgb("hueso")) << f;
        EXPECT_EQ(s.pixel(x0 + 99, 149), rgb("hueso")) << f;
        // "vision_N" is 8 characters: one line starting at (100 - 32) / 2 = 34, top (150 - 6) / 2 = 72.
        QImage expect(100, 150, QImage::Format_ARGB32);
        expect.fill(0);
        // The expected ink comes from draw_label itself, on a transparent scratch cell. This loop
        // therefore checks where the label lands and in which colours; the shapes of the glyphs
        // are pinned in the ArtLabel test.
        Art::draw_label(expect, QStringLiteral("vision %1").arg(f + 1), 0, 100, 150, Qt::white);
        for (int y = 0; y < 150; ++y)
            for (int x = 1; x < 99; ++x) {
                // The first and last rows are border, as are columns 0 and 99, which the loop over
                // x leaves out.
                if (y == 0 || y == 149) continue;
                const bool ink = expect.pixel(x, y) == QColor(Qt::white).rgba();
                const QRgb base = f % 2 ? lighter("sangre") : rgb("sangre");
                ASSERT_EQ(s.pixel(x0 + x, y), ink ? rgb("hueso") : base) << f << " " << x << "," << y;
            }
    }
    // The frame number is part of the label: the cells differ in their ink.
    EXPECT_NE(s.copy(0, 0, 100, 150).convertToFormat(QImage::Format_RGB32).pixel(34 + 4 * 7, 72),
              s.copy(100, 0, 100, 150).convertToFormat(QImage::Format_RGB32).pixel(34 + 4 * 7, 72));
}

// Glyphs are 3 x 5 pixels on a grid of 4 x 6. Each digit of 25755 is one row, top to bottom, with
// 4 as the left pixel, 2 the middle and 1 the right: 2 lights only the middle, 5 both sides, 7 all
// three.
TEST(ArtLabel, GlyphPixelsLinesAndUnknownCharacters) {
    QImage img(24, 12, QImage::Format_ARGB32);
    img.fill(0);
    Art::draw_label(img, "A", 0, 24, 12, Qt::white);  // lower-cased to "a" = 25755
    // Collecting all white pixels and comparing whole sets makes a stray pixel fail as surely as a
    // missing one.
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            if (img.pixel(x, y) == QColor(Qt::white).rgba()) ink.insert({x, y});
    // One line, left (24 - 4) / 2 = 10, top (12 - 6) / 2 = 3.
    const std::set<std::pair<int, int>> a = {{11, 3}, {10, 4}, {12, 4}, {10, 5}, {11, 5},
                                             {12, 5}, {10, 6}, {12, 6}, {10, 7}, {12, 7}};
    EXPECT_EQ(ink, a);

    // Eight characters in a 16-wide cell: 3 per line, 3 lines, top max(2, (30 - 18) / 2) = 6.
    QImage wrap(16, 30, QImage::Format_ARGB32);
    // A full line is 3 * 4 = 12 wide and starts at (16 - 12) / 2 = 2. Lines are 6 apart, so their
    // tops are at 6, 12 and 18.
    wrap.fill(0);
    Art::draw_label(wrap, "ii ?i_ii", 0, 16, 30, Qt::white);  // "ii_", "?i_", "ii"
    auto at = [&](int x, int y) { return wrap.pixel(x, y) == QColor(Qt::white).rgba(); };
    EXPECT_TRUE(at(2, 6) && at(3, 6) && at(4, 6));        // "i" top row 7 at line 0, x 2
    // The unknown character still takes up its 4 columns, which is why the "i" after it starts at
    // 2 + 4 = 6.
    EXPECT_FALSE(at(2, 12) || at(3, 12) || at(4, 12));    // "?" has no glyph: blank
    EXPECT_TRUE(at(6, 12) && at(7, 12) && at(8, 12));     // then "i" at x 6 on line 1
    EXPECT_TRUE(at(10, 16) && at(11, 16) && at(12, 16));  // "_" bottom row of line 1
    EXPECT_TRUE(at(4, 18) && at(5, 18) && at(6, 18));     // line 2 "ii" centred at (16 - 8) / 2 = 4

    // Rows below the image are cut, not wrapped.
    QImage low(24, 4, QImage::Format_ARGB32);
    // Centring would give a top of (4 - 6) / 2 = -1, and the minimum of 2 replaces it. The glyph
    // then covers rows 2 to 6, of which only 2 and 3 exist in this image.
    low.fill(0);
    Art::draw_label(low, "a", 0, 24, 4, Qt::white);
    EXPECT_EQ(low.pixel(11, 2), QColor(Qt::white).rgba());
}

TEST(ArtColour, BaseColourByKindAndCardFamily) {
    // For the card kinds the id decides the colour after "reverso_" and "marco_" are set aside, in
    // either order, and "habpacto" must not be taken for "pacto". A card id that is not known
    // gives "ceniza", and so does an unknown kind, even for "vision", which is "sangre" as a card.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"garra", "card", "ceniza"},
        {"vision", "card", "sangre"},
        {"reverso_pacto", "card_back", "sangre"},
        {"marco_casino", "card_frame", "naranja"},
        {"reverso_mundana", "card_back", "ceniza"},
        {"marco_meta", "card_frame", "amarillo"},
        {"marco_habpacto", "card_frame", "veneno"},
        {"reverso_habmundana", "card_back", "carne"},
        {"reverso_marco_pacto", "card", "sangre"},
        {"marco_reverso_pacto", "card_frame", "sangre"},
        {"no_existe", "card", "ceniza"},
        {"bufon_idle", "character", "purpura"},
        {"tallador", "tallador", "purpura"},
        {"titulo", "background", "cripta"},
        {"sentido_ojos", "bodypart", "hueso"},
        {"ruleta_huesos", "casino", "veneno"},
        {"fx_ataque", "fx", "brasa"},
        {"mazo", "table", "carne"},
        {"ui_pa", "ui", "ceniza"},
        {"vision", "otra", "ceniza"},
    };
    for (const auto& [id, kind, pal] : cases) EXPECT_EQ(Art::color_of(id, kind), Art::pal(pal)) << id;
}

// A 12 x 12 cell is just large enough for a border, so its corner pixel shows the ink colour
// directly.
TEST_F(ArtTest, InkIsDarkOnLightBasesAndLightOnDarkOnes) {
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"background", "hueso"}, {"character", "hueso"}, {"table", "hueso"},    {"fx", "hueso"},
        {"ui", "hueso"},         {"casino", "cripta"},   {"bodypart", "cripta"}};
    Json m = Json::object();
    for (const auto& [kind, ink] : kinds)
        m[std::string("x_") + kind] = {{"frame_w", 12}, {"frame_h", 12}, {"kind", kind}};
    manifest(m);
    for (const auto& [kind, ink] : kinds)
        EXPECT_EQ(Art::strip(QStringLiteral("x_") + kind).pixel(0, 0), rgb(ink)) << kind;
}

// Pixels at x 20 and 25 belong to the second background frame, and both show the unchanged base.
// "chico" is 40 high but only 11 wide, so one short side is enough to drop the border; its second
// frame starts at x 11 and is lightened.
TEST_F(ArtTest, BackgroundFramesAreNotLightenedAndSmallCellsHaveNoBorder) {
    manifest({{"fondo", {{"frame_w", 20}, {"frame_h", 10}, {"frames", 2}, {"kind", "background"}}},
              {"chico", {{"frame_w", 11}, {"frame_h", 40}, {"frames", 2}, {"kind", "fx"}}}});
    const QImage& f = Art::strip("fondo");
    EXPECT_EQ(f.pixel(25, 5), rgb("cripta"));
    EXPECT_EQ(f.pixel(20, 0), rgb("cripta"));  // h < 12: no border
    const QImage& c = Art::strip("chico");
    EXPECT_EQ(c.pixel(0, 0), rgb("brasa"));
    EXPECT_EQ(c.pixel(11, 0), lighter("brasa"));
}

// Comparing addresses shows that clamped indices return the very same cached image and not an
// equal copy: 9 becomes 3, the last of four frames, and -2 becomes 0.
TEST_F(ArtTest, FramesAreClampedAndShared) {
    manifest({{"anim", {{"frame_w", 30}, {"frame_h", 20}, {"frames", 4}, {"kind", "fx"}}}});
    EXPECT_EQ(&Art::texture("anim", 9), &Art::texture("anim", 3));
    EXPECT_EQ(&Art::texture("anim", -2), &Art::texture("anim", 0));
    EXPECT_NE(&Art::texture("anim", 1), &Art::texture("anim", 2));
    EXPECT_EQ(Art::texture("anim", 9).size(), QSize(30, 20));
    EXPECT_EQ(Art::texture("anim", 9), Art::strip("anim").copy(90, 0, 30, 20));
    EXPECT_EQ(&Art::strip("anim"), &Art::strip("anim"));
}

// A missing or non-numeric value takes its default (16, 16 and 1), a number is clamped, and a
// fraction is cut, 24.7 to 24. Frames are also limited by the strip's width: at 1000 per frame a
// million frames become 16. Values like 1e12 have to be clamped before they turn into an int, as
// that conversion is undefined in C++ when the value does not fit.
TEST_F(ArtTest, ManifestValuesOutOfRangeAreClamped) {
    struct Case {
        Json entry;
        int w, h, frames;
    };
    const std::vector<Case> cases = {
        {{{"frames", 0}}, 16, 16, 1},
        {{{"frames", -3}, {"frame_w", 0}, {"frame_h", -5}}, 1, 1, 1},
        {{{"frame_w", 1e12}, {"frame_h", 99999}}, Art::MAX_SIDE, Art::MAX_SIDE, 1},
        {{{"frame_w", 1000}, {"frames", 1000000}}, 1000, 16, 16},
        {{{"frame_w", "100"}, {"frames", Json()}, {"frame_h", 24.7}}, 16, 24, 1},
        {{{"frame_w", -1e308}, {"frames", 2}}, 1, 16, 2},
    };
    for (const Case& c : cases) {
        const ArtInfo a = ArtInfo::from_json(c.entry);
        EXPECT_EQ(a.frame_w, c.w) << c.entry.dump();
        EXPECT_EQ(a.frame_h, c.h) << c.entry.dump();
        EXPECT_EQ(a.frames, c.frames) << c.entry.dump();
    }
    // Both limits act together: the frame is cut to MAX_SIDE first, and the frame count is then
    // what fits into MAX_STRIP, by whole-number division.
    manifest({{"enorme", {{"frame_w", 1e9}, {"frame_h", 2}, {"frames", 1e9}}}});
    EXPECT_EQ(Art::strip("enorme").size(), QSize(Art::MAX_SIDE * (Art::MAX_STRIP / Art::MAX_SIDE), 2));
}

TEST_F(ArtTest, ManifestThatIsNotAnObjectGivesDefaultEntries) {
    for (const QByteArray& text : {QByteArray("[1, 2]"), QByteArray("{\"a\": "), QByteArray("")}) {
        // Each round rewrites the same manifest, so the cache has to go first or a round could be
        // answered from the text before it.
        Art::clear_cache();
        file("manifest.json", text);
        const ArtInfo a = Art::info("a");
        EXPECT_EQ(a.frame_w, 16);
        EXPECT_EQ(a.kind, "ui");
        EXPECT_TRUE(a.path.isEmpty());
    }
}

TEST_F(ArtTest, CompleteFilesLoadAndTruncatedOnesGiveThePlaceholder) {
    QImage src(8, 4, QImage::Format_ARGB32);
    src.fill(QColor(10, 200, 30));
    Json m = Json::object();
    for (const char* fmt : {"PNG", "WEBP", "JPEG"}) {
        const QByteArray bytes = encode(src, fmt);
        // If Qt cannot write a format, encode returns too few bytes and the test stops here
        // instead of checking an unusable file.
        ASSERT_GT(bytes.size(), 12) << fmt;
        const QString ext = QString::fromLatin1(fmt).toLower();
        file("whole." + ext, bytes);
        // Dropping a single byte is the smallest possible cut. An image decoder may still accept
        // such a file, but load_raw has to refuse it.
        file("cut." + ext, bytes.left(bytes.size() - 1));
        const auto whole = Art::load_raw("whole." + ext, 8, 4);
        ASSERT_TRUE(whole) << fmt;
        const QColor c = whole->pixelColor(4, 2);
        EXPECT_NEAR(c.green(), 200, 8) << fmt;
        EXPECT_NEAR(c.red(), 10, 8) << fmt;
        EXPECT_FALSE(Art::load_raw("cut." + ext, 8, 4)) << fmt;
        // The entry asks for 30 x 20 although the image is 8 x 4, so the strip's size and its "fx"
        // colour show that the placeholder was painted.
        m["cut_" + ext.toStdString()] = {
            {"path", "cut." + ext.toStdString()}, {"frame_w", 30}, {"frame_h", 20}, {"kind", "fx"}};
    }
    manifest(m);
    for (const char* id : {"cut_png", "cut_webp", "cut_jpeg"}) {
        const QImage& s = Art::strip(id);
        EXPECT_EQ(s.size(), QSize(30, 20)) << id;
        EXPECT_EQ(s.pixel(2, 2), rgb("brasa")) << id;
    }
}

TEST_F(ArtTest, UnknownFormatsShortFilesAndBadHeadersGiveNothing) {
    file("texto.png", "esto no es una imagen, aunque sea larga");
    file("corto.png", "\x89PNG");
    // The explicit length of 16 keeps the zero bytes, where a plain C string would end. The header
    // announces 65535 bytes.
    QByteArray riff("RIFF\xff\xff\x00\x00WEBPVP8 ", 16);  // says it is much longer than it is
    file("mentira.webp", riff);
    // Signature and closing "IEND" are both in place, so looking at the two ends is not enough:
    // decoding the middle has to fail.
    file("falso.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(20, 'x') + "IEND" + QByteArray(4, 0));
    for (const char* p : {"texto.png", "corto.png", "mentira.webp", "falso.png", "no_existe.png"})
        EXPECT_FALSE(Art::load_raw(p, 4, 4)) << p;
}

// The 64 x 64 image is stretched to the whole 96 x 48 strip, which moves the edge between blue and
// red from x 32 to x 48, exactly where frame 1 begins. The samples, at strip x 10 and 48 + 40 =
// 88, stay clear of that edge, where scaling may blend the colours.
TEST_F(ArtTest, WrongSizedImagesAreResizedToTheStripBeforeSlicing) {
    QImage src(64, 64, QImage::Format_ARGB32);
    src.fill(Qt::blue);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x) src.setPixel(x, y, qRgb(255, 0, 0));
    file("art/dos.png", encode(src, "PNG"));
    manifest({{"dos", {{"path", "art/dos.png"}, {"frame_w", 48}, {"frame_h", 48}, {"frames", 2}}}});
    EXPECT_EQ(Art::strip("dos").size(), QSize(96, 48));
    EXPECT_EQ(Art::texture("dos", 0).pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Art::texture("dos", 1).pixel(40, 10), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace vesko
