/*
 * Builds a Scene from JSON text: the scene file, the files it includes and the prefab files its
 * objects name. loadScene checks the name and reads the text, loadSceneFromText parses it and
 * turns parse and memory failures into SceneError, and loadInto runs the steps through one Loader.
 * The Loader first builds the object tree and queues each component with its JSON. Once the tree
 * stands, resolveAll gives each queued entry to a FieldLoader, which the component visits to fill
 * its fields. The order matters because a reference may name an object that is built later.
 */
#include "SceneLoader.hpp"
#include "JsonDepth.hpp"

#include "Component.hpp"
#include "Engine.hpp"
#include "Scene.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ot {

using json = nlohmann::json;

// Neither '/' nor '.' passes, so a name put between a folder and ".json" cannot point outside that
// folder. Names of 1 to 64 characters are accepted.
bool validSceneName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

namespace {

// Included files: "race/track.json" — folders and names of letters, digits and '_'.
bool validIncludePath(const std::string& p) {
    // Six characters is the shortest possible path: one letter and ".json". Testing the size first
    // also keeps the p.size() - 5 after it from wrapping below zero.
    if (p.size() < 6 || p.compare(p.size() - 5, 5, ".json") != 0) return false;
    std::string stem = p.substr(0, p.size() - 5);
    std::stringstream ss(stem);
    std::string part;
    int parts = 0;
    // An empty part, as in "/a.json" or "a//b.json", is refused by validSceneName.
    while (std::getline(ss, part, '/')) {
        if (!validSceneName(part)) return false;
        ++parts;
    }
    // getline yields no empty part after a final '/', so "a/.json" (stem "a/") would count as the
    // one part "a"; the test of the last character refuses it.
    return parts > 0 && stem.back() != '/';
}

// Limits far beyond any real scene, so that a small file can never take the memory, the
// stack or the minutes that an endless one would.
constexpr long kMaxSceneBytes = 16L * 1024 * 1024;
constexpr int kMaxNesting = 64;  // brackets inside brackets
// Loader::build counts one for each call, so a prefab placement adds one for its own entry and one
// for the prefab's root.
constexpr long kMaxObjects = 50000;  // objects a scene builds, prefab copies included
// Also the highest count that a single "repeat" may ask for.
constexpr long kMaxExpansion = 10000;  // names one pattern string expands into
constexpr int kMaxPrefabDepth = 8;  // prefabs inside prefabs

// Reads a scene file; false with the reason.
bool readFile(const std::string& path, std::string& text, std::string& why) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the fstat
    // below then turns such a path away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asking the open descriptor instead of the path means that the file checked is the same one
    // that is read, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a file";
        return false;
    }
    if (st.st_size > kMaxSceneBytes) {
        ::close(fd);
        why = "larger than " + std::to_string(kMaxSceneBytes / (1024 * 1024)) + " MB";
        return false;
    }
    text.clear();
    char buf[65536];
    // A read of 0 bytes is the end of the file and ends the loop; a read broken off by a signal is
    // tried again. The size is checked again for each block because the file may have grown since
    // fstat.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxSceneBytes)) {
            ::close(fd);
            why = n < 0 ? std::strerror(errno) : "grew while being read";
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Deepest nesting of brackets outside strings: the JSON library's own recursion (and the
// destruction of what it built) must stay well inside the stack.
int nesting(const std::string& text) { return jsonNesting(text); }

// A whole number of a pattern, in range; false for anything else.
bool patternNumber(const std::string& s, size_t& at, long long& out) {
    // On success at stands just behind the last digit, which is where expandPattern goes on
    // reading. With no digits it is put back to where it began.
    const size_t start = at;
    bool neg = false;
    if (at < s.size() && s[at] == '-') {
        neg = true;
        ++at;
    }
    long long v = 0;
    size_t digits = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        // Eighteen digits stay below 10^18, which a long long holds, so the sum below cannot
        // overflow. Leading zeros count as digits too.
        if (++digits > 18) return false;
        v = v * 10 + (s[at] - '0');
        ++at;
    }
    if (digits == 0) {
        at = start;
        return false;
    }
    out = neg ? -v : v;
    return true;
}

// Expands "Name{0..79}" into Name0 … Name79; other strings come back alone. Several groups
// multiply; more than kMaxExpansion names, or a group that is not two whole numbers, is
// refused with the reason in why.
bool expandPattern(const std::string& s, std::vector<std::string>& out, std::string& why) {
    // One "{a..b}" group: begin and end are the positions of its two braces in the string, and a
    // may be larger than b for counting down.
    struct Group {
        size_t begin, end;  // the braces
        long long a, b;
    };
    std::vector<Group> groups;
    long long total = 1;
    for (size_t i = s.find('{'); i != std::string::npos; i = s.find('{', i + 1)) {
        size_t at = i + 1;
        long long a = 0, b = 0;
        // A brace that does not start a "{number..number}" group is passed over, and its text
        // stays in the name as written. When the text ends here, compare sees an empty piece and
        // reports a difference, so nothing is read past the end.
        if (!patternNumber(s, at, a) || s.compare(at, 2, "..") != 0) continue;
        at += 2;
        if (!patternNumber(s, at, b) || at >= s.size() || s[at] != '}') continue;
        // Beyond a billion no scene counts; the bound also keeps the arithmetic exact.
        if (a < -1000000000LL || a > 1000000000LL || b < -1000000000LL || b > 1000000000LL) {
            why = "the pattern '" + s.substr(0, 80) + "' has a number beyond a billion";
            return false;
        }
        // Both ends count: {0..79} gives 79 - 0 + 1 = 80 names and {3..1} gives 3 - 1 + 1 = 3. The
        // total is at most 10000 before each multiplication and a group adds a factor of at most
        // about two billion, so the product fits a long long.
        total *= (a <= b ? b - a : a - b) + 1;
        if (total > kMaxExpansion) {
            why = "the pattern '" + s.substr(0, 80) + "' expands into more than " + std::to_string(kMaxExpansion) +
                  " names";
            return false;
        }
        groups.push_back({i, at, a, b});
        i = at;
    }
    out.clear();
    if (groups.empty()) {
        out.push_back(s);
        return true;
    }
    // Counting like an odometer, the first group slowest.
    std::vector<long long> cur(groups.size());
    // Each counter starts at its group's first number. Numbers are written back without padding,
    // so "{08..10}" gives 8, 9 and 10.
    for (size_t g = 0; g < groups.size(); ++g) cur[g] = groups[g].a;
    for (long long n = 0; n < total; ++n) {
        std::string name;
        size_t from = 0;
        // Joins the plain text before each group with that group's current number; from then jumps
        // over the closing brace. The text behind the last group is added after the loop.
        for (size_t g = 0; g < groups.size(); ++g) {
            name.append(s, from, groups[g].begin - from);
            name += std::to_string(cur[g]);
            from = groups[g].end + 1;
        }
        name.append(s, from, std::string::npos);
        out.push_back(std::move(name));
        // Steps the last group first. A group that stands at its end goes back to its start and
        // the loop carries on to the group on its left; otherwise it moves one step towards b and
        // the carry stops. "A{0..1}B{0..1}" therefore gives A0B0, A0B1, A1B0, A1B1.
        for (size_t g = groups.size(); g-- > 0;) {
            if (cur[g] != groups[g].b) {
                cur[g] += groups[g].a <= groups[g].b ? 1 : -1;
                break;
            }
            cur[g] = groups[g].a;
        }
    }
    return true;
}

