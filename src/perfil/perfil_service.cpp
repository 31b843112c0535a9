/*
 * Picks an operation by the request's "op" text and runs the profile, shop, ranking and match
 * operations on the store. An operation checks its fields before anything else, and those acting
 * for one profile then pass the ticket gate. Changes follow one path: begin, load or create the
 * row, alter it in memory, save, commit. The reply is prepared before the commit but returned only
 * when the commit succeeds.
 */
#include "perfil/perfil_service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>

#include "net/protocol.h"
#include "perfil/perfil_fields.h"

namespace vesko {

namespace {

using T = ProgressionTable;

Json ok_reply() {
    return record("ok", true);
}

// Six hexadecimal digits in either case, without a leading "#": "FFaa00" passes and "#FFaa00" does
// not.
bool is_colour(std::string_view s) {
    return fields::is_hex(s, 6);
}

}  // namespace

// The store is kept by reference and must outlive the service. Building _crypto already computes a
// hash, so PerfilCrypto::init must have succeeded by then.
PerfilService::PerfilService(PerfilStore& store, Options options)
    : _store(store), _options(options), _crypto(options.fast_hash) {}

std::optional<Json> PerfilService::parse(std::string_view body) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of throwing.
    Json j = Json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

Json PerfilService::failure(std::string_view code) {
    return record("ok", false, "error", code);
}

std::string PerfilService::clean_name(std::string_view name) {
    return Proto::sanitize_name(Json(std::string(name)));
}

bool PerfilService::valid_user(std::string_view user) {
    // Lengths are counted in code points, not bytes: "ñandú" counts as 5 although it takes 7 bytes
    // in UTF-8.
    const auto ucs = QString::fromUtf8(user.data(), qsizetype(user.size())).toUcs4();
    if (ucs.size() < 3 || ucs.size() > 16) return false;
    for (const char32_t c : ucs) {
        const bool ascii_ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              c == '_' || c == '-' || c == '.';
        // The first code point accepted beyond ASCII is 192 (À), which lets in "ñ" (241) and keeps
        // out spaces, "@" and "¿" (191).
        if (!ascii_ok && c <= 191) return false;
    }
    return true;
}

// Qt's lowering also covers letters outside ASCII, so "Ñandú" and "ñandú" share one key;
// fields::lower_ascii is only used for hexadecimal text.
std::string PerfilService::name_key(std::string_view name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size())).toLower().toStdString();
}

Json PerfilService::handle(const Json& r, int64_t now) {
    // The operations read _store.ok() as the outcome of this request, so a failure left by an
    // earlier one must be cleared first.
    _store.clear_failure();
    const auto op = fields::text(r, "op");
    if (!op) return failure("bad_msg");
    using Op = Json (PerfilService::*)(const Json&, int64_t);
    // A new operation is reachable only once it has an entry here. A request without a readable
    // "op" answers "bad_msg", while an op that is not in the table answers "no_disponible".
    static const std::pair<std::string_view, Op> OPS[] = {
        {"resolve", &PerfilService::op_resolve},   {"cosmetics", &PerfilService::op_cosmetics},
        {"profile", &PerfilService::op_profile},   {"ranking", &PerfilService::op_ranking},
        {"buy", &PerfilService::op_buy},           {"equip", &PerfilService::op_equip},
        {"register", &PerfilService::op_register}, {"login", &PerfilService::op_login},
        {"logout", &PerfilService::op_logout},     {"rename", &PerfilService::op_rename},
        {"match", &PerfilService::op_match},
    };
    for (const auto& [name, fn] : OPS)
        if (name == *op) return (this->*fn)(r, now);
    return failure("no_disponible");
}

