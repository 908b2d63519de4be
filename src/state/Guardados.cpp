/*
 * Keeps the player's settings and records as two JSON texts, and decides at the end of a race
 * which records it broke. load() installs the merge rule for records, passes each stored text
 * through loadOne() into the static fields of the state classes, then remembers the resulting
 * texts. Saving goes the other way: settingsText() and recordsText() build their texts from those
 * statics and the kept store takes them. Recordes::fimDaCorrida() compares the finished race with
 * the records in memory and saves when one falls. The registration gives the engine load() and
 * saveSettings() as its hooks.
 */
#include "state/Guardados.hpp"

#include "platform/JsonDepth.hpp"
#include "platform/Services.hpp"
#include "platform/Engine.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"
#include "state/SpeedUnit.hpp"
#include "state/TiltSetting.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace guardados {

using nlohmann::json;

namespace {

// The shortest decimal that reads back as the same float, so 0.52 stays 0.52 in the file.
double tidy(float v) {
    char buf[32];
    // Nine significant digits tell any two floats apart, so the last try is exact for a finite
    // value. 0.52f widened to double is 0.51999998..., but six digits print 0.52, which reads back
    // as the same float and ends the loop at once.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return std::strtod(buf, nullptr);
}

void note(std::string& notes, const std::string& what) {
    if (!notes.empty()) notes += "; ";
    notes += what;
}

// A number of the object clamped to [lo, hi]; the default when absent or not a number.
template <class T> void readNumber(const json& j, const char* key, T& out, T lo, T hi, std::string& notes) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number()) {
        note(notes, std::string(key) + " is not a number");
        return;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v)) return;
    // The clamp works in double, before any cast, so a huge number in the file cannot overflow T.
    // A musicVol of 1.7 becomes 1 and leaves the note "musicVol 1.7 set to 1.0".
    const double c = std::clamp(v, static_cast<double>(lo), static_cast<double>(hi));
    if (c != v) note(notes, std::string(key) + " " + it->dump() + " set to " + json(static_cast<T>(c)).dump());
    // Whole-number fields round rather than truncate: a width of 800.6 is read as 801.
    if constexpr (std::is_integral_v<T>) out = static_cast<T>(std::llround(c));
    else out = static_cast<T>(c);
}

// A missing, non-text or overlong value leaves out as it was and adds no note; maxLen counts
// bytes, not characters.
void readString(const json& j, const char* key, std::string& out, size_t maxLen) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= maxLen)
        out = it->get<std::string>();
}

constexpr int kMaxDepth = 8;

// The header every kept file starts with: an object with a format this game reads.
bool checkFormat(const std::string& text, json& j, std::string& why) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        why = "empty";
        return false;
    }
    // Nothing the game writes goes deeper than three; the parser's memory grows with depth.
    if (ot::jsonNesting(text) > kMaxDepth) {
        why = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }
    // With exceptions turned off, damaged text comes back as a discarded value, which the next
    // test turns into a reason for the log.
    j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not valid JSON (cut short or damaged)";
        return false;
    }
    if (!j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    auto f = j.find("format");
    if (f == j.end() || !f->is_number_integer()) {
        why = "no format number";
        return false;
    }
    // As written: a number beyond long long is not read as a negative one.
    if (f->is_number_unsigned() ? f->get<unsigned long long>() > static_cast<unsigned long long>(kFormat)
                                : f->get<long long>() > kFormat) {
        why = "written by a newer version of the game (format " + f->dump() + ")";
        return false;
    }
    if (!f->is_number_unsigned() && f->get<long long>() < 1) {
        why = "unknown format " + f->dump();
        return false;
    }
    return true;
}

