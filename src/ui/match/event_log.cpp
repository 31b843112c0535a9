/*
 * Words match events, given as JSON objects, as short Spanish lines and keeps them in a bounded
 * queue. The usual way in is note, which first offers damage to _merge so it can join the last
 * played card's line; failing that, entry words the event and add appends it. entry keeps no
 * state, while the queue, the running count of appended lines and the copy of the last play belong
 * together and change together. Events have to be noted in the order they happened, because a play
 * opens the line that later damage joins. Viewer-dependent wording is applied only on reading, by
 * shown_text.
 */
#include "ui/match/event_log.h"

#include <fmt/printf.h>

#include <algorithm>

#include "core/card_text.h"
#include "core/casino_text.h"

namespace vesko {

namespace {

// A missing key or a value of another type, such as 1 or "true", reads as false instead of
// throwing.
bool flag(const Json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_boolean() && it->get<bool>();
}

// A key holding null counts as absent. The casino_step branches depend on this, as they tell the
// steps apart by which field is there.
bool has(const Json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && !it->is_null();
}

// Only exactly 1 is singular: 0 gives "almas" as well.
std::string souls_word(int k) {
    return k == 1 ? "alma" : "almas";
}

// An unknown id gives an empty name, so the caller's sentence is still built, just without the
// game.
std::string game_name(const std::string& id) {
    const auto& names = CasinoText::NAME();
    const auto it = names.find(id);
    return it == names.end() ? std::string() : std::string(it->second);
}

// Removes the whole run of stops at the end, so "Fin..." becomes "Fin"; stops inside the sentence
// stay.
std::string without_stops(std::string s) {
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Needs at <= text.size(), since substr throws beyond that. Close to the end substr returns a
// shorter piece, which simply compares unequal.
bool starts_with(std::string_view text, std::size_t at, std::string_view word) {
    return text.substr(at, word.size()) == word;
}

// A space and a number right at `at`: the number, and where it ends. A number
// too long to be any seat reads as -1, which no seat range holds.
bool number_after(std::string_view text, std::size_t at, long long& n, std::size_t& end) {
    if (at >= text.size() || text[at] != ' ') return false;
    std::size_t i = at + 1;
    n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The first digit has i - at == 1, so nine digits are added up and the tenth turns n into
        // -1, long before a long long could overflow. The remaining digits are still consumed, so
        // end lies past the whole number.
        if (n >= 0) n = i - at > 9 ? -1 : n * 10 + (text[i] - '0');
        ++i;
    }
    // A space with no digit after it is no number; end is left untouched.
    if (i == at + 1) return false;
    end = i;
    return true;
}

}  // namespace

std::string EventLog::poss(std::string_view part) {
    for (const auto& [id, phrase] : POSS)
        if (id == part) return std::string(phrase);
    return std::string(part);
}

// Within entry only the final fallback asks this; the branches for round, law, casino_start and
// casino_end set the flag themselves.
bool EventLog::is_whisper(std::string_view type) {
    return std::find(WHISPER.begin(), WHISPER.end(), type) != WHISPER.end();
}

std::string EventLog::replace_names(std::string_view text, const NameOf& name, int seat_count) {
    // The patterns, tried in this order at every position: the word, and the
    // seat a number N stands for.
    struct Pattern {
        std::string_view word;
        int offset;
    };
    // "Jugador 3" gives seat 2, while "asiento 3" gives seat 3. The forms with an article match
    // three characters before the bare word would, so the article is swallowed instead of being
    // left in front of the name.
    static constexpr std::array<Pattern, 4> PATTERNS = {
        {{"Jugador", -1}, {"El asiento", 0}, {"el asiento", 0}, {"asiento", 0}}};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool done = false;
        for (const Pattern& pat : PATTERNS) {
            if (!starts_with(text, i, pat.word)) continue;
            long long n = 0;
            std::size_t end = 0;
            if (!number_after(text, i + pat.word.size(), n, end) || n < 0) continue;
            const long long seat = n + pat.offset;
            // With four seats "Jugador 5" gives seat 4 and "Jugador 0" gives -1; both are refused
            // and the text is copied unchanged.
            if (seat < 0 || seat >= seat_count) continue;
            out += name(int(seat));
            i = end;
            done = true;
            break;
        }
        // Copies one byte at a time. Accented UTF-8 letters survive because their bytes follow one
        // another in order and the patterns are plain ASCII.
        if (!done) out += text[i++];
    }
    return out;
}

