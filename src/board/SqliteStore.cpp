// The embedded store: one SQLite file in WAL mode with full syncs, one writing connection
// and a few reading ones (WAL lets them read while a run is being written).
#include "board/Store.hpp"

#include <sqlite3.h>

#include <ctime>
#include <atomic>
#include <algorithm>
#include <mutex>

namespace board {

namespace {

// The order is a contract with Stmt::run, which reads these columns by index, 0 to 11. The
// recording is left out, so listing a board does not load the blobs.
const char* const kColumns =
    "id, race_date, version, name, distance, day_reached, cars, time_ms, frames, ending, "
    "digest, created";

// One connection and the mutex that guards it. SQLITE_OPEN_NOMUTEX turns off SQLite's own locking,
// so whoever uses the connection holds lock for as long as a Stmt on it lives; the store's
// constructor needs none, since no other thread has the store yet.
class Db {
public:
    explicit Db(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still leaves a handle, which carries the message and must be
            // closed. It is closed here because a constructor that throws gets no destructor call.
            const std::string e = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open " + path + ": " + e);
        }
        // Waits up to 5 s for a lock held by another connection before the statement fails as
        // busy.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // Copied before the free, since err belongs to SQLite.
            const std::string e = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StoreError(e);
        }
    }
    sqlite3* get() const { return db_; }
    std::mutex lock;

private:
    sqlite3* db_ = nullptr;
};

