// The twelve playable characters and the turning of players' wishes into one
// distinct character per seat. No state; every member is static.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace vesko {

struct Avatar {
    static constexpr int CHARS = 12;
    static const std::array<std::string_view, CHARS> IDS;
    static const std::array<std::string_view, CHARS> NAMES;
    // Ability name and ability sentence, by character index.
    static const std::array<std::pair<std::string_view, std::string_view>, CHARS> ABILITIES;

    // Index of a character id, or -1.
    static int index_of(std::string_view id);
    // Ability [name, text] of a character id; nullptr for an unknown id.
    static const std::pair<std::string_view, std::string_view>* ability(std::string_view id);

    // A whole number (not a real, not text) in 0..11.
    static bool valid(const Json& value);
    // The value when valid; 12..23 become their remainder modulo 4; otherwise -1.
    static int reduce(const Json& value);
    // Remainder modulo 4 for 0..23, else -1 (character numbers of old preference files).
    static int from_legacy(int value);
    // Display name of a valid index ("" otherwise).
    static std::string_view name_of(int index);
    // First index counting cyclically from `want` not in `used`; `want` when all are used.
    static int pick(int want, std::span<const int> used);
    // Next free index from `cur` in direction `dir` for the set-up arrows.
    static int step(int cur, int dir, std::span<const int> others, std::span<const int> locked);
    // One distinct index per seat from the seats' wishes (-1 = none); humans' wishes win.
    static std::vector<int> assign(const std::vector<int>& wants, const std::vector<bool>& humans);
    // assign() over seat records (`av` as a whole number, missing -1; `human`, missing false).
    static std::vector<int> of_seats(const Json& seats);
    // Whether a seat record is a person's: its `human` is true or a non-zero number.
    static bool is_human(const Json& seat);
};

}  // namespace vesko
