// The event log of the match screen ("LO QUE HA PASADO"): one short line per
// match event, in display names, with the damage of a played card merged into
// the card's own line. It keeps the newest entries and hands out the window
// the head-up display shows. Plain C++, no toolkit: the screen colours and
// draws the lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace vesko {

// One line of the log.
struct LogEntry {
    std::string text;
    int seat = -1;         // whose colour the line takes; -1 none
    bool dim = false;      // shown grey
    bool whisper = false;  // the dealer's whisper, hidden from a viewer without ears
    int tgt = -1;          // a played card's target seat
    bool hit = false;      // a played card's line already carries merged damage
    bool operator==(const LogEntry&) const = default;
};

// A seat -> its display name.
using NameOf = std::function<std::string(int)>;

class EventLog {
  public:
    static constexpr std::size_t KEEP = 40;  // entries kept
    static constexpr std::size_t SHOWN = 8;  // entries shown
    // Possessive phrases of the senses.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> POSS = {
        {{"ojos", "sus Ojos"},
         {"oidos", "sus Oídos"},
         {"lengua", "su Lengua"},
         {"manos", "sus Manos"},
         {"olfato", "su Olfato"}}};
    // Event types whose lines the dealer whispers.
    static constexpr std::array<std::string_view, 9> WHISPER = {"law",        "round",  "casino_start",
                                                                "casino_end", "hunger", "law_damage",
                                                                "bodyless",   "pulso",  "game_over"};
    // The minus sign of merged damage.
    static constexpr std::string_view MINUS = "-";
    // What a viewer without ears reads instead of a whisper.
    static constexpr std::string_view DEAF_TEXT =
        "(El Tallador susurra algo, pero has perdido los Oídos y no lo oyes.)";

    // The possessive phrase of a sense id; an unknown id stands for itself.
    static std::string poss(std::string_view part);
    static bool is_whisper(std::string_view type);

    // `text` with the engine's seat names turned into display names, in one
    // pass over the original text so a name put in is never rewritten: at each
    // position "Jugador N" (seat N - 1), then "El asiento N" / "el asiento N"
    // (seat N, article and all), then "asiento N" (seat N). An occurrence whose
    // seat is outside [0, seat_count) stays as it is.
    static std::string replace_names(std::string_view text, const NameOf& name, int seat_count);

    // The entry of one event (an empty text: no line). "damage" gets its own
    // line here; merging it into a card's line is `note`'s business.
    static LogEntry entry(const Json& e, const NameOf& name, int seat_count);

    // The text a line shows: "[" as "(", and a whisper replaced for a deaf viewer.
    static std::string shown_text(const LogEntry& entry, bool deaf);

    // Takes one event: merges its damage into the last played card's line or
    // appends its line, keeping the newest KEEP. Whether the log changed.
    bool note(const Json& e, const NameOf& name, int seat_count);
    // Appends a ready entry (one with a text), keeping the newest KEEP.
    void add(LogEntry entry);

    const std::deque<LogEntry>& lines() const { return _lines; }
    // The newest SHOWN entries, oldest first.
    std::vector<LogEntry> window() const;

  private:
    bool _merge(const Json& e, const NameOf& name);
    LogEntry* _stored(std::uint64_t serial);

    std::deque<LogEntry> _lines;
    std::uint64_t _added = 0;  // entries ever appended; the serial of the next one
    // The last played card's entry (a copy, kept even after it leaves the
    // store) and its serial; its merged damage also changes the stored line.
    bool _has_play = false;
    LogEntry _play;
    std::uint64_t _play_serial = 0;
};

}  // namespace vesko
