/*
 * Turns the command line into an Options, sets up the engine and hands over to the headless driver
 * or the window. runApp wraps runGame, which parses the flags, finds the data folder, seeds the
 * random numbers and opens the kept settings before a run starts. One table of flags feeds both
 * the help text and the parser. For recordings, sessionHeader gathers the version, seed, scene and
 * settings, readSession takes the same four back and checks them, and replayFeed then supplies the
 * screen size, events and time of a frame. A bad command line or script ends with status 2, lack
 * of memory with 1.
 */
#include "app/App.hpp"
#include "app/daily/BoardLink.hpp"
#include "app/Parse.hpp"

#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "platform/Engine.hpp"
#include "platform/Kept.hpp"
#include "platform/SceneLoader.hpp"
#include "state/Guardados.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#ifndef OT_VERSION
// A build that defines no OT_VERSION calls itself 0.0.0, so two such builds pass each other's
// recordings through the version check in readSession.
#define OT_VERSION "0.0.0"
#endif

namespace ot {

// A const at namespace scope is private to its source file unless it was declared extern first;
// the declaration in App.hpp is what lets other sources link to this one.
const char* const kIntroScene = "TelaIntro";

const char* gameVersion() { return OT_VERSION; }

// lastFrame matters only to Last; the other modes decide from the frame number alone, so they do
// not depend on how long the run is.
bool DumpSpec::wants(long frame, long lastFrame) const {
    switch (mode) {
        case None: return false;
        case All: return true;
        case Last: return frame == lastFrame;
        // Frame 0 counts: with every = 10 this picks 0, 10, 20 and so on. The fields are public,
        // so the test for a positive step guards the remainder against division by zero.
        case Every: return every > 0 && frame % every == 0;
        case List:
            for (long f : frames)
                if (f == frame) return true;
            return false;
    }
    return false;
}

// Clears out first, so nothing of an earlier spec survives, and fills it as it reads: after a
// false return it may hold half a spec and must not be used.
bool DumpSpec::parse(const std::string& s, DumpSpec& out) {
    out = DumpSpec{};
    if (s == "all") out.mode = All;
    else if (s == "last") out.mode = Last;
    else if (s.rfind("every:", 0) == 0) {
        out.mode = Every;
        try {
            size_t n = 0;
            out.every = std::stol(s.substr(6), &n);
            // stol stops at the first character it cannot use, so n is compared with what follows
            // the 6 characters of "every:". For "every:10x" n is 2 but 3 characters follow, and
            // the spec is refused. An empty or too large number throws and is refused by the
            // catch.
            if (n != s.size() - 6 || out.every <= 0) return false;
        } catch (...) {
            return false;
        }
    } else {
        out.mode = List;
        std::stringstream ss(s);
        std::string part;
        // "0,10,300" gives the frames 0, 10 and 300. In "0,,10" the empty middle part makes stol
        // throw, so the list is refused; a comma at the very end yields no further part and is
        // accepted.
        while (std::getline(ss, part, ',')) {
            try {
                size_t n = 0;
                long f = std::stol(part, &n);
                if (n != part.size() || f < 0) return false;
                out.frames.push_back(f);
            } catch (...) {
                return false;
            }
        }
        // An empty spec produces no parts and would otherwise pass as a list that selects nothing.
        if (out.frames.empty()) return false;
    }
    return true;
}

namespace {
// Equal text counts as the same path even if nothing exists there yet. Otherwise device and inode
// decide, which sees through links and different spellings such as "a" and "./a". If either file
// cannot be examined the answer is false, as for a recording that is still to be created.
bool samePath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// One row per flag: the help text and the parsing come from the same place, so a new flag
// is one row. `needs` is null for a flag without a value, else what the value is (for the
// message when it is missing); `set` returns false with a message in error on a bad value.
struct Flag {
    const char* name;
    const char* arg;  // shown in the help after the name
    const char* needs;  // null: takes no value
    const char* help;  // lines after the first start with '\n'
    // A plain function pointer, so the lambdas in the table must capture nothing and reach their
    // target through o. Switches return the value of their own assignment, which is true and so
    // also means success.
    bool (*set)(Options& o, const std::string& val, std::string& error);
    bool sub = false;  // indented under the flag above it in the help
    bool repeatable = false;  // else a second one is refused
};

// The order here is the order in the help. A row marked sub is printed indented under what stands
// above it, so the sub rows have to stay behind --headless.
const Flag kFlags[] = {
    {"--scene", "NAME", "a scene name", "start in scene NAME instead of the intro",
     [](Options& o, const std::string& v, std::string& e) {
         if (!validSceneName(v)) {
             e = "bad scene name '" + v + "'";
             return false;
         }
         o.scene = v;
         return true;
     }},
    {"--fullscreen", nullptr, nullptr, "start in borderless fullscreen",
     [](Options& o, const std::string&, std::string&) { return o.fullscreen = true; }},
    {"--windowed", nullptr, nullptr, "start in a window (the default)",
     [](Options& o, const std::string&, std::string&) { return o.windowed = true; }},
    {"--data", "DIR", "a folder", "read scenes and assets from DIR",
     [](Options& o, const std::string& v, std::string&) {
         o.dataDir = v;
         return true;
     }},
    {"--stats", nullptr, nullptr, "print frame time and draw calls once a second",
     [](Options& o, const std::string&, std::string&) { return o.stats = true; }},
    {"--autopilot", nullptr, nullptr,
     "the autopilot drives the race (the default scene); in a\nwindow any key, click, touch or pad button takes over",
     [](Options& o, const std::string&, std::string&) { return o.autopilot = true; }},
    {"--profile", "DIR", "a folder",
     "keep settings and records in DIR (also $OVERTAKE_PROFILE;\ndefault ~/.config/overtake, ~/.local/share/overtake)",
     [](Options& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--profile needs a folder";
             return false;
         }
         o.profileDir = v;
         return true;
     }},
    {"--headless", nullptr, nullptr, "run without a window or audio device:",
     [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
    {"--frames", "N", "a number", "run frames 0 to N-1 (default 60)",
     [](Options& o, const std::string& v, std::string& e) {
         long n = 0;
         if (!parseLong(v, n) || n < 0) {
             e = "--frames needs a whole number of frames";
             return false;
         }
         o.frames = n;
         // framesGiven tells an explicit --frames 60 from the default of 60, a difference that
         // counts when a recording brings its own length.
         return o.framesGiven = true;
     },
     true},
    {"--dt", "S", "seconds", "fixed frame time in seconds (default 1/60)",
     [](Options& o, const std::string& v, std::string& e) {
         try {
             size_t n = 0;
             o.dt = std::stof(v, &n);
             // Written as !(dt >= 0) because stof accepts "nan", and NaN fails each comparison: dt
             // < 0 would let it through. The throw sends range errors to the same message as
             // unreadable text. A frame time of 0 is allowed.
             if (n != v.size() || !(o.dt >= 0) || o.dt > 10) throw 0;
         } catch (...) {
             e = "--dt needs a frame time in seconds (0 to 10)";
             return false;
         }
         return true;
     },
     true},
    {"--seed", "N", "a number", "random seed (default 1)",
     [](Options& o, const std::string& v, std::string& e) {
         long n = 0;
         // The upper limit is the largest 32-bit value, so the cast to unsigned below keeps the
         // number as typed.
         if (!parseLong(v, n) || n < 0 || n > 0xFFFFFFFFL) {
             e = "--seed needs a whole number";
             return false;
         }
         o.seed = static_cast<unsigned>(n);
         return o.seedGiven = true;
     },
     true},
    {"--screen", "WxH", "WxH", "screen size in pixels (default 1280x720)",
     [](Options& o, const std::string& v, std::string& e) {
         long w = 0, h = 0;
         const size_t x = v.find('x');
         // "800x600" splits at index 3 into "800" and "600". The missing separator is tested
         // first, since x + 1 would wrap to 0 if x were npos. The limit of 16384 keeps both casts
         // to int exact.
         if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 1 ||
             h < 1 || w > 16384 || h > 16384) {
             e = "--screen needs WIDTHxHEIGHT, for example 1280x720";
             return false;
         }
         o.width = static_cast<int>(w);
         o.height = static_cast<int>(h);
         return o.screenGiven = true;
     },
     true},
    {"--dpi", "N", "dots per inch", "screen density the GUI scales by (default 96)",
     [](Options& o, const std::string& v, std::string& e) {
         try {
             size_t n = 0;
             o.dpi = std::stof(v, &n);
             // The same form as for --dt: the negated comparison also turns away NaN, and the
             // throw shares the message with unreadable numbers.
             if (n != v.size() || !(o.dpi >= 24) || o.dpi > 1200) throw 0;
         } catch (...) {
             e = "--dpi needs the screen density in dots per inch (24 to 1200)";
             return false;
         }
         return true;
     },
     true},
    {"--insets", "L,T,R,B", "four pixel counts", "the screen's edges no control may use: notch, gesture strips",
     [](Options& o, const std::string& v, std::string& e) {
         long n[4] = {0, 0, 0, 0};
         size_t at = 0;
         for (int i = 0; i < 4; ++i) {
             // The first three numbers end at a comma, the fourth at the end of the text. For
             // "0,0,0,48" the commas are at 1, 3 and 5, so the last piece starts at 6 and is "48".
             // With fewer than three commas find returns npos and the value is refused.
             const size_t comma = i < 3 ? v.find(',', at) : v.size();
             if (comma == std::string::npos || !parseLong(v.substr(at, comma - at), n[i]) || n[i] < 0 || n[i] > 4096) {
                 e = "--insets needs four pixel counts LEFT,TOP,RIGHT,BOTTOM, for example 0,0,0,48";
                 return false;
             }
             at = comma + 1;
         }
         // Copied only after the four numbers have passed, so a refused value leaves the insets as
         // they were.
         for (int i = 0; i < 4; ++i) o.insets[i] = static_cast<int>(n[i]);
         return true;
     },
     true},
    {"--tilt-sensor", nullptr, nullptr,
     "as on a phone with a motion sensor: the options screen\noffers tilt steering (an input script's tilt lines lean it)",
     [](Options& o, const std::string&, std::string&) { return o.tiltSensor = true; },
     true},
    {"--input", "FILE", "a file", "input script (see README)",
     [](Options& o, const std::string& v, std::string&) {
         o.inputFile = v;
         return true;
     },
     true},
    {"--dump", "SPEC", "a frame list", "all, last, F1,F2,... or every:K; JSON Lines on stdout",
     [](Options& o, const std::string& v, std::string& e) {
         if (DumpSpec::parse(v, o.dump)) return true;
         e = "--dump needs all, last, a list of frames (0,10,300) or every:K";
         return false;
     },
     true},
    {"--screenshot", "F:PATH", "FRAME:PATH.png", "render frame F offscreen to PATH.png (repeatable)",
     [](Options& o, const std::string& v, std::string& e) {
         const size_t c = v.find(':');
         long f = 0;
         // Only the first colon splits, so the path may contain more of them. The last test
         // refuses "300:", which names no file.
         if (c == std::string::npos || !parseLong(v.substr(0, c), f) || f < 0 || c + 1 >= v.size()) {
             e = "--screenshot needs FRAME:PATH.png";
             return false;
         }
         // The flag may be repeated, but a frame can be named once only; the list stays in the
         // order given.
         for (auto& [g, path] : o.screenshots)
             if (g == f) {
                 e = "two screenshots of frame " + std::to_string(f) + " (" + path + " and " + v.substr(c + 1) + ")";
                 return false;
             }
         o.screenshots.emplace_back(f, v.substr(c + 1));
         return true;
     },
     true, true},
    {"--record", "FILE", "a file", "write this session (seed, frame times, input) to FILE",
     [](Options& o, const std::string& v, std::string&) {
         o.recordFile = v;
         return true;
     }},
    {"--replay", "FILE", "a file",
     "play a recorded session back, frame-exact (with --headless\nit runs the recorded frames unless --frames is given)",
     [](Options& o, const std::string& v, std::string&) {
         o.replayFile = v;
         return true;
     }},
    {"--board", "URL", "an address",
     "the day's board (http:// or https://), instead of the\none the settings name (\"board\")",
     [](Options& o, const std::string& v, std::string& e) {
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
             e = "--board needs an http:// or https:// address";
             return false;
         }
         o.boardUrl = v;
         return true;
     }},
    {"--help", nullptr, nullptr, "show this help and exit",
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
    {"--version", nullptr, nullptr, "show the version and exit",
     [](Options& o, const std::string&, std::string&) { return o.version = true; }},
};

const Flag* findFlag(const std::string& name) {
    // Both spellings lead to the same row, so -h needs none of its own and stays out of the help.
    if (name == "-h") return findFlag("--help");
    for (const Flag& f : kFlags)
        if (name == f.name) return &f;
    return nullptr;
}
}  // namespace

std::string usage() {
    std::string s =
        "Usage: overtake [OPTION]...\n"
        "A pseudo-3D day race: overtake the day's quota of cars before the scenery runs out.\n"
        "\n";
    constexpr size_t kColumn = 26;
    for (const Flag& f : kFlags) {
        std::string left = std::string(f.sub ? "    " : "  ") + f.name + (f.arg ? std::string(" ") + f.arg : "");
        // Pads the left part to 26 characters: "  --scene NAME" has 14 and gets 12 spaces. A
        // longer one still gets a single space, so it never runs into its help text.
        left.resize(std::max(kColumn, left.size() + 1), ' ');
        std::string help = f.help;
        // Indents the further lines of a help text to the same column. The search resumes at nl +
        // 27, just past the newline and the 26 spaces put in, at the first character of the next
        // line.
        for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + kColumn + 1))
            help.insert(nl + 1, kColumn, ' ');
        s += left + help + "\n";
    }
    s += "\n"
         "Keys (gamepad; touch):\n"
         "  W or Up                 accelerate (right trigger or A; the up arrow)\n"
         "  S or Down               brake, reverse (left trigger or B; the down arrow)\n"
         "  A D or Left Right       steer (d-pad or left stick; the left and right arrows)\n"
         "  Escape or P             pause (Start); Start also resumes\n"
         "  menus                   arrows or d-pad move, Enter or A presses, Escape or B goes back\n"
         "  pause panel             arrows or d-pad move, Left Right change, Enter or A presses\n"
         "  options screen          Tab, Shift+Tab (shoulders, d-pad up/down) reach menu and settings\n"
         "  board's name            reached as a button: keys type at once (Enter, Escape leave);\n"
         "                          pad A edits in place (d-pad turns and moves, A keeps, B cancels)\n"
         "  F11 or Alt+Enter        fullscreen on and off\n";
    return s;
}