std::string today() {
    // When Recordes::hoje is set it replaces the clock, so the dates written with new records can
    // be controlled from outside.
    if (Recordes::hoje) return Recordes::hoje();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Reads NAME from the store through reader; a bad file gives the defaults, one log line,
// and is kept as NAME.bad.
template <class Reader> void loadOne(ot::Engine& e, ot::KeptPlace place, const char* name, Reader reader) {
    ot::KeptStore* store = e.kept.store();
    std::string text, error, why, notes;
    const auto r = store->read(place, name, text, error);
    const std::string where = store->where(place, name);
    if (r == ot::KeptStore::Read::Missing) {
        e.log.write(where + " is not there yet: the defaults are in force");
        return;
    }
    // Says where the bad file went, or that it stays where it is.
    auto setAside = [&] {
        std::string keptAs, failed;
        if (store->setAsideAs(place, name, keptAs, failed)) return "it is kept as " + keptAs;
        return "it could not be set aside (" + failed + ") and stays as it is";
    };
    if (r == ot::KeptStore::Read::Failed) {
        e.log.write(where + " cannot be read (" + error + "): the defaults are in force; " + setAside());
        return;
    }
    // Both readers return false only when checkFormat refuses the text, before they assign
    // anything; that is what makes "the defaults are in force" true. A reader that failed halfway
    // would break that promise.
    if (!reader(text, why, notes)) {
        e.log.write(where + " is " + why + ": the defaults are in force; " + setAside());
        return;
    }
    if (!notes.empty()) e.log.write(where + ": " + notes);
}

}  // namespace

// The function-local static is built on first use, so code running during static initialisation
// can call this too. Callers assign through the reference to replace the whole window state.
Janela& janela() {
    static Janela j;
    return j;
}

// Empty means that no board is set, and settingsText() then leaves the entry out.
std::string& boardUrl() {
    static std::string url;
    return url;
}

std::string settingsText(const ot::Input& input, bool oneLine) {
    json j;
    j["format"] = kFormat;
    j["musicVol"] = tidy(GameControles::musicVol);
    j["soundVol"] = tidy(GameControles::soundVol);
    j["inerFator"] = tidy(GameControles::inerFator);
    j["desFator"] = tidy(GameControles::desFator);
    // Only Ingles and Kmh decide what is written; Portugues and Mph are their opposites and must
    // be kept so, as readSettings() does.
    j["language"] = GameControles::Ingles ? "en" : "pt";
    j["speedUnit"] = SpeedUnit::Kmh ? "km/h" : "mph";
    j["rumble"] = ot::Rumble::enabled;
    j["tiltSteering"] = TiltSetting::on;
    json keys = json::object();
    // The bindings are indexed in the order of kLogical, so l must pick the list and the name
    // together; readSettings() relies on the same pairing.
    for (int l = 0; l < ot::kLogicalKeys; ++l) {
        json list = json::array();
        for (ot::Key k : input.bindings()[static_cast<size_t>(l)]) list.push_back(ot::keyName(k));
        keys[ot::keyName(ot::kLogical[l])] = list;
    }
    j["keys"] = keys;
    // Who the player is on the day's board, and where that board is: the player's own, so
    // not in a recording's one-line copy.
    if (!oneLine) {
        if (!DailyState::playerName.empty()) j["name"] = DailyState::playerName;
        if (!boardUrl().empty()) j["board"] = boardUrl();
    }
    const Janela& w = janela();
    // An unknown window writes no entry at all, and a window without a placement writes its size
    // but no x and y, so the next load does not take made-up coordinates for a real position.
    if (w.known) {
        json win = {{"width", w.width}, {"height", w.height}, {"fullscreen", w.fullscreen}};
        if (w.placed) {
            win["x"] = w.x;
            win["y"] = w.y;
        }
        j["window"] = win;
    }
    return oneLine ? j.dump() : j.dump(2) + "\n";
}