// Callers hold the write transaction, so the row cannot be created by someone else between this
// load and their save. For a stored profile `name` is ignored and the stored name stays. A fresh
// row exists only in memory until the caller saves it.
ProfileRow PerfilService::load_or_fresh(const std::string& pid, const std::string& name, int64_t day,
                                        bool& fresh) {
    if (auto row = _store.load(pid, day)) {
        fresh = false;
        return *row;
    }
    fresh = true;
    ProfileRow row;
    row.pid = pid;
    const std::string cleaned = clean_name(name);
    // Cleaning may leave nothing of the name, and a profile is never created without one.
    row.name = cleaned.empty() ? "Jugador" : cleaned;
    row.progress = Progression::fresh();
    return row;
}

// The account flag is a store query of its own, so callers build the record before they close the
// transaction; a failure in it can then still turn the answer into an error.
Json PerfilService::profile_record(const ProfileRow& row, int64_t day) {
    Json out = Progression::progress_keys(row.progress, day);
    out["name"] = row.name;
    out["title"] = row.title;
    out["color"] = row.color;
    out["musica"] = row.musica;
    out["account"] = _store.account_of(row.pid).has_value();
    out["rename_cost"] = Progression::rename_cost(row.renames);
    out["emotes_pack"] = row.owned.count("emotes_pack") > 0;
    Json shop = Json::array();
    for (const auto& item : T::SHOP) {
        // Titles are owned by their value in the progress record, the other kinds by item id in
        // `owned`.
        const bool owned = item.kind == "title" ? row.progress.titles.count(std::string(item.value)) > 0
                                                : row.owned.count(std::string(item.id)) > 0;
        shop.push_back(record("id", item.id, "kind", item.kind, "name", item.name, "desc", item.desc, "value",
                              item.value, "cost", item.cost, "owned", owned));
    }
    out["shop"] = std::move(shop);
    return out;
}

Json PerfilService::op_cosmetics(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    if (!pid || !fields::text(r, "name")) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const auto row = _store.load(*pid, Progression::day_of(now));
    // An empty load can mean an unknown profile or a failed read, and only ok() tells them apart.
    if (!_store.ok()) return failure("no_disponible");
    // An unknown profile answers with nothing worn and is not created by this read.
    Json cos = record("title", "", "color", "", "emotes_pack", false);
    if (row)
        cos = record("title", row->title, "color", row->color, "emotes_pack",
                     row->owned.count("emotes_pack") > 0);
    Json out = ok_reply();
    out["cosmetics"] = std::move(cos);
    return out;
}

Json PerfilService::op_profile(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    const auto name = fields::text(r, "name");
    if (!pid || !name) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const int64_t day = Progression::day_of(now);
    Json out = ok_reply();
    // A known profile is only read, without the write lock, so reads run side by side.
    if (!_store.begin_read()) return failure("no_disponible");
    if (const auto row = _store.load(*pid, day)) {
        out["profile"] = profile_record(*row, day);
        // Taken before the rollback so that it covers both the load and the account lookup made by
        // profile_record.
        const bool ok = _store.ok();
        _store.rollback();
        return ok ? out : failure("no_disponible");
    }
    // The read transaction ends here and a write transaction follows. The profile is loaded again
    // inside it, because another request may have created it in between; in that case `fresh`
    // stays false and nothing is saved.
    _store.rollback();
    if (!_store.begin()) return failure("no_disponible");
    bool fresh = false;
    const ProfileRow row = load_or_fresh(*pid, *name, day, fresh);
    if (fresh) _store.save(row, day);
    Json profile = profile_record(row, day);
    if (!_store.commit()) return failure("no_disponible");
    out["profile"] = std::move(profile);
    return out;
}

Json PerfilService::op_ranking(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    if (!pid || !fields::text(r, "name")) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const int64_t week = Progression::week_of(Progression::day_of(now));
    Json top = Json::array();
    // Each entry shows the experience of this week but a level worked out from the total. Profile
    // identities stay out of the reply: the caller finds its own row by "you".
    for (const RankRow& row : _store.top_of_week(week, T::RANKING_TOP))
        top.push_back(record("name", row.name, "title", row.title, "level",
                             Progression::level_for(row.xp_total), "xp", row.xp_week, "you",
                             row.pid == *pid));
    // Without this check a failed query would look like a week in which nobody played.
    if (!_store.ok()) return failure("no_disponible");
    Json out = ok_reply();
    out["ranking"] = record("top", std::move(top));
    return out;
}