// Checks flags one by one in the order given, then the combinations, which need the complete set.
// A failure can leave o partly filled. A flag that is wrong is reported even beside --help, since
// runGame looks at help only after this succeeds.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<const Flag*> seen;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string val;
        const size_t eq = a.find('=');
        bool inlineVal = false;
        // Accepts "--screen=800x600" as well as two separate words. Only the first '=' splits, so
        // a value may contain others.
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            val = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineVal = true;
        }
        const Flag* f = findFlag(a);
        if (!f) {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
        // "--fullscreen=no" must not mean fullscreen.
        if (!f->needs && inlineVal) {
            error = std::string(f->name) + " takes no value (got '" + argv[i] + "')";
            return false;
        }
        // A flag given twice would quietly take its last value: which one was meant?
        if (!f->repeatable) {
            // The list holds pointers into kFlags, so comparing addresses is enough, and "-h
            // --help" counts as the same flag twice.
            if (std::find(seen.begin(), seen.end(), f) != seen.end()) {
                error = std::string(f->name) + " is given twice";
                return false;
            }
            seen.push_back(f);
        }
        // An inline value counts as given even when it is empty, as in "--profile=", so a setter
        // that cannot use an empty value has to refuse it itself. Otherwise the next word is
        // consumed, and the increment keeps the loop from reading it as a flag.
        if (f->needs && !inlineVal) {
            if (i + 1 >= argc) {
                error = a + " needs " + f->needs;
                return false;
            }
            val = argv[++i];
        }
        if (!f->set(o, val, error)) return false;
    }
    if (!o.replayFile.empty() && !o.inputFile.empty()) {
        error = "--replay and --input cannot be used together";
        return false;
    }
    if (o.autopilot && !o.replayFile.empty()) {
        error = "--autopilot and --replay cannot be used together (a recording holds its keys)";
        return false;
    }
    // An explicit --scene is kept; only an empty one is filled in, before readSession would fall
    // back to the intro.
    if (o.autopilot && o.scene.empty()) o.scene = "PlayCarComum";
    // Recording over the script being read would destroy it before it is played.
    for (const std::string* in : {&o.inputFile, &o.replayFile})
        if (!o.recordFile.empty() && !in->empty() && samePath(o.recordFile, *in)) {
            error = "--record " + o.recordFile + " would overwrite the script it plays";
            return false;
        }
    if (!o.screenshots.empty() && !o.headless) {
        error = "--screenshot works with --headless";
        return false;
    }
    return true;
}

static bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first match wins: the flag, a non-empty variable, then the folders around the binary. The
// flag and the variable are taken without looking whether the folder exists; the candidates count
// only if they hold a scenes folder. The last resort is "data" relative to the working directory.
std::string findDataDir(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("OVERTAKE_DATA"); env && *env) return env;
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for it. If the link cannot be
    // read n is -1 and the search around the binary is skipped.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        std::string exe(buf);
        std::string dir = exe.substr(0, exe.rfind('/'));
        for (const std::string& cand :
             {dir + "/data", dir + "/../share/games/overtake", dir + "/../share/overtake", dir + "/../data"})
            if (isDir(cand + "/scenes")) return cand;
    }
    return "data";
}

std::unique_ptr<BoardLink> boardLink(const Options& opt) {
    return makeHttpBoardLink(opt.boardUrl.empty() ? guardados::boardUrl() : opt.boardUrl);
}

void openKept(Engine& engine, const Options& opt) {
    // Headless runs are tests and replays: they keep nothing unless told where. A replay
    // reproduces a session: it neither reads nor changes the player's own.
    if (!opt.replayFile.empty()) return;
    const KeptFolders f = keptFolders(opt.profileDir, !opt.headless);
    // Settings and records go together: unless both folders are known no store is opened.
    if (f.config.empty() || f.data.empty()) return;
    engine.openKept(std::make_unique<FolderStore>(f.config, f.data));
}