// Each entry is judged alone: an absent one changes nothing, a bad one keeps the value in force
// and adds a note, and the rest is still read. Only a text refused by checkFormat gives false.
bool readSettings(const std::string& text, ot::Input& input, std::string& why, std::string& notes) {
    json j;
    if (!checkFormat(text, j, why)) return false;
    readNumber(j, "musicVol", GameControles::musicVol, 0.0f, 1.0f, notes);
    readNumber(j, "soundVol", GameControles::soundVol, 0.0f, 1.0f, notes);
    readNumber(j, "inerFator", GameControles::inerFator, 1.0f, 6.0f, notes);
    readNumber(j, "desFator", GameControles::desFator, 1.5f, 6.0f, notes);
    if (auto it = j.find("language"); it != j.end()) {
        // Comparing the JSON value itself with a text is false for numbers and other types, so no
        // separate type test is needed before the note.
        if (*it == "en" || *it == "pt") {
            GameControles::Ingles = *it == "en";
            GameControles::Portugues = !GameControles::Ingles;
        } else {
            note(notes, "language must be \"en\" or \"pt\"");
        }
    }
    if (auto it = j.find("speedUnit"); it != j.end()) {
        if (*it == "km/h" || *it == "mph") {
            SpeedUnit::Kmh = *it == "km/h";
            SpeedUnit::Mph = !SpeedUnit::Kmh;
        } else {
            note(notes, "speedUnit must be \"km/h\" or \"mph\"");
        }
    }
    if (auto it = j.find("rumble"); it != j.end()) {
        if (it->is_boolean()) {
            ot::Rumble::enabled = it->get<bool>();
        } else {
            note(notes, "rumble must be true or false");
        }
    }
    if (auto it = j.find("tiltSteering"); it != j.end()) {
        if (it->is_boolean()) TiltSetting::on = it->get<bool>();
        else note(notes, "tiltSteering must be true or false");
    }
    if (auto it = j.find("keys"); it != j.end() && !it->is_object()) note(notes, "keys ignored (not an object)");
    if (auto it = j.find("keys"); it != j.end() && it->is_object()) {
        // Each logical key's list alone; the whole set must leave every key reachable.
        ot::KeyBindings b = input.bindings();
        for (int l = 0; l < ot::kLogicalKeys; ++l) {
            const char* name = ot::keyName(ot::kLogical[l]);
            auto list = it->find(name);
            if (list == it->end()) continue;
            std::vector<ot::Key> keys;
            // An empty list passes this test; whether a logical key may go without keys is left to
            // reachableBindings() below.
            bool good = list->is_array() && list->size() <= 16;
            if (good)
                for (const json& k : *list) {
                    ot::Key key;
                    if (!k.is_string() || !ot::keyFromName(k.get<std::string>(), key)) {
                        good = false;
                        break;
                    }
                    // A key named twice in one list is kept once, at its first place.
                    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
                }
            if (!good) {
                note(notes, std::string("keys of ") + name + " refused (a list of key names is needed)");
                continue;
            }
            // The list is tried on a copy that holds the lists accepted so far, so a refusal
            // leaves b untouched. Because lists are taken in kLogical order, one can be refused
            // for a clash that a later list would have removed.
            ot::KeyBindings trial = b;
            trial[static_cast<size_t>(l)] = keys;
            std::string reason;
            if (!ot::reachableBindings(trial, reason)) {
                note(notes, std::string("keys of ") + name + " refused: " + reason + "; its defaults are kept");
                continue;
            }
            b = trial;
        }
        std::string reason;
        input.setBindings(b, reason);
    }
    if (auto it = j.find("name"); it != j.end()) {
        // The name passes the same filter as any other board name, so an edited file cannot bring
        // in a longer one or other characters; it may come out empty.
        if (it->is_string()) DailyState::playerName = DailyState::cleanName(it->get<std::string>());
        else note(notes, "name must be a string");
    }
    if (auto it = j.find("board"); it != j.end()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; it is case-sensitive.
        const bool web = it->is_string() && (it->get<std::string>().rfind("http://", 0) == 0 ||
                                             it->get<std::string>().rfind("https://", 0) == 0);
        if (web && it->get<std::string>().size() <= 512) boardUrl() = it->get<std::string>();
        else note(notes, "board must be an http:// or https:// address");
    }
    if (auto it = j.find("window"); it != j.end() && !it->is_object()) note(notes, "window ignored (not an object)");
    if (auto it = j.find("window"); it != j.end() && it->is_object()) {
        // Starts from a fresh Janela, not the current one: entries absent from the file take the
        // struct's defaults instead of mixing with the window in force.
        Janela w;
        w.known = it->contains("width") && it->contains("height");
        readNumber(*it, "width", w.width, 320, 16384, notes);
        readNumber(*it, "height", w.height, 200, 16384, notes);
        // A position needs both coordinates; with x alone the window counts as not placed.
        // Negative values are allowed, for a window left of or above the origin.
        w.placed = it->contains("x") && it->contains("y");
        readNumber(*it, "x", w.x, -65536, 65536, notes);
        readNumber(*it, "y", w.y, -65536, 65536, notes);
        if (auto f = it->find("fullscreen"); f != it->end() && f->is_boolean()) w.fullscreen = f->get<bool>();
        janela() = w;
    }
    return true;
}

