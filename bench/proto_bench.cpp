// What the server pays per message at the worst the size limit allows: decoding
// a message of the largest size (flat, wide characters, many reals), refusing
// one nested too deep, and cleaning a chat text of that size.
//   proto_bench [rounds=200]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/protocol.h"

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Mean time of one call in microseconds. The clock is read just twice around the whole loop, so
// calls much shorter than a clock read can still be measured. `rounds` must be above zero because
// it divides the result.
template <class F>
double micros(int rounds, F&& f) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    for (int i = 0; i < rounds; ++i) f();
    return 1e6 * std::chrono::duration<double>(clock::now() - t0).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds <= 0) {
        std::fprintf(stderr, "proto_bench: the number of rounds must be positive\n");
        return 2;
    }
    using vesko::Proto;
    // The 24 bytes leave space for the JSON around the payload: the chat envelope takes 22, so
    // `flat` ends 2 bytes under the limit.
    const int room = Proto::MAX_MSG_BYTES - 24;
    const std::string flat = R"({"t":"chat","text":")" + repeat("a", room) + R"("})";
    const std::string wide = R"({"t":"chat","text":")" + repeat("\xC3\xB1", room) + R"("})";
    // Half the room for opening brackets and half for closing ones, so the nested list fills the
    // message.
    const int depth = room / 2;
    const std::string deep = R"({"t":"x","d":)" + repeat("[", depth) + repeat("]", depth) + "}";
    // Each "1.0," takes four bytes, hence room / 4 of them; the last real has no comma, which is
    // why the line printed below says room / 4 + 1.
    const std::string numbers = R"({"t":"x","d":[)" + repeat("1.0,", room / 4) + "1.0]}";
    // Collects something from each call and is printed at the end, so the timed calls cannot be
    // optimised away.
    std::size_t sink = 0;
    const auto decode = [&](const std::string& text) {
        return micros(rounds, [&] { sink += Proto::decode(text).has_value(); });
    };
    std::printf("decode, %zu bytes of ASCII text: %.1f us\n", flat.size(), decode(flat));
    std::printf("decode, %zu bytes of two-byte characters: %.1f us\n", wide.size(), decode(wide));
    std::printf("decode (refused), %d nested lists: %.1f us\n", depth, decode(deep));
    std::printf("decode, %d reals to normalise: %.1f us\n", room / 4 + 1, decode(numbers));
    // Each four-byte group holds a letter, two spaces and a control character, so the cleaning has
    // work to do all along the text.
    const vesko::Json text = repeat("a  \x07", room / 4);
    std::printf("sanitize_text, %zu bytes: %.1f us\n", text.get_ref<const std::string&>().size(),
                micros(rounds, [&] { sink += Proto::sanitize_text(text).size(); }));
    Proto::Bucket bucket(Proto::MSG_PER_SEC, 0);
    int64_t now = 0;
    // One take is too short for a few hundred calls to give a steady figure: 200 rounds make
    // 2,000,000 takes. The time passed in is a plain counter that grows by 7 per call, so no clock
    // read is measured with it.
    const int takes = rounds * 10000;
    std::printf("Bucket::take: %.1f ns\n", 1000.0 * micros(takes, [&] { sink += bucket.take(now += 7); }));
    std::printf("(checksum %zu)\n", sink);
    return 0;
}
