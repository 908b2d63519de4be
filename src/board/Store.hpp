// Where the board keeps its runs: SQLite (one file, the default) or PostgreSQL (a store
// several board processes share). Every write is committed before it returns, so a run the
// board answered "accepted" survives a crash of the board the moment after.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct Run {
    long id = 0;
    std::string date;  // YYYY-MM-DD (UTC)
    std::string version;
    std::string name;
    int distance = 0, day = 0, cars = 0;
    long timeMs = 0, frames = 0;
    std::string end;  // "lost" or "given up"
    std::string digest;  // SHA-256 of the recording, hex
    long created = 0;  // seconds since 1970 (UTC)
    int rank = 0;  // filled by the queries that rank
};

// The store cannot be reached or refused a statement: the request fails, the board goes on.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A board is ordered by distance (longest first), then by time (quickest first), then by
// who came first.
class Store {
public:
    virtual ~Store() = default;
    // Adds a run with its recording (gzip-compressed), committed. A recording already on that date's board
    // (a client sending again after a lost answer) is not added twice: the run on the
    // board is returned, with inserted false.
    virtual Run add(const Run& run, const std::string& recording, bool& inserted) = 0;
    virtual std::vector<Run> top(const std::string& date, int n) = 0;
    virtual int count(const std::string& date) = 0;
    // A run with its rank on its date's board.
    virtual std::optional<Run> find(long id) = 0;
    // The best run of that name on that date, with its rank.
    virtual std::optional<Run> bestOf(const std::string& date, const std::string& name) = 0;
    // The run's recording, gzip-compressed.
    virtual std::optional<std::string> recording(long id) = 0;
    virtual bool remove(long id) = 0;
};

// "sqlite:PATH", "postgresql://..." / "postgres://..." or a libpq conninfo ("host=... dbname=...").
std::unique_ptr<Store> openStore(const std::string& url, int connections);
std::unique_ptr<Store> openSqlite(const std::string& path, int readers);
std::unique_ptr<Store> openPostgres(const std::string& conninfo, int connections);

}  // namespace board
