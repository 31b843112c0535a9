// Reading request fields with their types checked: a field of the wrong type or
// size reads as nothing, and the operation answers "bad_msg".
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace vesko::fields {

// Longest text field read, in bytes; the caller cuts its fields to 64 characters.
inline constexpr size_t MAX_TEXT_BYTES = 512;

// The text of `key` when present, text, and not longer than MAX_TEXT_BYTES.
inline std::optional<std::string> text(const Json& r, const char* key) {
    const auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > MAX_TEXT_BYTES) return std::nullopt;
    return s;
}

// True when `s` is exactly `n` hexadecimal digits.
inline bool is_hex(std::string_view s, size_t n) {
    if (s.size() != n) return false;
    for (const char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

inline std::string lower_ascii(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// `key` as `n` hexadecimal digits, in lower case.
inline std::optional<std::string> hex(const Json& r, const char* key, size_t n) {
    auto s = text(r, key);
    if (!s || !is_hex(*s, n)) return std::nullopt;
    return lower_ascii(*s);
}

// The profile identity: 64 hexadecimal digits, as the game server makes it.
inline std::optional<std::string> pid(const Json& r) {
    return hex(r, "pid", 64);
}

// A whole number in [0, 1e9]: an integer, or a real with a whole value.
inline std::optional<int64_t> count(const Json& v) {
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n >= 0 && n <= 1000000000) return n;
        return std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= 0 && d <= 1e9) return int64_t(d);
    }
    return std::nullopt;
}

inline std::optional<int64_t> count(const Json& r, const char* key) {
    const auto it = r.find(key);
    return it == r.end() ? std::nullopt : count(*it);
}

inline std::optional<bool> flag(const Json& r, const char* key) {
    const auto it = r.find(key);
    if (it == r.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace vesko::fields
