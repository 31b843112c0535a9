// UTF-8 by code points. Every text limit counts code points, never bytes or
// UTF-16 units, and a cut never splits one; client and server share these.
// Ill-formed input never throws: each maximal ill-formed subpart becomes one
// U+FFFD, the usual practice of decoders, so both ends count alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesko::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// The code point at byte `pos` of `s` (pos < s.size()); moves `pos` past it.
char32_t next(std::string_view s, std::size_t& pos);
// Every code point of `s`, in order.
std::u32string decode(std::string_view s);
// UTF-8 of `cps`; a surrogate or a value above U+10FFFF is written as U+FFFD.
std::string encode(std::u32string_view cps);
// Number of code points in `s`.
std::size_t length(std::string_view s);
// The first `n` code points of `s` (all of it when shorter), as well-formed UTF-8.
std::string cut(std::string_view s, std::size_t n);

}  // namespace vesko::utf8
