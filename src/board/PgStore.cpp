// The shared store: PostgreSQL through libpqxx. Several board processes may use one
// database: every run is one committed INSERT, ranks are counted by the database, and the
// table is made under an advisory lock so two boards starting together do not race.
#include "board/Store.hpp"

#include <pqxx/pqxx>

#include <ctime>
#include <atomic>
#include <algorithm>
#include <mutex>

namespace board {

namespace {

// fromRow reads these by position, id at 0 to created at 11, so a column added or moved here
// changes the indexes there. The recording is left out, so listing runs does not load their
// recordings.
const char* const kColumns =
    "id, race_date, version, name, distance, day_reached, cars, time_ms, frames, ending,"
    " digest, created";

// Leaves rank unset, since it is no column: top fills it from the row's position, the others
// through rankIn.
Run fromRow(const pqxx::row& row) {
    Run r;
    r.id = row[0].as<long>();
    r.date = row[1].as<std::string>();
    r.version = row[2].as<std::string>();
    r.name = row[3].as<std::string>();
    r.distance = row[4].as<int>();
    r.day = row[5].as<int>();
    r.cars = row[6].as<int>();
    r.timeMs = row[7].as<long>();
    r.frames = row[8].as<long>();
    r.end = row[9].as<std::string>();
    r.digest = row[10].as<std::string>();
    r.created = row[11].as<long>();
    return r;
}

// The rank is one more than the number of runs of that date that come before r. The tests must
// give the same order as ORDER BY in top and bestOf. With equal distances, times 50000 (id 9),
// 52000 (id 3) and 52000 (id 7) rank 1, 2 and 3.
int rankIn(pqxx::transaction_base& t, const Run& r) {
    const pqxx::result res = t.exec_params(
        "SELECT 1 + COUNT(*) FROM runs WHERE race_date = $1 AND (distance > $2 OR (distance = $2 AND"
        " (time_ms < $3 OR (time_ms = $3 AND id < $4))))",
        r.date, r.distance, r.timeMs, r.id);
    return res[0][0].as<int>();
}

// Each method hands its database work to with as a lambda, which gets a connection no other thread
// is using and returns finished values, not rows.
class PgStore final : public Store {
public:
    // Slots begin without a connection and with opens them on first use. Making the table uses one
    // at once, so an unreachable database throws StoreError here. A count below 1 still gives one
    // slot.
    PgStore(const std::string& conninfo, int connections) : conninfo_(conninfo) {
        for (int i = 0; i < std::max(1, connections); ++i) slots_.push_back(std::make_unique<Slot>());
        with([](pqxx::connection& c) {
            pqxx::work w(c);
            // Must come first in this transaction. The lock is held until commit or rollback, so a
            // second board waits here and then finds the table and indexes made.
            w.exec("SELECT pg_advisory_xact_lock(380038)");
            w.exec(
                "CREATE TABLE IF NOT EXISTS runs ("
                " id BIGSERIAL PRIMARY KEY,"
                " race_date TEXT NOT NULL, version TEXT NOT NULL, name TEXT NOT NULL,"
                " distance INTEGER NOT NULL, day_reached INTEGER NOT NULL, cars INTEGER NOT NULL,"
                " time_ms BIGINT NOT NULL, frames BIGINT NOT NULL, ending TEXT NOT NULL,"
                " digest TEXT NOT NULL, recording BYTEA NOT NULL, created BIGINT NOT NULL,"
                " UNIQUE (race_date, digest))");
            // After the fixed date, the columns follow top's ORDER BY, so the best rows can be
            // read straight from the index.
            w.exec("CREATE INDEX IF NOT EXISTS runs_board ON runs (race_date, distance DESC, time_ms, id)");
            w.exec("CREATE INDEX IF NOT EXISTS runs_name ON runs (race_date, name)");
            w.commit();
            return 0;
        });
    }

    // A recording already kept for that date is not written again: the caller gets the kept row,
    // with its first id, name and created time.
    Run add(const Run& in, const std::string& recording, bool& inserted) override {
        return with([&](pqxx::connection& c) {
            Run r = in;
            r.created = static_cast<long>(std::time(nullptr));
            pqxx::work w(c);
            // On a conflict RETURNING gives no row, which is how inserted becomes false. If the
            // connection breaks in the read below, the second pass meets its own row here and adds
            // nothing twice.
            const pqxx::result ins = w.exec_params(
                "INSERT INTO runs (race_date, version, name, distance, day_reached, cars, time_ms, frames, ending,"
                " digest, recording, created) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)"
                " ON CONFLICT (race_date, digest) DO NOTHING RETURNING id",
                r.date, r.version, r.name, r.distance, r.day, r.cars, r.timeMs, r.frames, r.end, r.digest,
                pqxx::binarystring(recording), r.created);
            w.commit();
            inserted = !ins.empty();
            // A new transaction after the commit also sees a row that another board process
            // committed first.
            pqxx::work q(c);
            const pqxx::result got =
                q.exec_params(std::string("SELECT ") + kColumns + " FROM runs WHERE race_date = $1 AND digest = $2",
                              r.date, r.digest);
            // Reached when the row is removed between the commit and this read.
            if (got.empty()) throw StoreError("the run just written is not there");
            Run out = fromRow(got[0]);
            out.rank = rankIn(q, out);
            q.commit();
            return out;
        });
    }

