/*
 * Checks UTF-8 decoding, encoding, length and cutting, all counted in code points rather than
 * bytes. Ill-formed input doesn't fail: it turns into replacement characters, and the functions
 * must agree on how many.
 */
#include <gtest/gtest.h>

#include "core/utf8.h"

using namespace vesko;

TEST(Utf8, DecodesWellFormedTextByCodePoints) {
    // One sequence of each length, from one to four bytes: 10 bytes give 4 code points.
    EXPECT_EQ(utf8::decode("a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xF1, 0x20AC, 0x1F600}));
    EXPECT_EQ(utf8::decode(""), U"");
    EXPECT_EQ(utf8::length("a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
}

TEST(Utf8, EachIllFormedSubpartBecomesOneReplacement) {
    constexpr char32_t R = utf8::REPLACEMENT;
    const struct {
        const char* in;
        std::u32string out;
    } cases[] = {
        {"\xFF", {R}},
        {"\x80", {R}},                       // lone continuation byte
        {"\xC0\xAF", {R, R}},                // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},         // overlong, second byte out of range
        {"\xED\xA0\x80", {R, R, R}},         // encoded surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
        {"\xE2\x82"
         "A",
         {R, U'A'}},                   // cut short: the next byte starts afresh
        {"x\xF0\x9F\x98", {U'x', R}},  // cut short at the end
        {"\xF0\x9F\x98\x80\xF0\x9F", {0x1F600, R}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::decode(c.in), c.out) << c.in;
        // length() must count replacements exactly as decode() produces them.
        EXPECT_EQ(utf8::length(c.in), c.out.size()) << c.in;
    }
}

TEST(Utf8, EncodesAndWritesInvalidValuesAsReplacement) {
    const std::string text = "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(utf8::encode(utf8::decode(text)), text);
    // A surrogate and a value past U+10FFFF each become EF BF BD.
    EXPECT_EQ(utf8::encode(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, CutsAtCodePointsNeverInsideOne) {
    const std::string text = "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80z";  // ñ € 😀 z
    EXPECT_EQ(utf8::cut(text, 0), "");
    EXPECT_EQ(utf8::cut(text, 1), "\xC3\xB1");
    // Three code points take 2 + 3 + 4 = 9 bytes.
    EXPECT_EQ(utf8::cut(text, 3), "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::cut(text, 99), text);
    // The broken sequence counts as one and is written as a replacement, so the result needn't be
    // a prefix of the input. The literal is split because A and B would otherwise extend the hex
    // escape.
    EXPECT_EQ(utf8::cut("\xE2\x82"
                        "AB",
                        2),
              "\xEF\xBF\xBD"
              "A");
}
