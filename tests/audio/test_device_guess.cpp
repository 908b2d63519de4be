// The window's guess of a sound device, from OpenAL Soft's configuration files and
// environment and from what each named driver needs, on a made-up machine.
#include "platform/al/DeviceGuess.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace ot;

namespace {

// A computer made of three tables, from which probe() builds the callbacks the guess works with. A
// test fills in only what its case needs, and whatever is not listed does not exist on that
// machine.
struct Machine {
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    std::set<std::string> paths;  // besides the files

    // The callbacks capture this and hand out pointers into env, so the Machine must outlive the
    // probe and stay unchanged while it is in use.
    DeviceProbe probe() const {
        DeviceProbe p;
        // An unset variable gives a null pointer, as getenv does, while one set to nothing gives
        // an empty string.
        p.env = [this](const char* n) -> const char* {
            auto it = env.find(n);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        // On a missing file the caller's text is left as it was; only the return value tells.
        p.read = [this](const std::string& path, std::string& text) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            text = it->second;
            return true;
        };
        // Files with contents exist without being listed twice. The paths set is for things that
        // are only looked for, such as the PulseAudio socket or /dev/dsp.
        p.exists = [this](const std::string& path) { return paths.count(path) || files.count(path); };
        return p;
    }
};

const char* name(DeviceGuess g) { return g == DeviceGuess::Yes ? "yes" : g == DeviceGuess::No ? "no" : "unsure"; }

}  // namespace

TEST(SoundDeviceGuess, FollowsOpenAlSoftConfigurationAndTheDevicesItsDriversNeed) {
    const std::string card = " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n";
    // Names both the driver and its output file, since the same driver without a file is expected
    // to give No. On its own this configuration gives Yes.
    const std::string wave = "[general]\ndrivers = wave\n[wave]\nfile = /tmp/out.wav\n";
    // Cases about precedence are built so that the two sources disagree. With the system file
    // naming the wave writer (Yes) and the user's file naming alsa on a machine without cards
    // (No), the expected No shows which one won. A case whose sources agree would prove nothing.
    struct Case {
        const char* what;
        Machine m;
        DeviceGuess want;
    } cases[] = {
        {"nothing at all", {{{"HOME", "/home/p"}}, {}, {}}, DeviceGuess::No},
        {"an ALSA card", {{}, {{"/proc/asound/cards", card}}, {}}, DeviceGuess::Yes},
        {"ALSA without cards", {{}, {{"/proc/asound/cards", "--- no soundcards ---\n"}}, {}}, DeviceGuess::No},
        {"a PulseAudio socket",
         {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {}, {"/run/user/1000/pulse/native"}},
         DeviceGuess::Yes},
        {"the wave writer in the system file", {{}, {{"/etc/openal/alsoft.conf", wave}}, {}}, DeviceGuess::Yes},
        {"the wave writer with no file to write",
         {{{"HOME", "/home/p"}}, {{"/home/p/.alsoftrc", "drivers=wave\n"}}, {}},
         DeviceGuess::No},
        {"jack in the user's XDG file",
         {{{"XDG_CONFIG_HOME", "/home/p/cfg"}}, {{"/home/p/cfg/alsoft.conf", "[general]\ndrivers=jack\n"}}, {}},
         DeviceGuess::Unsure},
        {"oss named by ALSOFT_CONF, /dev/dsp there",
         {{{"ALSOFT_CONF", "/opt/al.conf"}}, {{"/opt/al.conf", "drivers = oss # the old way\n"}}, {"/dev/dsp"}},
         DeviceGuess::Yes},
        {"oss named by ALSOFT_CONF, no /dev/dsp",
         {{{"ALSOFT_CONF", "/opt/al.conf"}}, {{"/opt/al.conf", "drivers = oss\n"}}, {}},
         DeviceGuess::No},
        {"ALSOFT_DRIVERS=null", {{{"ALSOFT_DRIVERS", "null"}}, {}, {}}, DeviceGuess::Yes},
        {"ALSOFT_DRIVERS over the files",
         {{{"ALSOFT_DRIVERS", "alsa"}}, {{"/etc/openal/alsoft.conf", wave}}, {}},
         DeviceGuess::No},
        {"the user's file over the system's",
         {{{"HOME", "/home/p"}},
          {{"/etc/openal/alsoft.conf", wave}, {"/home/p/.config/alsoft.conf", "drivers=alsa"}},
          {}},
         DeviceGuess::No},
        {"XDG_CONFIG_DIRS, a quoted value",
         {{{"XDG_CONFIG_DIRS", "/a:/b"}}, {{"/b/alsoft.conf", "[general]\ndrivers = \"null\"\n"}}, {}},
         DeviceGuess::Yes},
        {"the first XDG folder wins",
         {{{"XDG_CONFIG_DIRS", "/a:/b"}},
          {{"/a/alsoft.conf", "drivers=alsa\n"}, {"/b/alsoft.conf", "drivers=null\n"}},
          {}},
         DeviceGuess::No},
        {"pulse, then the rest: the card",
         {{}, {{"/etc/openal/alsoft.conf", "drivers=pulse,\n"}, {"/proc/asound/cards", card}}, {}},
         DeviceGuess::Yes},
        {"everything but ALSA, only a card",
         {{{"ALSOFT_DRIVERS", "-alsa"}}, {{"/proc/asound/cards", card}}, {}},
         DeviceGuess::No},
        {"sndio named, then the rest", {{{"ALSOFT_DRIVERS", "sndio,"}}, {}, {}}, DeviceGuess::Unsure},
        {"ALSA routed by .asoundrc, no card",
         {{{"HOME", "/home/p"}, {"ALSOFT_DRIVERS", "alsa"}}, {{"/home/p/.asoundrc", "pcm.!default pulse\n"}}, {}},
         DeviceGuess::Unsure},
    };
    for (const Case& c : cases) {
        // The right side is made a std::string so that the words are compared and not two
        // pointers, and a failure prints "yes" against "no" with the case's description.
        EXPECT_EQ(name(guessSoundDevice(c.m.probe())), std::string(name(c.want))) << c.what;
    }
}
