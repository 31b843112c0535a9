/*
 * Turns actions into JSON records and back. Writing emits the type and whichever optional keys are
 * set; reading normalises the record, then checks it key by key and gives up at the first bad one,
 * so the caller gets a complete action or nothing.
 */
#include "core/action.h"

namespace vesko {

namespace {

// Leaves the output unset when the value is not text.
bool text(const Json& j, std::optional<std::string>& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

}  // namespace

Json Action::to_json() const {
    Json j = {{"type", type}};
    if (card) j["card"] = *card;
    if (target) j["target"] = *target;
    if (part) j["part"] = *part;
    if (with) j["with"] = *with;
    if (meta) j["meta"] = *meta;
    if (extra) j["extra"] = *extra;
    if (value) j["value"] = *value;
    if (game) j["game"] = *game;
    if (bet) j["bet"] = *bet;
    return j;
}

std::optional<Action> Action::from_json(const Json& raw) {
    if (!raw.is_object()) return std::nullopt;
    // Must come before the checks, since a target written as 2.0 passes the integer test only once
    // it has become 2.
    const Json j = normalized(raw);
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) return std::nullopt;
    Action a(t->get<std::string>());
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        bool ok = true;
        if (k == "type") continue;
        if (k == "card")
            ok = text(v, a.card);
        else if (k == "part")
            ok = text(v, a.part);
        else if (k == "with")
            ok = text(v, a.with);
        else if (k == "meta")
            ok = text(v, a.meta);
        else if (k == "game")
            ok = text(v, a.game);
        else if (k == "target") {
            // The range is tested in 64 bits because narrowing to int first could turn a huge
            // number into a valid-looking seat.
            ok = v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
            if (ok) a.target = v.get<int>();
        } else if (k == "extra") {
            ok = v.is_object();
            if (ok) a.extra = v;
        } else if (k == "bet") {
            ok = v.is_object();
            if (ok) a.bet = v;
        } else if (k == "value") {
            // A null value is refused, as it would otherwise count as set and make an action
            // unequal to one without the key.
            ok = !v.is_null() && !v.is_discarded();
            if (ok) a.value = v;
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    return a;
}

}  // namespace vesko
