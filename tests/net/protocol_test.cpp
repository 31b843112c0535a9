/*
 * Checks the message protocol by itself, with no server or socket: cleaning of texts, decoding of
 * JSON, error and emote texts, room codes, the rate limiter and the program version. Many cases
 * come in pairs on the two sides of a limit, so moving a bound by one makes a test fail. Time and
 * randomness are passed in by the tests, which makes the results repeatable. The last test differs
 * from the rest: it needs VESKO_USER_DIR in the environment and runs its cases in child processes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "net/protocol.h"

using namespace vesko;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// In the first case the control character goes first, which leaves three spaces in a row; these
// collapse to one and the ends are trimmed. A value that is not a text gives an empty name, not
// its printed form.
TEST(ProtoSanitize, CleansNames) {
    // The literal with \xFF is split because a "b" right after it would be read as part of the hex
    // escape. That stray byte comes out as the three bytes of the replacement character.
    const struct {
        Json in;
        std::string out;
    } cases[] = {
        {"  Ana \x07  Luz  ", "Ana Luz"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {42, ""},
        {nullptr, ""},
        {Json::array({"Ana"}), ""},
        {"", ""},
        {"    ", ""},
        {"\x01\x1F\x7F", ""},
        {"Ana\tLuz\n", "AnaLuz"},                     // a tab is a control character, not a space
        {"abcdefghijklmno pqrs", "abcdefghijklmno"},  // cut on the space, which then goes
        {repeat("\xC3\xB1", 20), repeat("\xC3\xB1", 16)},
        {repeat("\xF0\x9F\x98\x80", 17), repeat("\xF0\x9F\x98\x80", 16)},  // not UTF-16 units
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Proto::sanitize_name(c.in), c.out) << c.in.dump();
}

// Each range is probed at its ends: U+200B and U+200F are dropped, while U+200A and U+2010 just
// outside are kept; likewise U+202A and U+202E against U+2029 and U+202F. The letters around the
// character keep trimming of the ends out of the result.
TEST(ProtoSanitize, DropsExactlyTheControlAndInvisibleClasses) {
    // Dropped: C0, DEL, C1, zero-width space to right-to-left mark,
    // directional embeddings and overrides, byte-order mark.
    const char* dropped[] = {"\x07",         "\x7F",         "\xC2\x80",     "\xC2\x9F",    "\xE2\x80\x8B",
                             "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAE", "\xEF\xBB\xBF"};
    for (const char* c : dropped)
        EXPECT_EQ(Proto::sanitize_name(std::string("a") + c + "b"), "ab") << Json(c).dump();
    // Kept: their neighbours (no-break space, hair space, hyphen, paragraph
    // separator, narrow no-break space) and the replacement character.
    const char* kept[] = {"\xC2\xA0",     "\xE2\x80\x8A", "\xE2\x80\x90",
                          "\xE2\x80\xA9", "\xE2\x80\xAF", "\xEF\xBF\xBD"};
    for (const char* c : kept) {
        const std::string in = std::string("a") + c + "b";
        EXPECT_EQ(Proto::sanitize_name(in), in) << Json(c).dump();
    }
}

TEST(ProtoSanitize, EachKindHasItsLimit) {
    // `size` counts bytes, which equals characters here only because the letters are ASCII.
    const std::string letters = repeat("x", 200);
    EXPECT_EQ(Proto::sanitize_name(letters).size(), 16u);
    EXPECT_EQ(Proto::sanitize_pass(letters).size(), 16u);
    EXPECT_EQ(Proto::sanitize_title(letters).size(), 24u);
    EXPECT_EQ(Proto::sanitize_text(letters).size(), 120u);
    // Spaces collapse before the cut: the 120th character is then a space, which goes.
    const std::string chat = repeat("y", 119) + "     z";
    // 119 letters, five spaces and a "z" are 125 characters, 121 after collapsing; the cut at 120
    // leaves a final space, and trimming it leaves 119.
    EXPECT_EQ(Proto::sanitize_text(chat), repeat("y", 119));
    EXPECT_EQ(Proto::sanitize_title("  Los   del  Diablo  "), "Los del Diablo");
}

// A whole real becomes an integer only below 9e15 in magnitude. Doubles of that size hold whole
// numbers exactly, so the conversion loses nothing.
TEST(ProtoNormalize, TurnsWholeRealsIntoWholeNumbers) {
    const Json in = Json::parse(R"({"a":3.0,"b":2.5,"c":1e16,"d":[-4.0,{"2":7.0}],"e":"3.0","f":true,
                                    "g":null,"h":8999999999999998.0,"i":9e15})");
    const Json out = Proto::normalize(in);
    // The type needs its own check: the JSON library compares 3 and 3.0 as equal, so the value
    // check alone would pass without any conversion.
    EXPECT_TRUE(out["a"].is_number_integer());
    EXPECT_EQ(out["a"], 3);
    EXPECT_TRUE(out["b"].is_number_float());
    EXPECT_TRUE(out["c"].is_number_float());
    EXPECT_TRUE(out["d"][0].is_number_integer());
    EXPECT_EQ(out["d"][0], -4);
    EXPECT_TRUE(out["d"][1]["2"].is_number_integer());  // a seat-numbered key stays text
    EXPECT_EQ(out["e"], "3.0");
    EXPECT_EQ(out["f"], true);
    EXPECT_TRUE(out["g"].is_null());
    EXPECT_TRUE(out["h"].is_number_integer());
    EXPECT_TRUE(out["i"].is_number_float());  // magnitude must be below 9e15
    EXPECT_TRUE(in["a"].is_number_float()) << "normalize returns a copy";
}

TEST(ProtoDecode, RefusesWhatIsNotAMessage) {
    // A message is exactly one JSON object whose "t" is a text. Two valid objects in a row are
    // refused as well, not read as the first one.
    const std::string bad[] = {
        "",
        "hola",
        "[1,2]",
        R"("ping")",
        "{}",
        R"({"x":"ping"})",
        R"({"t":3})",
        R"({"t":null})",
        R"({"t":"ping"} {"t":"ping"})",
        "{\"t\":\"chat\",\"text\":\"a\xFF\"}",  // not UTF-8, so not JSON
    };
    for (const auto& s : bad) EXPECT_FALSE(Proto::decode(s)) << s;
}

TEST(ProtoDecode, GivesTheNormalisedObject) {
    EXPECT_EQ(Proto::decode(R"({"t":"ping"})"), Json({{"t", "ping"}}));
    // The 2.0 here must be changed together with Proto::PROTO, since the decoded value is compared
    // with it below.
    const auto hello = Proto::decode(R"({"t":"hello","proto":2.0,"v":"0.1.0","name":"Ana"})");
    ASSERT_TRUE(hello);
    EXPECT_TRUE((*hello)["proto"].is_number_integer());
    EXPECT_EQ((*hello)["proto"], Proto::PROTO);
    const Json chat = record("t", "chat", "text", "\xC2\xA1Hola!", "seat", 2);
    EXPECT_EQ(Proto::encode(chat), "{\"seat\":2,\"t\":\"chat\",\"text\":\"\xC2\xA1Hola!\"}");
    EXPECT_EQ(Proto::decode(Proto::encode(chat)), chat);
}

TEST(ProtoDecode, SizeLimitCountsCodePoints) {
    const auto message = [](const std::string& fill, int count) {
        const std::string head = R"({"t":"chat","text":")", tail = R"("})";
        // `count` is the length of the whole message in characters. The frame takes 22 of them, so
        // a count of 30 leaves room for 8 copies of `fill`, which must be a single code point.
        return head + repeat(fill, count - int(head.size() + tail.size())) + tail;
    };
    EXPECT_TRUE(Proto::decode(message("a", Proto::MAX_MSG_BYTES)));
    EXPECT_FALSE(Proto::decode(message("a", Proto::MAX_MSG_BYTES + 1)));
    // Two bytes each: over the limit in bytes, within it in characters.
    const std::string wide = message("\xC3\xB1", Proto::MAX_MSG_BYTES);
    // With two-byte letters the message has 2 * MAX_MSG_BYTES - 22 bytes, and it must still pass.
    EXPECT_GT(wide.size(), std::size_t(Proto::MAX_MSG_BYTES));
    EXPECT_TRUE(Proto::decode(wide));
    EXPECT_FALSE(Proto::decode(message("\xC3\xB1", Proto::MAX_MSG_BYTES + 1)));
    EXPECT_FALSE(Proto::decode(message("\xF0\x9F\x98\x80", Proto::MAX_MSG_BYTES + 1)));
}

TEST(ProtoDecode, NestingIsBounded) {
    const auto nested = [](int depth) {  // the message itself is one level
        return R"({"t":"x","d":)" + repeat("[", depth - 1) + "1.0" + repeat("]", depth - 1) + "}";
    };
    const auto msg = Proto::decode(nested(64));
    ASSERT_TRUE(msg);
    const Json* v = &(*msg)["d"];
    // `v` starts at the outermost of the 63 arrays, so 62 steps reach the innermost one. Its 1.0
    // must have become an integer, which shows that normalising reaches the deepest level allowed.
    for (int i = 0; i < 63 - 1; ++i) v = &(*v)[0];
    EXPECT_TRUE((*v)[0].is_number_integer());
    EXPECT_FALSE(Proto::decode(nested(65)));
    // Extreme depth must end in an ordinary refusal too, not in an exhausted stack.
    EXPECT_FALSE(Proto::decode(nested(30000)));
    // brackets inside texts, escaped quotes included, are not nesting
    const std::string text = R"({"t":"chat","text":"\")" + repeat("[{", 100) + R"("})";
    ASSERT_TRUE(Proto::decode(text));
    // The escaped quote is one character and the brackets are 200. A scan that took that quote for
    // the end of the text would count the brackets as nesting and go over 64.
    EXPECT_EQ((*Proto::decode(text))["text"].get<std::string>().size(), 201u);
}

// `error_text` prefers the code's own text, then the detail, then the generic sentence. The loop
// at the end passes a detail on purpose: a code with no text of its own would return it and fail.
TEST(ProtoErrors, RecordsAndTexts) {
    // Without a message the code itself fills "msg".
    EXPECT_EQ(Proto::err(Proto::E_STALE), Json({{"t", "error"}, {"code", "stale"}, {"msg", "stale"}}));
    EXPECT_EQ(Proto::err(Proto::E_NO_ROOM, "esa sala no existe")["msg"], "esa sala no existe");
    EXPECT_EQ(Proto::err(Proto::E_BAD_PASSWORD)["code"], "password");

    EXPECT_EQ(Proto::error_text("room_full", "room_full"), "La sala está llena.");
    EXPECT_EQ(Proto::error_text("password"), "Contraseña incorrecta.");
    EXPECT_EQ(Proto::error_text("sin_fichas"), "No tienes fichas suficientes.");
    EXPECT_EQ(Proto::error_text("bad_msg", "JSON inválido"), "Algo ha fallado. Inténtalo de nuevo.");
    // A code without a text of its own shows the detail, or the generic text.
    EXPECT_EQ(Proto::error_text("stale", "estado antiguo"), "estado antiguo");
    EXPECT_EQ(Proto::error_text("stale"), "Algo ha fallado. Inténtalo de nuevo.");
    // Every error code the server sends, except "stale" which the client ignores, has its own text.
    for (auto code :
         {Proto::E_VERSION, Proto::E_BAD_NAME, Proto::E_NO_ROOM, Proto::E_ROOM_FULL, Proto::E_STARTED,
          Proto::E_NOT_HOST, Proto::E_RATE, Proto::E_MIN_PLAYERS, Proto::E_BAD_PASSWORD})
        EXPECT_NE(Proto::error_text(code, "detalle"), "detalle") << code;
}

TEST(ProtoEmotes, TextsByWholeNumberId) {
    EXPECT_EQ(Proto::emote_text(-1), "");
    EXPECT_EQ(Proto::emote_text(12), "");
    EXPECT_EQ(Proto::emote_text(7), "Esto es un vesko");
    EXPECT_EQ(Proto::emote_text(0), "¡Ja, ja!");
    EXPECT_EQ(Proto::emote_text(11), "El Diablo manda");
    // The JSON library keeps signed and unsigned integers as different types, and its parser gives
    // unsigned for numbers without a minus sign, so both must be accepted.
    EXPECT_EQ(Proto::emote_text(Json(7u)), "Esto es un vesko");
    EXPECT_EQ(Proto::emote_text("7"), "");
    EXPECT_EQ(Proto::emote_text(7.5), "");
    EXPECT_EQ(Proto::emote_text(true), "");
    std::set<std::string> texts;
    for (int id : Proto::EMOTES) texts.insert(Proto::emote_text(id));
    for (int id : Proto::EMOTES_BURLAS) texts.insert(Proto::emote_text(id));
    // The set drops duplicates, so 12 means that the two lists together give twelve different
    // texts; an unknown id would have added an empty one.
    EXPECT_EQ(texts.size(), 12u);
    EXPECT_FALSE(texts.count(""));
}

TEST(ProtoCode, FourSymbolsDrawnInOrder) {
    std::set<char> alphabet(Proto::CODE_CHARS.begin(), Proto::CODE_CHARS.end());
    EXPECT_EQ(alphabet.size(), 32u);
    for (char c : std::string("IO01")) EXPECT_FALSE(alphabet.count(c)) << c;

    // Both generators start from the same seed, so `twin` predicts each symbol. `new_code` must
    // draw exactly one number from 0 to 31 per symbol; an extra draw would shift all that follow.
    Rng rng(7), twin(7);
    std::set<char> seen;
    for (int n = 0; n < 500; ++n) {
        const std::string code = Proto::new_code(rng);
        ASSERT_EQ(code.size(), 4u);
        for (char c : code) {
            EXPECT_EQ(c, Proto::CODE_CHARS[std::size_t(twin.range(0, 31))]);
            seen.insert(c);
        }
    }
    // 500 codes give 2000 symbols, and the fixed seed makes this outcome the same on every run.
    EXPECT_EQ(seen, alphabet);
}

// The caller passes the time in milliseconds. The bucket starts full with 20 tokens and gains 20 a
// second, one every 50 ms.
TEST(ProtoBucket, BurstThenRate) {
    Proto::Bucket b(Proto::MSG_PER_SEC, 0);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(b.take(0)) << i;
    EXPECT_FALSE(b.take(0));
    EXPECT_FALSE(b.take(25));  // half a token; a refusal takes nothing
    // The half token from 25 ms is kept and the next 25 ms complete it. Losing the fraction on a
    // refusal would make this fail.
    EXPECT_TRUE(b.take(50));
    EXPECT_FALSE(b.take(50));
    // A full second refills the bucket, and a longer wait never overfills it.
    EXPECT_TRUE(b.take(1050));
    // Starts at 1 because the call above already took the first of the 20 refilled tokens.
    for (int i = 1; i < 20; ++i) EXPECT_TRUE(b.take(1050)) << i;
    EXPECT_FALSE(b.take(1050));
    Proto::Bucket idle(Proto::MSG_PER_SEC, 0);
    int passed = 0;
    // A minute would earn 1200 tokens, but the bucket holds 20, so only 20 of the 100 calls pass.
    for (int i = 0; i < 100; ++i) passed += idle.take(60000);
    EXPECT_EQ(passed, 20);
    // Steady traffic at the rate always passes.
    Proto::Bucket steady(Proto::MSG_PER_SEC, 0);
    // Emptied first, so each later call depends on the one token earned in the 50 ms before it;
    // rounding must not leave that token short of a whole one.
    for (int i = 0; i < 20; ++i) steady.take(0);
    for (int64_t t = 50; t <= 5000; t += 50) EXPECT_TRUE(steady.take(t)) << t;
}

TEST(ProtoConstants, VersionIsThreeWholeNumbers) {
    EXPECT_TRUE(std::regex_match(Proto::VERSION(), std::regex(R"(\d+\.\d+\.\d+)"))) << Proto::VERSION();
    // Equal addresses show that each call returns the same stored string, not a new one.
    EXPECT_EQ(&Proto::VERSION(), &Proto::VERSION());
}

TEST(ProtoConstants, VersionFallsBackWhenTheFileIsMissingOrBlank) {
    // The version is read once per process, so each case runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* file;
        std::string version;
    } cases[] = {{nullptr, "0.1.0"}, {" \r\n\t", "0.1.0"}, {" 1.2.3\r\n", "1.2.3"}};
    // VESKO_USER_DIR must be set before this runs, since a path cannot be built from a null
    // pointer.
    const std::filesystem::path base = std::getenv("VESKO_USER_DIR");
    // In the threadsafe style a child runs this test again from its start up to its own case, so
    // making the folders and files has to work when repeated.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::filesystem::path dir = base / ("res" + std::to_string(i));
        std::filesystem::create_directories(dir);
        // A null entry writes no file, which is the missing case; the blank and padded entries
        // check that white space is trimmed.
        if (cases[i].file) std::ofstream(dir / "version.txt") << cases[i].file;
        // The child sets the folder before its first call of `VERSION`, and the parent's
        // environment stays as it was. Only the exit code brings the result back. `_Exit` runs no
        // destructors or exit handlers, so the child removes its folder by hand first.
        EXPECT_EXIT(
            {
                setenv("VESKO_RES_DIR", dir.c_str(), 1);
                const bool ok = Proto::VERSION() == cases[i].version;
                std::filesystem::remove_all(base);  // this process's own user folder
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << i;
    }
}