Json PerfilService::op_buy(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    const auto name = fields::text(r, "name");
    const auto item_id = fields::text(r, "item");
    if (!pid || !name || !item_id) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const ShopItem* item = Progression::shop_item(*item_id);
    // An unknown item is refused before the transaction, so the write lock is not taken for it.
    if (!item) return failure("bad_msg");
    const int64_t day = Progression::day_of(now);
    if (!_store.begin()) return failure("no_disponible");
    bool fresh = false;
    ProfileRow row = load_or_fresh(*pid, *name, day, fresh);
    const bool is_title = item->kind == "title";
    const bool owned = is_title ? row.progress.titles.count(std::string(item->value)) > 0
                                : row.owned.count(std::string(item->id)) > 0;
    // Buying what one owns already charges nothing.
    if (!owned) {
        // A balance equal to the cost is enough: 300 chips buy an item of 300 and leave 0.
        if (row.progress.chips < item->cost) {
            // The rollback comes before any save, so a refused purchase does not create a fresh
            // profile either.
            _store.rollback();
            return failure("sin_fichas");
        }
        row.progress.chips -= item->cost;
        // A title is recorded twice: by item id here and by value in the progress. The second
        // entry is the one that ownership checks and op_equip read.
        row.owned.emplace(item->id);
        if (is_title) row.progress.titles.emplace(item->value);
    }
    // A repeated purchase on a stored profile writes nothing, but a fresh profile still has to be
    // saved.
    if (!owned || fresh) _store.save(row, day);
    Json profile = profile_record(row, day);
    if (!_store.commit()) return failure("no_disponible");
    Json out = ok_reply();
    out["profile"] = std::move(profile);
    return out;
}

Json PerfilService::op_equip(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    const auto name = fields::text(r, "name");
    const auto kind = fields::text(r, "kind");
    const auto value = fields::text(r, "value");
    if (!pid || !name || !kind || !value) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const int64_t day = Progression::day_of(now);
    if (!_store.begin()) return failure("no_disponible");
    bool fresh = false;
    ProfileRow row = load_or_fresh(*pid, *name, day, fresh);
    // Only what the profile owns can be worn; "" takes the kind off.
    auto owns_item_value = [&](std::string_view k) {
        // Kind and value must belong to the same shop item, so a value sold as music cannot be
        // worn as a colour. Ownership is then looked up by that item's id.
        for (const auto& item : T::SHOP)
            if (item.kind == k && item.value == *value && row.owned.count(std::string(item.id))) return true;
        return false;
    };
    bool allowed = false;
    if (*kind == "title") {
        // Titles are checked against the progress and not the shop, so a title held there can be
        // worn whether or not it is for sale.
        allowed = value->empty() || row.progress.titles.count(*value) > 0;
        if (allowed) row.title = *value;
    } else if (*kind == "color") {
        allowed = value->empty() || (is_colour(*value) && owns_item_value("color"));
        if (allowed) row.color = *value;
    } else if (*kind == "musica") {
        allowed = value->empty() || owns_item_value("musica");
        if (allowed) row.musica = *value;
    }
    // An unknown kind also ends here, since no branch above set `allowed`.
    if (!allowed) {
        _store.rollback();
        return failure("bad_msg");
    }
    _store.save(row, day);
    Json profile = profile_record(row, day);
    if (!_store.commit()) return failure("no_disponible");
    Json out = ok_reply();
    out["profile"] = std::move(profile);
    return out;
}

