// Is there a sound device OpenAL Soft will open? Opening one where there is none makes
// ALSA print a screenful of errors, so the window looks first: at OpenAL Soft's own
// configuration (alsoft.conf and ALSOFT_DRIVERS name the drivers it tries, in order) and
// at what each of those drivers needs (a sound server's socket, an ALSA card, /dev/dsp, a
// file to write to). A driver it cannot judge (jack, sndio, ...) leaves it unsure: then
// the device is opened with ALSA's and OpenAL's error printing kept quiet.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ot {

class AudioBackend;

enum class DeviceGuess { Yes, No, Unsure };

// What the guess may look at; the real one reads the process's environment and files.
struct DeviceProbe {
    std::function<const char*(const char* name)> env;  // null: unset
    std::function<bool(const std::string& path, std::string& text)> read;  // a file's text
    std::function<bool(const std::string& path)> exists;
    static DeviceProbe system();
};

DeviceGuess guessSoundDevice(const DeviceProbe& probe);
// Why the guess said no (for the log line), or the drivers it found.
std::string describeSoundGuess(const DeviceProbe& probe);

// Opens OpenAL's default device with ALSA's error handler silenced and stderr held for
// the call; null with a reason in error when there is none.
std::unique_ptr<AudioBackend> openSoundQuietly(std::string& error);

}  // namespace ot
