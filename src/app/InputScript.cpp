/*
 * Turns the line-based text of input scripts and recordings into events grouped by frame number,
 * and answers questions about them frame by frame. load() checks and reads the file, then hands
 * its text to parse(), which throws on the first bad line; scene, version and settings lines fill
 * fields of the script instead of becoming events. After that the script is only read. apply()
 * feeds keys, text, pointer and touches to the input model but passes over frame times, seeds and
 * screen sizes, so a caller has to ask frameTime(), seed() and screen() for those.
 */
#include "app/InputScript.hpp"
#include "app/Parse.hpp"

#include "platform/SceneLoader.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

InputScript InputScript::parse(const std::string& text, bool recording) {
    InputScript script;
    std::string_view all = text;
    // A recording whose last line has no end was cut while it was written: that line may
    // hold half a number, so it is left out rather than read wrong.
    int lines = 0;
    for (char c : all) lines += c == '\n';
    if (recording && !all.empty() && all.back() != '\n') {
        // Without a single line end nothing is complete, and the recording parses as an empty
        // script.
        const size_t lastEnd = all.rfind('\n');
        all = lastEnd == std::string_view::npos ? std::string_view{} : all.substr(0, lastEnd + 1);
        script.cutNote_ = "cut short in line " + std::to_string(lines + 1) + "; replaying the " +
                          std::to_string(lines) + " complete lines before it";
    }
    int lineNo = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        // A hand-written script may end without a line end; its last line still counts.
        if (end == std::string_view::npos) end = all.size();
        std::string line(all.substr(at, end - at));
        at = end + 1;
        ++lineNo;
        // Files with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments: '#' at the start of a line or after whitespace (typed text may hold '#').
        size_t hash = std::string::npos;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                hash = i;
                break;
            }
        std::string body = line.substr(0, hash);
        std::istringstream ls(body);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        long frame = 0;
        if (!parseLong(tok[0], frame) || frame < 0 || frame > kMaxScriptFrame)
            bad(lineNo, "expected a frame number from 0 to " + std::to_string(kMaxScriptFrame) + ", got '" +
                            printable(tok[0]) + "'");
        if (tok.size() < 2) bad(lineNo, "expected an event after the frame number");
        ScriptEvent ev;
        const std::string& kind = tok[1];
        // The rest of the line after the event's name, as written.
        auto rest = [&]() {
            // The search starts behind the frame number, and the text is cut from the line itself
            // because joining the tokens would lose the spacing inside the JSON. Comments are
            // already gone from body.
            const size_t k = body.find(kind, body.find_first_not_of(" \t") + tok[0].size());
            std::string t = body.substr(k + kind.size());
            const size_t b = t.find_first_not_of(" \t");
            t = b == std::string::npos ? std::string() : t.substr(b);
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
            return t;
        };
        if (kind == "key") {
            if (tok.size() < 4) bad(lineNo, "expected: <frame> key <NAME> <down|up>");
            std::string name = tok[2];
            // Key names may hold spaces: everything between the event's name and the final state
            // belongs to the name, so "5 key A B down" asks for the key "A B".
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
                // Each token is unescaped after the split, so a \s inside it becomes a space that
                // no longer separates words: a\sb c gives "a b c".
                if (!unescapeText(tok[i], part))
                    bad(lineNo, "bad escape in '" + printable(tok[i]) + "' (\\s, \\t, \\\\ or \\xHH)");
                if (i > 2) ev.text += ' ';
                ev.text += part;
            }
            ev.kind = ScriptEvent::Text;
        } else if (kind == "pointer") {
            // Without down or up the event only moves the pointer, and apply() leaves the button
            // as it was.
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
        } else if (kind == "dt") {
            // -1 stands for the default and can come only from this word, since negative numbers
            // are refused below. A frame time of 0 is valid.
            if (tok.size() == 3 && tok[2] == "default") ev.dt = -1;
            else if (tok.size() != 3 || !toFloat(tok[2], ev.dt) || ev.dt < 0 || ev.dt > 10)
                bad(lineNo, "expected: <frame> dt <seconds (0 to 10) or default>");
            ev.kind = ScriptEvent::FrameTime;
        } else if (kind == "seed") {
            // The upper bound is the largest 32-bit value, so the cast to unsigned in seed() loses
            // nothing.
            if (tok.size() != 3 || !parseLong(tok[2], ev.number) || ev.number < 0 || ev.number > 0xFFFFFFFFL)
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
        } else if (kind == "scene") {
            if (tok.size() != 3 || !validSceneName(tok[2])) bad(lineNo, "expected: <frame> scene <NAME>");
            script.scene_ = tok[2];
            // Skips the push below: such a line makes no event and does not count for lastFrame().
            // Its frame number is checked but not kept, and a later line of the same kind replaces
            // an earlier one.
            continue;
        } else if (kind == "version") {
            if (tok.size() != 3 || tok[2].size() > 40) bad(lineNo, "expected: <frame> version <VERSION>");
            script.version_ = tok[2];
            continue;
        } else if (kind == "settings") {
            script.settings_ = rest();
            if (script.settings_.empty()) bad(lineNo, "expected: <frame> settings <JSON>");
            continue;
        } else {
            bad(lineNo, "unknown event '" + printable(kind) + "'");
        }
        // Lines may come in any frame order, as the map sorts them; events of one frame keep their
        // order in the file.
        script.events_[frame].push_back(ev);
    }
    return script;
}

InputScript InputScript::load(const std::string& path, bool recording) {
    // O_NONBLOCK keeps the open from hanging on a named pipe that nobody writes to; the check
    // below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot read input script '" + path + "': " + std::strerror(errno));
    // Asks the open descriptor, not the path, so the file checked is the one read.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("'" + path + "' is not a file");
    }
    if (st.st_size > kMaxScriptBytes) {
        ::close(fd);
        throw std::runtime_error("'" + path + "' is " + std::to_string(st.st_size / (1024 * 1024)) +
                                 " MB; scripts and recordings end at " +
                                 std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB");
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
        // text ends at most one buffer beyond the limit.
        if (text.size() > static_cast<size_t>(kMaxScriptBytes)) break;  // grew while read
    }
    ::close(fd);
    // The descriptor is closed by now, so a throw from parse() leaks nothing. Its message names
    // the line but not the path.
    return parse(text, recording);
}

void InputScript::apply(long frame, Input& input) const {
    auto it = events_.find(frame);
    if (it == events_.end()) return;
    for (const ScriptEvent& e : it->second) {
        switch (e.kind) {
            case ScriptEvent::KeyEv: input.setKey(e.key, e.down); break;
            case ScriptEvent::Text: input.addText(e.text); break;
            case ScriptEvent::Pointer:
                // The position goes first, so a press or release happens at the new place.
                input.setPointer(e.pos);
                if (e.hasButton) input.setPointerButton(e.down);
                break;
            case ScriptEvent::TouchEv: input.touchEvent(e.touchId, e.phase, e.pos); break;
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