// Builds a line without touching the log. An event without a player leaves p at -1 and some
// branches still call name(p), so the name function must accept a number that is no seat.
LogEntry EventLog::entry(const Json& e, const NameOf& name, int seat_count) {
    LogEntry out;
    if (!e.is_object()) return out;
    const std::string t = text_of(e, "t");
    const int p = int_of(e, "player", -1);
    const auto is_seat = [seat_count](int s) { return s >= 0 && s < seat_count; };
    const auto msg = [&] { return replace_names(text_of(e, "msg"), name, seat_count); };
    const auto card = [](const std::string& id) { return CardText::name_of(id); };
    // The player's colour is the default; branches about the table, a victim or a casino seat
    // replace it below.
    out.seat = p;

    // These types get no line: the text stays empty, which note reads as nothing to append.
    if (t == "deal" || t == "draw" || t == "casino_choice" || t == "pulso_pick") return out;
    if (t == "turn") {
        out.text = fmt::sprintf("Turno de %s", name(p));
        out.dim = true;
    } else if (t == "round") {
        out.text = fmt::sprintf("Comienza la ronda %d", int_of(e, "n", 0));
        out.seat = -1;
        out.dim = out.whisper = true;
    } else if (t == "law") {
        out.text = fmt::sprintf("Ley de la Ronda: %s", text_of(e, "text"));
        out.seat = -1;
        out.whisper = true;
    } else if (t == "play") {
        const std::string id = text_of(e, "card");
        const int target = int_of(e, "target", -1);
        std::string what = flag(e, "facedown") ? "una carta boca abajo como " + card(id) : card(id);
        std::string on;
        if (is_seat(target))
            on = " sobre " + name(target);
        else if (id == "hoz")
            on = " contra todos";
        out.text = fmt::sprintf("%s juega %s%s", name(p), what, on);
        // The raw target is stored, even when it is no seat, because _merge compares it with the
        // target of later damage.
        out.tgt = target;
    } else if (t == "damage") {
        const int target = int_of(e, "target", -1), src = int_of(e, "src", -1);
        const int amount = int_of(e, "amount", 0);
        out.text = fmt::sprintf("%s pierde %d %s", name(target), amount, souls_word(amount));
        if (is_seat(src) && src != target) out.text += fmt::sprintf(" por culpa de %s", name(src));
        // The line takes the colour of the seat that lost the souls, not of the one that caused
        // it.
        out.seat = target;
    } else if (t == "heal") {
        const int amount = int_of(e, "amount", 0);
        // A soul swap is sent as a heal too, and may give nothing or take souls:
        // its own sentence says what happened.
        if (amount <= 0 && !text_of(e, "msg").empty())
            out.text = without_stops(msg());
        else
            out.text = fmt::sprintf("%s recupera %d alma%s", name(p), amount, amount == 1 ? "" : "s");
    } else if (t == "part_lost") {
        out.text = fmt::sprintf("%s pierde %s", name(p), poss(text_of(e, "part")));
    } else if (t == "part_back") {
        out.text =
            flag(e, "pleno") ? msg() : fmt::sprintf("%s recupera %s", name(p), poss(text_of(e, "part")));
    } else if (t == "part_stake") {
        out.text = fmt::sprintf("%s apuesta %s", name(p), poss(text_of(e, "part")));
    } else if (t == "pact_open") {
        out.text = fmt::sprintf("%s hipoteca %s con «%s»", name(p), poss(text_of(e, "part")),
                                card(text_of(e, "pact")));
    } else if (t == "pact_resolve") {
        out.text = fmt::sprintf("%s %s su pacto «%s»", name(p), flag(e, "ok") ? "cumple" : "incumple",
                                card(text_of(e, "pact")));
    } else if (t == "eliminated") {
        out.text = fmt::sprintf("%s queda eliminado", name(p));
    } else if (t == "cap") {
        out.text = msg();
        out.seat = int_of(e, "target", -1);
    } else if (t == "block" || t == "reflect") {
        // Only the Escudo and the Espejo have a fixed line; the other defences
        // (Ataúd, Capa de Humo, Chivo, Vudú) share these event types, and their
        // own sentence is the one that names the card that was really used.
        const std::string m = text_of(e, "msg");
        const bool shield = t == "block";
        // The card's name is looked for in the raw sentence, before display names go in, so a
        // player's name cannot sway the choice. An event without a sentence gets the fixed line.
        if (!m.empty() && m.find(shield ? "Escudo de Hueso" : "Espejo Roto") == std::string::npos)
            out.text = without_stops(msg());
        else if (shield)
            out.text = fmt::sprintf("%s anula el golpe con Escudo de Hueso", name(p));
        else
            out.text = fmt::sprintf("%s devuelve el golpe con Espejo Roto", name(p));
    } else if (t == "skill") {
        if (flag(e, "flash")) {
            out.text = msg();
        } else {
            const std::string meta = text_of(e, "meta");
            out.text = fmt::sprintf("%s usa la Habilidad «%s»%s", name(p), card(text_of(e, "card")),
                                    meta.empty() ? std::string() : fmt::sprintf(" con «%s»", card(meta)));
        }
    } else if (t == "casino_bet") {
        const int target = int_of(e, "target", -1);
        out.text =
            fmt::sprintf("%s apuesta 1 alma en el Casino (%s)%s", name(p), game_name(text_of(e, "game")),
                         is_seat(target) ? " contra " + name(target) : std::string());
    } else if (t == "casino_start") {
        out.text = fmt::sprintf("El Tallador abre el juego: %s", game_name(text_of(e, "kind")));
        out.seat = -1;
        out.whisper = true;
    } else if (t == "casino_step") {
        // The acting seat comes under "seat" here, not "player". Bids and doubts take its colour;
        // a coin, a slot or a drawn number belongs to the table and keeps -1. The first field
        // found decides, and a step with none of them gives no line.
        const int seat = int_of(e, "seat", -1);
        out.seat = -1;
        if (has(e, "bid")) {
            out.text =
                fmt::sprintf("%s puja: %d de %d", name(seat), int_of(e, "bid", 0), int_of(e, "face", 0));
            out.seat = seat;
        } else if (has(e, "doubt")) {
            out.text = fmt::sprintf("%s dice «¡Dudo!»: se revelan los dados (%d de la cara apostada)",
                                    name(seat), int_of(e, "count", 0));
            out.seat = seat;
        } else if (has(e, "coin")) {
            out.text = fmt::sprintf("La moneda cae en %s", text_of(e, "coin"));
        } else if (has(e, "slot")) {
            out.text = fmt::sprintf("La bola cae en el %d (%s)", int_of(e, "slot", 0), text_of(e, "color"));
        } else if (has(e, "drew")) {
            out.text = fmt::sprintf("Sale un %d (total %d)", int_of(e, "drew", 0), int_of(e, "total", 0));
        }
    } else if (t == "casino_end") {
        out.text = msg();
        out.seat = -1;
        out.whisper = true;
    } else if (t == "auto_pass") {
        out.text = fmt::sprintf("%s no puede hacer nada más: pasa el turno", name(p));
        out.dim = true;
    } else {
        // Any type not handled above speaks through its own sentence; without one the text is
        // empty and no line appears. The colour falls back to the target when there is no player.
        out.text = without_stops(msg());
        out.seat = p >= 0 ? p : int_of(e, "target", -1);
        out.whisper = is_whisper(t);
    }
    return out;
}

