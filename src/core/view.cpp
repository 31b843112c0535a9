/*
 * Converts a View to JSON and back, and compares two views by content. Writing goes through the
 * to_json overloads, the one for View calling on the one for ViewPlayer. Reading goes through
 * view_from_json, which uses a Reader for each nested record and gathers their failures into one
 * flag, so a bad record yields no view at all. The two directions must name the same keys: a key
 * that is read but not written makes every view fail to load.
 */
#include "core/view.h"

namespace vesko {

namespace {

Json parts_json(const std::array<PartState, N_PARTS>& parts) {
    Json j = Json::object();
    for (int i = 0; i < N_PARTS; ++i) j[std::string(PARTS[i])] = part_state_name(parts[i]);
    return j;
}

std::optional<PartState> state_of(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    // Tries each state's name instead of keeping a second table, so reading follows
    // part_state_name by itself.
    for (auto st : {PartState::Intacta, PartState::Hipotecada, PartState::Perdida})
        if (part_state_name(st) == s) return st;
    return std::nullopt;
}

// Reads typed fields of a record, remembering the first failure.
struct Reader {
    // Only a reference, so the record must outlive the Reader. On a value that is not an object
    // find gives end(), and reads fail without throwing.
    const Json& j;
    // Goes from true to false and is never set back, so a whole record can be read first and
    // tested once at the end.
    bool ok = true;