// Parses JSON text of a scene file; false with the reason (never throws).
bool parseJson(const std::string& text, json& out, std::string& why) {
    // Has to come before json::parse, since the parse itself is what would use up the stack. A
    // depth of exactly 64 still passes.
    if (nesting(text) > kMaxNesting) {
        why = "nested more than " + std::to_string(kMaxNesting) + " levels deep";
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        why = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
    return true;
}

// A component that exists but has not had its fields read. The component is owned by its object,
// and fields is a copy because the JSON it came from may be a temporary made by expandRepeats. The
// refRoot pointer stays good while the tree is put together, as moving a unique_ptr does not move
// the object.
struct Pending {
    Component* component;
    json fields;
    std::string objectPath;
    SceneObject* refRoot;  // prefab root for relative paths, or null for scene paths
    std::string file;
};

// Holds the state of a single load: the parsed files, the count of objects built, the components
// still to be filled and the templates that want ready copies. It is used for one scene and then
// dropped, so a throw half way needs no reset of its counters.
class Loader {
public:
    Loader(Engine& e, Scene& s) : engine_(e), scene_(s) {}

    std::string scenesDir() const { return engine_.dataDir() + "/scenes/"; }

    // Joins the parts as "file: where: what", for example "scenes/a.json: object 'Car': field
    // 'tag': expected a string", and leaves out an empty where. Since it never returns, the
    // readers can use a value straight after checking it.
    [[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) const {
        std::string msg = file;
        if (!where.empty()) msg += ": " + where;
        msg += ": " + what;
        throw SceneError(msg);
    }

    json parse(const std::string& text, const std::string& file) const {
        json j;
        std::string why;
        if (!parseJson(text, j, why)) fail(file, "", why);
        return j;
    }

    // Files read once per load: a prefab used a thousand times is parsed once.
    const json& readJson(const std::string& rel) {
        // The returned reference stays valid while further files are added, because std::map does
        // not move its entries. build relies on this: it walks one prefab's JSON while nested
        // prefabs are being read.
        auto it = files_.find(rel);
        if (it != files_.end()) return it->second;
        std::string text, why;
        if (!readFile(scenesDir() + rel, text, why)) fail("scenes/" + rel, "", "cannot read the file (" + why + ")");
        return files_.emplace(rel, parse(text, "scenes/" + rel)).first->second;
    }

    void loadSharedAnimations() {
        std::string text, why;
        // When the shared file cannot be read, the load goes on without it; a file that can be
        // read but does not parse still fails the load.
        if (!readFile(scenesDir() + "animations.json", text, why)) return;
        json j = parse(text, "scenes/animations.json");
        defineAnimations(j, "scenes/animations.json");
    }

    // A number field of an object, or def when absent.
    float numberOr(const json& j, const char* key, float def, const std::string& file, const std::string& where) const {
        auto it = j.find(key);
        return it == j.end() ? def : number(*it, file, where, key);
    }

    void defineAnimations(const json& j, const std::string& file) {
        if (!j.is_object()) fail(file, "animations", "expected an object of clips");
        for (auto& [name, c] : j.items()) {
            // Keys that begin with "//" or '_' are notes in the file, since JSON has no comments.
            // For an empty key name[0] is the string's closing null character, so it counts as an
            // ordinary name.
            if (name.rfind("//", 0) == 0 || name[0] == '_') continue;
            const std::string where = "animation '" + name + "'";
            if (!c.is_object()) fail(file, where, "expected an object");
            AnimationClip& clip = engine_.assets.defineAnimation(name);
            // Keys are appended below, so if the clip already had some from an earlier definition
            // of the same name, the old ones would stay in front of the new.
            clip.keys.clear();
            clip.length = numberOr(c, "length", 0.0f, file, where);
            if (c.contains("keys")) {
                if (!c["keys"].is_array()) fail(file, where, "'keys' must be an array");
                for (auto& k : c["keys"]) {
                    AnimationKey key;
                    if (!k.is_object()) fail(file, where, "'keys' must hold objects");
                    key.t = numberOr(k, "t", 0.0f, file, where);
                    if (k.contains("position")) key.position = vec3(k["position"], file, where, "position");
                    if (k.contains("euler")) key.euler = vec3(k["euler"], file, where, "euler");
                    // Keys keep the order of the file; they are not sorted by time here.
                    clip.keys.push_back(key);
                }
            }
        }
    }

    void defineMaterials(const json& j, const std::string& file) {
        if (!j.is_object()) fail(file, "materials", "expected an object of materials");
        for (auto& [name, m] : j.items()) {
            if (name.rfind("//", 0) == 0 || name[0] == '_') continue;
            const std::string where = "material '" + name + "'";
            if (!m.is_object()) fail(file, where, "expected an object");
            Material& mat = engine_.assets.defineMaterial(name);
            for (auto& [k, v] : m.items()) {
                if (k == "color") mat.color = color(v, file, where, "color");
                else if (k == "texture") mat.texture = texture(v, file, where, "texture");
                else fail(file, where, "unknown field '" + k + "'");
            }
        }
    }

    // ---- value readers -------------------------------------------------------------------

    float number(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_number()) fail(file, where, "field '" + f + "': expected a number");
        const double d = v.get<double>();
        // A JSON number is read as a double, and one like 1e39 does not fit a float, so it is
        // refused before the cast.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) fail(file, where, "field '" + f + "': number out of range");
        return static_cast<float>(d);
    }
    int integer(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_number()) fail(file, where, "field '" + f + "': expected an integer");
        const double d = v.get<double>();
        // The range is tested while the value is still a double, since casting one that an int
        // cannot hold is undefined. Written as a negated condition, the test would refuse a NaN as
        // well.
        if (!(d >= INT_MIN && d <= INT_MAX)) fail(file, where, "field '" + f + "': integer out of range");
        // A whole number written with a decimal point is accepted: 3.0 reads as 3, while 3.5
        // fails.
        if (d != std::floor(d)) fail(file, where, "field '" + f + "': expected an integer");
        if (v.is_number_integer() || v.is_number_unsigned()) return static_cast<int>(v.get<long long>());
        return static_cast<int>(d);
    }
    Vec3 vec3(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_array() || v.size() != 3) fail(file, where, "field '" + f + "': expected [x, y, z]");
        return {number(v[0], file, where, f), number(v[1], file, where, f), number(v[2], file, where, f)};
    }
    Vec4 vec4(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_array() || v.size() != 4) fail(file, where, "field '" + f + "': expected [x, y, z, w]");
        return {number(v[0], file, where, f), number(v[1], file, where, f), number(v[2], file, where, f),
                number(v[3], file, where, f)};
    }
    Color color(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // Seven characters are "#rrggbb" and nine add the alpha. "#ff8000" gives 255/255 = 1,
            // 128/255 = about 0.5 and 0, with alpha 1.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
                // stoi throws when a pair holds no number it can start on. The empty catch lets
                // control fall to the fail below, so the message names the file and field instead
                // of the conversion.
                try {
                    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                } catch (...) {}
            }
            fail(file, where, "field '" + f + "': expected a colour \"#rrggbb\" or [r, g, b, a]");
        }
        return vec4(v, file, where, f);
    }
    std::string str(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_string()) fail(file, where, "field '" + f + "': expected a string");
        return v.get<std::string>();
    }
    Texture* texture(const json& v, const std::string& file, const std::string& where, const std::string& f) {
        // JSON null means "no texture" and is a valid value. The sound, animation clip, material
        // and object readers treat it the same way.
        if (v.is_null()) return nullptr;
        const std::string n = str(v, file, where, f);
        Texture* t = engine_.assets.texture(n);
        if (!t) fail(file, where, "field '" + f + "': texture '" + n + "' not found (assets/textures/" + n + ".png)");
        if (!t->probe()) {
            // A failed probe that still left a width and a height is reported as a picture beyond
            // the limits; without them the file is reported as no PNG.
            if (t->width > 0 && t->height > 0)
                fail(file, where,
                     "field '" + f + "': texture file '" + t->path + "' is " + std::to_string(t->width) + " x " +
                         std::to_string(t->height) + " pixels, beyond " + std::to_string(Texture::kMaxSide) +
                         " a side or " + std::to_string(Texture::kMaxPixels / 1000000) + " megapixels");
            fail(file, where, "field '" + f + "': texture file '" + t->path + "' is not a PNG picture");
        }
        return t;
    }
    SoundClip* sound(const json& v, const std::string& file, const std::string& where, const std::string& f) {
        if (v.is_null()) return nullptr;
        const std::string n = str(v, file, where, f);
        SoundClip* s = engine_.assets.sound(n);
        if (!s) fail(file, where, "field '" + f + "': sound '" + n + "' not found (assets/sounds/" + n + ".wav)");
        // Read the header now, so the first play in a race allocates nothing; a broken file
        // is a broken scene.
        if (!s->probe())
            fail(file, where,
                 "field '" + f + "': sound file '" + s->path + "' cannot be read" +
                     (s->error.empty() ? std::string() : " (" + s->error + ")"));
        return s;
    }
    AnimationClip* animClip(const json& v, const std::string& file, const std::string& where, const std::string& f) {
        if (v.is_null()) return nullptr;
        const std::string n = str(v, file, where, f);
        AnimationClip* a = engine_.assets.animation(n);
        if (!a) fail(file, where, "field '" + f + "': animation clip '" + n + "' not defined");
        return a;
    }
    Material* material(const json& v, const std::string& file, const std::string& where, const std::string& f) {
        if (v.is_null()) return nullptr;
        const std::string n = str(v, file, where, f);
        Material* m = engine_.assets.material(n);
        if (!m) {
            // A material named like a texture is that texture, untinted: no need to define it.
            Texture* t = engine_.assets.texture(n);
            if (!t)
                fail(file, where, "field '" + f + "': material '" + n + "' not defined (nor a texture of that name)");
            // The new material is defined under the texture's own name, in the engine's assets
            // like the materials that defineMaterials makes.
            m = &engine_.assets.defineMaterial(n);
            m->texture = t;
        }
        return m;
    }
    SceneObject* object(const json& v, SceneObject* refRoot, const std::string& file, const std::string& where,
                        const std::string& f) {
        if (v.is_null()) return nullptr;
        const std::string p = str(v, file, where, f);
        SceneObject* o = nullptr;
        // Three kinds of reference: "prefab:Cone" is the template Cone, loaded now if the scene
        // does not have it yet; inside a prefab a path starts at the prefab's root and "." is that
        // root itself; elsewhere it is a path from the scene's roots. The last kind needs the
        // objects to be in the scene already, which is why fields are resolved after building.
        if (p.rfind("prefab:", 0) == 0) o = templ(p.substr(7), file, where, f);
        else if (refRoot) o = (p == ".") ? refRoot : refRoot->find(p);
        else o = scene_.find(p);
        if (!o) fail(file, where, "field '" + f + "': reference to nothing: '" + p + "'");
        return o;
    }

    SceneObject* templ(const std::string& name, const std::string& file, const std::string& where,
                       const std::string& f) {
        if (!validSceneName(name)) fail(file, where, "field '" + f + "': bad prefab name '" + name + "'");
        // Each template is built once per scene. This also ends the recursion when a prefab's
        // component refers to its own prefab, because the template is in the scene before its
        // queued components are resolved.
        if (SceneObject* t = scene_.findTemplate(name)) return t;
        const std::string rel = "prefabs/" + name + ".json";
        json j = readJson(rel);
        auto obj = build(j, "scenes/" + rel, nullptr, nullptr, true);
        // The template takes the name it was asked for, whatever "name" its file gives, so that
        // the next findTemplate with this name finds it.
        obj->name = name;
        SceneObject& t = scene_.addTemplate(std::move(obj));
        if (j.contains("copies")) {
            // Copies kept ready for a spawner that makes this template again and again.
            const json& c = j["copies"];
            // The kind is tested first, so get is reached only for integers. Unlike integer(),
            // this refuses 3.0.
            if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > kMaxCopies)
                fail("scenes/" + rel, "object '" + name + "'",
                     "field 'copies': expected a whole number from 0 to " + std::to_string(kMaxCopies));
            copies_.push_back({&t, c.get<int>()});
        }
        return &t;
    }

    // ---- objects -------------------------------------------------------------------------

    // refRoot: the prefab root that relative references resolve against (null: scene paths).
    // prefabRoot: this object is the root of a prefab file and becomes that root.
    std::unique_ptr<SceneObject> build(const json& j, const std::string& file, SceneObject* parent,
                                       SceneObject* refRoot, bool prefabRoot = false) {
        // Works in a fixed order: create the object, or build its prefab; set its own fields;
        // build the children; then create the components. The caller attaches the result to its
        // parent, so parent serves here for the names in messages.
        if (!j.is_object())
            fail(file, parent ? "object '" + parent->path() + "'" : "", "an object must be a JSON object");
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        const std::string where0 = "object '" + (parent ? parent->path() + "/" : std::string()) + name + "'";
        // An object placed from a prefab may go without a name and then keeps the one of the
        // prefab's root.
        if (name.empty() && !j.contains("prefab")) fail(file, where0, "field 'name': expected a non-empty string");

        if (++objects_ > kMaxObjects)
            fail(file, where0, "more than " + std::to_string(kMaxObjects) + " objects in one scene");
        std::unique_ptr<SceneObject> obj;
        if (j.contains("prefab")) {
            const std::string pn = str(j["prefab"], file, where0, "prefab");
            if (!validSceneName(pn)) fail(file, where0, "field 'prefab': bad prefab name '" + pn + "'");
            // Counts the prefabs being built inside one another, not those built in total. A
            // prefab that places itself would go on without end; here its ninth level is refused.
            if (++depth_ > kMaxPrefabDepth)
                fail(file, where0, "prefabs nested more than " + std::to_string(kMaxPrefabDepth) + " deep");
            const std::string rel = "prefabs/" + pn + ".json";
            const json& pj = readJson(rel);
            // The prefab's content gets its own root for references, so its paths mean the same
            // wherever it is placed. Passing no refRoot is right, as the inner call uses its own
            // object.
            obj = build(pj, "scenes/" + rel, parent, nullptr, true);
            --depth_;
            if (!name.empty()) obj->name = name;
        } else {
            obj = std::make_unique<SceneObject>(name);
        }
        SceneObject& o = *obj;
        // Components listed at the place where a prefab is used belong to the file that uses it,
        // so their paths start from that file's root and not from the prefab's.
        SceneObject* refs = prefabRoot ? obj.get() : refRoot;
        const std::string where = "object '" + (parent ? parent->path() + "/" : std::string()) + o.name + "'";

        // With a prefab, o already holds what the prefab file set, and the fields of j go on top.
        // A "position" here replaces the prefab's, and a "renderer" replaces the whole renderer,
        // not single values of it. Children and components are added to those the prefab has.
        readObject(o, j, file, where, prefabRoot);
        // Children before components so that a component's own paths exist.
        if (j.contains("children")) {
            if (!j["children"].is_array()) fail(file, where, "field 'children': expected an array");
            for (auto& cj : expandRepeats(j["children"], file, where)) {
                auto child = build(cj, file, &o, refs);
                o.children.push_back(std::move(child));
                // The object tree and the node tree are linked separately, and both links are
                // needed. The child's node keeps its address when o.children grows, because the
                // vector holds pointers.
                o.node.attach(&o.children.back()->node);
            }
        }
        if (j.contains("components")) addComponents(o, j["components"], file, where, refs);
        return obj;
    }

    // The object's own fields: its tag, placement and built-in parts.
    void readObject(SceneObject& o, const json& j, const std::string& file, const std::string& where, bool prefabRoot) {
        // Unknown keys fail the load, so a misspelled field is reported and not silently dropped.
        // The keys skipped here are read by build, expandRepeats, templ or loadInto.
        for (auto& [k, v] : j.items()) {
            if (k == "name" || k == "prefab" || k == "repeat" || k == "parent" || k.rfind("//", 0) == 0 || k[0] == '_')
                continue;
            if (k == "copies" && prefabRoot) continue;  // read where the prefab becomes a template
            if (k == "tag") o.tag = str(v, file, where, k);
            else if (k == "active") {
                if (!v.is_boolean()) fail(file, where, "field 'active': expected true or false");
                o.setActive(v.get<bool>());
            } else if (k == "position") o.node.setLocalPosition(vec3(v, file, where, k));
            else if (k == "euler") o.node.setLocalRotation(eulerToQuat(vec3(v, file, where, k)));
            else if (k == "scale") o.node.setScale(vec3(v, file, where, k));
            else if (k == "renderer") readRenderer(o, v, file, where);
            else if (k == "collider") readCollider(o, v, file, where);
            else if (k == "audio") readAudio(o, v, file, where);
            else if (k == "animation") readAnimation(o, v, file, where);
            else if (k == "camera") readCamera(o, v, file, where);
            else if (k == "components" || k == "children") continue;
            else fail(file, where, "unknown field '" + k + "'");
        }
    }

    // The object's components, made now; their fields are read once the whole scene is built
    // (a reference may point at an object further on).
    void addComponents(SceneObject& o, const json& list, const std::string& file, const std::string& where,
                       SceneObject* refs) {
        if (!list.is_array()) fail(file, where, "field 'components': expected an array");
        for (auto& cj : list) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                fail(file, where, "a component needs a \"type\"");
            const std::string type = cj["type"].get<std::string>();
            auto c = ComponentRegistry::instance().create(type);
            if (!c) fail(file, where, "unknown component '" + type + "'");
            // The object owns the component from here on; the queue keeps a plain pointer along
            // with a copy of the JSON.
            pending_.push_back({&o.adopt(std::move(c)), cj, "", refs, file});
        }
    }

    std::vector<json> expandRepeats(const json& arr, const std::string& file, const std::string& where) {
        // Turns one entry with "repeat" into count entries and passes the others through in their
        // order. With "name": "Post{i}", "position": [1,0,0] and a repeat of count 3 and position
        // [2,0,0], the results are Post0 at x = 1, Post1 at x = 3 and Post2 at x = 5.
        std::vector<json> out;
        for (auto& item : arr) {
            if (!item.is_object() || !item.contains("repeat")) {
                out.push_back(item);
                continue;
            }
            const json& r = item["repeat"];
            int count = 0;
            Vec3 dp{0}, de{0}, ds{0};
            if (r.is_number()) count = integer(r, file, where, "repeat");
            else if (r.is_object()) {
                if (r.contains("count")) count = integer(r["count"], file, where, "repeat.count");
                if (r.contains("position")) dp = vec3(r["position"], file, where, "repeat.position");
                if (r.contains("euler")) de = vec3(r["euler"], file, where, "repeat.euler");
                if (r.contains("scale")) ds = vec3(r["scale"], file, where, "repeat.scale");
            } else fail(file, where, "field 'repeat': expected a count or {\"count\": N, ...}");
            if (count < 0 || count > kMaxExpansion) fail(file, where, "field 'repeat': count out of range");
            // Checked before the copies are made, so an excessive count costs no memory. It adds
            // the objects built so far, the entries already in this list and the new copies. A
            // count of 0 is allowed and yields nothing.
            if (objects_ + static_cast<long>(out.size()) + count > kMaxObjects)
                fail(file, where, "more than " + std::to_string(kMaxObjects) + " objects in one scene");
            json base = item;
            base.erase("repeat");
            // Working on the text reaches "{i}" at any depth, in the names of children and in
            // component fields alike. Outside a string "{i}" is not valid JSON, so the replacement
            // changes string contents only and the result still parses. Children with a repeat of
            // their own are expanded later, when the outer index is already written in.
            const std::string text = base.dump();
            for (int i = 0; i < count; ++i) {
                std::string t = text;
                for (size_t p = t.find("{i}"); p != std::string::npos; p = t.find("{i}", p))
                    t.replace(p, 3, std::to_string(i));
                json one = json::parse(t);
                auto add = [&](const char* key, Vec3 step, Vec3 def) {
                    // Without a step the entry is left untouched, so no position, euler or scale
                    // appears that the file did not give.
                    if (step == Vec3(0)) return;
                    // An entry without a value of its own starts from def, 0 for position and
                    // euler and 1 for scale, even when it places a prefab that sets one.
                    Vec3 b = one.contains(key) ? vec3(one[key], file, where, key) : def;
                    b += step * static_cast<float>(i);
                    one[key] = {b.x, b.y, b.z};
                };
                add("position", dp, Vec3(0));
                add("euler", de, Vec3(0));
                add("scale", ds, Vec3(1));
                out.push_back(std::move(one));
            }
        }
        return out;
    }

    void readRenderer(SceneObject& o, const json& v, const std::string& file, const std::string& where) {
        if (!v.is_object()) fail(file, where, "field 'renderer': expected an object");
        auto r = std::make_unique<Renderer>();
        // nlohmann::json hands out keys in sorted order, not in the order of the file, so "color"
        // is applied first, then "material", then "texture".
        for (auto& [k, x] : v.items()) {
            if (k == "mesh") {
                if (!meshFromName(str(x, file, where, "renderer.mesh"), r->mesh))
                    fail(file, where, "field 'renderer.mesh': unknown mesh '" + x.get<std::string>() + "'");
            } else if (k == "color") r->material.color = color(x, file, where, "renderer.color");
            else if (k == "texture") r->material.texture = texture(x, file, where, "renderer.texture");
            else if (k == "material") r->setMaterial(material(x, file, where, "renderer.material"));
            else if (k == "enabled") r->enabled = boolean(x, file, where, "renderer.enabled");
            else if (k == "transparent") r->transparent = boolean(x, file, where, "renderer.transparent");
            else if (k == "overlay") r->overlay = boolean(x, file, where, "renderer.overlay");
            else if (k == "order") r->order = integer(x, file, where, "renderer.order");
            else fail(file, where, "unknown field 'renderer." + k + "'");
        }
        // Assigned after all fields have been read, in place of a renderer that came from a
        // prefab. The collider, audio, animation and camera readers end the same way.
        o.renderer = std::move(r);
    }
    bool boolean(const json& v, const std::string& file, const std::string& where, const std::string& f) const {
        if (!v.is_boolean()) fail(file, where, "field '" + f + "': expected true or false");
        return v.get<bool>();
    }
    void readCollider(SceneObject& o, const json& v, const std::string& file, const std::string& where) {
        if (!v.is_object()) fail(file, where, "field 'collider': expected an object");
        // Fields that the file leaves out keep the values a new Collider starts with; nothing is
        // taken over from a collider of the prefab.
        auto c = std::make_unique<Collider>();
        for (auto& [k, x] : v.items()) {
            if (k == "center") c->center = vec3(x, file, where, "collider.center");
            else if (k == "size") c->size = vec3(x, file, where, "collider.size");
            else if (k == "trigger") c->trigger = boolean(x, file, where, "collider.trigger");
            else if (k == "enabled") c->enabled = boolean(x, file, where, "collider.enabled");
            else fail(file, where, "unknown field 'collider." + k + "'");
        }
        o.collider = std::move(c);
    }
    void readAudio(SceneObject& o, const json& v, const std::string& file, const std::string& where) {
        if (!v.is_object()) fail(file, where, "field 'audio': expected an object");
        auto a = std::make_unique<AudioSource>();
        for (auto& [k, x] : v.items()) {
            if (k == "clip") a->setClip(sound(x, file, where, "audio.clip"));
            else if (k == "volume") a->volume = number(x, file, where, "audio.volume");
            else if (k == "pitch") a->pitch = number(x, file, where, "audio.pitch");
            else if (k == "loop") a->loop = boolean(x, file, where, "audio.loop");
            else if (k == "mute") a->mute = boolean(x, file, where, "audio.mute");
            else if (k == "playOnStart") a->playOnStart = boolean(x, file, where, "audio.playOnStart");
            else if (k == "enabled") a->enabled = boolean(x, file, where, "audio.enabled");
            else fail(file, where, "unknown field 'audio." + k + "'");
        }
        o.audio = std::move(a);
    }
    void readAnimation(SceneObject& o, const json& v, const std::string& file, const std::string& where) {
        if (!v.is_object()) fail(file, where, "field 'animation': expected an object");
        auto a = std::make_unique<Animation>();
        for (auto& [k, x] : v.items()) {
            if (k == "clips") {
                if (!x.is_array()) fail(file, where, "field 'animation.clips': expected an array");
                for (auto& c : x) a->clips.push_back(animClip(c, file, where, "animation.clips"));
            } else if (k == "clip") a->clip = animClip(x, file, where, "animation.clip");
            else fail(file, where, "unknown field 'animation." + k + "'");
        }
        o.animation = std::move(a);
    }
    void readCamera(SceneObject& o, const json& v, const std::string& file, const std::string& where) {
        if (!v.is_object()) fail(file, where, "field 'camera': expected an object");
        auto c = std::make_unique<Camera>();
        for (auto& [k, x] : v.items()) {
            if (k == "fov") c->fov = number(x, file, where, "camera.fov");
            else if (k == "near") c->nearPlane = number(x, file, where, "camera.near");
            else if (k == "far") c->farPlane = number(x, file, where, "camera.far");
            else if (k == "main") c->main = boolean(x, file, where, "camera.main");
            else if (k == "minAspect") c->minAspect = number(x, file, where, "camera.minAspect");
            else if (k == "clearColor") c->clearColor = color(x, file, where, "camera.clearColor");
            else fail(file, where, "unknown field 'camera." + k + "'");
        }
        o.camera = std::move(c);
    }

    // ---- component fields ----------------------------------------------------------------

    void resolveAll() {
        // Resolving a "prefab:" reference can build a template, whose components are added to
        // pending_. Swapping the queue out first keeps the loop's references valid, and the outer
        // loop then takes the new entries as the next batch. It comes to an end because a template
        // is built only once.
        while (!pending_.empty()) {
            std::vector<Pending> batch;
            batch.swap(pending_);
            for (auto& p : batch) resolve(p);
        }
    }

    void resolve(Pending& p);

    int depth_ = 0;
    // Grows over the whole load, templates included, and is compared with kMaxObjects.
    long objects_ = 0;
    std::map<std::string, json> files_;
    Engine& engine_;
    Scene& scene_;
    std::vector<Pending> pending_;
    // Templates with copies to keep ready, made once every reference is resolved.
    struct Copies {
        SceneObject* tmpl;
        int count;
    };
    std::vector<Copies> copies_;
    static constexpr int kMaxCopies = 256;

    void keepCopies() {
        // The template pointers stay good because the scene owns the templates. Copies made before
        // resolveAll would be taken from components whose fields are not filled yet.
        for (const Copies& c : copies_) scene_.keepCopies(*c.tmpl, c.count);
    }
};

