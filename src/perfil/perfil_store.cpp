/*
 * Stores profiles, accounts, tickets, login failures, weekly XP and match results in SQLite.
 * Queries go through a short-lived Stmt, which borrows a cached QSqlQuery from the store and
 * shares the store's _ok flag. Once one statement fails, run() turns later ones into no-ops, so
 * the write methods return nothing and leave the verdict to commit(), which rolls back if the flag
 * is down. open() has to succeed before the other calls, because it registers the connection and
 * creates the tables they name.
 */
#include "perfil/perfil_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cstdio>

namespace vesko {

namespace {

// Each entry brings the schema from its index to the next version; never edit a shipped one.
const std::vector<std::vector<const char*>> MIGRATIONS = {
    {
        "CREATE TABLE profiles (pid TEXT PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL, "
        "color TEXT NOT NULL, musica TEXT NOT NULL, chips INTEGER NOT NULL, xp INTEGER NOT NULL, "
        "renames INTEGER NOT NULL, streak INTEGER NOT NULL, games INTEGER NOT NULL, wins INTEGER NOT NULL, "
        "human_games INTEGER NOT NULL, rounds INTEGER NOT NULL, rescues INTEGER NOT NULL, "
        "pacts INTEGER NOT NULL, gulags INTEGER NOT NULL, best_win_streak INTEGER NOT NULL, "
        "win_streak INTEGER NOT NULL, flawless_wins INTEGER NOT NULL, last_day INTEGER NOT NULL, "
        "bot_day INTEGER NOT NULL, bot_xp INTEGER NOT NULL)",
        "CREATE TABLE titles (pid TEXT NOT NULL, title TEXT NOT NULL, PRIMARY KEY (pid, title))",
        "CREATE TABLE owned (pid TEXT NOT NULL, item TEXT NOT NULL, PRIMARY KEY (pid, item))",
        "CREATE TABLE feats (pid TEXT NOT NULL, feat TEXT NOT NULL, PRIMARY KEY (pid, feat))",
        "CREATE TABLE chars (pid TEXT NOT NULL, char TEXT NOT NULL, games INTEGER NOT NULL, "
        "wins INTEGER NOT NULL, PRIMARY KEY (pid, char))",
        "CREATE TABLE quests (pid TEXT NOT NULL, period TEXT NOT NULL, quest TEXT NOT NULL, "
        "progress INTEGER NOT NULL, done INTEGER NOT NULL, PRIMARY KEY (pid, period, quest))",
        "CREATE TABLE accounts (pid TEXT PRIMARY KEY, user TEXT NOT NULL, user_key TEXT NOT NULL UNIQUE, "
        "name_key TEXT NOT NULL UNIQUE, hash TEXT NOT NULL)",
        "CREATE TABLE tickets (digest TEXT PRIMARY KEY, pid TEXT NOT NULL, expires INTEGER NOT NULL)",
        "CREATE TABLE failures (key TEXT PRIMARY KEY, count INTEGER NOT NULL, last INTEGER NOT NULL)",
        "CREATE TABLE weekly (pid TEXT NOT NULL, week INTEGER NOT NULL, xp INTEGER NOT NULL, "
        "PRIMARY KEY (pid, week))",
        "CREATE INDEX weekly_rank ON weekly (week, xp DESC)",
        "CREATE TABLE matches (digest TEXT PRIMARY KEY, results TEXT NOT NULL, at INTEGER NOT NULL)",
        "CREATE INDEX matches_at ON matches (at)",
    },
};

// Both helpers treat std::string as UTF-8, so text survives the trip to QString and back.
QString q8(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s8(const QVariant& v) {
    return v.toString().toStdString();
}

// Builds the period key of a quest row: ids starting with "w_" go under their week, others under
// their day. On day 4 a weekly quest gets "w1", since week_of(4) = 7 / 7, and a daily one gets
// "d4". load() spells out the same two forms, so a change here has to be made there too.
std::string quest_period(const std::string& quest, int64_t day) {
    return quest.rfind("w_", 0) == 0 ? "w" + std::to_string(Progression::week_of(day))
                                     : "d" + std::to_string(day);
}

}  // namespace

// One use of a prepared statement; a failure clears the store's flag.
class Stmt {
  public:
    // prepared() may already clear the flag when the SQL does not prepare; _ok is a reference, so
    // run() then sees it and executes nothing.
    Stmt(PerfilStore& store, const char* sql) : _q(store.prepared(sql)), _ok(store._ok) {}
    // The query lives on in the store's cache, so it is reset here; a SELECT left unfinished would
    // keep its read open in SQLite after the caller is done.
    ~Stmt() { _q.finish(); }
    // A copy would share the cursor and finish it while the first Stmt is still reading.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Values fill the placeholders from left to right, so the order of the chained calls must
    // match the order of the question marks in the SQL.
    Stmt& bind(const QVariant& v) {
        _q.bindValue(_pos++, v);
        return *this;
    }
    Stmt& bind(const std::string& s) { return bind(QVariant(q8(s))); }
    // Where int64_t is long, it matches no QVariant constructor exactly; the cast selects the
    // 64-bit one.
    Stmt& bind(int64_t v) { return bind(QVariant(qlonglong(v))); }
    Stmt& bind(int v) { return bind(QVariant(v)); }
    // Refuses to execute while the flag is down, so nothing that follows a failed statement in a
    // transaction reaches the database.
    bool run() {
        if (!_ok) return false;
        if (!_q.exec()) return fail();
        return true;
    }
    // Has to follow a successful run(); the first call moves to the first row, and false means
    // there is no further row.
    bool next() { return _q.next(); }
    QVariant at(int i) const { return _q.value(i); }

