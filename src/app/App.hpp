// The application: command-line flags, the windowed game and the headless driver.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ot {

class Engine;

struct DumpSpec {
    enum Mode { None, All, Last, List, Every } mode = None;
    std::vector<long> frames;
    long every = 1;
    bool wants(long frame, long lastFrame) const;
    static bool parse(const std::string& s, DumpSpec& out);
};

struct Options {
    bool help = false, version = false;
    bool headless = false;
    std::string scene;  // empty: the intro
    long frames = 60;
    bool framesGiven = false;
    float dt = 1.0f / 60.0f;
    unsigned seed = 1;
    bool seedGiven = false;
    int width = 1280, height = 720;
    float dpi = 96;  // the screen density the GUI scales by (headless)
    std::string inputFile;
    DumpSpec dump;
    std::vector<std::pair<long, std::string>> screenshots;
    bool fullscreen = false, windowed = false;
    std::string recordFile;  // write the session as a replayable script
    std::string replayFile;  // play a recorded session back
    std::string dataDir;
    bool stats = false;  // print frame time and draw calls once a second (window)
};

extern const char* const kIntroScene;

// Parses argv; false with a message in error on a bad flag.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usage();
// The data folder: --data, $OVERTAKE_DATA, beside the binary, or the installed share folder.
std::string findDataDir(const std::string& given);

// Runs the headless driver; dumps go to out. Returns the exit status.
int runHeadless(Engine& engine, const Options& opt, std::ostream& out, std::ostream& err);
// The whole program.
int runApp(int argc, char** argv);
// The game in a window (defined where the window backend is built).
int runWindowedApp(Engine& engine, const Options& opt);

}  // namespace ot
