/*
 * Turns UTF-8 bytes into code points and back. Decoding rests on next, which decode, length and
 * cut call until the position reaches the end of the text; writing rests on put, which encode and
 * cut share. Because of this, length and cut count ill-formed input exactly as decode does.
 */
#include "core/utf8.h"

namespace vesko::utf8 {

namespace {

bool in(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

void put(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so a surrogate comes out as the three bytes EF BF BD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t next(std::string_view s, std::size_t& pos) {
    // Moves on by at least one byte whatever follows, which is what ends the callers' loops.
    const auto b0 = static_cast<unsigned char>(s[pos++]);
    if (b0 < 0x80) return b0;
    int more = 0;
    char32_t c = 0;
    // The range allowed for the second byte shuts out overlong forms,
    // surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only begin overlong forms, so they end as REPLACEMENT, like a stray
    // continuation byte.
    if (in(b0, 0xC2, 0xDF)) {
        more = 1;
        c = b0 & 0x1F;
    } else if (in(b0, 0xE0, 0xEF)) {
        more = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (in(b0, 0xF0, 0xF4)) {
        more = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return REPLACEMENT;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= s.size()) return REPLACEMENT;
        const auto b = static_cast<unsigned char>(s[pos]);
        if (!in(b, lo, hi)) return REPLACEMENT;  // the offending byte starts the next code point
        // Only the second byte has a narrowed range.
        lo = 0x80;
        hi = 0xBF;
        // For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (b & 0x3F);
        ++pos;
    }
    return c;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out += next(s, pos);
    return out;
}

std::string encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (const char32_t c : cps) put(out, c);
    return out;
}

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) next(s, pos);
    return n;
}

std::string cut(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t pos = 0; pos < s.size() && n > 0; --n) put(out, next(s, pos));
    return out;
}

}  // namespace vesko::utf8