// The top speed carries its unit because the number is stored as it was shown, not converted to
// km/h.
std::string recordsText() {
    json j;
    j["format"] = kFormat;
    j["bestDistance"] = {{"value", Recordes::distancia}, {"date", Recordes::dataDistancia}};
    j["highestDay"] = {{"value", Recordes::dia}, {"date", Recordes::dataDia}};
    j["topSpeed"] = {{"value", Recordes::velocidade},
                     {"unit", Recordes::velocidadeKmh ? "km/h" : "mph"},
                     {"date", Recordes::dataVelocidade}};
    return j.dump(2) + "\n";
}

bool readRecords(const std::string& text, std::string& why, std::string& notes) {
    json j;
    if (!checkFormat(text, j, why)) return false;
    // Reads one record into its value and date. The value is clamped to hi, so a bestDistance of
    // 120000 becomes 99999 with a note, while a record that is absent or not an object keeps what
    // is in memory.
    auto record = [&](const char* key, int& value, std::string& date, int hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_object()) {
            note(notes, std::string(key) + " ignored (not an object)");
            return;
        }
        readNumber(*it, "value", value, 0, hi, notes);
        readString(*it, "date", date, 32);
    };
    // The odometer has five digits; the day counter wraps past 99; no car reaches 999.
    record("bestDistance", Recordes::distancia, Recordes::dataDistancia, 99999);
    record("highestDay", Recordes::dia, Recordes::dataDia, 100);
    record("topSpeed", Recordes::velocidade, Recordes::dataVelocidade, 999);
    // The unit is read apart from the value; if it is missing or unknown, velocidadeKmh stays as
    // it was.
    if (auto it = j.find("topSpeed"); it != j.end() && it->is_object())
        if (auto u = it->find("unit"); u != it->end() && (*u == "km/h" || *u == "mph"))
            Recordes::velocidadeKmh = *u == "km/h";
    return true;
}

// The better of each record of two texts (the file as another game left it, and this
// game's): a record of the kept text that is valid and better replaces this game's.
std::string mergeRecords(const std::string& kept, const std::string& mine) {
    json k, m;
    std::string why;
    // If this game's text is refused there is nothing to merge into, and if the kept one is
    // refused there is nothing to gain, so both cases return mine unchanged.
    if (!checkFormat(mine, m, why)) return mine;
    if (!checkFormat(kept, k, why)) return mine;
    // Unlike readNumber(), this does not clamp: a value outside 0 to hi makes the record invalid,
    // so a damaged 500000 cannot win as 99999.
    auto value = [](const json& r, int hi, double& out) {
        if (!r.is_object()) return false;
        auto v = r.find("value");
        if (v == r.end() || !v->is_number()) return false;
        out = v->get<double>();
        return out >= 0 && out <= hi;
    };
    // Anything but "mph" counts as km/h. 100 mph becomes about 161.05 and so beats 160 km/h.
    auto kmh = [](const json& r, double v) {
        auto u = r.find("unit");
        return u != r.end() && *u == "mph" ? v * 4.445 / 2.76 : v;
    };
    for (auto [key, hi] :
         {std::pair<const char*, int>{"bestDistance", 99999}, {"highestDay", 100}, {"topSpeed", 999}}) {
        double kv = 0, mv = 0;
        // The contains test must come first, since indexing a non-const object with an absent key
        // would insert a null entry.
        if (!k.contains(key) || !value(k[key], hi, kv)) continue;
        const bool mineValid = m.contains(key) && value(m[key], hi, mv);
        const bool speed = std::string(key) == "topSpeed";
        // The whole record object is copied, so date and unit travel with the value. Ties keep
        // this game's record, and the 1e-9 margin stops rounding in the conversion from making
        // equal speeds look different.
        if (!mineValid || (speed ? kmh(k[key], kv) > kmh(m[key], mv) + 1e-9 : kv > mv)) m[key] = k[key];
    }
    return m.dump(2) + "\n";
}

