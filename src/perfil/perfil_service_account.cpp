// Accounts, tickets, the login back-off and renames.
#include <QList>
#include <QString>
#include <QStringList>

#include "perfil/perfil_fields.h"
#include "perfil/perfil_service.h"

namespace vesko {

namespace {

// The prefixes keep the two kinds of counter apart in the one set of failure keys, so a user name
// can never share a count with a profile identity.
std::string user_failures_key(const std::string& user_key) {
    return "u:" + user_key;
}
std::string pid_failures_key(const std::string& pid) {
    return "p:" + pid;
}

}  // namespace

// Returns nothing when the request may go on. A profile without an account passes with no ticket
// at all; with an account, the request needs a ticket that the store still knows at `now`.
std::optional<std::string> PerfilService::gate(const std::string& pid, const Json& r, int64_t now) {
    const bool account = _store.account_of(pid).has_value();
    // Must come before the account test: a failed lookup also yields no account, and the profile
    // would pass as a guest's.
    if (!_store.ok()) return "no_disponible";
    if (!account) return std::nullopt;
    const auto ticket = fields::hex(r, "ticket", 32);
    if (!ticket) return "ticket_invalido";
    const auto owner = _store.ticket_pid(PerfilCrypto::digest(*ticket), now);
    // A valid ticket of another account is refused too, because its owner has to be this very
    // profile.
    if (!owner || *owner != pid) return "ticket_invalido";
    return std::nullopt;
}

// The store gets only the digest, so the returned text is the one copy of the ticket and must
// reach the client. With the default options it expires 2592000 seconds after `now`.
std::string PerfilService::issue_ticket(const std::string& pid, int64_t now) {
    const std::string ticket = PerfilCrypto::new_ticket();
    _store.add_ticket(PerfilCrypto::digest(ticket), pid, now + _options.ticket_ttl, now);
    return ticket;
}

bool PerfilService::locked(const std::string& key, int64_t now) {
    if (key.empty()) return false;
    const auto [count, last] = _store.failures(key);
    // With the fifth failure at second 1000 the key is locked up to 1299 and free at 1300. The
    // count stays at 5, so one more failure soon after locks it again at once.
    return count >= FAIL_LIMIT && now - last < FAIL_LOCK_SECONDS;
}

void PerfilService::note_failure(const std::string& key, int64_t now) {
    // An empty key stands for a login without a profile identity, which has no counter of its own.
    if (key.empty()) return;
    const auto [count, last] = _store.failures(key);
    // A gap of more than 900 seconds starts again at 1, while a gap of exactly 900 still adds to
    // the old count.
    _store.set_failures(key, now - last > FAIL_FORGET_SECONDS ? 1 : count + 1, now,
                        now - FAIL_FORGET_SECONDS);
}

Json PerfilService::op_resolve(const Json& r, int64_t now) {
    const auto it = r.find("ticket");
    // A ticket that is missing or not text is a malformed request; text of the wrong shape is
    // answered below like an unknown ticket.
    if (it == r.end() || !it->is_string()) return failure("bad_msg");
    const auto ticket = fields::hex(r, "ticket", 32);
    if (!ticket) return failure("ticket_invalido");
    const auto pid = _store.ticket_pid(PerfilCrypto::digest(*ticket), now);
    const auto row = pid ? _store.load(*pid, Progression::day_of(now)) : std::nullopt;
    // Tested before the row, so that a store failure is not reported as an invalid ticket.
    if (!_store.ok()) return failure("no_disponible");
    if (!row) return failure("ticket_invalido");
    return record("ok", true, "pid", row->pid, "name", row->name);
}

Json PerfilService::op_register(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    const auto name = fields::text(r, "name");
    const auto user_in = fields::text(r, "user");
    const auto secret = fields::text(r, "secret");
    if (!pid || !name || !user_in || !secret) return failure("bad_msg");
    const std::string user = QString::fromStdString(*user_in).trimmed().toStdString();
    if (!valid_user(user)) return failure("usuario_invalido");
    if (!fields::is_hex(*secret, 64)) return failure("contrasena_invalida");
    const std::string key = name_key(user);
    // Checked before hashing, which is the slow part and runs outside the transaction,
    // and again inside it: another thread may have registered meanwhile.
    auto refusal = [&]() -> std::optional<std::string> {
        if (_store.account_of(*pid)) return "ya_tienes_cuenta";
        if (_store.name_taken(key, *pid)) return "usuario_ocupado";
        if (!_store.ok()) return "no_disponible";
        return std::nullopt;
    };
    if (auto refused = refusal()) return failure(*refused);
    // op_login lowers the secret in the same way, so the case of its hexadecimal digits makes no
    // difference.
    const auto hash = _crypto.hash_secret(fields::lower_ascii(*secret));
    if (!hash) return failure("no_disponible");

    const int64_t day = Progression::day_of(now);
    if (!_store.begin()) return failure("no_disponible");
    if (auto refused = refusal()) {
        _store.rollback();
        return failure(*refused);
    }
    bool fresh = false;
    // A guest who registers keeps the stored row with its progress, and only the name changes. An
    // identity not seen before gets a fresh row.
    ProfileRow row = load_or_fresh(*pid, *name, day, fresh);
    // With an account, the name is the user name.
    row.name = user;
    _store.save(row, day);
    _store.add_account(*pid, user, key, *hash);
    // Profile, account and ticket share the transaction, so the client never receives a ticket for
    // an account that was not stored.
    const std::string ticket = issue_ticket(*pid, now);
    if (!_store.commit()) return failure("no_disponible");
    return record("ok", true, "ticket", ticket, "name", row.name);
}

Json PerfilService::op_login(const Json& r, int64_t now) {
    // A session may log in before it has a profile identity: `pid` may then be "".
    const auto pid_text = fields::text(r, "pid");
    const auto name = fields::text(r, "name");
    const auto user_in = fields::text(r, "user");
    const auto secret = fields::text(r, "secret");
    if (!pid_text || !name || !user_in || !secret) return failure("bad_msg");
    if (!pid_text->empty() && !fields::is_hex(*pid_text, 64)) return failure("bad_msg");
    // The user name is not put through valid_user: a malformed one finds no account and counts as
    // a failed login.
    const std::string key = name_key(QString::fromStdString(*user_in).trimmed().toStdString());
    const std::string user_fk = user_failures_key(key);
    const std::string pid_fk = pid_text->empty() ? "" : pid_failures_key(fields::lower_ascii(*pid_text));
    // While backed off the secret is not even checked, so nothing can be guessed meanwhile.
    if (locked(user_fk, now) || locked(pid_fk, now)) return failure("demasiados_intentos");
    const auto account = _store.account_by_user(key);
    if (!_store.ok()) return failure("no_disponible");
    // An unknown user is checked against a dummy hash: same answer, same time.
    const bool match =
        _crypto.verify_secret(account ? account->hash : std::string(), fields::lower_ascii(*secret));
    // Begun only after the slow hash check, so the write lock is not held while it runs.
    if (!_store.begin()) return failure("no_disponible");
    // Logins checked in parallel may have reached the limit meanwhile: the back-off is
    // decided again under the write lock, so parallel guesses get no more tries.
    const bool now_locked = locked(user_fk, now) || locked(pid_fk, now);
    if (!match) {
        // Counted even when the keys are already locked, which moves the last failure to `now` and
        // prolongs the back-off. The branch commits because the counters must outlive the refused
        // login.
        note_failure(user_fk, now);
        note_failure(pid_fk, now);
        if (!_store.commit()) return failure("no_disponible");
        // now_locked was read before this failure was counted, so the fifth wrong secret still
        // answers "datos_incorrectos" and the sixth "demasiados_intentos".
        return failure(now_locked ? "demasiados_intentos" : "datos_incorrectos");
    }
    // Even the right secret is refused during the back-off, and the counters stay as they are.
    if (now_locked) {
        _store.rollback();
        return failure("demasiados_intentos");
    }
    _store.set_failures(user_fk, 0, now, now - FAIL_FORGET_SECONDS);
    if (!pid_fk.empty()) _store.set_failures(pid_fk, 0, now, now - FAIL_FORGET_SECONDS);
    // `account` is set here: without one an empty hash was checked, and verify_secret never
    // returns true for that.
    const auto row = _store.load(account->pid, Progression::day_of(now));
    const std::string ticket = issue_ticket(account->pid, now);
    // A missing row skips the commit, and the rollback then drops the new ticket and the counter
    // resets together.
    if (!row || !_store.commit()) {
        _store.rollback();
        return failure("no_disponible");
    }
    return record("ok", true, "ticket", ticket, "name", row->name, "pid", account->pid);
}

Json PerfilService::op_logout(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    if (!pid || !fields::text(r, "name") || !fields::text(r, "ticket")) return failure("bad_msg");
    // Has to precede the gate, which lets guests pass without looking at their ticket.
    if (!_store.account_of(*pid)) return failure("ticket_invalido");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    if (!_store.begin()) return failure("no_disponible");
    // The gate has accepted this ticket for an account, so hex returns a value here and can be
    // dereferenced.
    _store.revoke_ticket(PerfilCrypto::digest(*fields::hex(r, "ticket", 32)));
    if (!_store.commit()) return failure("no_disponible");
    return record("ok", true);
}

Json PerfilService::op_rename(const Json& r, int64_t now) {
    const auto pid = fields::pid(r);
    const auto name = fields::text(r, "name");
    const auto wanted = fields::text(r, "new");
    if (!pid || !name || !wanted) return failure("bad_msg");
    if (auto refused = gate(*pid, r, now)) return failure(*refused);
    const bool account = _store.account_of(*pid).has_value();
    // An account's name follows the user-name rules; a guest's is cleaned player text.
    const std::string next =
        account ? QString::fromStdString(*wanted).trimmed().toStdString() : clean_name(*wanted);
    if (next.empty() || (account && !valid_user(next))) return failure("nombre_invalido");
    const int64_t day = Progression::day_of(now);
    if (!_store.begin()) return failure("no_disponible");
    bool fresh = false;
    ProfileRow row = load_or_fresh(*pid, *name, day, fresh);
    auto refuse = [&](const char* code) {
        _store.rollback();
        return failure(code);
    };
    // Compared with case, so a change from "ana" to "Ana" gets past this test. It precedes the
    // cost, so asking for the current name charges nothing.
    if (next == row.name) return refuse("mismo_nombre");
    if (account && _store.name_taken(name_key(next), *pid)) return refuse("usuario_ocupado");
    // The price depends on the renames made before this one: the first is charged rename_cost(0),
    // the second rename_cost(1).
    const int cost = Progression::rename_cost(row.renames);
    if (row.progress.chips < cost) return refuse("sin_fichas");
    row.progress.chips -= cost;
    row.renames += 1;
    row.name = next;
    _store.save(row, day);
    // Login finds accounts by this key, so it changes in the same transaction as the profile's
    // name.
    if (account) _store.set_account_name(*pid, name_key(next));
    // Built after `renames` was raised, so the record shows the price of the next rename.
    Json profile = profile_record(row, day);
    if (!_store.commit()) return failure("no_disponible");
    Json out = record("ok", true);
    out["profile"] = std::move(profile);
    return out;
}

}  // namespace vesko
