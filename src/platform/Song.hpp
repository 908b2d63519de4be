// Music as note data: a .song file is rendered to samples by our synthesiser when the
// clip is loaded, which keeps the installed game small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ot {

// Renders the song file at path. False (with a reason in error) when it cannot be read.
bool renderSong(const std::string& path, std::vector<std::int16_t>& samples, int& sampleRate, int& channels,
                std::string& error);
// Length in seconds without rendering (the whole file is checked, so a song that is refused
// is refused here, at scene load, not at its first play); negative with the reason in
// error when the file cannot be used.
double songLength(const std::string& path, std::string& error);

}  // namespace ot
