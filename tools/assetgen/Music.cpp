// The music: chiptune pieces composed here from a few rules (chord progression, a two-bar
// motif that is repeated and varied, bass line, arpeggio, drums) and written as .song note
// data for the synthesiser in src/platform/Song.cpp. Every piece is a loop: its last bar
// turns around into its first with the groove still going, so a looping source plays on
// with no gap and no drop in level.
#include "Gen.hpp"

#include <algorithm>
#include <cstdio>

namespace ag {

namespace {

struct Piece {
    const char* name;
    int bpm;
    int root;  // MIDI note of the key's tonic, around middle C
    bool minor;
    int prog[4];  // chord roots as scale degrees 0..6, one chord per bar
    int progB[4];  // second section
    float seconds;  // rough target length
    int drumStyle;  // 0 rock, 1 four on the floor, 2 half time, 3 gentle
    int bassStyle;  // 0 eighth-note pump, 1 root and fifth, 2 syncopated
    float duty;  // lead pulse width
    std::uint32_t seed;
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

class Writer {
public:
    explicit Writer(const Piece& p) : p_(p) {}
    void note(int voice, int tick, int len, int midi, float vel) {
        if (len <= 0 || midi < 0 || midi > 127) return;
        char line[64];
        std::snprintf(line, sizeof line, "n %d %d %d %d %.2f\n", voice, tick, len, midi, vel);
        body_ += line;
    }
    // MIDI note of scale step `step` (may be negative or beyond 7) in octave offset `oct`.
    int pitch(int step, int oct = 0) const {
        const int* sc = p_.minor ? kMinor : kMajor;
        int o = step >= 0 ? step / 7 : -((-step + 6) / 7);
        const int d = step - o * 7;
        return p_.root + 12 * (o + oct) + sc[d];
    }
    std::string text(int lenTicks) const {
        char head[512];
        std::snprintf(head, sizeof head,
                      "otsong 1\n# %s\nrate 22050\nbpm %d\ntpb 4\nlen %d\npeak 0.45\nloop 1\n"
                      "voice 0 square 0.30 -0.15 0.004 0.08 0.65 0.06 %.3f 0.25\n"
                      "voice 1 triangle 0.55 0 0.002 0.05 0.85 0.03 0.5 0\n"
                      "voice 2 square 0.10 0.35 0.002 0.05 0.4 0.03 0.125 0\n"
                      "voice 3 kick 0.75 0 0 0 1 0 0.5 0\n"
                      "voice 4 snare 0.38 0.05 0 0 1 0 0.5 0\n"
                      "voice 5 hat 0.16 0.25 0 0 1 0 0.5 0\n"
                      "voice 6 hat 0.14 -0.25 0 1 1 0 0.5 0\n"
                      "voice 7 square 0.16 0.3 0.01 0.1 0.6 0.08 0.5 0.2\n",
                      p_.name, p_.bpm, lenTicks, p_.duty);
        return head + body_;
    }

private:
    const Piece& p_;
    std::string body_;
};

struct MotifNote {
    int tick, len, step;  // step relative to the chord root, in scale steps
};

// A two-bar motif: a rhythm from a handful of patterns and a contour that moves mostly by step.
std::vector<MotifNote> makeMotif(Rng& rng) {
    static const char* rhythms[] = {"x.x.x.xxx...x.x.", "x..x..x.x.x.x...", "x.xxx.x.x...xx.x",
                                    "x...x.x.x.x.x...", "x..x..x...x.xxx.", "xx.x.x..x.x.x..."};
    const char* r1 = rhythms[rng.below(6)];
    const char* r2 = rhythms[rng.below(6)];
    std::vector<MotifNote> m;
    int step = rng.below(3) * 2;  // start on root, third or fifth
    for (int bar = 0; bar < 2; ++bar) {
        const char* r = bar == 0 ? r1 : r2;
        for (int i = 0; i < 16; ++i) {
            if (r[i] != 'x') continue;
            int len = 1;
            while (i + len < 16 && r[i + len] == '.') ++len;
            m.push_back({bar * 16 + i, len, step});
            const int move = rng.below(10);
            step += move < 3 ? 1 : move < 6 ? -1 : move < 8 ? 2 : -2;
            step = std::clamp(step, -2, 9);
        }
    }
    return m;
}

// Chord tones of a triad on degree `root` are root, root+2, root+4 (scale steps).
int snapToChord(int step, int chordRoot) {
    int best = step, bestD = 99;
    for (int o = -14; o <= 14; o += 7)
        for (int t = 0; t <= 4; t += 2) {
            const int c = chordRoot + t + o;
            const int d = std::abs(c - step);
            if (d < bestD) bestD = d, best = c;
        }
    return best;
}

void melodyBars(Writer& w, const Piece& p, const std::vector<MotifNote>& motif, const int* prog, int startBar, int bars,
                int voice, int oct, float vel, Rng& rng, bool vary) {
    for (int b = 0; b < bars; b += 2) {
        const bool last = b + 2 >= bars;
        for (const MotifNote& n : motif) {
            const int bar = b + n.tick / 16;
            const int chord = prog[(startBar + bar) % 4];
            int step = chord + n.step;
            if (vary && (b / 2) % 2 == 1 && n.tick >= 16) step += rng.below(3) - 1;
            if (n.tick % 4 == 0) step = snapToChord(step, chord);
            int len = n.len;
            if (last && n.tick >= 24) {
                // Cadence: land on the chord root and hold.
                if (n.tick >= 28) continue;
                step = snapToChord(chord + (n.tick == 24 ? 0 : n.step), chord);
                len = 32 - n.tick;
            }
            w.note(voice, (startBar + bar) * 16 + n.tick % 16, len, w.pitch(step, oct), vel);
        }
    }
    (void)p;
}

void bassBars(Writer& w, const Piece& p, const int* prog, int startBar, int bars) {
    for (int b = 0; b < bars; ++b) {
        const int chord = prog[(startBar + b) % 4];
        const int t0 = (startBar + b) * 16;
        const int r = w.pitch(chord, -2), f = w.pitch(chord + 4, -2), o = w.pitch(chord, -1);
        switch (p.bassStyle) {
            case 0:
                for (int i = 0; i < 8; ++i) w.note(1, t0 + i * 2, 2, i == 3 || i == 7 ? o : r, 1.0f);
                break;
            case 1:
                w.note(1, t0, 4, r, 1), w.note(1, t0 + 4, 4, f, 0.9f), w.note(1, t0 + 8, 4, r, 1),
                    w.note(1, t0 + 12, 4, o, 0.9f);
                break;
            default:
                w.note(1, t0, 3, r, 1), w.note(1, t0 + 3, 3, r, 0.9f), w.note(1, t0 + 6, 2, o, 0.9f);
                w.note(1, t0 + 8, 3, f, 1), w.note(1, t0 + 11, 3, r, 0.9f), w.note(1, t0 + 14, 2, o, 0.8f);
                break;
        }
    }
}

void arpBars(Writer& w, const int* prog, int startBar, int bars) {
    for (int b = 0; b < bars; ++b) {
        const int chord = prog[(startBar + b) % 4];
        const int t0 = (startBar + b) * 16;
        const int steps[4] = {0, 2, 4, 7};
        for (int i = 0; i < 16; ++i) w.note(2, t0 + i, 1, w.pitch(chord + steps[i % 4], 1), 1.0f);
    }
}

void drumBars(Writer& w, const Piece& p, int startBar, int bars, bool fillAtEnd) {
    for (int b = 0; b < bars; ++b) {
        const int t0 = (startBar + b) * 16;
        const bool fill = fillAtEnd && b == bars - 1;
        switch (p.drumStyle) {
            case 1:
                for (int i = 0; i < 4; ++i) w.note(3, t0 + i * 4, 1, 36, 1);
                w.note(4, t0 + 4, 1, 38, 1), w.note(4, t0 + 12, 1, 38, 1);
                for (int i = 0; i < 4; ++i) w.note(6, t0 + i * 4 + 2, 1, 42, 1);
                break;
            case 2:
                w.note(3, t0, 1, 36, 1), w.note(3, t0 + 10, 1, 36, 0.8f), w.note(4, t0 + 8, 1, 38, 1);
                for (int i = 0; i < 8; ++i) w.note(5, t0 + i * 2, 1, 42, i % 2 ? 0.6f : 1.0f);
                break;
            case 3:
                w.note(3, t0, 1, 36, 0.8f), w.note(3, t0 + 8, 1, 36, 0.6f);
                w.note(5, t0 + 4, 1, 42, 0.8f), w.note(5, t0 + 12, 1, 42, 0.8f);
                break;
            default:
                w.note(3, t0, 1, 36, 1), w.note(3, t0 + 6, 1, 36, 0.7f), w.note(3, t0 + 8, 1, 36, 1);
                w.note(4, t0 + 4, 1, 38, 1), w.note(4, t0 + 12, 1, 38, 1);
                for (int i = 0; i < 8; ++i) w.note(5, t0 + i * 2, 1, 42, i % 2 ? 0.6f : 1.0f);
                break;
        }
        if (fill && p.drumStyle != 3)
            for (int i = 12; i < 16; ++i) w.note(4, t0 + i, 1, 38, 0.5f + 0.15f * (i - 12));
    }
}

std::string compose(const Piece& p) {
    Writer w(p);
    Rng rng(p.seed);
    const std::vector<MotifNote> motifA = makeMotif(rng), motifB = makeMotif(rng);
    // Bars: intro 2, A 8, B 8, A 8 (or shorter pieces: A B A with 4-bar sections), outro 1.
    const float barSeconds = 240.0f / p.bpm;
    int section = 8;
    while (section > 4 && (2 + 3 * section + 1) * barSeconds > p.seconds * 1.15f) section -= 2;
    int bar = 0;
    // Intro: the groove and the arpeggio, which the turnaround at the end runs into.
    bassBars(w, p, p.prog, bar, 2);
    arpBars(w, p.prog, bar, 2);
    drumBars(w, p, bar, 2, true);
    bar += 2;
    // A
    melodyBars(w, p, motifA, p.prog, bar, section, 0, 0, 1.0f, rng, true);
    bassBars(w, p, p.prog, bar, section);
    drumBars(w, p, bar, section, true);
    bar += section;
    // B: the second progression, arpeggio underneath, lead an octave up on the answer motif.
    melodyBars(w, p, motifB, p.progB, bar, section, 0, 0, 1.0f, rng, true);
    melodyBars(w, p, motifA, p.progB, bar, section, 7, -1, 0.8f, rng, false);
    arpBars(w, p.progB, bar, section);
    bassBars(w, p, p.progB, bar, section);
    drumBars(w, p, bar, section, true);
    bar += section;
    // A again, with the arpeggio kept for drive.
    melodyBars(w, p, motifA, p.prog, bar, section, 0, 0, 1.0f, rng, true);
    arpBars(w, p.prog, bar, section);
    bassBars(w, p, p.prog, bar, section);
    drumBars(w, p, bar, section, false);
    bar += section;
    // Turnaround: the tonic held over the groove, with a fill that leads back to the start.
    w.note(0, bar * 16, 14, w.pitch(0, 1), 0.9f);
    w.note(7, bar * 16, 14, w.pitch(4), 0.8f);
    const int tonic[4] = {0, 0, 0, 0};
    bassBars(w, p, tonic, bar, 1);
    arpBars(w, tonic, bar, 1);
    drumBars(w, p, bar, 1, true);
    w.note(6, bar * 16, 1, 49, 1.0f);
    return w.text(bar * 16 + 16);
}

// The intro's piece: a rising call over a driving pulse, in the menu's key, for the seconds
// the intro lasts (it loops if the intro runs longer); its first beat sounds at once.
std::string composeIntro() {
    const Piece p{"music_intro", 150, 63, false, {0, 3, 4, 4}, {0, 3, 4, 4}, 8, 0, 0, 0.25f, 1212};
    Writer w(p);
    const int bars = 4;
    bassBars(w, p, p.prog, 0, bars);
    arpBars(w, p.prog, 0, bars);
    drumBars(w, p, 0, bars, true);
    // The call: the tonic triad climbing, one step a beat, then the fifth held into the loop.
    const int call[] = {0, 2, 4, 7, 4, 7, 9, 11, 7, 9, 11, 14};
    for (int i = 0; i < 12; ++i) w.note(0, i * 4, 4, w.pitch(call[i]), 0.9f);
    w.note(0, 48, 16, w.pitch(11), 0.9f);
    w.note(7, 48, 16, w.pitch(7), 0.8f);
    return w.text(bars * 16);
}

}  // namespace

void makeSongs(std::vector<SongFile>& out) {
    // Degrees: 0 I, 1 ii, 2 iii, 3 IV, 4 V, 5 vi, 6 vii (of the piece's own scale).
    const Piece pieces[] = {
        {"music_race1", 140, 60, false, {0, 4, 5, 3}, {3, 4, 0, 5}, 56, 0, 0, 0.25f, 101},
        {"music_race2", 150, 57, true, {0, 5, 2, 6}, {3, 0, 4, 4}, 56, 1, 2, 0.25f, 202},
        {"music_race3", 132, 62, false, {0, 3, 4, 3}, {5, 3, 0, 4}, 58, 0, 1, 0.125f, 303},
        {"music_race4", 156, 64, true, {0, 3, 6, 2}, {5, 6, 0, 0}, 55, 1, 0, 0.25f, 404},
        {"music_race5", 144, 65, false, {5, 3, 0, 4}, {1, 4, 0, 3}, 56, 0, 2, 0.5f, 505},
        {"music_race6", 162, 55, true, {0, 6, 5, 4}, {3, 5, 6, 4}, 54, 1, 0, 0.125f, 606},
        {"music_race7", 170, 58, false, {0, 5, 3, 4}, {1, 4, 2, 5}, 55, 0, 2, 0.25f, 707},
        {"music_menu", 120, 63, false, {0, 3, 5, 4}, {1, 4, 0, 0}, 52, 0, 1, 0.25f, 808},
        {"music_options", 108, 67, false, {0, 2, 3, 4}, {5, 3, 1, 4}, 50, 2, 1, 0.5f, 909},
        {"music_credits", 96, 65, false, {0, 5, 1, 4}, {3, 2, 1, 4}, 60, 3, 1, 0.25f, 1010},
        {"music_gameover", 84, 62, true, {0, 3, 0, 4}, {5, 3, 6, 4}, 40, 2, 1, 0.5f, 1111},
    };
    for (const Piece& p : pieces) out.push_back({p.name, compose(p)});
    out.push_back({"music_intro", composeIntro()});
}

}  // namespace ag