    const Json* at(const char* k) {
        auto it = j.find(k);
        if (it == j.end()) {
            ok = false;
            return nullptr;
        }
        return &*it;
    }
    // Strict about kind: 3 is read, 3.0 and "3" are failures. A failed read leaves out with the
    // value it had.
    void get(const char* k, int& out) {
        const Json* v = at(k);
        if (v && v->is_number_integer())
            out = v->get<int>();
        else
            ok = false;
    }
    void get(const char* k, bool& out) {
        const Json* v = at(k);
        if (v && v->is_boolean())
            out = v->get<bool>();
        else
            ok = false;
    }
    void get(const char* k, std::string& out) {
        const Json* v = at(k);
        if (v && v->is_string())
            out = v->get<std::string>();
        else
            ok = false;
    }
    template <class T>
    void get(const char* k, std::vector<T>& out) {
        const Json* v = at(k);
        if (!v || !v->is_array()) {
            ok = false;
            return;
        }
        // The conversion throws on an element of the wrong kind; here that becomes an ordinary
        // failure, like a missing key.
        try {
            out = v->get<std::vector<T>>();
        } catch (const Json::exception&) {
            ok = false;
        }
    }
    void get(const char* k, std::array<PartState, N_PARTS>& out) {
        const Json* v = at(k);
        if (!v || !v->is_object()) {
            ok = false;
            return;
        }
        // Each name in PARTS must be there with a known state. Other keys in the object are
        // ignored.
        for (int i = 0; i < N_PARTS; ++i) {
            auto it = v->find(std::string(PARTS[i]));
            auto st = it == v->end() ? std::nullopt : state_of(*it);
            if (!st)
                ok = false;
            else
                out[i] = *st;
        }
    }
};

}  // namespace

// Written by hand because log_tail holds shared pointers. A defaulted comparison would compare
// addresses, and two views decoded from the same text would then differ. A new field of View must
// be added here too.
bool View::operator==(const View& o) const {
    auto same_events = [](const std::vector<Event>& a, const std::vector<Event>& b) {
        // The loop indexes b by the length of a, so the sizes must agree first.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (*a[i] != *b[i]) return false;
        return true;
    };
    return me == o.me && round == o.round && current == o.current && waiting_for == o.waiting_for &&
           pa == o.pa && players == o.players && hand == o.hand && marks_sulfur == o.marks_sulfur &&
           law == o.law && law_id == o.law_id && secret == o.secret && pending == o.pending &&
           senses == o.senses && same_events(log_tail, o.log_tail) && over == o.over && winner == o.winner &&
           deck_count == o.deck_count && discard_count == o.discard_count;
}

// Found by the JSON library through its name and parameter types; this is how the "players" list
// in the View overload gets converted.
void to_json(Json& j, const ViewPlayer& p) {
    Json pacts = Json::array();
    for (const ViewPact& k : p.pacts)
        pacts.push_back({{"id", k.id},
                         {"part", k.part},
                         {"partner", k.partner},
                         {"target", k.target},
                         {"won", k.won},
                         {"skill", k.skill}});
    j = {{"char", p.char_id},
         {"ab_used", p.ab_used},
         {"mirage", p.mirage},
         {"uses", p.uses},
         {"weak", p.weak},
         {"leash", p.leash},
         {"souls", p.souls},
         {"max_souls", p.max_souls},
         {"parts", parts_json(p.parts)},
         {"hand_count", p.hand_count},
         {"hand", p.hand},
         {"alive", p.alive},
         {"marks", p.marks},
         {"skip", p.skip},
         {"pacts", pacts}};
    // The one optional key: it is left out when empty, and view_from_json accepts its absence.
    if (!p.souls_hint.empty()) j["souls_hint"] = p.souls_hint;
}

void to_json(Json& j, const View& v) {
    Json senses = Json::object();
    // Stored by sense name, so the record does not depend on the order of PARTS.
    for (int i = 0; i < N_PARTS; ++i) senses[std::string(PARTS[i])] = v.senses[i];
    Json tail = Json::array();
    // Copies the event itself into the record, not the pointer.
    for (const Event& e : v.log_tail) tail.push_back(*e);
    j = {{"me", v.me},
         {"round", v.round},
         {"current", v.current},
         {"waiting_for", v.waiting_for},
         {"pa", v.pa},
         {"players", v.players},
         {"hand", v.hand},
         {"marks_sulfur", v.marks_sulfur},
         {"law", v.law},
         {"law_id", v.law_id},
         {"secret", v.secret},
         {"pending", v.pending},
         {"senses", senses},
         {"log_tail", tail},
         {"over", v.over},
         {"winner", v.winner},
         {"deck_count", v.deck_count},
         {"discard_count", v.discard_count}};
}

// Reads on after a failure and decides at the end, so callers get either a complete view or
// nothing. Unknown keys do not count as failures.
std::optional<View> view_from_json(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    View v;
    Reader r{j};
    r.get("me", v.me);
    r.get("round", v.round);
    r.get("current", v.current);
    r.get("waiting_for", v.waiting_for);
    r.get("pa", v.pa);
    r.get("hand", v.hand);
    r.get("marks_sulfur", v.marks_sulfur);
    r.get("law", v.law);
    r.get("law_id", v.law_id);
    r.get("secret", v.secret);
    r.get("over", v.over);
    r.get("winner", v.winner);
    r.get("deck_count", v.deck_count);
    r.get("discard_count", v.discard_count);
    if (const Json* p = r.at("pending"); p && p->is_object())
        v.pending = *p;
    else
        r.ok = false;
    if (const Json* s = r.at("senses"); s && s->is_object()) {
        for (int i = 0; i < N_PARTS; ++i) {
            auto it = s->find(std::string(PARTS[i]));
            if (it == s->end() || !it->is_boolean())
                r.ok = false;
            else
                v.senses[i] = it->get<bool>();
        }
    } else
        r.ok = false;
    if (const Json* t = r.at("log_tail"); t && t->is_array()) {
        for (const Json& e : *t) {
            if (!e.is_object())
                r.ok = false;
            else
                v.log_tail.push_back(std::make_shared<const Json>(e));
        }
    } else
        r.ok = false;
    if (const Json* ps = r.at("players"); ps && ps->is_array()) {
        for (const Json& pj : *ps) {
            if (!pj.is_object()) {
                r.ok = false;
                // The result is already refused, so the remaining players need no reading.
                break;
            }
            ViewPlayer p;
            // Each player has its own flag, joined to the outer one once the player has been read.
            Reader pr{pj};
            pr.get("char", p.char_id);
            pr.get("ab_used", p.ab_used);
            pr.get("mirage", p.mirage);
            pr.get("uses", p.uses);
            pr.get("weak", p.weak);
            pr.get("leash", p.leash);
            pr.get("souls", p.souls);
            pr.get("max_souls", p.max_souls);
            pr.get("parts", p.parts);
            pr.get("hand_count", p.hand_count);
            pr.get("hand", p.hand);
            pr.get("alive", p.alive);
            pr.get("marks", p.marks);
            pr.get("skip", p.skip);
            // Looked up without at(), which would count the missing key as a failure.
            if (auto h = pj.find("souls_hint"); h != pj.end()) {
                if (h->is_string())
                    p.souls_hint = h->get<std::string>();
                else
                    pr.ok = false;
            }
            if (const Json* ks = pr.at("pacts"); ks && ks->is_array()) {
                for (const Json& kj : *ks) {
                    ViewPact k;
                    // Building the Reader before the kind test does no harm: it only stores the
                    // reference.
                    Reader kr{kj};
                    if (!kj.is_object()) {
                        pr.ok = false;
                        break;
                    }
                    kr.get("id", k.id);
                    kr.get("part", k.part);
                    kr.get("partner", k.partner);
                    kr.get("target", k.target);
                    kr.get("won", k.won);
                    kr.get("skill", k.skill);
                    pr.ok = pr.ok && kr.ok;
                    p.pacts.push_back(std::move(k));
                }
            } else
                pr.ok = false;
            r.ok = r.ok && pr.ok;
            v.players.push_back(std::move(p));
        }
    } else
        r.ok = false;
    // The single place where failures of the view, its players and their pacts take effect.
    if (!r.ok) return std::nullopt;
    return v;
}

}  // namespace vesko
