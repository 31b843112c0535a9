/*
 * Exercises the preferences, the match record and the window placement that Cfg keeps in static
 * members. The preference tests share those members and the file at prefs_path(), so a fixture
 * clears both around each test. Such a test either writes raw text, loads it and compares the
 * fields, or sets the fields, saves them and compares the bytes. Loading takes effect once until
 * reset_prefs() is called, so a second load within a test needs a reset first. The window_rect()
 * tests pass in the usable area and need no real screen.
 */
#include "ui/kit/cfg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vesko {
namespace {

class CfgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile::remove(Cfg::prefs_path());
        Cfg::reset_prefs();
    }
    void TearDown() override {
        QFile::remove(Cfg::prefs_path());
        Cfg::reset_prefs();
        // The F11 test registers a widget that is local to its body, so the pointer must not stay
        // behind for later tests.
        Cfg::set_window(nullptr);
    }
    static void write(const QByteArray& text) {
        QFile f(Cfg::prefs_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile destructor closes the file on return, so the text is on disk before
        // load_prefs() reads it.
        f.write(text);
    }
    static QByteArray read() {
        QFile f(Cfg::prefs_path());
        // A missing file and an empty one both come back as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void expect_defaults() {
        EXPECT_FALSE(Cfg::crt);
        EXPECT_FALSE(Cfg::scanlines);
        EXPECT_TRUE(Cfg::tips);
        EXPECT_TRUE(Cfg::casino_seen.isEmpty());
        EXPECT_FALSE(Cfg::tutorial_offered);
        EXPECT_EQ(Cfg::window_mode, "pantalla completa");
        EXPECT_EQ(Cfg::avatars, (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
        EXPECT_EQ(Cfg::favorite, 0);
        EXPECT_TRUE(Cfg::music_match.isEmpty());
    }
};

TEST_F(CfgTest, FirstRunAndDamagedFilesGiveTheDefaults) {
    Cfg::load_prefs();
    expect_defaults();
    // The first text breaks off inside a value: the valid crt=true before it must be dropped too,
    // so a damaged file is refused whole. The bytes that start with a NUL need an explicit length,
    // or QByteArray would stop at the first one. The last text has its key outside [ui].
    for (const QByteArray& damaged : {QByteArray("[ui]\ncrt=true\nscanlines=tr"), QByteArray(""),
                                      QByteArray("\x00\x01\x02\xff", 4), QByteArray("crt=true\n")}) {
        Cfg::reset_prefs();
        write(damaged);
        Cfg::load_prefs();
        expect_defaults();
    }
}

TEST_F(CfgTest, SaveWritesTheNineKeysInOrderAndReadsThemBack) {
    Cfg::crt = true;
    Cfg::casino_seen = {"dados", "ruleta"};
    Cfg::window_mode = "1600x900";
    Cfg::avatars = {3, -1, 11, 0, -1, 5};
    Cfg::favorite = 7;
    Cfg::music_match = "canción_ñ";
    Cfg::save_prefs();
    // Compares the whole file, so key order, spacing and quoting all count. Fields left at their
    // defaults, such as tips, are written as well.
    EXPECT_EQ(read().toStdString(),
              "[ui]\ncrt=true\nscanlines=false\ntips=true\ncasino_seen=[\"dados\",\"ruleta\"]\n"
              "tutorial_offered=false\nwindow=\"1600x900\"\npersonajes=[3,-1,11,0,-1,5]\nfavorito=7\n"
              "musica_partida=\"canción_ñ\"\n");
    // Puts the defaults back, so the values checked below can only have come from the file.
    Cfg::reset_prefs();
    Cfg::load_prefs();
    EXPECT_TRUE(Cfg::crt);
    EXPECT_EQ(Cfg::casino_seen, QStringList({"dados", "ruleta"}));
    EXPECT_EQ(Cfg::window_mode, "1600x900");
    EXPECT_EQ(Cfg::avatars, (std::array<int, 6>{3, -1, 11, 0, -1, 5}));
    EXPECT_EQ(Cfg::favorite, 7);
    EXPECT_EQ(Cfg::music_match, "canción_ñ");
}

TEST_F(CfgTest, OldLayoutIsMigratedAndTheNextSaveDropsItsKeys) {
    // The pairs here and in the next test fit n % 4 for old numbers 0 to 23 and -1 for the others:
    // 5 gives 1, 23 gives 3, 24 gives -1. The old online avatar follows the same numbering into
    // favorite: 9 gives 1.
    write("[ui]\ncrt=true\navatars=[5, 23, 24, -1, 0, 7]\navatar_online=9\n");
    Cfg::load_prefs();
    EXPECT_EQ(Cfg::avatars, (std::array<int, 6>{1, 3, -1, -1, 0, 3}));
    EXPECT_EQ(Cfg::favorite, 1);
    EXPECT_TRUE(Cfg::crt);
    Cfg::save_prefs();
    const QByteArray text = read();
    EXPECT_TRUE(text.contains("personajes=[1,3,-1,-1,0,3]"));
    EXPECT_TRUE(text.contains("favorito=1"));
    EXPECT_FALSE(text.contains("avatars"));
    EXPECT_FALSE(text.contains("avatar_online"));
}

TEST_F(CfgTest, CharacterListsAndFavouritesOutOfShape) {
    struct Case {
        const char* text;
        std::array<int, 6> avatars;
        int favorite;
    };
    // A list must have exactly six entries: five or seven give six times -1. Within a list of six
    // each entry stands alone: 1.0 and "2" become whole numbers, null becomes -1, and 40 and -7
    // are kept without a range check. For favorito, 11.0 is accepted as 11, while 12, -1 and "x"
    // fall back to 0.
    const Case cases[] = {
        {"[ui]\npersonajes=[1,2,3,4,5]\nfavorito=12\n", {-1, -1, -1, -1, -1, -1}, 0},
        {"[ui]\npersonajes=[1,2,3,4,5,6,7]\nfavorito=-1\n", {-1, -1, -1, -1, -1, -1}, 0},
        {"[ui]\npersonajes=[1.0,\"2\",40,null,-7,11]\nfavorito=11.0\n", {1, 2, 40, -1, -7, 11}, 11},
        {"[ui]\npersonajes=\"1,2\"\nfavorito=\"x\"\n", {-1, -1, -1, -1, -1, -1}, 0},
        // The old layout ignores "personajes"; "avatars" goes through the old numbering.
        {"[ui]\npersonajes=[1,1,1,1,1,1]\navatars=[12,13,14,15,16,99]\n", {0, 1, 2, 3, 0, -1}, 0},
    };
    for (const Case& c : cases) {
        Cfg::reset_prefs();
        write(c.text);
        Cfg::load_prefs();
        EXPECT_EQ(Cfg::avatars, c.avatars) << c.text;
        EXPECT_EQ(Cfg::favorite, c.favorite) << c.text;
    }
}

TEST_F(CfgTest, EmptyWindowIsFullScreenAndPrefsAreReadOncePerRun) {
    write("[ui]\nwindow=\"\"\ntips=false\n");
    Cfg::load_prefs();
    EXPECT_EQ(Cfg::window_mode, "pantalla completa");
    EXPECT_FALSE(Cfg::tips);
    // The file now says true, but without a reset the second load leaves the fields alone, so tips
    // stays false.
    write("[ui]\ntips=true\n");
    Cfg::load_prefs();
    EXPECT_FALSE(Cfg::tips);
}

// Uses no fixture, so nothing is reset first: it holds only while no earlier test in the same
// process has changed these fields.
TEST(CfgRecord, StartsWithTwoBotSeatsAndNothingElse) {
    const Json bot = {{"human", false}, {"style", "equilibrado"}};
    EXPECT_EQ(Cfg::seats, Json::array({bot, bot}));
    EXPECT_FALSE(Cfg::online);
    EXPECT_FALSE(Cfg::tutorial);
    EXPECT_EQ(Cfg::result, Json::object());
    EXPECT_TRUE(Cfg::death_text.isEmpty());
}

TEST(CfgWindow, SizeForEachModeAndUsableArea) {
    struct Case {
        const char* mode;
        QRect usable;
        QRect want;
    };
    // A size fits if it leaves 48 pixels of height free: 1600x900 needs 948. One that does not fit
    // gives way to the largest preset that does, and 1280x720 is used even when nothing fits. The
    // result is centred in the whole usable area, not in the reduced room: for 1920x1080, (1920 -
    // 1600) / 2 = 160 and (1080 - 900) / 2 = 90. On 1024x600 this gives the negative corner -128,
    // -60.
    const Case cases[] = {
        {"1920x1080", {0, 0, 1920, 1080}, {160, 90, 1600, 900}},  // room is 1920 x 1032
        {"1600x900", {0, 0, 1920, 1080}, {160, 90, 1600, 900}},
        {"1280x720", {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
        {"", {0, 0, 1920, 1080}, {160, 90, 1600, 900}},
        {"", {0, 0, 2560, 1440}, {320, 180, 1920, 1080}},
        {"1600x900", {0, 0, 2560, 1440}, {480, 270, 1600, 900}},
        {"1700x1000", {0, 0, 2560, 1440}, {430, 220, 1700, 1000}},
        {"1920x1080", {0, 0, 1366, 768}, {43, 24, 1280, 720}},
        {"1280x720", {0, 0, 1366, 768}, {43, 24, 1280, 720}},
        {"1920x1080", {0, 0, 1024, 600}, {-128, -60, 1280, 720}},
        {"1600x900", {100, 40, 1920, 1040}, {260, 110, 1600, 900}},  // task bar on top
        {"1600x900", {0, 0, 1600, 948}, {0, 24, 1600, 900}},         // just fits
        {"1600x900", {0, 0, 1600, 947}, {160, 113, 1280, 720}},      // one pixel short
    };
    for (const Case& c : cases) EXPECT_EQ(Cfg::window_rect(c.mode, c.usable), c.want) << c.mode;
}

TEST(CfgWindow, ModesThatAreNotAUsableSizeCountAsTheEmptyMode) {
    // Large enough for the empty mode to give 1920x1080, so the fallback cannot be mistaken for
    // 1280x720, the smallest size accepted.
    const QRect big(0, 0, 2560, 1440);
    const QRect empty = Cfg::window_rect("", big);
    ASSERT_EQ(empty.size(), QSize(1920, 1080));
    for (const char* mode : {"800x600", "1280x719", "1279x720", "0x0", "-1600x900", "axb", "1600x", "x900",
                             "1600x900x2", "1600.5x900", "grande"})
        EXPECT_EQ(Cfg::window_rect(mode, big), empty) << mode;
    EXPECT_EQ(Cfg::window_rect("1280x720", big).size(), QSize(1280, 720));
}

TEST_F(CfgTest, F11LeavesFullScreenForTheLargestFittingPresetWithoutSaving) {
    QWidget w;
    Cfg::set_window(&w);
    Cfg::apply_window();
    EXPECT_TRUE(w.isFullScreen());
    Cfg::toggle_fullscreen();
    EXPECT_FALSE(w.isFullScreen());
    const QRect usable = w.screen()->availableGeometry();
    EXPECT_EQ(w.geometry(), Cfg::window_rect("", usable));
    Cfg::toggle_fullscreen();
    EXPECT_TRUE(w.isFullScreen());
    // Toggling changes only the widget: the stored mode stays and no preferences file appears.
    EXPECT_EQ(Cfg::window_mode, "pantalla completa");
    EXPECT_FALSE(QFile::exists(Cfg::prefs_path()));
}

}  // namespace
}  // namespace vesko
