/*
 * Turns incoming text into checked messages, outgoing records into text, and error codes or emote
 * ids into what a player reads. An incoming text is bounded by size, then by nesting, then parsed,
 * and must carry a string `t` before its numbers are normalised. Player text of each kind goes
 * through one cleaning routine, and only the length limit differs. The only state is the version
 * string, fixed on first use, and the token count that each Bucket keeps for its owner.
 */
#include "net/protocol.h"

#include <algorithm>
#include <utility>

#include "core/paths.h"
#include "core/utf8.h"

namespace vesko {

namespace {

// The position is the id sent on the wire, so reordering the list changes what an id says. The
// first six match EMOTES and the last six EMOTES_BURLAS.
constexpr std::array<std::string_view, 12> EMOTE_TEXTS = {
    "¡Ja, ja!",     "¡Mentiroso!",      "Calavera",  "¡Ay!",         "Bien jugado", "Tic, tac...",
    "¡Qué suerte!", "Esto es un vesko", "Te veo...", "Ni lo sueñes", "GG",          "El Diablo manda",
};

constexpr std::string_view GENERIC_FAILURE = "Algo ha fallado. Inténtalo de nuevo.";

// Searched from the top by exact code. A code without a row, such as "stale", falls through to the
// detail or the generic text.
constexpr std::pair<std::string_view, std::string_view> ERROR_TEXTS[] = {
    {"version", "Hay una versión nueva del juego. Se está actualizando; si no, ciérralo y vuelve a abrirlo."},
    {"bad_name", "Ese nombre no vale. Usa letras y números (hasta 16)."},
    {"no_room", "Esa sala no existe. Revisa el código."},
    {"room_full", "La sala está llena."},
    {"password", "Contraseña incorrecta."},
    {"usuario_ocupado", "Ese nombre ya está cogido. Prueba con otro."},
    {"usuario_invalido", "El nombre: de 3 a 16 caracteres, solo letras, números, _ - o ."},
    {"nombre_invalido", "Ese nombre no vale."},
    {"mismo_nombre", "Ya te llamas así."},
    {"contrasena_invalida", "La contraseña no es válida."},
    {"datos_incorrectos", "Usuario o contraseña incorrectos."},
    {"demasiados_intentos", "Demasiados intentos. Espera unos minutos."},
    {"ya_tienes_cuenta", "Ya tienes una cuenta."},
    {"en_sala", "Sal de la sala para hacer eso."},
    {"sin_fichas", "No tienes fichas suficientes."},
    {"no_disponible", "El perfil no está disponible ahora mismo."},
    {"sin_conexion", "No se pudo conectar con el servidor."},
    {"started", "La partida ya ha empezado."},
    {"not_host", "Solo el anfitrión puede hacer eso."},
    {"min_players", "Hacen falta al menos 2 jugadores (personas o bots)."},
    {"rate", "Vas demasiado rápido. Espera un momento."},
    {"bad_msg", GENERIC_FAILURE},
};

// Control characters, zero-width and direction marks, and the byte-order mark:
// invisible, or able to disguise a name.
bool dropped(char32_t c) {
    // Decimal code points, both ends included: 8203 to 8207 is U+200B to U+200F, 8234 to 8238 is
    // U+202A to U+202E, and 65279 is U+FEFF.
    return c < 32 || c == 127 || (c >= 128 && c <= 159) || (c >= 8203 && c <= 8207) ||
           (c >= 8234 && c <= 8238) || c == 65279;
}

// Returns a view into the caller's text, so the result must be copied before that text goes away.
std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

const std::string& Proto::VERSION() {
    static const std::string version = app_version().empty() ? std::string("0.1.0") : app_version();
    return version;
}

std::string Proto::emote_text(const Json& id) {
    // Parsed non-negative integers are stored as unsigned, and is_number_integer is true for them
    // too, so this test comes first. Id 3 gives "¡Ay!", 12 gives "", and so does the real 3.0 if
    // it was not normalised.
    if (id.is_number_unsigned()) {
        const auto i = id.get<uint64_t>();
        return i < EMOTE_TEXTS.size() ? std::string(EMOTE_TEXTS[i]) : std::string();
    }
    if (id.is_number_integer()) {
        const auto i = id.get<int64_t>();
        return i >= 0 && i < int64_t(EMOTE_TEXTS.size()) ? std::string(EMOTE_TEXTS[std::size_t(i)])
                                                         : std::string();
    }
    return {};
}

Json Proto::err(std::string_view code, std::string_view detail) {
    return record("t", "error", "code", std::string(code), "msg",
                  std::string(detail.empty() ? code : detail));
}

std::string Proto::error_text(std::string_view code, std::string_view detail) {
    for (const auto& [c, text] : ERROR_TEXTS)
        if (c == code) return std::string(text);
    return std::string(detail.empty() ? GENERIC_FAILURE : detail);
}

std::string Proto::sanitize(const Json& value, std::size_t limit) {
    if (!value.is_string()) return {};
    const std::string& in = value.get_ref<const std::string&>();
    std::u32string kept;
    // Whatever follows the first `limit` kept characters is cut anyway.
    for (std::size_t pos = 0; pos < in.size() && kept.size() < limit;) {
        const char32_t c = utf8::next(in, pos);
        if (dropped(c)) continue;
        // Compares with the last kept character, not the last one read, so a dropped mark between
        // two spaces does not keep both. A tab is dropped rather than turned into a space: "a\tb"
        // becomes "ab".
        if (c == U' ' && (kept.empty() || kept.back() == U' ')) continue;
        kept += c;
    }
    // The cut can end on the space after a word.
    return std::string(trim_spaces(utf8::encode(kept)));
}

std::string Proto::sanitize_name(const Json& value) {
    return sanitize(value, MAX_NAME);
}
std::string Proto::sanitize_title(const Json& value) {
    return sanitize(value, MAX_TITLE);
}
// Room passwords and the attempts at them are both cleaned and cut here, so they compare like with
// like.
std::string Proto::sanitize_pass(const Json& value) {
    return sanitize(value, MAX_PASS);
}
std::string Proto::sanitize_text(const Json& value) {
    return sanitize(value, MAX_CHAT);
}

Json Proto::normalize(const Json& value) {
    return normalized(value);
}

std::string Proto::encode(const Json& record) {
    return dump(record);
}

namespace {

// No message of the protocol nests deeper than a handful of levels. Deeper
// text is refused before parsing: a record that deep would overflow the stack
// when later code copies, compares or writes it.
constexpr int MAX_DEPTH = 64;

// Scans bytes without decoding: no byte of a multi-byte UTF-8 character equals a quote, backslash
// or bracket. Brackets inside strings do not count. 64 open levels pass and the 65th is refused.
bool too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return true;
        } else if (c == ']' || c == '}') {
            // Surplus closers can take the count below zero; such text is not valid JSON, so the
            // parser refuses it later.
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> Proto::decode(std::string_view text) {
    // Cheap bound first: a text has at least a quarter as many code points as bytes.
    if (text.size() > std::size_t(MAX_MSG_BYTES) * 4) return std::nullopt;
    // Code points are counted only when the bytes exceed the limit: 40,000 two-byte characters are
    // 80,000 bytes and still pass.
    if (text.size() > std::size_t(MAX_MSG_BYTES) && utf8::length(text) > std::size_t(MAX_MSG_BYTES))
        return std::nullopt;
    if (too_deep(text)) return std::nullopt;
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A failed parse gives a discarded value, which is no object either, so one test covers both.
    if (!j.is_object()) return std::nullopt;
    const auto t = j.find("t");
    if (t == j.end() || !t->is_string()) return std::nullopt;
    return normalized(std::move(j));
}

std::string Proto::new_code(Rng& rng) {
    std::string code;
    for (int i = 0; i < 4; ++i) code += CODE_CHARS[std::size_t(rng.range(0, int64_t(CODE_CHARS.size()) - 1))];
    return code;
}

// Refills on demand from the elapsed time, up to `rate`. At a rate of 20, 50 ms earn one token.
// `now_ms` must not run backwards, or the refill would be negative.
bool Proto::Bucket::take(int64_t now_ms) {
    tokens = std::min(rate, tokens + double(now_ms - last) * rate / 1000.0);
    // Moved on a refusal too, because the part earned is already in `tokens`: 30 ms add 0.6, and
    // 20 ms later 0.4 more complete the token.
    last = now_ms;
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
}

}  // namespace vesko
