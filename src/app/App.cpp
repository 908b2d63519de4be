#include "app/App.hpp"

#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"

#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#ifndef OT_VERSION
#define OT_VERSION "0.0.0"
#endif

namespace ot {

const char* const kIntroScene = "TelaIntro";

bool DumpSpec::wants(long frame, long lastFrame) const {
    switch (mode) {
        case None: return false;
        case All: return true;
        case Last: return frame == lastFrame;
        case Every: return every > 0 && frame % every == 0;
        case List:
            for (long f : frames)
                if (f == frame) return true;
            return false;
    }
    return false;
}

bool DumpSpec::parse(const std::string& s, DumpSpec& out) {
    out = DumpSpec{};
    if (s == "all") out.mode = All;
    else if (s == "last") out.mode = Last;
    else if (s.rfind("every:", 0) == 0) {
        out.mode = Every;
        try {
            size_t n = 0;
            out.every = std::stol(s.substr(6), &n);
            if (n != s.size() - 6 || out.every <= 0) return false;
        } catch (...) {
            return false;
        }
    } else {
        out.mode = List;
        std::stringstream ss(s);
        std::string part;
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
        if (out.frames.empty()) return false;
    }
    return true;
}

std::string usage() {
    return "Usage: overtake [OPTION]...\n"
           "A pseudo-3D day race: overtake the day's quota of cars before the scenery runs out.\n"
           "\n"
           "  --scene NAME            start in scene NAME instead of the intro\n"
           "  --fullscreen            start in borderless fullscreen\n"
           "  --windowed              start in a window (the default)\n"
           "  --data DIR              read scenes and assets from DIR\n"
           "  --stats                 print frame time and draw calls once a second\n"
           "  --headless              run without a window or audio device:\n"
           "    --frames N            run frames 0 to N-1 (default 60)\n"
           "    --dt S                fixed frame time in seconds (default 1/60)\n"
           "    --seed N              random seed (default 1)\n"
           "    --screen WxH          screen size in pixels (default 1280x720)\n"
           "    --dpi N               screen density the GUI scales by (default 96)\n"
           "    --input FILE          input script (see README)\n"
           "    --dump SPEC           all, last, F1,F2,... or every:K; JSON Lines on stdout\n"
           "    --screenshot F:PATH   render frame F offscreen to PATH.png (repeatable)\n"
           "  --record FILE           write this session (seed, frame times, input) to FILE\n"
           "  --replay FILE           play a recorded session back, frame-exact (with --headless\n"
           "                          it runs the recorded frames unless --frames is given)\n"
           "  --help                  show this help and exit\n"
           "  --version               show the version and exit\n";
}

namespace {
bool parseLong(const std::string& s, long& out) {
    try {
        size_t n = 0;
        out = std::stol(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string val;
        const size_t eq = a.find('=');
        bool inlineVal = false;
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            val = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineVal = true;
        }
        auto need = [&](const char* what) -> bool {
            if (inlineVal) return true;
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return false;
            }
            val = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--windowed") o.windowed = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--scene") {
            if (!need("a scene name")) return false;
            if (!validSceneName(val)) {
                error = "bad scene name '" + val + "'";
                return false;
            }
            o.scene = val;
        } else if (a == "--data") {
            if (!need("a folder")) return false;
            o.dataDir = val;
        } else if (a == "--frames") {
            long n = 0;
            if (!need("a number") || !parseLong(val, n) || n < 0) {
                if (error.empty()) error = "--frames needs a whole number of frames";
                return false;
            }
            o.frames = n;
            o.framesGiven = true;
        } else if (a == "--dt") {
            if (!need("seconds")) return false;
            try {
                size_t n = 0;
                o.dt = std::stof(val, &n);
                if (n != val.size() || !(o.dt >= 0) || o.dt > 10) throw 0;
            } catch (...) {
                error = "--dt needs a frame time in seconds (0 to 10)";
                return false;
            }
        } else if (a == "--seed") {
            long n = 0;
            if (!need("a number") || !parseLong(val, n) || n < 0 || n > 0xFFFFFFFFL) {
                if (error.empty()) error = "--seed needs a whole number";
                return false;
            }
            o.seed = static_cast<unsigned>(n);
            o.seedGiven = true;
        } else if (a == "--screen") {
            if (!need("WxH")) return false;
            long w = 0, h = 0;
            const size_t x = val.find('x');
            if (x == std::string::npos || !parseLong(val.substr(0, x), w) || !parseLong(val.substr(x + 1), h) ||
                w < 1 || h < 1 || w > 16384 || h > 16384) {
                error = "--screen needs WIDTHxHEIGHT, for example 1280x720";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--dpi") {
            if (!need("dots per inch")) return false;
            try {
                size_t n = 0;
                o.dpi = std::stof(val, &n);
                if (n != val.size() || !(o.dpi >= 24) || o.dpi > 1200) throw 0;
            } catch (...) {
                error = "--dpi needs the screen density in dots per inch (24 to 1200)";
                return false;
            }
        } else if (a == "--record") {
            if (!need("a file")) return false;
            o.recordFile = val;
        } else if (a == "--replay") {
            if (!need("a file")) return false;
            o.replayFile = val;
        } else if (a == "--input") {
            if (!need("a file")) return false;
            o.inputFile = val;
        } else if (a == "--dump") {
            if (!need("a frame list")) return false;
            if (!DumpSpec::parse(val, o.dump)) {
                error = "--dump needs all, last, a list of frames (0,10,300) or every:K";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!need("FRAME:PATH.png")) return false;
            const size_t c = val.find(':');
            long f = 0;
            if (c == std::string::npos || !parseLong(val.substr(0, c), f) || f < 0 || c + 1 >= val.size()) {
                error = "--screenshot needs FRAME:PATH.png";
                return false;
            }
            o.screenshots.emplace_back(f, val.substr(c + 1));
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
    }
    if (!o.replayFile.empty() && !o.inputFile.empty()) {
        error = "--replay and --input cannot be used together";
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

std::string findDataDir(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("OVERTAKE_DATA"); env && *env) return env;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        std::string exe(buf);
        std::string dir = exe.substr(0, exe.rfind('/'));
        for (const std::string& cand : {dir + "/data", dir + "/../share/overtake", dir + "/../data"})
            if (isDir(cand + "/scenes")) return cand;
    }
    return "data";
}

int runApp(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parseOptions(argc, argv, opt, error)) {
        std::cerr << "overtake: " << error << "\n" << "Try 'overtake --help' for more information.\n";
        return 2;
    }
    if (opt.help) {
        std::cout << usage();
        return 0;
    }
    if (opt.version) {
        std::cout << "overtake " << OT_VERSION << "\n";
        return 0;
    }
    Engine engine(findDataDir(opt.dataDir));
    if (!opt.seedGiven && !opt.headless) opt.seed = static_cast<unsigned>(::time(nullptr));
    engine.random.seed(opt.seed);
    if (opt.headless) {
        engine.log.echo = false;
        return runHeadless(engine, opt, std::cout, std::cerr);
    }
    return runWindowedApp(engine, opt);
}

}  // namespace ot
