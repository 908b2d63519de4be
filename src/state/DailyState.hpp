// The race of the day: each UTC date has one seed, so every player meets the same curves
// and traffic, and a board ranks the runs after replaying them. The menu and the board
// screen ask for things here; the host, which records, submits and fetches, answers here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoardRow {
    int rank = 0;
    std::string name;  // as the board keeps it: shown as plain text, never interpreted
    long distance = 0;  // odometer
    int day = 0;  // day reached
    int cars = 0;  // cars passed
    std::string id;  // the run's id on the board, to watch it
};

class DailyState {
public:
    // What a screen asks the host for; the host clears it when it has acted.
    enum class Ask { None, Race, Refresh, Watch };
    // How far today's run and the board have come, for the board screen.
    enum class Board { Unknown, NoBoard, Loading, Ready, Unreachable };
    enum class Run { None, Sending, Pending, Accepted, Refused };

    static inline Ask ask = Ask::None;
    static inline std::string watchId;  // with Ask::Watch
    static inline bool racing = false;  // the race running now is today's
    static inline bool watching = false;  // the race running now is a recorded run, shown
    static inline bool justEnded = false;  // a daily race ended: the board screen comes next

    static inline Board board = Board::Unknown;
    static inline Run run = Run::None;
    static inline std::string date;  // the board's date (or today's, offline)
    static inline std::vector<BoardRow> top;
    static inline int runs = 0;  // how many runs the board holds for the date
    static inline int myRank = 0;  // 0: none yet
    static inline long myDistance = 0;
    static inline std::string refusal;  // why the board refused the run (its words)
    static inline std::string playerName;

    static constexpr int kMaxName = 16;
    static constexpr int kTopShown = 10;

    // "YYYY-MM-DD" of a moment, in UTC.
    static std::string utcDate(std::int64_t unixSeconds);
    static std::string today();
    // The seed of a date's race: the same on every machine, never 0.
    static std::uint32_t seedFor(const std::string& date);
    // A name as the board takes it: trimmed, at most kMaxName characters of the game's
    // font (printable Latin-1), without control characters or < > &.
    static std::string cleanName(const std::string& name);
    static void resetDefaults();
};