// Fills one component from its JSON. The component calls field or component for each name it
// knows, and the matching overload reads the value through the Loader's checked readers. A name
// that the JSON lacks leaves the variable as it was, so the component's own default stands.
class FieldLoader final : public FieldVisitor {
public:
    FieldLoader(Loader& l, Pending& p)
        : L(l), P(p), where("object '" + p.component->object().path() + "', component " + p.component->typeName()) {}
    Loader& L;
    Pending& P;
    std::string where;
    std::vector<std::string> used;

    const json* get(const char* name) {
        // The name is noted even when the JSON lacks it: used lists what the component knows, and
        // resolve compares the file's keys with that list.
        used.emplace_back(name);
        auto it = P.fields.find(name);
        return it == P.fields.end() ? nullptr : &*it;
    }
    [[noreturn]] void bad(const char* name, const std::string& what) {
        L.fail(P.file, where, std::string("field '") + name + "': " + what);
    }

    void field(const char* n, int& v) override {
        if (auto* j = get(n)) v = L.integer(*j, P.file, where, n);
    }
    void field(const char* n, float& v) override {
        if (auto* j = get(n)) v = L.number(*j, P.file, where, n);
    }
    void field(const char* n, bool& v) override {
        if (auto* j = get(n)) v = L.boolean(*j, P.file, where, n);
    }
    void field(const char* n, std::string& v) override {
        if (auto* j = get(n)) v = L.str(*j, P.file, where, n);
    }
    void field(const char* n, Vec3& v) override {
        if (auto* j = get(n)) v = L.vec3(*j, P.file, where, n);
    }
    void field(const char* n, Vec4& v) override {
        // A single Vec4 is read as a colour, so "#rrggbb" works as well as four numbers. The list
        // of Vec4 below takes only arrays of numbers.
        if (auto* j = get(n)) v = L.color(*j, P.file, where, n);
    }
    SceneObject* obj(const json& j, const char* n) { return L.object(j, P.refRoot, P.file, where, n); }
    void field(const char* n, Node*& v) override {
        if (auto* j = get(n)) {
            SceneObject* o = obj(*j, n);
            v = o ? &o->node : nullptr;
        }
    }
    void field(const char* n, SceneObject*& v) override {
        if (auto* j = get(n)) v = obj(*j, n);
    }
    void field(const char* n, Renderer*& v) override {
        if (auto* j = get(n)) {
            SceneObject* o = obj(*j, n);
            // Null is accepted and clears the pointer, but an object that exists without a
            // renderer is an error.
            if (o && !o->renderer) bad(n, "object '" + o->path() + "' has no renderer");
            v = o ? o->renderer.get() : nullptr;
        }
    }
    void field(const char* n, Animation*& v) override {
        if (auto* j = get(n)) {
            SceneObject* o = obj(*j, n);
            if (o && !o->animation) bad(n, "object '" + o->path() + "' has no animation");
            v = o ? o->animation.get() : nullptr;
        }
    }
    void field(const char* n, Texture*& v) override {
        if (auto* j = get(n)) v = L.texture(*j, P.file, where, n);
    }
    void field(const char* n, SoundClip*& v) override {
        if (auto* j = get(n)) v = L.sound(*j, P.file, where, n);
    }
    void field(const char* n, AnimationClip*& v) override {
        if (auto* j = get(n)) v = L.animClip(*j, P.file, where, n);
    }
    void field(const char* n, Material*& v) override {
        if (auto* j = get(n)) v = L.material(*j, P.file, where, n);
    }
    void component(const char* n, ComponentSlot& s) override {
        if (auto* j = get(n)) {
            SceneObject* o = obj(*j, n);
            if (!o) {
                s.set(nullptr);
                return;
            }
            // Offers the object's components to the slot in their order, and the first one it
            // accepts wins. With two components that fit, the later one cannot be named this way.
            for (auto& c : o->components)
                if (s.set(c.get())) return;
            bad(n, "object '" + o->path() + "' has no " + s.typeName + " component");
        }
    }

