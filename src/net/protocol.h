// The wire protocol shared by client and server: its numbers and limits, the
// error records and the texts a player reads for them, the cleaning of player
// text, the reading and writing of messages, room codes and the per-connection
// token bucket. One class of constants and static operations, so a change here
// changes both ends. No sockets and no clock: time comes in as milliseconds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/rng.h"

namespace vesko {

class Proto {
  public:
    static constexpr int PROTO = 2;
    static constexpr int DEFAULT_PORT = 3300;
    static constexpr int MAX_MSG_BYTES = 65536;
    static constexpr int MAX_NAME = 16;
    static constexpr int MAX_CHAT = 120;
    static constexpr int MAX_TITLE = 24;
    static constexpr int MAX_PASS = 16;
    static constexpr int MAX_ROOMS = 32;
    static constexpr int MAX_CONNS = 64;
    static constexpr int MSG_PER_SEC = 20;
    static constexpr int64_t HELLO_TIMEOUT_MS = 5000;
    static constexpr int64_t TURN_MS = 90000;
    static constexpr int64_t RESERVE_MS = 120000;
    static constexpr int64_t EMPTY_ROOM_MS = 60000;
    static constexpr int64_t EMOTE_MS = 2500;
    static constexpr std::string_view CODE_CHARS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr std::array<std::string_view, 4> STYLES = {"azar", "agresivo", "prudente", "equilibrado"};
    // Taunts free to every seat, and those that need the taunt pack.
    static constexpr std::array<int, 6> EMOTES = {0, 1, 2, 3, 4, 5};
    static constexpr std::array<int, 6> EMOTES_BURLAS = {6, 7, 8, 9, 10, 11};

    static constexpr std::string_view E_VERSION = "version";
    static constexpr std::string_view E_BAD_NAME = "bad_name";
    static constexpr std::string_view E_NO_ROOM = "no_room";
    static constexpr std::string_view E_ROOM_FULL = "room_full";
    static constexpr std::string_view E_STARTED = "started";
    static constexpr std::string_view E_NOT_HOST = "not_host";
    static constexpr std::string_view E_STALE = "stale";
    static constexpr std::string_view E_RATE = "rate";
    static constexpr std::string_view E_BAD_MSG = "bad_msg";
    static constexpr std::string_view E_MIN_PLAYERS = "min_players";
    static constexpr std::string_view E_BAD_PASSWORD = "password";

    // The program version both ends must share: the trimmed version file, or
    // "0.1.0" when it is missing or empty. Read once, on first use.
    static const std::string& VERSION();

    // The taunt text of a whole-number id 0-11; "" for any other id or value.
    static std::string emote_text(const Json& id);
    // The error message {t: "error", code, msg}; msg is the code when `detail` is empty.
    static Json err(std::string_view code, std::string_view detail = {});
    // What a player reads for an error or profile code; other codes show
    // `detail` when there is one, else the generic failure text.
    static std::string error_text(std::string_view code, std::string_view detail = {});

    // Cleaned player text (no control or invisible characters, single inner
    // spaces, none at the ends) of at most 16, 24, 16 and 120 code points;
    // "" for a value that is not text.
    static std::string sanitize_name(const Json& value);
    static std::string sanitize_title(const Json& value);
    static std::string sanitize_pass(const Json& value);
    static std::string sanitize_text(const Json& value);

    // A copy of `value` with whole-valued reals turned into whole numbers.
    static Json normalize(const Json& value);
    // Compact JSON text of `record`, keys sorted, raw UTF-8.
    static std::string encode(const Json& record);
    // The normalised message in `text`; nothing for a text over MAX_MSG_BYTES
    // code points, one nested deeper than 64 levels, one that is not JSON, a
    // non-object, or a missing or non-text `t`.
    static std::optional<Json> decode(std::string_view text);

    // A room code: 4 symbols of CODE_CHARS, one draw of [0, 31] each, in order.
    static std::string new_code(Rng& rng);

    // Limits one connection's message rate: a burst of `rate` messages, then
    // `rate` a second.
    class Bucket {
      public:
        // A full bucket at time `now_ms`.
        Bucket(double rate, int64_t now_ms) : rate(rate), tokens(rate), last(now_ms) {}
        // True, taking one token, when a message may pass at `now_ms`; false
        // (taking nothing) when less than one token has built up.
        bool take(int64_t now_ms);

        double rate;
        double tokens;
        int64_t last;
    };

  private:
    static std::string sanitize(const Json& value, std::size_t limit);
};

}  // namespace vesko
