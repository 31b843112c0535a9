// The profile service's operations: one request record in, one reply record out
// ({`ok`, `error` or the op's keys}). It checks every field, guards account
// profiles with their tickets, backs off repeated failed logins, and runs every
// change in one transaction of the store. Progression itself is Progression's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "perfil/perfil_crypto.h"
#include "perfil/perfil_store.h"

namespace vesko {

class PerfilService {
  public:
    struct Options {
        int64_t ticket_ttl = 30 * 86400;  // seconds a ticket stays valid
        bool fast_hash = false;           // lower Argon2id cost, for tests only
    };
    // Failed logins that start the back-off, and how long it lasts after the last one.
    static constexpr int FAIL_LIMIT = 5;
    static constexpr int64_t FAIL_LOCK_SECONDS = 300;
    // Failures older than this are forgotten.
    static constexpr int64_t FAIL_FORGET_SECONDS = 900;
    // A repeated match report within this time gets the first answer again.
    static constexpr int64_t MATCH_MEMORY_SECONDS = 3600;

    PerfilService(PerfilStore& store, Options options);

    // Answers one request record at Unix time `now` (seconds).
    Json handle(const Json& request, int64_t now);

    // The request text as a record; nothing when it is not a JSON object.
    static std::optional<Json> parse(std::string_view body);
    // A failure reply with one of the service codes.
    static Json failure(std::string_view code);
    // `name` cleaned like every player name on the wire (the protocol's name rule).
    static std::string clean_name(std::string_view name);
    // True for an account user name: 3 to 16 characters of letters, digits, "_", "-", ".".
    static bool valid_user(std::string_view user);
    // The lower-case key of a user name or account name.
    static std::string name_key(std::string_view name);

  private:
    Json op_resolve(const Json& r, int64_t now);
    Json op_cosmetics(const Json& r, int64_t now);
    Json op_profile(const Json& r, int64_t now);
    Json op_ranking(const Json& r, int64_t now);
    Json op_buy(const Json& r, int64_t now);
    Json op_equip(const Json& r, int64_t now);
    Json op_register(const Json& r, int64_t now);
    Json op_login(const Json& r, int64_t now);
    Json op_logout(const Json& r, int64_t now);
    Json op_rename(const Json& r, int64_t now);
    Json op_match(const Json& r, int64_t now);

    // An error code when `pid` belongs to an account and the request lacks that account's ticket.
    std::optional<std::string> gate(const std::string& pid, const Json& r, int64_t now);
    // The stored profile, or a fresh one named `name` (not yet saved).
    ProfileRow load_or_fresh(const std::string& pid, const std::string& name, int64_t day, bool& fresh);
    Json profile_record(const ProfileRow& row, int64_t day);
    bool locked(const std::string& key, int64_t now);
    void note_failure(const std::string& key, int64_t now);
    // Issues a ticket for `pid`'s account (inside the caller's transaction).
    std::string issue_ticket(const std::string& pid, int64_t now);

    PerfilStore& _store;
    Options _options;
    PerfilCrypto _crypto;
};

}  // namespace vesko