    // Arrays: a JSON array whose strings may be patterns, or one pattern string.
    std::vector<json> items(const json& j, const char* n) {
        std::vector<json> out;
        auto push = [&](const json& x) {
            if (x.is_string()) {
                std::vector<std::string> names;
                std::string why;
                if (!expandPattern(x.get<std::string>(), names, why)) bad(n, why);
                for (auto& s : names) out.emplace_back(s);
            } else out.push_back(x);
        };
        if (j.is_string()) push(j);
        else if (j.is_array())
            for (auto& x : j) push(x);
        else bad(n, "expected an array");
        return out;
    }
    template <class T, class F> void list(const char* n, std::vector<T>& v, F read) {
        if (auto* j = get(n)) {
            // A list in the file replaces the component's default list and does not add to it; an
            // empty array gives an empty list.
            v.clear();
            for (auto& x : items(*j, n)) v.push_back(read(x));
        }
    }
    void field(const char* n, std::vector<int>& v) override {
        list(n, v, [&](const json& x) {
            // Stricter than a single int field: 2.0 is refused in a list, because the JSON value
            // itself has to be an integer.
            if (!x.is_number_integer()) bad(n, "expected integers");
            return L.integer(x, P.file, where, n);
        });
    }
    void field(const char* n, std::vector<float>& v) override {
        list(n, v, [&](const json& x) { return L.number(x, P.file, where, n); });
    }
    void field(const char* n, std::vector<Vec4>& v) override {
        if (auto* j = get(n)) {
            if (!j->is_array()) bad(n, "expected an array of [x, y, z, w]");
            v.clear();
            for (auto& x : *j) v.push_back(L.vec4(x, P.file, where, n));
        }
    }
    void field(const char* n, std::vector<Node*>& v) override {
        list(n, v, [&](const json& x) {
            SceneObject* o = obj(x, n);
            return o ? &o->node : static_cast<Node*>(nullptr);
        });
    }
    void field(const char* n, std::vector<SceneObject*>& v) override {
        list(n, v, [&](const json& x) { return obj(x, n); });
    }
    void field(const char* n, std::vector<Texture*>& v) override {
        list(n, v, [&](const json& x) { return L.texture(x, P.file, where, n); });
    }
    void field(const char* n, std::vector<SoundClip*>& v) override {
        list(n, v, [&](const json& x) { return L.sound(x, P.file, where, n); });
    }
};