void load(ot::Engine& e) {
    // Without an open store the statics simply keep their defaults, and no merge rule is set.
    if (!e.kept.isOpen()) return;
    // Two games on one profile: each write of the records keeps the better of each.
    e.kept.setMerge(kRecords, mergeRecords, [](const std::string& written) {
        // Reads the merged text back into memory, so a better record from the other game is the
        // one the next race has to beat.
        std::string why, notes;
        readRecords(written, why, notes);
    });
    // The two files are loaded independently: a bad settings file is set aside without stopping
    // the records from being read.
    loadOne(e, ot::KeptPlace::Config, kSettings, [&](const std::string& t, std::string& why, std::string& notes) {
        return readSettings(t, e.input, why, notes);
    });
    loadOne(e, ot::KeptPlace::Data, kRecords,
            [&](const std::string& t, std::string& why, std::string& notes) { return readRecords(t, why, notes); });
    // What is in force now counts as kept: an unchanged setting writes nothing.
    e.kept.remember(ot::KeptPlace::Config, kSettings, settingsText(e.input));
    // Both remembered texts are built from the statics, so they have to come after the loads;
    // taken earlier, they would describe the defaults.
    e.kept.remember(ot::KeptPlace::Data, kRecords, recordsText());
}

void saveSettings(ot::Engine& e) {
    if (e.kept.isOpen()) e.kept.put(ot::KeptPlace::Config, kSettings, settingsText(e.input), e.time.realTime());
}

void saveRecords(ot::Engine& e) {
    if (e.kept.isOpen()) e.kept.put(ot::KeptPlace::Data, kRecords, recordsText(), e.time.realTime());
}

void windowChanged(ot::Engine& e, const Janela& j) {
    // The new state has to be stored before saving, because settingsText() takes the window from
    // janela().
    janela() = j;
    saveSettings(e);
}

// The engine reads and writes what the game keeps through these.
const bool registered = [] {
    // Runs during static initialisation, so the hooks are in place before main() starts.
    ot::keptHooks() = {load, saveSettings};
    return true;
}();

}  // namespace guardados

// ---------------------------------------------------------------- records

void Recordes::resetDefaults() {
    // Clears the records, the marks of the last race and the values from before it, in memory
    // only. The corridaDemo and hoje hooks are not touched and survive a reset.
    distancia = dia = velocidade = 0;
    dataDistancia.clear();
    dataDia.clear();
    dataVelocidade.clear();
    velocidadeKmh = true;
    novoRecorde = novaDistancia = novoDia = novaVelocidade = false;
    antesDistancia = antesDia = antesVelocidade = diaDaCorrida = 0;
    antesVelocidadeKmh = true;
    maxKmhEmKmh = true;
}

bool Recordes::fimDaCorrida(ot::Engine& engine, bool perdida) {
    // The marks and the earlier values are refreshed before the demo test below, so even a race
    // that does not count leaves no stale "new record" from the previous one.
    novoRecorde = novaDistancia = novoDia = novaVelocidade = false;
    antesDistancia = distancia;
    antesDia = dia;
    antesVelocidade = velocidade;
    antesVelocidadeKmh = velocidadeKmh;
    // A lost race has already moved to the day after the one it failed on.
    const int day = perdida ? GameControles::fase - 1 : GameControles::fase;
    // Losing with fase 5 gives day 4. Losing with fase 0 gives -1, shown as 0; the raw -1 can
    // never beat a stored day of 0 or more.
    diaDaCorrida = std::max(0, day);
    // DemoState sets this hook to notThePlayers(), so demo, autopilot and watched races end here
    // with the records unchanged.
    if (corridaDemo && corridaDemo()) return false;
    const std::string date = guardados::today();
    const int distance = GameControles::pontos;
    // Only a strictly longer distance counts, so equalling a record keeps its older date; the day
    // and the speed follow the same rule.
    if (distance > distancia) {
        distancia = distance;
        dataDistancia = date;
        novoRecorde = novaDistancia = true;
    }
    if (day > dia) {
        dia = day;
        dataDia = date;
        novoRecorde = novoDia = true;
    }
    // Speeds shown in different units compare in km/h.
    auto kmh = [](int v, bool inKmh) { return inKmh ? v * 1.0 : v * 4.445 / 2.76; };
    if (kmh(GameControles::maxKmh, maxKmhEmKmh) > kmh(velocidade, velocidadeKmh) + 1e-9) {
        // Value and unit are stored together as the race published them; updating one without the
        // other would change what the record means.
        velocidade = GameControles::maxKmh;
        velocidadeKmh = maxKmhEmKmh;
        dataVelocidade = date;
        novoRecorde = novaVelocidade = true;
    }
    // One save covers all three records, and a race that breaks none asks for no write.
    if (novoRecorde) guardados::saveRecords(engine);
    return novoRecorde;
}