// One statement with its values bound by position; every value goes through a binding.
class Stmt {
public:
    // A failed prepare leaves st_ null, so there is nothing to finalize when this throws.
    Stmt(Db& db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw StoreError(sqlite3_errmsg(db.get()));
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Positions count from 1, as in ?1, while the column readers below count from 0.
    // SQLITE_TRANSIENT makes SQLite take its own copy, so s need not outlive the call.
    Stmt& bind(int i, const std::string& s) {
        check(sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bind(int i, long v) {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Stmt& blob(int i, const std::string& s) {
        check(sqlite3_bind_blob64(st_, i, s.data(), s.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // True means a row is ready, false that the statement is done. An INSERT or DELETE here runs
    // to its end in one step and, with no transaction opened around it, is committed by then.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(sqlite3_errmsg(db_.get()));
    }
    long integer(int c) const { return static_cast<long>(sqlite3_column_int64(st_, c)); }
    // Reads the bytes with their count rather than as a C string, so it serves recordings as well
    // as text. SQLite gives a null pointer for NULL and for a value of length 0; both become an
    // empty string.
    std::string text(int c) const {
        const void* p = sqlite3_column_blob(st_, c);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, c)))
                 : std::string();
    }
    // Needs a row selected with kColumns. rank stays 0 until top or rankIn supplies it.
    Run run() const {
        Run r;
        r.id = integer(0);
        r.date = text(1);
        r.version = text(2);
        r.name = text(3);
        r.distance = static_cast<int>(integer(4));
        r.day = static_cast<int>(integer(5));
        r.cars = static_cast<int>(integer(6));
        r.timeMs = integer(7);
        r.frames = integer(8);
        r.end = text(9);
        r.digest = text(10);
        r.created = integer(11);
        return r;
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_.get()));
    }
    Db& db_;
    sqlite3_stmt* st_ = nullptr;
};

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, int readers) : writer_(path) {
        // WAL before the first write; FULL syncs the log at every commit, so a commit that
        // returned is on the disk.
        writer_.exec("PRAGMA journal_mode=WAL");
        // Kept per connection, unlike the journal mode, which the file remembers; so the readers
        // set it again below.
        writer_.exec("PRAGMA synchronous=FULL");
        // Harmless on an existing file. The UNIQUE pair is what add's ON CONFLICT relies on, and
        // runs_board has the same order as the queries in top, bestOf and rankIn.
        writer_.exec(
            "CREATE TABLE IF NOT EXISTS runs ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " race_date TEXT NOT NULL, version TEXT NOT NULL, name TEXT NOT NULL,"
            " distance INTEGER NOT NULL, day_reached INTEGER NOT NULL, cars INTEGER NOT NULL,"
            " time_ms INTEGER NOT NULL, frames INTEGER NOT NULL, ending TEXT NOT NULL,"
            " digest TEXT NOT NULL, recording BLOB NOT NULL, created INTEGER NOT NULL,"
            " UNIQUE (race_date, digest));"
            "CREATE INDEX IF NOT EXISTS runs_board ON runs (race_date, distance DESC, time_ms, id);"
            "CREATE INDEX IF NOT EXISTS runs_name ON runs (race_date, name);");
        // At least one reader, whatever was asked: Reader::pick takes a remainder by their number.
        for (int i = 0; i < std::max(1, readers); ++i) {
            readers_.push_back(std::make_unique<Db>(path));
            readers_.back()->exec("PRAGMA synchronous=FULL");
        }
    }

    Run add(const Run& in, const std::string& recording, bool& inserted) override {
        // Held over the insert, the change count and the reading back: sqlite3_changes tells of
        // the connection's latest write, which must still be this one.
        std::lock_guard<std::mutex> g(writer_.lock);
        Run r = in;
        // The store sets the time; whatever the caller put in created is replaced.
        r.created = static_cast<long>(std::time(nullptr));
        {
            Stmt s(writer_,
                   "INSERT INTO runs (race_date, version, name, distance, day_reached, cars, time_ms, frames, ending,"
                   " digest, recording, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
                   " ON CONFLICT (race_date, digest) DO NOTHING");
            s.bind(1, r.date).bind(2, r.version).bind(3, r.name).bind(4, long{r.distance}).bind(5, long{r.day});
            s.bind(6, long{r.cars}).bind(7, r.timeMs).bind(8, r.frames).bind(9, r.end).bind(10, r.digest);
            s.blob(11, recording).bind(12, r.created);
            s.step();
        }
        // 1 after an insert, 0 when the conflict clause skipped it.
        inserted = sqlite3_changes(writer_.get()) > 0;
        // Looked up by date and digest, not by last row id, which a skipped insert does not set. A
        // recording sent twice, even under another name, gives back the first run with its own id,
        // name and time.
        Stmt q(writer_, std::string("SELECT ") + kColumns + " FROM runs WHERE race_date = ?1 AND digest = ?2");
        q.bind(1, r.date).bind(2, r.digest);
        if (!q.step()) throw StoreError("the run just written is not there");
        Run out = q.run();
        out.rank = rankIn(writer_, out);
        return out;
    }

    std::vector<Run> top(const std::string& date, int n) override {
        // Declared before the statement here and in the other reads: locals are destroyed in
        // reverse, so the statement is finalized while the connection is still locked.
        Reader rd(*this);
        Stmt s(rd.db, std::string("SELECT ") + kColumns +
                          " FROM runs WHERE race_date = ?1 ORDER BY distance DESC, time_ms ASC, id ASC LIMIT ?2");
        s.bind(1, date).bind(2, long{n});
        std::vector<Run> out;
        while (s.step()) {
            out.push_back(s.run());
            // Rows come best first, so the position is the rank and no count query is needed. This
            // must stay the order rankIn counts by.
            out.back().rank = static_cast<int>(out.size());
        }
        return out;
    }

    int count(const std::string& date) override {
        Reader rd(*this);
        Stmt s(rd.db, "SELECT COUNT(*) FROM runs WHERE race_date = ?1");
        s.bind(1, date);
        return s.step() ? static_cast<int>(s.integer(0)) : 0;
    }

    std::optional<Run> find(long id) override {
        Reader rd(*this);
        Stmt s(rd.db, std::string("SELECT ") + kColumns + " FROM runs WHERE id = ?1");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        Run r = s.run();
        // s still stands on its row, which keeps the connection's read transaction open; the rank
        // is thus counted on the same snapshot the run came from.
        r.rank = rankIn(rd.db, r);
        return r;
    }

    // Same order as top, cut to one row, so among equal runs of that name the lowest id wins.
    std::optional<Run> bestOf(const std::string& date, const std::string& name) override {
        Reader rd(*this);
        Stmt s(rd.db, std::string("SELECT ") + kColumns +
                          " FROM runs WHERE race_date = ?1 AND name = ?2"
                          " ORDER BY distance DESC, time_ms ASC, id ASC LIMIT 1");
        s.bind(1, date).bind(2, name);
        if (!s.step()) return std::nullopt;
        Run r = s.run();
        r.rank = rankIn(rd.db, r);
        return r;
    }

    std::optional<std::string> recording(long id) override {
        Reader rd(*this);
        Stmt s(rd.db, "SELECT recording FROM runs WHERE id = ?1");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

    // False when there was no such run. AUTOINCREMENT does not hand a removed id out again, so an
    // old id cannot come to mean another run.
    bool remove(long id) override {
        std::lock_guard<std::mutex> g(writer_.lock);
        Stmt s(writer_, "DELETE FROM runs WHERE id = ?1");
        s.bind(1, id);
        s.step();
        return sqlite3_changes(writer_.get()) > 0;
    }

private:
    // A reading connection held for one query: the first free one, else the next in turn.
    struct Reader {
        // pick returns the connection already locked, and adopt_lock takes that lock over without
        // locking again. db is declared before g because g is built from it.
        explicit Reader(SqliteStore& s) : db(pick(s)), g(db.lock, std::adopt_lock) {}
        static Db& pick(SqliteStore& s) {
            for (auto& r : s.readers_)
                if (r->lock.try_lock()) return *r;
            // With every reader busy the caller waits for one chosen in turn: with 3 readers and
            // next_ at 4, index 1. next_ is atomic because callers arrive here without a common
            // lock.
            Db& d = *s.readers_[s.next_++ % s.readers_.size()];
            d.lock.lock();
            return d;
        }
        Db& db;
        std::lock_guard<std::mutex> g;
    };

    // One more than the number of runs ahead; the caller holds db's lock. For distance 900, time
    // 61000, id 7, the runs 950, 900 in 60000, and 900 in 61000 with id 3 are ahead, one with the
    // same figures and id 9 is not: rank 4.
    static int rankIn(Db& db, const Run& r) {
        Stmt s(db,
               "SELECT 1 + COUNT(*) FROM runs WHERE race_date = ?1 AND (distance > ?2 OR (distance = ?2 AND"
               " (time_ms < ?3 OR (time_ms = ?3 AND id < ?4))))");
        s.bind(1, r.date).bind(2, long{r.distance}).bind(3, r.timeMs).bind(4, r.id);
        return s.step() ? static_cast<int>(s.integer(0)) : 0;
    }

    // Declared first so that the file, its WAL mode and its tables exist before a reader opens it.
    Db writer_;
    std::vector<std::unique_ptr<Db>> readers_;
    std::atomic<size_t> next_{0};
};

}  // namespace

std::unique_ptr<Store> openSqlite(const std::string& path, int readers) {
    return std::make_unique<SqliteStore>(path, readers);
}

}  // namespace board
