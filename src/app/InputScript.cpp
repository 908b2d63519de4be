#include "app/InputScript.hpp"

#include <fstream>
#include <sstream>

namespace ot {

namespace {
[[noreturn]] void bad(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

bool toLong(const std::string& s, long& out) {
    try {
        size_t n = 0;
        out = std::stol(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}

bool toFloat(const std::string& s, float& out) {
    try {
        size_t n = 0;
        out = std::stof(s, &n);
        return n == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
}  // namespace

InputScript InputScript::parse(const std::string& text) {
    InputScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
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
        if (!toLong(tok[0], frame) || frame < 0) bad(lineNo, "expected a frame number, got '" + tok[0] + "'");
        if (tok.size() < 2) bad(lineNo, "expected an event after the frame number");
        ScriptEvent ev;
        const std::string& kind = tok[1];
        if (kind == "key") {
            if (tok.size() < 4) bad(lineNo, "expected: <frame> key <NAME> <down|up>");
            std::string name = tok[2];
            for (size_t i = 3; i + 1 < tok.size(); ++i) name += " " + tok[i];
            const std::string& state = tok.back();
            if (state != "down" && state != "up") bad(lineNo, "key state must be down or up, got '" + state + "'");
            if (!keyFromName(name, ev.key)) bad(lineNo, "unknown key '" + name + "'");
            ev.kind = ScriptEvent::KeyEv;
            ev.down = state == "down";
        } else if (kind == "text") {
            const size_t at = body.find("text");
            std::string t = body.substr(at + 4);
            if (!t.empty() && t[0] == ' ') t.erase(0, 1);
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
            if (t.empty()) bad(lineNo, "expected characters after 'text'");
            ev.kind = ScriptEvent::Text;
            ev.text = t;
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
            if (!toLong(tok[2], id)) bad(lineNo, "bad touch id '" + tok[2] + "'");
            if (!touchPhaseFromName(tok[3], ev.phase)) bad(lineNo, "unknown touch phase '" + tok[3] + "'");
            if (!toFloat(tok[4], ev.pos.x) || !toFloat(tok[5], ev.pos.y)) bad(lineNo, "bad touch position");
            ev.kind = ScriptEvent::TouchEv;
            ev.touchId = static_cast<int>(id);
        } else if (kind == "dt") {
            if (tok.size() != 3 || !toFloat(tok[2], ev.dt) || ev.dt < 0 || ev.dt > 10)
                bad(lineNo, "expected: <frame> dt <seconds> (0 to 10)");
            ev.kind = ScriptEvent::FrameTime;
        } else if (kind == "seed") {
            if (tok.size() != 3 || !toLong(tok[2], ev.number) || ev.number < 0 || ev.number > 0xFFFFFFFFL)
                bad(lineNo, "expected: <frame> seed <N>");
            ev.kind = ScriptEvent::Seed;
        } else if (kind == "screen") {
            long w = 0, h = 0;
            if (tok.size() != 4 || !toLong(tok[2], w) || !toLong(tok[3], h) || w < 1 || h < 1 || w > 16384 ||
                h > 16384)
                bad(lineNo, "expected: <frame> screen <width> <height>");
            ev.kind = ScriptEvent::Screen;
            ev.width = static_cast<int>(w);
            ev.height = static_cast<int>(h);
        } else {
            bad(lineNo, "unknown event '" + kind + "'");
        }
        script.events_[frame].push_back(ev);
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw std::runtime_error("cannot read input script '" + path + "'");
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str());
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
            case ScriptEvent::FrameTime:
            case ScriptEvent::Seed:
            case ScriptEvent::Screen: break;
        }
    }
}

bool InputScript::seed(unsigned& out) const {
    for (auto& [f, evs] : events_)
        for (auto& e : evs)
            if (e.kind == ScriptEvent::Seed) {
                out = static_cast<unsigned>(e.number);
                return true;
            }
    return false;
}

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

float InputScript::frameTime(long frame) const {
    auto it = events_.find(frame);
    if (it == events_.end()) return 0;
    for (const ScriptEvent& e : it->second)
        if (e.kind == ScriptEvent::FrameTime) return e.dt;
    return 0;
}

}  // namespace ot
