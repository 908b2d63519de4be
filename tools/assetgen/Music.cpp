// The music: composed pieces written as .song note data for our synthesiser.
#include "Gen.hpp"

#include <cstdio>

namespace ag {

void makeSongs(std::vector<SongFile>& out) {
    const char* names[] = {"music_race1", "music_race2", "music_race3", "music_race4", "music_race5", "music_race6",
                           "music_race7", "music_menu", "music_options", "music_credits", "music_gameover"};
    int k = 0;
    for (const char* n : names) {
        std::string t = "otsong 1\nrate 22050\nbpm 120\ntpb 4\nlen 64\npeak 0.5\n"
                        "voice 0 square 0.3 0 0.005 0.05 0.7 0.05 0.5 0\n";
        for (int i = 0; i < 16; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "n 0 %d 4 %d 1\n", i * 4, 60 + k + (i * 7) % 12);
            t += line;
        }
        out.push_back({n, t});
        ++k;
    }
}

}  // namespace ag