// Runs the visit first and then looks for keys that the component never asked for, which catches
// misspelled fields. "type" was already used by addComponents, and keys starting with "//" or '_'
// are notes.
void Loader::resolve(Pending& p) {
    FieldLoader fl(*this, p);
    p.component->visitFields(fl);
    for (auto& [k, v] : p.fields.items()) {
        if (k == "type" || k.rfind("//", 0) == 0 || k[0] == '_') continue;
        if (std::find(fl.used.begin(), fl.used.end(), k) == fl.used.end())
            fail(p.file, fl.where, "unknown field '" + k + "'");
    }
}

// The order of the steps carries the result: definitions of every part, then objects, then late
// parents, then component fields, then ready copies. If a step throws, the half-built scene is
// freed with its unique_ptr.
std::unique_ptr<Scene> loadInto(Engine& engine, const std::string& name, const json& root, const std::string& file) {
    auto scene = std::make_unique<Scene>(&engine, name);
    Loader L(engine, *scene);
    L.loadSharedAnimations();
    if (!root.is_object()) L.fail(file, "", "a scene file must be a JSON object");

    // The scene file comes first and its includes follow in the order listed. An "include" inside
    // an included file is not followed, since only the keys of root are searched for it.
    std::vector<std::pair<json, std::string>> parts{{root, file}};
    for (auto& [k, v] : root.items()) {
        if (k == "include") {
            if (!v.is_array()) L.fail(file, "", "field 'include': expected an array of file names");
            for (auto& inc : v) {
                const std::string p = L.str(inc, file, "", "include");
                if (!validIncludePath(p)) L.fail(file, "", "field 'include': bad file name '" + p + "'");
                parts.emplace_back(L.readJson(p), "scenes/" + p);
            }
        } else if (k != "objects" && k != "materials" && k != "animations" && k != "clearColor" &&
                   k.rfind("//", 0) != 0 && k[0] != '_')
            L.fail(file, "", "unknown field '" + k + "'");
    }
    // Goes through every part before an object is built, so an object in the scene file can use a
    // material or clip defined in an include. When several parts give a clearColor, the last one
    // stays.
    for (auto& [j, f] : parts) {
        if (!j.is_object()) L.fail(f, "", "expected a JSON object");
        if (j.contains("animations")) L.defineAnimations(j["animations"], f);
        if (j.contains("materials")) L.defineMaterials(j["materials"], f);
        if (j.contains("clearColor")) scene->clearColor = L.color(j["clearColor"], f, "", "clearColor");
    }
    // An object that waits for its parent, with the path of that parent and the file to name in a
    // message.
    struct Parented {
        std::unique_ptr<SceneObject> obj;
        std::string parent, file;
    };
    std::vector<Parented> parented;
    for (auto& [j, f] : parts) {
        if (!j.contains("objects")) continue;
        if (!j["objects"].is_array()) L.fail(f, "", "field 'objects': expected an array");
        for (auto& oj : L.expandRepeats(j["objects"], f, "")) {
            auto obj = L.build(oj, f, nullptr, nullptr);
            if (oj.contains("parent")) {
                // An object of one file may hang under an object of another (HUD under the camera rig).
                std::string parent = L.str(oj["parent"], f, "object '" + obj->name + "'", "parent");
                parented.push_back({std::move(obj), std::move(parent), f});
                continue;
            }
            scene->add(std::move(obj));
        }
    }
    // By now the root objects of every file are in the scene, so the order of the files does not
    // matter to them. Waiting objects are attached in the order they were met, so one that hangs
    // under another waiting object has to come after it.
    for (auto& p : parented) {
        SceneObject* parent = scene->find(p.parent);
        if (!parent)
            L.fail(p.file, "object '" + p.obj->name + "'", "field 'parent': reference to nothing: '" + p.parent + "'");
        parent->addChild(std::move(p.obj));
    }
    // Scene paths can be looked up from here on, as each object has reached its final place in the
    // tree.
    L.resolveAll();
    L.keepCopies();
    return scene;
}

}  // namespace

