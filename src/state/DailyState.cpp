/*
 * Turns moments into UTC date texts, date texts into race seeds and raw names into names the board
 * takes, and puts the shared daily state back to its defaults. today() goes through utcDate(),
 * while seedFor() leaves the parsing and the mixing to the daily namespace. The state is static
 * and outlives scenes, so the registrar at the end provides the reset, which also empties the
 * board address held by guardados.
 */
#include "state/DailyState.hpp"

#include "platform/Globals.hpp"
#include "state/Daily.hpp"
#include "state/Guardados.hpp"

#include <ctime>

std::string DailyState::utcDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string DailyState::today() { return utcDate(static_cast<std::int64_t>(std::time(nullptr))); }

// A text that daily::parse refuses, such as one with month 13, gets the fixed seed 1 instead of an
// error.
std::uint32_t DailyState::seedFor(const std::string& date) {
    daily::Date d;
    return daily::parse(date, d) ? daily::seedFor(d) : 1;
}

std::string DailyState::cleanName(const std::string& name) {
    // Decode UTF-8 to code points; keep printable Latin-1 (what the game's font draws).
    std::u32string cps;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        char32_t cp = 0;
        int n = 0;
        if (c < 0x80) cp = c, n = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, n = 4;
        else {
            ++i;
            continue;
        }
        if (i + static_cast<size_t>(n) > name.size()) break;
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(name[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // A broken sequence costs only its first byte, so the bytes C3 41 still yield the A.
        i += ok ? static_cast<size_t>(n) : 1;
        if (!ok) continue;
        // The board takes no < > & (names are shown in pages too) and no soft hyphen.
        const bool printable = ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) && cp != '<' && cp != '>' &&
                               cp != '&' && cp != 0xAD;
        if (printable) cps.push_back(cp == 0xA0 ? U' ' : cp);
    }
    // Trimming before the cut keeps leading spaces from using up kMaxName; the cut can expose a
    // new trailing space, hence the second trim.
    size_t b = 0, e = cps.size();
    while (b < e && cps[b] == U' ') ++b;
    while (e > b && cps[e - 1] == U' ') --e;
    cps = cps.substr(b, e - b);
    if (cps.size() > static_cast<size_t>(kMaxName)) cps.resize(static_cast<size_t>(kMaxName));
    while (!cps.empty() && cps.back() == U' ') cps.pop_back();
    std::string out;
    for (const char32_t cp : cps) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else {
            // What is left is at most 0xFF, so two bytes are enough: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void DailyState::resetDefaults() {
    ask = Ask::None;
    watchId.clear();
    racing = watching = justEnded = false;
    board = Board::Unknown;
    run = Run::None;
    date.clear();
    top.clear();
    runs = myRank = 0;
    myDistance = 0;
    refusal.clear();
    playerName.clear();
}

static ot::ResetRegistrar resetDaily([] {
    DailyState::resetDefaults();
    guardados::boardUrl().clear();
});
