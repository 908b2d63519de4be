/*
 * Guesses from environment variables, files and sockets whether OpenAL Soft would find an output,
 * and opens that output without console noise. guessSoundDevice() merges the configuration files
 * into one map, turns the driver setting into an ordered list and puts the drivers to judge()
 * until one answers Yes. What the guess knows of the machine comes through DeviceProbe, so a
 * made-up one can stand in for the real system. openSoundQuietly() does not consult the guess: it
 * mutes ALSA and stderr around createOpenAL() and then puts both back.
 */
#include "platform/al/DeviceGuess.hpp"

#include "platform/Engine.hpp"
#include "platform/al/OpenAL.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace ot {

namespace {

// The carriage return is in the set so that files with Windows line ends parse alike; a string of
// nothing but these characters comes back empty.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// alsoft.conf: "[section]" lines, "key = value" lines ("general" before any section),
// '#' comments; a value may be in double quotes. Later files override earlier ones.
void parseConf(const std::string& text, std::map<std::string, std::string>& out) {
    // Values land under "section/key": "drivers = pulse" before any section becomes
    // general/drivers. A key already in the map is overwritten, which is what turns the reading
    // order in readConfig() into a priority order.
    std::istringstream in(text);
    std::string line, section = "general";
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        // The comment is cut before trimming, so a line that holds nothing else ends up empty and
        // is skipped.
        if (hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            const size_t end = line.find(']');
            // For "[oss]" the closing bracket is at 4 and substr(1, 3) gives "oss"; without a
            // closing bracket the rest of the line is the name.
            section = trim(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // The size check keeps a lone quote, which is both front and back, from being taken for a
        // pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        out[section + "/" + key] = value;
    }
}

// OpenAL Soft's configuration files, lowest priority first.
std::map<std::string, std::string> readConfig(const DeviceProbe& p) {
    std::map<std::string, std::string> conf;
    std::vector<std::string> files{"/etc/openal/alsoft.conf"};
    const char* dirs = p.env("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    // The first folder of the list wins: read it last.
    std::vector<std::string> xdg;
    // A folder goes in front of those found before it: "/a:/b" is read as /b, then /a, so the
    // settings of /a stand.
    std::stringstream ss(list);
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty()) xdg.insert(xdg.begin(), d + "/alsoft.conf");
    files.insert(files.end(), xdg.begin(), xdg.end());
    const char* home = p.env("HOME");
    if (home && *home) files.push_back(std::string(home) + "/.alsoftrc");
    const char* config = p.env("XDG_CONFIG_HOME");
    if (config && *config) files.push_back(std::string(config) + "/alsoft.conf");
    else if (home && *home) files.push_back(std::string(home) + "/.config/alsoft.conf");
    const char* named = p.env("ALSOFT_CONF");
    if (named && *named) files.push_back(named);
    for (const std::string& f : files) {
        std::string text;
        if (p.read(f, text)) parseConf(text, conf);
    }
    return conf;
}

// The drivers OpenAL Soft tries when none are named.
const std::vector<std::string>& defaultDrivers() {
    static const std::vector<std::string> d{"pipewire", "pulse", "alsa", "oss", "jack", "sndio", "portaudio"};
    return d;
}

struct Driver {
    std::string name;
    bool named;  // by the player's configuration, not only in the default order
};

// "jack,oss" tries those; "-alsa" everything but ALSA; a trailing comma: the named ones,
// then the rest.
std::vector<Driver> driverOrder(const std::string& list) {
    // Exclusions are collected before anything is added, so they hold wherever they stand:
    // "jack,-alsa," gives jack as named, then the defaults without ALSA or a second jack.
    // "alsa,-alsa" gives an empty order, which guessSoundDevice() reports as No.
    std::vector<std::string> named, excluded;
    std::stringstream ss(list);
    for (std::string d; std::getline(ss, d, ',');) {
        d = trim(d);
        if (d.empty()) continue;
        if (d.front() == '-') excluded.push_back(trim(d.substr(1)));
        else named.push_back(d);
    }
    std::vector<Driver> out;
    auto add = [&](const std::string& d, bool byName) {
        if (std::find(excluded.begin(), excluded.end(), d) != excluded.end()) return;
        for (const Driver& o : out)
            if (o.name == d) return;
        out.push_back({d, byName});
    };
    for (const std::string& d : named) add(d, true);
    // With no name given (an empty list, or exclusions alone) the defaults apply. back() is
    // reached only when a name was found, so the trimmed list has a last character.
    if (named.empty() || trim(list).back() == ',')
        for (const std::string& d : defaultDrivers()) add(d, false);
    return out;
}

// name brings its own leading slash, as it is appended straight to the runtime folder.
bool serverSocket(const DeviceProbe& p, const char* name) {
    const char* run = p.env("XDG_RUNTIME_DIR");
    return run && *run && p.exists(std::string(run) + name);
}

// The kernel's list can be there without a card and then says so in words, hence the text search
// beside the test for emptiness.
bool alsaCard(const DeviceProbe& p) {
    std::string cards;
    if (!p.read("/proc/asound/cards", cards)) return false;
    return !trim(cards).empty() && cards.find("no soundcards") == std::string::npos;
}

DeviceGuess judge(const DeviceProbe& p, const std::map<std::string, std::string>& conf, const Driver& driver) {
    const std::string& d = driver.name;
    auto setting = [&](const std::string& key) {
        auto it = conf.find(key);
        return it == conf.end() ? std::string() : it->second;
    };
    if (d == "null") return DeviceGuess::Yes;
    if (d == "wave") return setting("wave/file").empty() ? DeviceGuess::No : DeviceGuess::Yes;
    // A set PULSE_SERVER is enough by itself, whatever its value; the socket is looked for only
    // without it.
    if (d == "pulse")
        return p.env("PULSE_SERVER") || serverSocket(p, "/pulse/native") ? DeviceGuess::Yes : DeviceGuess::No;
    if (d == "pipewire") return serverSocket(p, "/pipewire-0") ? DeviceGuess::Yes : DeviceGuess::No;
    if (d == "alsa") {
        if (alsaCard(p)) return DeviceGuess::Yes;
        // An ALSA configuration may route "default" somewhere without a card.
        const char* home = p.env("HOME");
        const bool routed = p.exists("/etc/asound.conf") || (home && p.exists(std::string(home) + "/.asoundrc"));
        return routed ? DeviceGuess::Unsure : DeviceGuess::No;
    }
    if (d == "oss") {
        std::string dev = setting("oss/device");
        return p.exists(dev.empty() ? "/dev/dsp" : dev) ? DeviceGuess::Yes : DeviceGuess::No;
    }
    // jack, sndio, portaudio, ...: only trying tells. Named by the player, they are worth
    // the try; merely in the default order, they are not what an unconfigured machine uses.
    return driver.named ? DeviceGuess::Unsure : DeviceGuess::No;
}

// ALSOFT_DRIVERS beats the files even when set to nothing: the empty list then means the default
// order.
std::string driverList(const DeviceProbe& p, const std::map<std::string, std::string>& conf) {
    if (const char* env = p.env("ALSOFT_DRIVERS")) return env;
    auto it = conf.find("general/drivers");
    return it == conf.end() ? std::string() : it->second;
}

}  // namespace

DeviceProbe DeviceProbe::system() {
    DeviceProbe p;
    p.env = [](const char* name) -> const char* { return std::getenv(name); };
    p.read = [](const std::string& path, std::string& text) {
        std::ifstream f(path);
        if (!f) return false;
        std::ostringstream s;
        s << f.rdbuf();
        text = s.str();
        return true;
    };
    // F_OK asks for existence alone, which also works for sockets and device nodes.
    p.exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
    return p;
}

// An Unsure is only remembered, because a later driver may still be a Yes: "jack,pulse" with
// PulseAudio's socket present gives Yes, "jack" alone gives Unsure.
DeviceGuess guessSoundDevice(const DeviceProbe& p) {
    const auto conf = readConfig(p);
    bool unsure = false;
    for (const Driver& d : driverOrder(driverList(p, conf))) {
        const DeviceGuess g = judge(p, conf, d);
        if (g == DeviceGuess::Yes) return g;
        unsure = unsure || g == DeviceGuess::Unsure;
    }
    return unsure ? DeviceGuess::Unsure : DeviceGuess::No;
}

// Reads the configuration again but judges nothing, so the wording fits only after a No.
std::string describeSoundGuess(const DeviceProbe& p) {
    const auto conf = readConfig(p);
    const std::string list = driverList(p, conf);
    std::string s = "no sound card or sound server";
    if (!list.empty()) s += " for OpenAL's drivers '" + list + "'";
    return s;
}

namespace {
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

std::unique_ptr<AudioBackend> openSoundQuietly(std::string& error) {
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    // OpenAL Soft loads the same library when it tries ALSA: its errors then go here.
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    SetHandler set = alsa ? reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
    if (set) set(quietAlsa);
    // OpenAL Soft's own "could not open" line goes to stderr: hold it for the call.
    std::fflush(stderr);
    // Keeps a second descriptor for the real stderr, the only way back once 2 is replaced. The
    // swap happens only when both descriptors were obtained.
    const int saved = ::dup(2);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && devnull >= 0) ::dup2(devnull, 2);
    auto audio = createOpenAL(error);
    if (saved >= 0 && devnull >= 0) ::dup2(saved, 2);
    if (devnull >= 0) ::close(devnull);
    if (saved >= 0) ::close(saved);
    // A null handler restores ALSA's default one. This comes before dlclose(), while the function
    // pointer is still sure to be valid.
    if (set) set(nullptr);
    if (alsa) ::dlclose(alsa);
    return audio;
}

}  // namespace ot
