#include "app/InputScript.hpp"
#include "app/Parse.hpp"

#include "platform/JsonDepth.hpp"
#include "platform/SceneLoader.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace ot {

namespace {
// Never returns, so parse() can use a value right after its check. The number counts lines of the
// text from 1, blank and comment lines included.
[[noreturn]] void bad(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Takes the whole token or nothing: "1.5x" stops at n = 3 of 4 characters and fails. std::stof
// throws on text without a number or out of range, and it accepts "inf" and "nan", which the
// finite check refuses. On failure out may already have been changed.
bool toFloat(const std::string& s, float& out) {
    try {
        size_t n = 0;
        out = std::stof(s, &n);
        return n == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escapes of typed text; false for an unknown or unfinished one.
bool unescapeText(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= in.size()) return false;
        switch (in[i]) {
            case 's': out += ' '; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                // A digit past the end counts as -1, so a short escape fails just like a wrong
                // digit. For \x23 the digits are 2 and 3, giving 2 * 16 + 3 = 35, the '#'. Here i
                // stands on the 'x'; adding 2 puts it on the last digit, and the loop's own step
                // moves past it.
                const int hi = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
                const int lo = i + 2 < in.size() ? hexDigit(in[i + 2]) : -1;
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}
}  // namespace

// Escapes just what parse() would split or cut at: blanks, control bytes, the backslash itself and
// '#'. So "a #" becomes a\s\x23, a single token that unescapeText() turns back. An empty string
// gives no token at all, and parse() refuses a text event without one.
std::string escapeText(std::string_view utf8) {
    std::string out;
    char buf[8];
    for (char c : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // control bytes and be printed with too many hex digits.
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') out += "\\s";
        else if (c == '\\') out += "\\\\";
        else if (u < 0x20 || u == 0x7f || c == '#') {
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else out += c;  // UTF-8 beyond ASCII stays readable
    }
    return out;
}

// max counts bytes of the input, not of the result: one byte may grow to four characters. The
// backslash is escaped too, so a \xHH in a message always stands for a byte.
std::string printable(std::string_view s, size_t max) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < s.size() && i < max; ++i) {
        const auto u = static_cast<unsigned char>(s[i]);
        if (u >= 0x20 && u < 0x7f && s[i] != '\\') out += s[i];
        else {
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    if (s.size() > max) out += "...";
    return out;
}

// What the reader carries from line to line.
struct InputScript::Reading {
    Reading(const ScriptLimits& l, bool rec) : limits(l), recording(rec) {}
    const ScriptLimits& limits;
    bool recording;
    int lineNo = 0;
    std::unordered_set<int> liveTouches;  // began and not yet ended
    double seconds = 0;  // the recorded frame times so far
    ScriptEvent event;  // the line's event
};

namespace {
// The words of a line before its comment: '#' at the start or after whitespace (typed text
// may hold '#'). body is the line without its comment.
std::vector<std::string> words(const std::string& line, std::string& body) {
    size_t hash = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            hash = i;
            break;
        }
    body = line.substr(0, hash);
    std::istringstream ls(body);
    std::vector<std::string> tok;
    for (std::string t; ls >> t;) tok.push_back(t);
    return tok;
}

// The rest of the line after the event's name, as written, without its outer blanks.
std::string restAfter(const std::string& body, const std::vector<std::string>& tok) {
    const size_t k = body.find(tok[1], body.find_first_not_of(" \t") + tok[0].size());
    std::string t = body.substr(k + tok[1].size());
    const size_t b = t.find_first_not_of(" \t");
    t = b == std::string::npos ? std::string() : t.substr(b);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return t;
}
}  // namespace

InputScript InputScript::parse(const std::string& text, bool recording, const ScriptLimits& limits) {
    InputScript script;
    std::string_view all = text;
    // A recording whose last line has no end was cut while it was written: that line may
    // hold half a number, so it is left out rather than read wrong.
    long lines = 0;
    for (char c : all) lines += c == '\n';
    if (recording && !all.empty() && all.back() != '\n') {
        const size_t lastEnd = all.rfind('\n');
        all = lastEnd == std::string_view::npos ? std::string_view{} : all.substr(0, lastEnd + 1);
        script.cutNote_ = "cut short in line " + std::to_string(lines + 1) + "; replaying the " +
                          std::to_string(lines) + " complete lines before it";
    }
    Reading r(limits, recording);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        if (static_cast<long>(end - at) > limits.maxLineBytes)
            bad(r.lineNo + 1, "longer than " + std::to_string(limits.maxLineBytes) + " bytes");
        std::string line(all.substr(at, end - at));
        at = end + 1;
        ++r.lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        script.readLine(r, line);
    }
    // The work the file asks for: the frames it runs, each at least one of its lines.
    if (recording && limits.framesWithinLines && script.lastFrame() >= r.lineNo + limits.spareFrames)
        throw std::runtime_error("asks for " + std::to_string(script.lastFrame() + 1) + " frames in " +
                                 std::to_string(r.lineNo) + " lines; a recording holds a line for every frame");
    return script;
}

void InputScript::readLine(Reading& r, const std::string& line) {
    std::string body;
    const std::vector<std::string> tok = words(line, body);
    if (tok.empty()) return;
    long frame = 0;
    if (!parseLong(tok[0], frame) || frame < 0 || frame > r.limits.maxFrame)
        bad(r.lineNo, "expected a frame number from 0 to " + std::to_string(r.limits.maxFrame) + ", got '" +
                          printable(tok[0]) + "'");
    if (tok.size() < 2) bad(r.lineNo, "expected an event after the frame number");
    const std::string& kind = tok[1];
    // What the recording says about its session: not events of a frame.
    if (kind == "scene") {
        if (tok.size() != 3 || !validSceneName(tok[2])) bad(r.lineNo, "expected: <frame> scene <NAME>");
        scene_ = tok[2];
    } else if (kind == "version") {
        if (tok.size() != 3 || tok[2].size() > 40) bad(r.lineNo, "expected: <frame> version <VERSION>");
        version_ = tok[2];
    } else if (kind == "settings") {
        settings_ = restAfter(body, tok);
        if (settings_.empty()) bad(r.lineNo, "expected: <frame> settings <JSON>");
        if (static_cast<long>(settings_.size()) > r.limits.maxSettingsBytes)
            bad(r.lineNo, "the settings are longer than " + std::to_string(r.limits.maxSettingsBytes) + " bytes");
        if (jsonNesting(settings_) > r.limits.maxSettingsDepth)
            bad(r.lineNo,
                "the settings are nested more than " + std::to_string(r.limits.maxSettingsDepth) + " levels deep");
    } else {
        readEvent(r, tok);
        events_[frame].push_back(r.event);
    }
}

void InputScript::readEvent(Reading& r, const std::vector<std::string>& tok) {
    const int lineNo = r.lineNo;
    const std::string& kind = tok[1];
    ScriptEvent& ev = r.event;
    ev = ScriptEvent{};
    if (kind == "key") {
        if (tok.size() < 4) bad(lineNo, "expected: <frame> key <NAME> <down|up>");
        std::string name = tok[2];
        for (size_t i = 3; i + 1 < tok.size(); ++i) name += " " + tok[i];
        const std::string& state = tok.back();
        if (state != "down" && state != "up")
            bad(lineNo, "key state must be down or up, got '" + printable(state) + "'");
        if (!keyFromName(name, ev.key)) bad(lineNo, "unknown key '" + printable(name) + "'");
        ev.kind = ScriptEvent::KeyEv;
        ev.down = state == "down";
    } else if (kind == "text") {
        // Words written apart read as one space between them (hand-written scripts);
        // recordings write every space as \s, so they come back exactly.
        if (tok.size() < 3) bad(lineNo, "expected: <frame> text <characters> (a space is written \\s)");
        for (size_t i = 2; i < tok.size(); ++i) {
            std::string part;
            if (!unescapeText(tok[i], part))
                bad(lineNo, "bad escape in '" + printable(tok[i]) + "' (\\s, \\t, \\\\ or \\xHH)");
            if (i > 2) ev.text += ' ';
            ev.text += part;
        }
        ev.kind = ScriptEvent::Text;
    } else if (kind == "pointer") {
        if (tok.size() != 4 && tok.size() != 5) bad(lineNo, "expected: <frame> pointer <x> <y> [down|up]");
        if (!toFloat(tok[2], ev.pos.x) || !toFloat(tok[3], ev.pos.y)) bad(lineNo, "bad pointer position");
        ev.kind = ScriptEvent::Pointer;
        if (tok.size() == 5) {
            if (tok[4] != "down" && tok[4] != "up") bad(lineNo, "pointer button must be down or up");
            ev.hasButton = true;
            ev.down = tok[4] == "down";
        }
    } else if (kind == "touch") {
        long id = 0;
        if (tok.size() != 6) bad(lineNo, "expected: <frame> touch <id> <phase> <x> <y>");
        // Ids beyond int would merge with others once cut down.
        if (!parseLong(tok[2], id) || id < INT_MIN || id > INT_MAX)
            bad(lineNo, "bad touch id '" + printable(tok[2]) + "'");
        if (!touchPhaseFromName(tok[3], ev.phase)) bad(lineNo, "unknown touch phase '" + printable(tok[3]) + "'");
        if (!toFloat(tok[4], ev.pos.x) || !toFloat(tok[5], ev.pos.y)) bad(lineNo, "bad touch position");
        ev.kind = ScriptEvent::TouchEv;
        ev.touchId = static_cast<int>(id);
        if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled) r.liveTouches.erase(ev.touchId);
        else if (r.liveTouches.insert(ev.touchId).second &&
                 static_cast<int>(r.liveTouches.size()) > r.limits.maxTouches)
            bad(lineNo, "more than " + std::to_string(r.limits.maxTouches) + " touches down at once");
    } else if (kind == "dt") {
        if (tok.size() == 3 && tok[2] == "default") ev.dt = -1;
        else if (tok.size() != 3 || !toFloat(tok[2], ev.dt) || ev.dt < 0 || ev.dt > 10)
            bad(lineNo, "expected: <frame> dt <seconds (0 to 10) or default>");
        ev.kind = ScriptEvent::FrameTime;
        r.seconds += std::max(0.0f, ev.dt);
        if (r.recording && r.seconds > r.limits.maxSeconds)
            bad(lineNo,
                "the frame times add up to more than " + std::to_string(std::lround(r.limits.maxSeconds)) + " seconds");
    } else if (kind == "tilt") {
        if (tok.size() != 3 || !toFloat(tok[2], ev.tilt) || !(ev.tilt >= -90) || !(ev.tilt <= 90))
            bad(lineNo, "expected: <frame> tilt <degrees (-90 to 90)>");
        ev.kind = ScriptEvent::Tilt;
    } else if (kind == "seed") {
        if (tok.size() != 3 || !parseLongLong(tok[2], ev.number) || ev.number < 0 || ev.number > 0xFFFFFFFFLL)
            bad(lineNo, "expected: <frame> seed <N>");
        ev.kind = ScriptEvent::Seed;
    } else if (kind == "screen") {
        long w = 0, h = 0;
        if (tok.size() != 4 || !parseLong(tok[2], w) || !parseLong(tok[3], h) || w < 1 || h < 1 || w > 16384 ||
            h > 16384)
            bad(lineNo, "expected: <frame> screen <width> <height>");
        ev.kind = ScriptEvent::Screen;
        ev.width = static_cast<int>(w);
        ev.height = static_cast<int>(h);
    } else {
        bad(lineNo, "unknown event '" + printable(kind) + "'");
    }
}

InputScript InputScript::load(const std::string& path, bool recording, const ScriptLimits& limits) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot read input script '" + path + "': " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("'" + path + "' is not a file");
    }
    if (st.st_size > limits.maxBytes) {
        ::close(fd);
        throw std::runtime_error("'" + path + "' is " + std::to_string(st.st_size / (1024 * 1024)) +
                                 " MB; scripts and recordings end at " +
                                 std::to_string(limits.maxBytes / (1024 * 1024)) + " MB");
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw std::runtime_error("cannot read input script '" + path + "': " + std::strerror(errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(limits.maxBytes)) {  // grew while read
            ::close(fd);
            throw std::runtime_error("'" + path + "' grew past " + std::to_string(limits.maxBytes / (1024 * 1024)) +
                                     " MB while it was read");
        }
    }
    ::close(fd);
    return parse(text, recording, limits);
}

