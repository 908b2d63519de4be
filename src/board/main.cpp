// overtake-board's command line: flags, each also an environment variable
// (--db URL or OVERTAKE_BOARD_DB=URL), --help, --version, and --verify (one replay).
#include "board/Board.hpp"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifndef OT_VERSION
// A build that defines OT_VERSION overrides this. The value is printed by --version and is also
// handed to the verifier as the game version it replays, so it decides more than a label.
#define OT_VERSION "0.0.0"
#endif

namespace {

using board::Config;

// The whole string must be a number: "10x" stops std::stod at n = 2 of 3 characters and is
// refused. Empty or overflowing text makes std::stod throw, which the catch turns into false, and
// NaN fails the range comparisons.
bool number(const std::string& v, double lo, double hi, double& out) {
    try {
        size_t n = 0;
        out = std::stod(v, &n);
        return n == v.size() && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

// The range is checked on the double before the cast, so each caller's bounds must fit T. For an
// integer T the cast drops the fraction: "2.9" becomes 2. On failure out keeps its old value.
template <class T> bool setNumber(const std::string& v, double lo, double hi, T& out) {
    double d = 0;
    if (!number(v, lo, hi, d)) return false;
    out = static_cast<T>(d);
    return true;
}

// One option of the command line. A null arg marks a switch that takes no value. set stores the
// value in the Config and returns false to refuse it, which ends the program in main.
struct Flag {
    const char* name;
    const char* arg;
    const char* help;
    bool (*set)(Config& c, const std::string& v);
};

// The single list behind the environment pass, the flag pass and the help text, so a new option
// needs just an entry here. Text options assign first and then test for empty, so "--db=" is
// refused.
const Flag kFlags[] = {
    {"--listen", "ADDR:PORT", "where to listen (default 127.0.0.1:8080; [::]:8080 for IPv6)",
     [](Config& c, const std::string& v) { return !(c.listen = v).empty(); }},
    {"--db", "URL", "the store: sqlite:PATH (default sqlite:overtake-board.db),\npostgresql://... or a libpq conninfo",
     [](Config& c, const std::string& v) { return !(c.db = v).empty(); }},
    {"--site", "DIR", "serve the web build's site from DIR (build-web/site)",
     [](Config& c, const std::string& v) { return !(c.site = v).empty(); }},
    {"--data", "DIR", "the game's data (scenes, assets) the replays use",
     [](Config& c, const std::string& v) { return !(c.dataDir = v).empty(); }},
    {"--admin-token-file", "FILE", "the admin token that may remove runs (or\n$OVERTAKE_BOARD_ADMIN_TOKEN)",
     [](Config& c, const std::string& v) { return !(c.adminTokenFile = v).empty(); }},
    {"--threads", "N", "connections served at once (default 64)",
     [](Config& c, const std::string& v) { return setNumber(v, 2, 4096, c.threads); }},
    {"--verifiers", "N", "replays run at once (default 4)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 256, c.verifiers); }},
    {"--queue", "N", "runs that may wait for a replay (default 64)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 100000, c.queue); }},
    {"--db-connections", "N", "connections to the store (default 4)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 256, c.dbConnections); }},
    {"--days-back", "N", "past dates that still take runs (default 7)",
     [](Config& c, const std::string& v) { return setNumber(v, 0, 366, c.daysBack); }},
    {"--rate", "R", "requests a second per client address (default 50; 0: no limit)",
     [](Config& c, const std::string& v) {
         // The burst follows the rate at two seconds' worth, with a floor of 1: a rate of 50 gives
         // 100, a rate of 0.2 gives 1. The comma expression makes the lambda return true once the
         // rate itself was accepted.
         return setNumber(v, 0, 1e6, c.rate) && ((c.burst = std::max(1.0, 2 * c.rate)), true);
     }},
    {"--submits", "N", "runs a minute per client address (default 6; 0: no limit)",
     [](Config& c, const std::string& v) {
         // Here the burst is one minute's worth, again at least 1: 6 submits a minute allow 6 at
         // once.
         return setNumber(v, 0, 1e6, c.submitsPerMinute) && ((c.submitBurst = std::max(1.0, c.submitsPerMinute)), true);
     }},
    {"--connections-per-client", "N", "connections one address may hold (default 16)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 100000, c.connectionsPerClient); }},
    {"--trusted-proxy", "ADDR",
     "a reverse proxy in front (TLS): its X-Forwarded-For\nnames the client; nobody else's is read",
     [](Config& c, const std::string& v) { return !(c.trustedProxy = v).empty(); }},
    {"--request-seconds", "S",
     "time a client has to send a request's head and body\n(default 10; a second more per 64 KB of body)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 3600, c.requestSeconds); }},
    {"--max-bytes", "N", "largest recording taken, in bytes (default 8388608)",
     [](Config& c, const std::string& v) { return setNumber(v, 1024, 1e9, c.verifier.limits.bytes); }},
    {"--max-frames", "N", "longest recording taken, in frames (default 216000, an hour)",
     [](Config& c, const std::string& v) { return setNumber(v, 60, 1e9, c.verifier.limits.frames); }},
    {"--verify-cpu", "S", "CPU seconds a replay may use (default 10)",
     [](Config& c, const std::string& v) { return setNumber(v, 1, 3600, c.verifier.cpuSeconds); }},
    {"--verify-memory", "MB", "memory a replay may use (default 512)",
     [](Config& c, const std::string& v) { return setNumber(v, 64, 65536, c.verifier.memoryMb); }},
    {"--quiet", nullptr, "no line per request", [](Config& c, const std::string&) { return c.quiet = true; }},
};

// Skips the leading "--", so every name in kFlags must start with it: --db-connections becomes
// OVERTAKE_BOARD_DB_CONNECTIONS.
std::string envName(const char* flag) {
    std::string s = "OVERTAKE_BOARD_";
    for (const char* p = flag + 2; *p; ++p) s += *p == '-' ? '_' : static_cast<char>(std::toupper(*p));
    return s;
}

std::string usage() {
    std::string s =
        "Usage: overtake-board [OPTION]...\n"
        "The daily race's board: serves the web game and a JSON API, verifies every run by\n"
        "replaying it, keeps the runs in SQLite or PostgreSQL.\n\n";
    for (const Flag& f : kFlags) {
        std::string left = std::string("  ") + f.name + (f.arg ? std::string(" ") + f.arg : "");
        // Pads the left column to 30 characters; a longer entry still gets one space before its
        // help.
        left.resize(std::max<size_t>(30, left.size() + 1), ' ');
        std::string help = f.help;
        // Indents the continuation lines of a help text to the same column. The search resumes at
        // nl + 31, just past the newline and the 30 spaces inserted after it.
        for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 31))
            help.insert(nl + 1, 30, ' ');
        s += left + help + "\n";
    }
    s += "  --verify                    replay one recording from stdin and print its verdict\n"
         "  --help                      show this help and exit\n"
         "  --version                   show the version and exit\n\n"
         "Every option is also read from the environment: --db from OVERTAKE_BOARD_DB, --max-bytes\n"
         "from OVERTAKE_BOARD_MAX_BYTES, and so on; a flag wins over its variable.\n";
    return s;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string selfPath() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero; asking for one byte less than the buffer holds leaves
    // room for the one added below.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

// Tries the folder beside the binary first, then two shared folders of an installed tree, and
// takes the first that holds scenes/. The fallback is relative to the working directory; main
// still checks it before serving.
std::string findData(const std::string& exe) {
    const std::string dir = exe.substr(0, exe.rfind('/'));
    for (const std::string& cand : {dir + "/data", dir + "/../share/overtake-board", dir + "/../share/games/overtake"})
        if (isDir(cand + "/scenes")) return cand;
    return "data";
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for before anything else, wherever it stands: the child's own options, such as
    // --seed, are not in kFlags and would be refused as unknown below.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--verify") return board::runVerifyChild(argc, argv);
    Config cfg;
    // Half the hardware threads, kept between 1 and 4: 16 threads give 4, 2 give 1.
    // hardware_concurrency may return 0 when it can't tell, which also ends up as 1. Set before
    // the options are read, so that they can replace it.
    cfg.verifiers = std::max(1, std::min(4, static_cast<int>(std::thread::hardware_concurrency()) / 2));
    auto fail = [](const std::string& msg) {
        std::cerr << "overtake-board: " << msg << "\nTry 'overtake-board --help' for more information.\n";
        return 2;
    };
    // The environment first, then the flags over it.
    for (const Flag& f : kFlags) {
        const std::string env = envName(f.name);
        const char* v = std::getenv(env.c_str());
        // An empty variable counts as unset, so the default stays rather than the setter refusing
        // it.
        if (!v || !*v) continue;
        if (!f.set(cfg, f.arg ? v : "")) return fail("bad value in $" + env);
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], val;
        if (a == "--help" || a == "-h") {
            std::cout << usage();
            return 0;
        }
        if (a == "--version") {
            std::cout << "overtake-board " << OT_VERSION << "\n";
            return 0;
        }
        const size_t eq = a.find('=');
        bool inlineVal = false;
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            val = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineVal = true;
        }
        const Flag* flag = nullptr;
        for (const Flag& f : kFlags)
            if (a == f.name) flag = &f;
        if (!flag) return fail("unknown option '" + std::string(argv[i]) + "'");
        // Without '=' the next argument is the value, whatever it looks like, and ++i keeps the
        // loop from reading it as an option.
        if (flag->arg && !inlineVal) {
            if (i + 1 >= argc) return fail(a + " needs " + flag->arg);
            val = argv[++i];
        }
        if (!flag->set(cfg, val)) return fail("bad value for " + a + ": '" + val + "'");
    }
    // The file wins over the environment variable, which is read only when no file is named. Only
    // the file's first line is the token. A file readable by everyone gives a warning and doesn't
    // stop the start.
    if (!cfg.adminTokenFile.empty()) {
        std::ifstream f(cfg.adminTokenFile);
        if (!f) return fail("cannot read the admin token file " + cfg.adminTokenFile);
        std::getline(f, cfg.adminToken);
        struct stat st;
        if (::stat(cfg.adminTokenFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH))
            std::cerr << "overtake-board: the admin token file " << cfg.adminTokenFile
                      << " can be read by every user of this machine (chmod o-r)\n";
    } else if (const char* t = std::getenv("OVERTAKE_BOARD_ADMIN_TOKEN")) {
        cfg.adminToken = t;
    }
    // getline leaves the '\r' of a CRLF file on the token. Trimming comes before the length check,
    // so trailing spaces don't count towards the 16 characters.
    while (!cfg.adminToken.empty() && (cfg.adminToken.back() == '\r' || cfg.adminToken.back() == ' '))
        cfg.adminToken.pop_back();
    // A short token is guessed: better none (removing is then refused).
    if (!cfg.adminToken.empty() && cfg.adminToken.size() < 16)
        return fail("the admin token needs 16 characters or more");
    ::unsetenv("OVERTAKE_BOARD_ADMIN_TOKEN");  // no replay child inherits it

    // The replay children run this same binary. The path must be set before the next line, which
    // searches for the data relative to it.
    cfg.verifier.program = selfPath();
    cfg.verifier.dataDir = cfg.dataDir.empty() ? findData(cfg.verifier.program) : cfg.dataDir;
    cfg.verifier.version = OT_VERSION;
    // Checked once at start, so a wrong folder fails here with a clear message instead of in the
    // replays.
    if (!isDir(cfg.verifier.dataDir + "/scenes"))
        return fail("no game data in " + cfg.verifier.dataDir + " (--data DIR: the folder with scenes/ and assets/)");
    return board::serve(cfg);
}