  private:
    bool fail() {
        std::fprintf(stderr, "[vesko-perfil] sql: %s\n", _q.lastError().text().toUtf8().constData());
        _ok = false;
        return false;
    }
    // Owned by the store's cache, so a Stmt must not outlive its store. Two live Stmts made from
    // the same SQL pointer would share one cursor and disturb each other.
    QSqlQuery& _q;
    bool& _ok;
    // Placeholder index, starting again at 0 with each Stmt, so a reused query gets its values
    // overwritten from the first one on.
    int _pos = 0;
};

// The cache is keyed by the address of the SQL, not its text, so callers must pass string literals
// or other storage that outlives the store. A buffer refilled with new text would get back the
// query of its old text.
QSqlQuery& PerfilStore::prepared(const char* sql) {
    auto& slot = _statements[sql];
    if (!slot) {
        // The false keeps QtSql from trying to open the connection as a side effect of looking it
        // up.
        slot = std::make_unique<QSqlQuery>(QSqlDatabase::database(_conn, false));
        if (!slot->prepare(QString::fromUtf8(sql))) {
            std::fprintf(stderr, "[vesko-perfil] sql: %s\n", slot->lastError().text().toUtf8().constData());
            _ok = false;
        }
    }
    return *slot;
}

PerfilStore::PerfilStore(std::mutex* writes) : _writes(writes) {
    // QtSql keeps connections in one process-wide registry by name, and adding a name twice
    // replaces the earlier connection. The counter gives each store its own name and is atomic
    // because stores are created on several threads.
    static std::atomic<int> counter{0};
    _conn = QStringLiteral("perfil_%1").arg(counter++);
}

PerfilStore::~PerfilStore() {
    // Order matters: queries must be gone before their connection is removed, and the local
    // QSqlDatabase handle sits in its own block so that it is released before removeDatabase(),
    // which expects no handle in use.
    _statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(_conn, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(_conn);
}

bool PerfilStore::open(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conn);
    db.setDatabaseName(path);
    if (!db.open()) return false;
    _ok = true;
    // WAL with full sync: a committed answer is on disk before the reply leaves.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=5000"})
        Stmt(*this, pragma).run();
    // Starts without a row, which schema_version() reports as 0, so a new file runs the migrations
    // from the first one.
    Stmt(*this, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)").run();
    if (!_ok) return false;
    // A file from a newer build is left alone rather than misread.
    if (schema_version() > int(MIGRATIONS.size())) return false;
    // Each step is its own transaction that changes the tables and the version together, so a
    // failure leaves the file at the last complete version. A new file starts at v = 0, runs
    // MIGRATIONS[0] and records 1.
    for (int v = schema_version(); v < int(MIGRATIONS.size()); ++v) {
        if (!begin()) return false;
        for (const char* sql : MIGRATIONS[size_t(v)]) Stmt(*this, sql).run();
        // Delete and insert keep the table at a single row, which schema_version() relies on when
        // it reads the first one.
        Stmt(*this, "DELETE FROM schema_version").run();
        Stmt(*this, "INSERT INTO schema_version (version) VALUES (?)").bind(v + 1).run();
        if (!commit()) return false;
    }
    return _ok;
}

// Gives 0 both for an empty table and for a failed query; ok() tells the two apart.
int PerfilStore::schema_version() {
    Stmt s(*this, "SELECT version FROM schema_version");
    return s.run() && s.next() ? s.at(0).toInt() : 0;
}

// Not reentrant: with a shared mutex, a second begin() before commit() or rollback() would lock a
// mutex this thread already holds.
bool PerfilStore::begin() {
    _ok = true;
    // Immediate: the write lock is taken now, so that what this transaction reads is
    // still true when it writes (a deferred one could not upgrade while another
    // connection writes), and busy_timeout can wait for it.
    if (_writes) _writing = std::unique_lock(*_writes);
    _in_transaction = Stmt(*this, "BEGIN IMMEDIATE").run();
    // rollback() returns early when no transaction is open, so after a failed BEGIN the mutex has
    // to be released here or it would stay locked.
    if (!_in_transaction && _writing) _writing.unlock();
    return _in_transaction;
}

// Leaves the in-process mutex alone, so readers do not queue behind writers. SQLite fixes the view
// at the first read after BEGIN, not at BEGIN itself.
bool PerfilStore::begin_read() {
    _ok = true;
    _in_transaction = Stmt(*this, "BEGIN").run();
    return _in_transaction;
}

// A failing COMMIT takes the same path as an earlier failed statement: the transaction is rolled
// back and the mutex released.
bool PerfilStore::commit() {
    if (_ok && Stmt(*this, "COMMIT").run()) {
        _in_transaction = false;
        if (_writing) _writing.unlock();
        return true;
    }
    rollback();
    _ok = false;
    return false;
}

void PerfilStore::rollback() {
    if (!_in_transaction) return;
    const bool ok = _ok;
    // run() refuses to work while the flag is down, which is the usual state here, so the flag is
    // raised for the ROLLBACK and its old value put back afterwards; the caller can still see the
    // failure through ok().
    _ok = true;
    Stmt(*this, "ROLLBACK").run();
    _in_transaction = false;
    // Released after the ROLLBACK, so the next writer waiting on the mutex does not run into this
    // connection's file lock.
    if (_writing) _writing.unlock();
    _ok = ok;
}

// Returns nothing both for an unknown pid and for a failed query; check ok() to distinguish them.
// It runs several SELECTs, so call it inside a transaction when they must agree with each other.
std::optional<ProfileRow> PerfilStore::load(const std::string& pid, int64_t day) {
    Stmt s(*this,
           "SELECT name, title, color, musica, chips, xp, renames, streak, games, wins, human_games, rounds, "
           "rescues, pacts, gulags, best_win_streak, win_streak, flawless_wins, last_day, bot_day, bot_xp "
           "FROM profiles WHERE pid = ?");
    if (!s.bind(pid).run() || !s.next()) return std::nullopt;
    ProfileRow row;
    row.pid = pid;
    row.name = s8(s.at(0));
    row.title = s8(s.at(1));
    row.color = s8(s.at(2));
    row.musica = s8(s.at(3));
    Progress& p = row.progress;
    p.chips = s.at(4).toLongLong();
    p.xp = s.at(5).toLongLong();
    row.renames = s.at(6).toInt();
    Stats& st = p.stats;
    // The order must follow the SELECT list: entry 0 (streak) is read from column 7 and entry 10
    // (flawless_wins) from column 17. A new column in that range shifts the indexes after it too.
    int* fields[] = {&st.streak,          &st.games,     &st.wins,        &st.human_games,
                     &st.rounds,          &st.rescues,   &st.pacts,       &st.gulags,
                     &st.best_win_streak, &p.win_streak, &p.flawless_wins};
    for (int i = 0; i < 11; ++i) *fields[i] = s.at(7 + i).toInt();
    p.last_day = s.at(18).toLongLong();
    p.bot_day = s.at(19).toLongLong();
    p.bot_xp = s.at(20).toInt();

    auto strings = [&](const char* sql, std::set<std::string>& out) {
        Stmt q(*this, sql);
        if (q.bind(pid).run())
            while (q.next()) out.insert(s8(q.at(0)));
    };
    strings("SELECT title FROM titles WHERE pid = ?", p.titles);
    strings("SELECT feat FROM feats WHERE pid = ?", p.feats);
    strings("SELECT item FROM owned WHERE pid = ?", row.owned);
    Stmt c(*this, "SELECT char, games, wins FROM chars WHERE pid = ?");
    if (c.bind(pid).run())
        while (c.next()) p.chars[s8(c.at(0))] = CharStats{c.at(1).toInt(), c.at(2).toInt()};
    // Rows of past periods stay in the table but are not read, which is how quests restart. For
    // day 20000 the keys are "d20000" and "w2857", as 20003 / 7 rounds down to 2857.
    Stmt q(*this, "SELECT quest, progress, done FROM quests WHERE pid = ? AND period IN (?, ?)");
    if (q.bind(pid)
            .bind("d" + std::to_string(day))
            .bind("w" + std::to_string(Progression::week_of(day)))
            .run())
        while (q.next()) p.quests[s8(q.at(0))] = QuestState{q.at(1).toInt(), q.at(2).toBool()};
    // Rejects a half-filled profile: saving one later could overwrite good data with defaults.
    if (!_ok) return std::nullopt;
    return row;
}

// Needs a surrounding begin() and commit() to be atomic, and the same `day` the row was loaded
// with; another day would file the loaded quest progress under the wrong period.
void PerfilStore::save(const ProfileRow& row, int64_t day, const ProfileRow* before) {
    const Progress& p = row.progress;
    const Stats& st = p.stats;
    // Written even when `before` is given; the comparison applies just to the side tables below.
    Stmt s(*this,
           "INSERT OR REPLACE INTO profiles (pid, name, title, color, musica, chips, xp, renames, streak, "
           "games, "
           "wins, human_games, rounds, rescues, pacts, gulags, best_win_streak, win_streak, flawless_wins, "
           "last_day, bot_day, bot_xp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
           "?, ?)");
    // 22 values in the order of the column list above; a swapped pair of the same type would be
    // stored without an error.
    s.bind(row.pid).bind(row.name).bind(row.title).bind(row.color).bind(row.musica).bind(p.chips).bind(p.xp);
    s.bind(row.renames).bind(st.streak).bind(st.games).bind(st.wins).bind(st.human_games).bind(st.rounds);
    s.bind(st.rescues).bind(st.pacts).bind(st.gulags).bind(st.best_win_streak).bind(p.win_streak);
    s.bind(p.flawless_wins).bind(p.last_day).bind(p.bot_day).bind(p.bot_xp).run();
    // Titles, feats and owned items only ever grow.
    auto strings = [&](const char* sql, const std::set<std::string>& values,
                       const std::set<std::string>* old) {
        // A value missing from the new set is not deleted. OR IGNORE in the statements lets a full
        // save repeat values that are already stored.
        for (const auto& v : values)
            if (!old || !old->count(v)) Stmt(*this, sql).bind(row.pid).bind(v).run();
    };
    const Progress* was = before ? &before->progress : nullptr;
    strings("INSERT OR IGNORE INTO titles (pid, title) VALUES (?, ?)", p.titles,
            was ? &was->titles : nullptr);
    strings("INSERT OR IGNORE INTO feats (pid, feat) VALUES (?, ?)", p.feats, was ? &was->feats : nullptr);
    strings("INSERT OR IGNORE INTO owned (pid, item) VALUES (?, ?)", row.owned,
            before ? &before->owned : nullptr);
    // Rewrites a character when it is new or its counts differ from `before`.
    for (const auto& [id, c] : p.chars) {
        if (was) {
            const auto it = was->chars.find(id);
            if (it != was->chars.end() && it->second == c) continue;
        }
        Stmt(*this, "INSERT OR REPLACE INTO chars (pid, char, games, wins) VALUES (?, ?, ?, ?)")
            .bind(row.pid)
            .bind(id)
            .bind(c.games)
            .bind(c.wins)
            .run();
    }
    for (const auto& [id, q] : p.quests) {
        if (was) {
            const auto it = was->quests.find(id);
            if (it != was->quests.end() && it->second == q) continue;
        }
        // The period is part of the primary key, so the same quest on a later day gets its own row
        // instead of replacing the old one.
        Stmt(*this,
             "INSERT OR REPLACE INTO quests (pid, period, quest, progress, done) VALUES (?, ?, ?, ?, ?)")
            .bind(row.pid)
            .bind(quest_period(id, day))
            .bind(id)
            .bind(q.progress)
            .bind(int(q.done))
            .run();
    }
}

// Compares exactly, so the caller has to lower-case the name first.
std::optional<AccountRow> PerfilStore::account_by_user(const std::string& user_key) {
    Stmt s(*this, "SELECT pid, user, hash FROM accounts WHERE user_key = ?");
    if (!s.bind(user_key).run() || !s.next()) return std::nullopt;
    return AccountRow{s8(s.at(0)), s8(s.at(1)), s8(s.at(2))};
}

std::optional<AccountRow> PerfilStore::account_of(const std::string& pid) {
    Stmt s(*this, "SELECT pid, user, hash FROM accounts WHERE pid = ?");
    if (!s.bind(pid).run() || !s.next()) return std::nullopt;
    return AccountRow{s8(s.at(0)), s8(s.at(1)), s8(s.at(2))};
}

bool PerfilStore::name_taken(const std::string& key, const std::string& pid) {
    Stmt s(*this, "SELECT 1 FROM accounts WHERE (user_key = ? OR name_key = ?) AND pid <> ?");
    // A failed query counts as taken, so a name is refused rather than given out twice. If an
    // account has user key "fox" and name key "wolf", both are taken for other pids but free for
    // its own.
    return !s.bind(key).bind(key).bind(pid).run() || s.next();
}

void PerfilStore::add_account(const std::string& pid, const std::string& user, const std::string& user_key,
                              const std::string& hash) {
    // user_key is bound twice because the name key starts out equal to it. Both columns are
    // UNIQUE, so a clash fails the statement and commit() then refuses the whole transaction.
    Stmt(*this, "INSERT INTO accounts (pid, user, user_key, name_key, hash) VALUES (?, ?, ?, ?, ?)")
        .bind(pid)
        .bind(user)
        .bind(user_key)
        .bind(user_key)
        .bind(hash)
        .run();
}

void PerfilStore::set_account_name(const std::string& pid, const std::string& name_key) {
    // A name key held by another account violates UNIQUE and clears the flag; an unknown pid
    // updates no row and is not a failure.
    Stmt(*this, "UPDATE accounts SET name_key = ? WHERE pid = ?").bind(name_key).bind(pid).run();
}

void PerfilStore::add_ticket(const std::string& digest, const std::string& pid, int64_t expires,
                             int64_t now) {
    // Uses the opposite of the test in ticket_pid(): a ticket with expires = 100 resolves at 99
    // and is expired at 100, so no ticket still valid is dropped.
    Stmt(*this, "DELETE FROM tickets WHERE expires <= ?").bind(now).run();
    Stmt(*this, "INSERT INTO tickets (digest, pid, expires) VALUES (?, ?, ?)")
        .bind(digest)
        .bind(pid)
        .bind(expires)
        .run();
}

std::optional<std::string> PerfilStore::ticket_pid(const std::string& digest, int64_t now) {
    Stmt s(*this, "SELECT pid FROM tickets WHERE digest = ? AND expires > ?");
    if (!s.bind(digest).bind(now).run() || !s.next()) return std::nullopt;
    return s8(s.at(0));
}

void PerfilStore::revoke_ticket(const std::string& digest) {
    // An unknown digest deletes nothing and does not count as a failure.
    Stmt(*this, "DELETE FROM tickets WHERE digest = ?").bind(digest).run();
}

std::pair<int, int64_t> PerfilStore::failures(const std::string& key) {
    Stmt s(*this, "SELECT count, last FROM failures WHERE key = ?");
    // A key without a row, or a failed query, reads as no failures.
    if (!s.bind(key).run() || !s.next()) return {0, 0};
    return {s.at(0).toInt(), s.at(1).toLongLong()};
}

void PerfilStore::set_failures(const std::string& key, int count, int64_t last, int64_t forget_before) {
    // The cleanup covers all keys and runs before the insert, so the entry written below is not
    // affected by it.
    Stmt(*this, "DELETE FROM failures WHERE last < ?").bind(forget_before).run();
    if (count <= 0) {
        Stmt(*this, "DELETE FROM failures WHERE key = ?").bind(key).run();
        return;
    }
    Stmt(*this, "INSERT OR REPLACE INTO failures (key, count, last) VALUES (?, ?, ?)")
        .bind(key)
        .bind(count)
        .bind(last)
        .run();
}

void PerfilStore::add_week_xp(const std::string& pid, int64_t week, int64_t xp) {
    // The upsert adds to the existing row: 50 and then 30 give 80. It also keeps the row's rowid,
    // which top_of_week() uses to break ties; INSERT OR REPLACE would lose that place.
    Stmt(*this,
         "INSERT INTO weekly (pid, week, xp) VALUES (?, ?, ?) "
         "ON CONFLICT (pid, week) DO UPDATE SET xp = xp + excluded.xp")
        .bind(pid)
        .bind(week)
        .bind(xp)
        .run();
}

std::vector<RankRow> PerfilStore::top_of_week(int64_t week, int count) {
    std::vector<RankRow> out;
    // The inner join leaves out weekly rows without a profile. rowid follows the order of
    // insertion here, so on equal XP the earlier row of the week ranks first. SQLite reads a
    // negative LIMIT as no limit.
    Stmt s(*this,
           "SELECT w.pid, p.name, p.title, p.xp, w.xp FROM weekly w JOIN profiles p ON p.pid = w.pid "
           "WHERE w.week = ? AND w.xp > 0 ORDER BY w.xp DESC, w.rowid ASC LIMIT ?");
    if (s.bind(week).bind(count).run())
        while (s.next())
            out.push_back(
                {s8(s.at(0)), s8(s.at(1)), s8(s.at(2)), s.at(3).toLongLong(), s.at(4).toLongLong()});
    return out;
}

std::optional<std::string> PerfilStore::match_results(const std::string& digest) {
    Stmt s(*this, "SELECT results FROM matches WHERE digest = ?");
    if (!s.bind(digest).run() || !s.next()) return std::nullopt;
    return s8(s.at(0));
}

void PerfilStore::add_match(const std::string& digest, const std::string& results, int64_t at,
                            int64_t forget_before) {
    // Once a report is dropped, match_results() no longer knows its digest, so `forget_before`
    // must lie further back than a report can still be repeated.
    Stmt(*this, "DELETE FROM matches WHERE at < ?").bind(forget_before).run();
    // A plain INSERT on purpose of the key: a digest already present fails, and commit() then
    // undoes the rewards written in the same transaction.
    Stmt(*this, "INSERT INTO matches (digest, results, at) VALUES (?, ?, ?)")
        .bind(digest)
        .bind(results)
        .bind(at)
        .run();
}

}  // namespace vesko
