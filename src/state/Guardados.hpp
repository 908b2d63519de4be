// Reading and writing what is kept between runs: the settings file (settings.json, in the
// config folder) and the records file (records.json, in the data folder). Both are JSON
// with a "format" number; the README shows them.
//
// A missing, empty, cut, corrupt, future or unreadable file gives one log line and the
// defaults; a file that was there is kept beside as NAME.bad. Values out of their range
// are clamped to it.
#pragma once

#include <string>

namespace ot {
class Engine;
class Input;
class Log;
}  // namespace ot

namespace guardados {

constexpr int kFormat = 1;
constexpr const char* kSettings = "settings.json";
constexpr const char* kRecords = "records.json";

// The window as the player left it (the windowed game reads it at start and reports
// every change).
struct Janela {
    bool known = false;  // a size was kept
    int width = 1280, height = 720;
    bool placed = false;  // a position was kept
    int x = 0, y = 0;
    bool fullscreen = false;
};
Janela& janela();

// Reads both files into the process-wide state and the engine's key bindings. Before the
// first scene; does nothing when the engine keeps nothing.
void load(ot::Engine& engine);
// The settings as they are now, written when they differ from the kept ones (debounced).
void saveSettings(ot::Engine& engine);
void saveRecords(ot::Engine& engine);
// The window moved, was resized or changed fullscreen.
void windowChanged(ot::Engine& engine, const Janela& j);

// The texts, and reading them back (for tests and the fuzzer). The readers apply what is
// valid, clamp what is out of range, and return false with the reason for a file that must
// be set aside; notes gathers what was clamped or refused.
std::string settingsText(const ot::Input& input, bool oneLine = false);
// The day's board the settings name ("board": an http(s) address), empty for none.
std::string& boardUrl();
std::string recordsText();
bool readSettings(const std::string& text, ot::Input& input, std::string& why, std::string& notes);
bool readRecords(const std::string& text, std::string& why, std::string& notes);
// The better of each record of the kept text and this game's (two games on one profile).
std::string mergeRecords(const std::string& kept, const std::string& mine);

}  // namespace guardados