int readSession(Engine& engine, const Options& opt, InputScript& script, Session& session, std::ostream& err) {
    session = Session{};
    // The values from the flags go in first, so an input script, or no file at all, needs nothing
    // more; a recording may replace them further down.
    session.seed = opt.seed;
    session.scene = opt.scene.empty() ? kIntroScene : opt.scene;
    const bool replay = !opt.replayFile.empty();
    const std::string& file = replay ? opt.replayFile : opt.inputFile;
    if (file.empty()) return 0;
    try {
        script = InputScript::load(file, replay);
    } catch (const std::bad_alloc&) {
        err << "overtake: " << file << ": out of memory while reading it\n";
        return 1;
    } catch (const std::exception& e) {
        err << "overtake: " << file << ": " << e.what() << "\n";
        return 2;
    }
    // A plain input script supplies events only: its version, seed, scene and settings are not
    // looked at.
    if (!replay) return 0;
    if (!script.cutNote().empty()) err << "overtake: " << file << ": " << script.cutNote() << "\n";
    // Another version may step the game differently: a replay that cannot be exact is refused.
    if (!script.version().empty() && script.version() != OT_VERSION) {
        err << "overtake: " << file << ": recorded by overtake " << printable(script.version()) << "; this is overtake "
            << OT_VERSION << ", which cannot replay it exactly\n";
        return 2;
    }
    // The flags win over the recording. This asks seedGiven and not the value, because runGame may
    // have put the clock's time into opt.seed, and that must not displace the recorded seed.
    if (!opt.seedGiven) script.seed(session.seed);
    if (opt.scene.empty() && !script.scene().empty()) session.scene = script.scene();
    if (!script.settings().empty()) {
        std::string why, notes;
        if (!guardados::readSettings(script.settings(), engine.input, why, notes)) {
            err << "overtake: " << file << ": the recorded settings are " << why << "\n";
            return 2;
        }
    }
    return 0;
}