namespace {

// Memory kept aside while a scene loads. When an allocation fails, it is given back before
// bad_alloc is thrown, so that unwinding (whose destructors may allocate, as the JSON
// tree's do) has room to finish and the failure becomes a message instead of an abort.
class LoadReserve {
public:
    // The block comes from malloc, not new, so a failure here does not call the handler just
    // installed; it merely leaves no reserve.
    LoadReserve() : previous_(std::set_new_handler(&LoadReserve::onFail)) { block() = std::malloc(kBytes); }
    ~LoadReserve() {
        // Puts back the handler that was there before, so that allocations after the load behave
        // as they did.
        std::set_new_handler(previous_);
        std::free(block());
        block() = nullptr;
    }
    // A copy's destructor would take away the handler and the block while the first object still
    // needs them.
    LoadReserve(const LoadReserve&) = delete;
    LoadReserve& operator=(const LoadReserve&) = delete;

private:
    static constexpr std::size_t kBytes = 4u << 20;
    // Static because a new-handler gets no arguments and so cannot reach an object. The pointer is
    // shared by the whole process, so one reserve may exist at a time.
    static void*& block() {
        static void* b = nullptr;
        return b;
    }
    static void onFail() {
        std::free(block());
        block() = nullptr;
        // The handler has to throw: if it returned, operator new would try again and call it in a
        // loop. On a second failure the block is already null, free does nothing, and bad_alloc is
        // thrown again.
        throw std::bad_alloc();
    }
    std::new_handler previous_;
};

}  // namespace

