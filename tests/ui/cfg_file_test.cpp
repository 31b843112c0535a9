/*
 * Checks a small settings format of [section] headers with key=value lines, where a value is a
 * boolean, a number, quoted text or a list. CfgFile is filled with set() and saved, or built by
 * load() and parse(), which give nothing for damaged input; the typed getters then return the
 * stored value or the caller's default. whole_number, tested last, is a more lenient conversion
 * from any JSON value to an int.
 */
#include "ui/kit/cfg_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vesko {
namespace {

TEST(CfgFile, EveryValueTypeSurvivesARoundTripInKeyOrder) {
    CfgFile f;
    f.set("a", "si", true);
    f.set("a", "no", false);
    f.set("a", "entero", -42);
    f.set("a", "real", 0.25);
    // Quotes, "=", brackets and a line break are all syntax elsewhere in the format, so they have
    // to be protected on writing and restored on reading.
    f.set("a", "texto", "Año «raro» \"comillas\" = [x]\nsegunda línea");
    f.set("a", "vacio", "");
    f.set("b", "lista", Json::array({1, "dos", 3.5, false, Json::array({-1})}));
    f.set("b", "lista_vacia", Json::array());
    // Setting a key again replaces the value where it stands: 7 is read back, but "entero" stays
    // third. Returning to section "a" after "b" does not open a second "a" either.
    f.set("a", "entero", 7);  // keeps its place

    QTemporaryDir dir;
    const QString path = dir.filePath("x.cfg");
    ASSERT_TRUE(f.save(path));
    const auto back = CfgFile::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), f.text());
    // The defaults differ from the stored values, so a key lost on the way cannot pass unnoticed.
    EXPECT_TRUE(back->get_bool("a", "si", false));
    EXPECT_FALSE(back->get_bool("a", "no", true));
    EXPECT_EQ(back->get_int("a", "entero", 0), 7);
    EXPECT_DOUBLE_EQ(back->get_real("a", "real", 0), 0.25);
    EXPECT_EQ(back->get_text("a", "texto", ""), "Año «raro» \"comillas\" = [x]\nsegunda línea");
    EXPECT_EQ(back->get_text("a", "vacio", "x"), "");
    EXPECT_EQ(back->get_list("b", "lista", Json()), Json::array({1, "dos", 3.5, false, Json::array({-1})}));
    EXPECT_EQ(back->get_list("b", "lista_vacia", Json()), Json::array());
    std::vector<std::string> order;
    for (const auto& [k, v] : back->sections()[0].second) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"si", "no", "entero", "real", "texto", "vacio"}));
}

// A getter converts only between kinds of number, cutting 2.9 to 2. Anything else, a missing
// section included, gives the default.
TEST(CfgFile, WrongTypesAndAbsentKeysReadAsTheDefault) {
    const auto f = CfgFile::parse("[ui]\ncrt=1\nn=\"5\"\nr=2.9\nl=3\n");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->get_bool("ui", "crt", true));  // 1 is not a boolean
    EXPECT_EQ(f->get_int("ui", "n", -1), -1);     // text is not a number here
    EXPECT_EQ(f->get_int("ui", "r", 0), 2);
    EXPECT_EQ(f->get_list("ui", "l", Json::array({9})), Json::array({9}));
    EXPECT_EQ(f->get_text("otra", "n", "def"), "def");
}

// Parsing is all or nothing: one bad line rejects the whole text, and the good lines before it are
// not kept. A file that does not exist gives the same empty result from load().
TEST(CfgFile, DamagedFilesDoNotParse) {
    for (const char* text : {
             "crt=true\n",                        // key before any section
             "[ui]\ncrt=tru\n",                   // not a value
             "[ui\ncrt=true\n",                   // unclosed section
             "[ui]\n=true\n",                     // no key
             "[ui]\ncrt\n",                       // no value
             "[ui]\nwindow=\"1280x720\n",         // unclosed text
             "[ui]\nl=[1, 2\n",                   // unclosed list
             "\x89PNG\r\n\x1a\n\x01\x02garbage",  // not text at all
         })
        EXPECT_FALSE(CfgFile::parse(text)) << text;
    EXPECT_FALSE(CfgFile::load(QDir::temp().filePath("vesko-no-such-file.cfg")));
}

TEST(CfgFile, CommentsBlankLinesAndSpacesAreAllowed) {
    const auto f = CfgFile::parse("; hecho a mano\n\n[ui]\r\n  crt = true  \r\n# fin\n[vacia]\n");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->get_bool("ui", "crt", false));
    // A section without keys still counts, so "vacia" is the second one.
    EXPECT_EQ(f->sections().size(), 2u);
}

TEST(CfgFile, WholeNumbersFromAnyValue) {
    // -9 is no proper result in this table, so it marks the default. Fractions are cut towards
    // zero, -2.5 to -2 and not -3, and text may have spaces around the number. Numbers too large
    // for an int also give the default; the range has to be checked before converting, because
    // cutting 18446744073709551615 down to 32 bits would yield -1, which looks like a valid value.
    const std::vector<std::pair<Json, int>> cases = {{5, 5},
                                                     {-1, -1},
                                                     {7.9, 7},
                                                     {-2.5, -2},
                                                     {"12", 12},
                                                     {" 3 ", 3},
                                                     {"x", -9},
                                                     {true, -9},
                                                     {Json(), -9},
                                                     {1e30, -9},
                                                     {Json(18446744073709551615ULL), -9},
                                                     {Json::array({1}), -9}};
    for (const auto& [v, want] : cases) EXPECT_EQ(whole_number(v, -9), want) << v.dump();
}

}  // namespace
}  // namespace vesko