// The returned function holds references to script and engine, so both must outlive it.
std::function<float(long, Input&)> replayFeed(const InputScript& script, Engine& engine) {
    return [&script, &engine](long frame, Input& in) {
        int sw = 0, sh = 0;
        // The size is set before the events are applied, so that the events of a frame meet the
        // screen they were recorded on.
        if (script.screen(frame, sw, sh)) engine.setScreenSize(sw, sh);
        script.apply(frame, in);
        return script.frameTime(frame, -1.0f);
    };
}

// The settings are written out as they stand at this call, so it belongs before play can change
// them.
SessionHeader sessionHeader(Engine& engine, const Session& session) {
    SessionHeader h;
    h.version = OT_VERSION;
    h.seed = session.seed;
    h.scene = session.scene;
    h.settings = guardados::settingsText(engine.input, true);
    return h;
}

namespace {
int runGame(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parseOptions(argc, argv, opt, error)) {
        std::cerr << "overtake: " << error << "\n"
                  << "Try 'overtake --help' for more information.\n";
        return 2;
    }
    // Help and version are answered before the engine exists, so they need no data folder.
    if (opt.help) {
        std::cout << usage();
        return 0;
    }
    if (opt.version) {
        std::cout << "overtake " << OT_VERSION << "\n";
        return 0;
    }
    Engine engine(findDataDir(opt.dataDir));
    // Headless runs keep the fixed default seed and so stay repeatable, while a window gets a new
    // one from the clock. seedGiven stays false, which leaves a recording's seed in force.
    if (!opt.seedGiven && !opt.headless) opt.seed = static_cast<unsigned>(::time(nullptr));
    engine.random.seed(opt.seed);
    openKept(engine, opt);
    if (opt.headless) {
        engine.log.echo = false;
        return runHeadless(engine, opt, std::cout, std::cerr);
    }
    const int status = runWindowedApp(engine, opt);
    // The status is held back so that keepNow runs after the window's session and before the
    // engine is destroyed at the end of this function.
    engine.keepNow();
    return status;
}

}  // namespace

int runApp(int argc, char** argv) {
    // Whatever runs out of memory where no narrower handler is (a huge file, a tight
    // ulimit) ends with one line, not an abort.
    try {
        return runGame(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed text through fputs, so that no string has to be built when memory has just run
        // out. Other exceptions are not caught here.
        std::fputs("overtake: out of memory\n", stderr);
        return 1;
    }
}

}  // namespace ot
