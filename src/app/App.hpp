// The application: command-line flags, the windowed game and the headless driver.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ot {

class Engine;
class Input;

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
    bool screenGiven = false;
    float dpi = 96;  // the screen density the GUI scales by (headless)
    int insets[4] = {0, 0, 0, 0};  // left, top, right, bottom: the screen's edges controls keep off
    bool tiltSensor = false;  // the device steers by its motion sensor (headless: told so)
    std::string inputFile;
    DumpSpec dump;
    std::vector<std::pair<long, std::string>> screenshots;
    bool fullscreen = false, windowed = false;
    std::string recordFile;  // write the session as a replayable script
    std::string replayFile;  // play a recorded session back
    std::string dataDir;
    std::string profileDir;  // where settings and records are kept (--profile)
    bool stats = false;  // print frame time and draw calls once a second (window)
    bool autopilot = false;  // the autopilot drives the race (a player's input takes over, in a window)
    std::string boardUrl;  // the day's board (--board), else the settings' one
};

extern const char* const kIntroScene;
class BoardLink;
// The link to the day's board: --board, else the settings' "board"; null without one.
std::unique_ptr<BoardLink> boardLink(const Options& opt);
// This game's version (recordings carry it; a replay needs the same).
const char* gameVersion();

// Parses argv; false with a message in error on a bad flag.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usage();
// The data folder: --data, $OVERTAKE_DATA, beside the binary, or the installed share folder.
std::string findDataDir(const std::string& given);

// Opens the store of settings and records (--profile, else $OVERTAKE_PROFILE or the XDG
// folders; headless only with --profile; never for a replay) and reads them, before the
// first scene.
void openKept(Engine& engine, const Options& opt);
class InputScript;
struct SessionHeader;
// What starts a session: the seed and the first scene (from the flags, or a recording).
struct Session {
    unsigned seed = 1;
    std::string scene;
};
// Reads the --input script or the --replay recording and what the recording says about
// its session (seed, scene, settings, applied unless the flags say otherwise). Returns the
// exit status of a failure (with one message on err), 0 when the run can go on.
int readSession(Engine& engine, const Options& opt, InputScript& script, Session& session, std::ostream& err);
// The recorded input of a game frame, for Host::feed and the window's replay: the screen
// size of that frame, its events, its frame time (negative: the host's own step).
std::function<float(long frame, Input& input)> replayFeed(const InputScript& script, Engine& engine);
// What a new recording of this session starts with.
SessionHeader sessionHeader(Engine& engine, const Session& session);
// Runs the headless driver; dumps go to out. Returns the exit status.
int runHeadless(Engine& engine, const Options& opt, std::ostream& out, std::ostream& err);
// The whole program.
int runApp(int argc, char** argv);
// The game in a window (defined where the window backend is built).
int runWindowedApp(Engine& engine, const Options& opt);

}  // namespace ot
