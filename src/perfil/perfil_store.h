// The profile service's database: one SQLite file through QtSql, its schema kept
// by numbered migrations run on start, and every read and write the service
// needs, each a prepared statement. A failed statement clears `ok()` until the
// next `begin()`, so a caller commits only work that fully succeeded.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "perfil/progression.h"

namespace vesko {

// One profile as stored: the worn cosmetics, the owned items, the progress.
struct ProfileRow {
    std::string pid, name, title, color, musica;
    int renames = 0;
    std::set<std::string> owned;
    Progress progress;
};

struct AccountRow {
    std::string pid, user, hash;
};

struct RankRow {
    std::string pid, name, title;
    int64_t xp_total = 0, xp_week = 0;
};

class PerfilStore {
  public:
    // `writes`, when given, is held for every transaction: stores of one process that share
    // it queue for the write lock in memory instead of polling the file lock.
    explicit PerfilStore(std::mutex* writes = nullptr);
    ~PerfilStore();
    PerfilStore(const PerfilStore&) = delete;
    PerfilStore& operator=(const PerfilStore&) = delete;

    // Opens (creating when needed) the database file and brings its schema up to date;
    // false when it cannot, or when the file's schema is newer than this program's.
    bool open(const QString& path);
    // The schema version the file is at.
    int schema_version();

    // Starts a write transaction (holding the database's write lock until it ends) and
    // clears the failure flag.
    bool begin();
    // Starts a read-only transaction: one consistent view, without the write lock; end it
    // with rollback().
    bool begin_read();
    // Commits when every statement since begin() succeeded, else rolls back; true on commit.
    bool commit();
    // Abandons the open transaction, if any.
    void rollback();
    // False once a statement failed since the last begin() or clear_failure().
    bool ok() const { return _ok; }
    // Forgets an earlier failure, so that one failed read does not refuse every later call.
    void clear_failure() { _ok = true; }

    // The profile with its progress for `day` (quests of that day and its week).
    std::optional<ProfileRow> load(const std::string& pid, int64_t day);
    // Writes the profile back, quests under `day` and its week; with `before` (the row as
    // loaded) only what changed, else everything.
    void save(const ProfileRow& row, int64_t day, const ProfileRow* before = nullptr);

    // The account with this lower-case user name.
    std::optional<AccountRow> account_by_user(const std::string& user_key);
    // The account that owns the profile `pid`.
    std::optional<AccountRow> account_of(const std::string& pid);
    // True when another account than `pid`'s uses `key` as its user or its name.
    bool name_taken(const std::string& key, const std::string& pid);
    // Makes `pid` an account with its user name, that name's key (also its name key) and secret hash.
    void add_account(const std::string& pid, const std::string& user, const std::string& user_key,
                     const std::string& hash);
    // Records the key of the account's new name.
    void set_account_name(const std::string& pid, const std::string& name_key);

    // Stores a ticket's digest until `expires`; tickets expired by `now` are dropped.
    void add_ticket(const std::string& digest, const std::string& pid, int64_t expires, int64_t now);
    // The pid of an unexpired ticket.
    std::optional<std::string> ticket_pid(const std::string& digest, int64_t now);
    // Removes a ticket: it no longer resolves.
    void revoke_ticket(const std::string& digest);

    // Failed logins of one key: count and time of the last one.
    std::pair<int, int64_t> failures(const std::string& key);
    // Sets them; a count of 0 forgets the key. Entries last changed before `forget_before` go.
    void set_failures(const std::string& key, int count, int64_t last, int64_t forget_before);

    // Adds XP to the profile's total of `week`.
    void add_week_xp(const std::string& pid, int64_t week, int64_t xp);
    // The `count` profiles with the most XP in `week`, most first; ties by who played first that week.
    std::vector<RankRow> top_of_week(int64_t week, int count);

    // Stored results of an already applied match report, by its digest.
    std::optional<std::string> match_results(const std::string& digest);
    // Records an applied report; forgets reports older than `forget_before`.
    void add_match(const std::string& digest, const std::string& results, int64_t at, int64_t forget_before);

  private:
    friend class Stmt;
    // Each statement is prepared once and reused.
    QSqlQuery& prepared(const char* sql);

    QString _conn;
    bool _ok = true;
    bool _in_transaction = false;
    std::mutex* _writes;
    std::unique_lock<std::mutex> _writing;
    std::map<const char*, std::unique_ptr<QSqlQuery>> _statements;
};

}  // namespace vesko