    std::vector<Run> top(const std::string& date, int n) override {
        return with([&](pqxx::connection& c) {
            pqxx::read_transaction t(c);
            const pqxx::result res = t.exec_params(
                std::string("SELECT ") + kColumns +
                    " FROM runs WHERE race_date = $1 ORDER BY distance DESC, time_ms ASC, id ASC LIMIT $2",
                date, n);
            std::vector<Run> out;
            for (const auto& row : res) {
                out.push_back(fromRow(row));
                // The size after push_back is the row's place in the sorted list, so no count per
                // row is needed.
                out.back().rank = static_cast<int>(out.size());
            }
            return out;
        });
    }

    int count(const std::string& date) override {
        return with([&](pqxx::connection& c) {
            pqxx::read_transaction t(c);
            return t.exec_params("SELECT COUNT(*) FROM runs WHERE race_date = $1", date)[0][0].as<int>();
        });
    }

    std::optional<Run> find(long id) override {
        return with([&](pqxx::connection& c) -> std::optional<Run> {
            pqxx::read_transaction t(c);
            const pqxx::result res = t.exec_params(std::string("SELECT ") + kColumns + " FROM runs WHERE id = $1", id);
            if (res.empty()) return std::nullopt;
            Run r = fromRow(res[0]);
            r.rank = rankIn(t, r);
            return r;
        });
    }

    // The name must match exactly, so callers pass it in the form cleanName gives.
    std::optional<Run> bestOf(const std::string& date, const std::string& name) override {
        return with([&](pqxx::connection& c) -> std::optional<Run> {
            pqxx::read_transaction t(c);
            const pqxx::result res = t.exec_params(std::string("SELECT ") + kColumns +
                                                       " FROM runs WHERE race_date = $1 AND name = $2"
                                                       " ORDER BY distance DESC, time_ms ASC, id ASC LIMIT 1",
                                                   date, name);
            if (res.empty()) return std::nullopt;
            Run r = fromRow(res[0]);
            r.rank = rankIn(t, r);
            return r;
        });
    }

    std::optional<std::string> recording(long id) override {
        return with([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::read_transaction t(c);
            const pqxx::result res = t.exec_params("SELECT recording FROM runs WHERE id = $1", id);
            if (res.empty()) return std::nullopt;
            return pqxx::binarystring(res[0][0]).str();
        });
    }

    bool remove(long id) override {
        return with([&](pqxx::connection& c) {
            pqxx::work w(c);
            // RETURNING gives a row only when one was deleted, which tells a removed run from an
            // unknown id.
            const pqxx::result res = w.exec_params("DELETE FROM runs WHERE id = $1 RETURNING id", id);
            w.commit();
            return !res.empty();
        });
    }

private:
    // A mutex cannot be moved, so the vector holds Slots by pointer. conn is touched only while
    // lock is held.
    struct Slot {
        std::mutex lock;
        std::unique_ptr<pqxx::connection> conn;
    };

    // Runs f on a free connection, opening it when needed; a connection that broke is
    // opened again and f tried once more (every write here can safely run twice).
    template <class F> auto with(F f) -> decltype(f(std::declval<pqxx::connection&>())) {
        // Takes the first free slot. When all are busy it waits on one chosen in turn, so waiters
        // spread out: with 3 slots, next_ at 5 picks slot 2.
        Slot* slot = nullptr;
        for (auto& s : slots_)
            if (s->lock.try_lock()) {
                slot = s.get();
                break;
            }
        if (!slot) {
            slot = slots_[next_++ % slots_.size()].get();
            slot->lock.lock();
        }
        // Both paths above already hold the lock, so the guard only takes over releasing it, on
        // return or on a throw.
        std::lock_guard<std::mutex> g(slot->lock, std::adopt_lock);
        // A retry runs f from its start, so the lambdas must not count on running once.
        for (int attempt = 0;; ++attempt) {
            try {
                if (!slot->conn || !slot->conn->is_open()) slot->conn = std::make_unique<pqxx::connection>(conninfo_);
                return f(*slot->conn);
            } catch (const pqxx::broken_connection& e) {
                slot->conn.reset();
                if (attempt >= 1) throw StoreError(std::string("PostgreSQL is not reachable: ") + e.what());
            } catch (const StoreError&) {
                throw;
            } catch (const std::exception& e) {
                // Other failures, such as an SQL error, are not retried. They become StoreError,
                // the one type callers need to catch.
                throw StoreError(e.what());
            }
        }
    }

    std::string conninfo_;
    // Filled in the constructor and not resized after it, so with can walk it without a lock.
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<size_t> next_{0};
};

}  // namespace

std::unique_ptr<Store> openPostgres(const std::string& conninfo, int connections) {
    return std::make_unique<PgStore>(conninfo, connections);
}

// The prefix decides, with sqlite: tested first, so a file path holding an equals sign is not
// taken for a libpq conninfo.
std::unique_ptr<Store> openStore(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string path = url.substr(7);
        if (path.empty()) throw StoreError("sqlite: needs a file, for example sqlite:/var/lib/overtake-board/runs.db");
        return openSqlite(path, connections);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0 || url.find('=') != std::string::npos)
        return openPostgres(url, connections);
    throw StoreError("--db needs sqlite:PATH, postgresql://... or a libpq conninfo (host=... dbname=...)");
}

}  // namespace board
