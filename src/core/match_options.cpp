/*
 * Builds a MatchOptions from a JSON record, starting from the defaults and overwriting a field
 * only after its value passes a check. A rejected value does not stop the reading, so one bad key
 * leaves the others in force. Seats named in the manual list or as keys of lost go through
 * seat_of(), whose range check is what lets them index the vectors sized by seat.
 */
#include "core/match_options.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "core/avatar.h"

namespace vesko {

namespace {

void option_error(const std::string& what) {
    std::fprintf(stderr, "Opción de partida no válida: %s\n", what.c_str());
}

// A seat number from a list entry or a record key ("2" after a JSON round trip).
std::optional<int> seat_of(const Json& j, int n) {
    int64_t s = -1;
    if (j.is_number_integer()) {
        s = j.get<int64_t>();
    } else if (j.is_string()) {
        const std::string& t = j.get_ref<const std::string&>();
        // One or two digits at most, so std::stoi cannot throw: "07" gives 7, while "-1" and "100"
        // are refused.
        if (t.empty() || t.size() > 2 ||
            !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        s = std::stoi(t);
    } else {
        return std::nullopt;
    }
    // The check runs on 64 bits before narrowing, so 4294967297 is refused instead of wrapping to
    // seat 1.
    if (s < 0 || s >= n) return std::nullopt;
    return int(s);
}

// An absent key leaves `out` at its default. Numbers do not count as booleans, so 0 and 1 are
// reported.
void read_bool(const Json& opts, const char* key, bool& out) {
    auto it = opts.find(key);
    if (it == opts.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        option_error(fmt::format("{} = {}", key, dump(*it)));
}

void read_int(const Json& opts, const char* key, int lo, int hi, int& out) {
    auto it = opts.find(key);
    if (it == opts.end()) return;
    // Both bounds are inclusive and compared in 64 bits before the value is read as int. A real
    // such as 3.0 is refused; after normalized() it would be an integer and could pass.
    if (it->is_number_integer() && it->get<int64_t>() >= lo && it->get<int64_t>() <= hi)
        out = it->get<int>();
    else
        option_error(fmt::format("{} = {} (de {} a {})", key, dump(*it), lo, hi));
}

}  // namespace

MatchOptions MatchOptions::read(const Json& opts_in, int n) {
    MatchOptions o;
    // Sized before the first return, so both vectors can be indexed by seat even when no record
    // was given.
    o.lost.assign(n, {});
    o.chars.assign(n, -1);
    if (!opts_in.is_object()) {
        // Null means no options and is accepted without a message.
        if (!opts_in.is_null()) option_error(fmt::format("opciones = {}", dump(opts_in)));
        return o;
    }
    const Json& opts = opts_in;
    if (auto it = opts.find("logdir"); it != opts.end()) {
        if (it->is_string())
            o.logdir = it->get<std::string>();
        else
            option_error(fmt::format("logdir = {}", dump(*it)));
    }
    read_bool(opts, "laws", o.laws);
    read_bool(opts, "skills", o.skills);
    read_bool(opts, "auto_pass", o.auto_pass);
    read_bool(opts, "gulag", o.gulag);
    read_int(opts, "turn_cap", 0, 1000, o.turn_cap);
    read_int(opts, "start_souls", 1, 1000, o.start_souls);
    read_int(opts, "catchup", 0, 100, o.catchup);

    if (auto it = opts.find("manual"); it != opts.end()) {
        if (!it->is_array())
            option_error(fmt::format("manual = {}", dump(*it)));
        else
            for (const Json& s : *it) {
                // A seat listed twice is stored twice.
                if (auto seat = seat_of(s, n))
                    o.manual.push_back(*seat);
                else
                    option_error(fmt::format("manual: asiento {}", dump(s)));
            }
    }
    if (auto it = opts.find("lost"); it != opts.end()) {
        if (!it->is_object())
            option_error(fmt::format("lost = {}", dump(*it)));
        else
            for (auto e = it->begin(); e != it->end(); ++e) {
                // The key converts to a JSON text, so seat_of() takes its digit branch.
                const auto seat = seat_of(e.key(), n);
                if (!seat || !e.value().is_array()) {
                    option_error(fmt::format("lost: asiento {} = {}", e.key(), dump(e.value())));
                    continue;
                }
                for (const Json& sense : e.value()) {
                    // An entry that is not a text shares the -1 of an unknown sense.
                    const int k = sense.is_string() ? part_index(sense.get<std::string>()) : -1;
                    if (k < 0)
                        option_error(fmt::format("lost: sentido desconocido {}", dump(sense)));
                    else
                        o.lost[*seat][k] = true;
                }
            }
    }
    if (auto it = opts.find("chars"); it != opts.end()) {
        // The position in the list is the seat: a short list leaves the remaining seats at -1, and
        // entries past seat n - 1 are ignored.
        if (!it->is_array())
            option_error(fmt::format("chars = {}", dump(*it)));
        else
            // A missing or invalid entry leaves the seat without character; a repeat too.
            for (int s = 0; s < n && s < int(it->size()); ++s) {
                if (!Avatar::valid((*it)[s])) continue;
                const int c = (*it)[s].get<int>();
                // The first seat keeps a repeated character: if 3 is valid, [3, 3] for two seats
                // gives 3 and -1.
                if (std::find(o.chars.begin(), o.chars.end(), c) != o.chars.end())
                    option_error(fmt::format("chars: el personaje {} se repite en el asiento {}", c, s));
                else
                    o.chars[s] = c;
            }
    }
    return o;
}

}  // namespace vesko