// The text may come from anywhere, as file serves just as the label in messages. Includes, prefabs
// and the shared animations are still read from the engine's data folder.
std::unique_ptr<Scene> loadSceneFromText(Engine& engine, const std::string& name, const std::string& text,
                                         const std::string& file) {
    // Declared outside the try so that it lives through the unwinding and the catch blocks, which
    // allocate the strings of their messages.
    const LoadReserve reserve;
    try {
        json root;
        std::string why;
        if (!parseJson(text, root, why)) throw SceneError(file + ": " + why);
        return loadInto(engine, name, root, file);
    } catch (const json::exception& e) {
        // Every field is read through a checked reader; this names the file at least.
        throw SceneError(file + ": a value of the wrong kind (" + std::string(e.what()) + ")");
    } catch (const std::bad_alloc&) {
        throw SceneError(file + ": too large to load (out of memory)");
    } catch (const std::length_error&) {
        // The standard containers throw length_error when a size goes beyond what they can ever
        // hold, which is not a bad_alloc and needs its own catch.
        throw SceneError(file + ": too large to load");
    }
}

std::unique_ptr<Scene> loadScene(Engine& engine, const std::string& name) {
    // Comes before the name is used in a path.
    if (!validSceneName(name)) throw SceneError("bad scene name '" + name + "': letters, digits and '_' only");
    const std::string file = "scenes/" + name + ".json";
    const std::string folder = engine.dataDir() + "/scenes";
    struct stat st;
    // Checked ahead of the file, so that a wrong data folder gets its own message and is not
    // reported as a missing scene.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw SceneError(file + ": no scenes folder in the data folder '" + engine.dataDir() +
                         "' (--data or $OVERTAKE_DATA names it)");
    std::string text, why;
    if (!readFile(engine.dataDir() + "/" + file, text, why)) {
        // readFile gives its reason as text only, so a missing file is recognised by comparing
        // with the system's own message for ENOENT.
        if (why == std::strerror(ENOENT)) throw SceneError(file + ": no such scene in '" + folder + "'");
        throw SceneError(file + ": cannot read the file (" + why + ")");
    }
    return loadSceneFromText(engine, name, text, file);
}

}  // namespace ot