std::string EventLog::shown_text(const LogEntry& entry, bool deaf) {
    if (deaf && entry.whisper) return std::string(DEAF_TEXT);
    std::string s = entry.text;
    std::replace(s.begin(), s.end(), '[', '(');
    return s;
}

// Serials in the queue run without gaps. After 45 additions with 40 kept, first is 5: serial 5 is
// _lines[0], 44 is the last, and 4 gives null. Use the pointer before the next add, which may drop
// the entry.
LogEntry* EventLog::_stored(std::uint64_t serial) {
    const std::uint64_t first = _added - _lines.size();
    if (serial < first || serial >= _added) return nullptr;
    return &_lines[std::size_t(serial - first)];
}

bool EventLog::_merge(const Json& e, const NameOf& name) {
    const int src = int_of(e, "src", -1);
    // Only damage dealt by the seat that played the card joins its line; damage without a source
    // reads as -1 and never does.
    if (!_has_play || src < 0 || src != _play.seat) return false;
    const int target = int_of(e, "target", -1), amount = int_of(e, "amount", 0);
    // A first hit of 2 on the card's own target adds ": -2 almas". Any other hit names its victim,
    // so a following hit of 1 adds a comma, the seat's name and "-1".
    if (target == _play.tgt && !_play.hit)
        _play.text += fmt::sprintf(": %s%d %s", MINUS, amount, souls_word(amount));
    else
        _play.text += fmt::sprintf("%s%s %s%d", _play.hit ? ", " : ": ", name(target), MINUS, amount);
    _play.hit = true;
    // _play is the full copy and overwrites the stored line. If that line has already left the
    // queue, the damage still counts as merged and gets no line of its own.
    if (LogEntry* shown = _stored(_play_serial)) *shown = _play;
    return true;
}

bool EventLog::note(const Json& e, const NameOf& name, int seat_count) {
    if (!e.is_object()) return false;
    const std::string t = text_of(e, "t");
    if (t == "damage" && _merge(e, name)) return true;
    LogEntry entry = EventLog::entry(e, name, seat_count);
    if (t == "play") {
        _has_play = true;
        _play = entry;
        // Must be read before add raises _added: at this point it is the serial the new entry is
        // about to get.
        _play_serial = _added;
    } else if (t != "damage" && t != "block" && t != "reflect" && t != "skill" && t != "ability" &&
               t != "turn") {
        // Other events close the play, so after a heal or a draw, damage gets its own line. The
        // types listed above leave it open, since they can come between a card and its damage.
        _has_play = false;
    }
    // Comes after the update of the play, so an event without a line, such as a draw, still closes
    // it.
    if (entry.text.empty()) return false;
    add(std::move(entry));
    return true;
}

// Counting the entry and trimming from the front keep _added - _lines.size() equal to the serial
// of the oldest entry, which _stored relies on.
void EventLog::add(LogEntry entry) {
    _lines.push_back(std::move(entry));
    ++_added;
    while (_lines.size() > KEEP) _lines.pop_front();
}

std::vector<LogEntry> EventLog::window() const {
    // With 40 lines kept the window starts at index 32; with 8 or fewer it starts at 0, which also
    // avoids an unsigned underflow.
    const std::size_t from = _lines.size() > SHOWN ? _lines.size() - SHOWN : 0;
    return {_lines.begin() + std::ptrdiff_t(from), _lines.end()};
}

}  // namespace vesko