// Validates the whole report into `lines` before the store is touched, then applies all players in
// one transaction. One bad player entry therefore refuses the report with nothing written, and a
// failed commit rewards nobody.
Json PerfilService::op_match(const Json& r, int64_t now) {
    const auto m = r.find("match");
    if (m == r.end() || !m->is_object()) return failure("bad_msg");
    const auto rounds = fields::count(*m, "rounds");
    const auto humans = fields::count(*m, "humans_started");
    const auto players = m->find("players");
    if (!rounds || !humans || players == m->end() || !players->is_array() || players->size() > 6)
        return failure("bad_msg");
    std::vector<MatchLine> lines;
    std::set<std::string> seen;
    for (const Json& p : *players) {
        if (!p.is_object()) return failure("bad_msg");
        MatchLine line;
        const auto pid = fields::pid(p);
        const auto name = fields::text(p, "name");
        const auto character = fields::text(p, "char");
        const auto won = fields::flag(p, "won");
        const auto left = fields::flag(p, "left");
        const auto rescues = fields::count(p, "rescues");
        const auto pacts = fields::count(p, "pacts");
        const auto gulags = fields::count(p, "gulags");
        const auto senses = fields::count(p, "senses_lost");
        // The insert stands last because *pid may only be read once the earlier tests have passed.
        // It refuses a report that names a profile twice; fields::pid lowers the digits, so a
        // difference in case does not hide a duplicate.
        if (!pid || !name || !character || character->size() > 64 || !won || !left || !rescues || !pacts ||
            !gulags || !senses || !seen.insert(*pid).second)
            return failure("bad_msg");
        line.pid = *pid;
        line.name = *name;
        line.character = *character;
        line.won = *won;
        line.left = *left;
        // fields::count admits at most 1e9, so these conversions to int cannot overflow.
        line.rescues = int(*rescues);
        line.pacts = int(*pacts);
        line.gulags = int(*gulags);
        line.senses_lost = int(*senses);
        lines.push_back(std::move(line));
    }
    // Large values are cut, not refused: 250000 rounds count as 100000 and 9 humans as 6.
    const MatchInfo info{int(std::min<int64_t>(*rounds, 100000)), int(std::min<int64_t>(*humans, 6))};

    const int64_t day = Progression::day_of(now);
    const int64_t week = Progression::week_of(day);
    // Taken over the parsed "match" record written out again, so spacing in the request text and
    // keys outside "match" do not make a repeated report look new.
    const std::string digest = PerfilCrypto::digest(m->dump());
    if (!_store.begin()) return failure("no_disponible");
    // The same report twice is applied once: the second gets the first answer. Looked up
    // under the write lock, so that two copies arriving together cannot both apply.
    if (auto stored = _store.match_results(digest)) {
        _store.rollback();
        Json out = ok_reply();
        // Parsed without exceptions: stored text that cannot be read gives a discarded value,
        // which the object test below turns into an error.
        out["results"] = Json::parse(*stored, nullptr, false);
        if (out["results"].is_object()) return out;
        return failure("no_disponible");
    }
    // A lookup that failed also returns nothing. Going on would risk applying a report that was
    // already applied.
    if (!_store.ok()) {
        _store.rollback();
        return failure("no_disponible");
    }
    Json results = Json::object();
    for (const MatchLine& line : lines) {
        bool fresh = false;
        ProfileRow row = load_or_fresh(line.pid, line.name, day, fresh);
        // Copied before apply_match alters the progress in place. save receives the earlier state
        // next to the new one, or null for a fresh profile, which has no earlier state.
        const ProfileRow before = row;
        Json reward = Progression::apply_match(row.progress, line, info, day);
        const int64_t gain = reward["xp_gain"].get<int64_t>();
        // A match that gives no experience leaves the weekly table untouched.
        if (gain > 0) _store.add_week_xp(line.pid, week, gain);
        _store.save(row, day, fresh ? nullptr : &before);
        results[line.pid] = std::move(reward);
    }
    // The answer is stored in the same transaction as the rewards, so a repeat finds either both
    // or neither. The last argument is the age limit for remembered reports: at now = 10000 it is
    // 6400.
    _store.add_match(digest, results.dump(), now, now - MATCH_MEMORY_SECONDS);
    if (!_store.commit()) return failure("no_disponible");
    Json out = ok_reply();
    out["results"] = std::move(results);
    return out;
}

}  // namespace vesko