void InputScript::apply(long frame, Input& input) const {
    auto it = events_.find(frame);
    if (it == events_.end()) return;
    for (const ScriptEvent& e : it->second) {
        switch (e.kind) {
            case ScriptEvent::KeyEv: input.setKey(e.key, e.down); break;
            case ScriptEvent::Text: input.addText(e.text); break;
            case ScriptEvent::Pointer:
                input.setPointer(e.pos);
                if (e.hasButton) input.setPointerButton(e.down);
                break;
            case ScriptEvent::TouchEv: input.touchEvent(e.touchId, e.phase, e.pos); break;
            case ScriptEvent::Tilt: input.setTilt(e.tilt); break;
            case ScriptEvent::FrameTime:
            case ScriptEvent::Seed:
            case ScriptEvent::Screen: break;
        }
    }
}

// The first seed in frame order wins, whichever frame it stands in; out stays untouched when there
// is none.
bool InputScript::seed(unsigned& out) const {
    for (auto& [f, evs] : events_)
        for (auto& e : evs)
            if (e.kind == ScriptEvent::Seed) {
                out = static_cast<unsigned>(e.number);
                return true;
            }
    return false;
}

// The last size given for the frame wins; w and h keep their values when it has none.
bool InputScript::screen(long frame, int& w, int& h) const {
    auto it = events_.find(frame);
    if (it == events_.end()) return false;
    bool found = false;
    for (auto& e : it->second)
        if (e.kind == ScriptEvent::Screen) {
            w = e.width;
            h = e.height;
            found = true;
        }
    return found;
}

// The first frame time of the frame wins and holds for that frame alone: after "10 dt 0.05" frame
// 10 takes 0.05 and frame 11 the fallback again.
float InputScript::frameTime(long frame, float fallback) const {
    auto it = events_.find(frame);
    if (it == events_.end()) return fallback;
    for (const ScriptEvent& e : it->second)
        if (e.kind == ScriptEvent::FrameTime) return e.dt < 0 ? fallback : e.dt;
    return fallback;
}

}  // namespace ot
