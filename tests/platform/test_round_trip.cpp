// Every component of every shipped scene survives load → dump → load: what the dump shows
// of a component's fields, written back as scene data, loads into the same fields. A field
// the dump shows in a form the loader cannot read back (or reads differently) fails here.
// The scenes' templates (the opponent cars, the figures) go the same way, so every
// component type the scene files name is exercised.
#include "support/TestSupport.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace ot;
using namespace ot::test;
using nlohmann::json;

namespace {

// A prefab reference dumps as the template's name; the scene data says "prefab:NAME".
// (Inside a template written out on its own, its name is its root: `self` is left alone.)
void prefabRefs(json& v, const std::set<std::string>& templates, const std::string& self) {
    if (v.is_string() && templates.count(v.get<std::string>()) && v.get<std::string>() != self)
        v = "prefab:" + v.get<std::string>();
    if (v.is_array())
        for (json& x : v) prefabRefs(x, templates, self);
}

// The object tree with its engine parts present (fields may point at them) and its
// components' dumped fields; places and looks do not matter to the fields.
json writeObject(const SceneObject& o, const std::set<std::string>& templates, const std::string& self = {}) {
    json j;
    j["name"] = o.name;
    if (!o.tag.empty()) j["tag"] = o.tag;
    if (!o.activeSelf()) j["active"] = false;
    if (o.renderer) j["renderer"] = json::object();
    if (o.audio) j["audio"] = json::object();
    if (o.animation) j["animation"] = json::object();
    if (o.camera) j["camera"] = json::object();
    if (o.collider) j["collider"] = json::object();
    json comps = json::array();
    for (auto& c : o.components) {
        json f = dumpFields(*c);
        for (auto it = f.begin(); it != f.end();) {
            if (it->is_null()) it = f.erase(it);  // an unset reference is the default
            else prefabRefs(*it++, templates, self);
        }
        f["type"] = c->typeName();
        comps.push_back(f);
    }
    if (!comps.empty()) j["components"] = comps;
    json kids = json::array();
    for (auto& ch : o.children) kids.push_back(writeObject(*ch, templates, self));
    if (!kids.empty()) j["children"] = kids;
    return j;
}

void fieldsOf(const SceneObject& o, std::map<std::string, json>& out) {
    json comps = json::object();
    for (auto& c : o.components) comps[c->typeName()] = dumpFields(*c);
    if (!comps.empty()) out[o.path()] = comps;
    for (auto& ch : o.children) fieldsOf(*ch, out);
}

std::map<std::string, json> fieldsByObject(Scene& s) {
    std::map<std::string, json> out;
    for (SceneObject* o : s.objects())
        if (!o->parent()) fieldsOf(*o, out);
    return out;
}

std::map<std::string, json> fieldsByObject(const SceneObject& root) {
    std::map<std::string, json> out;
    fieldsOf(root, out);
    return out;
}

// Loads the written objects as a scene and compares their fields with `before`; the types
// compared go into `types`.
void loadsBack(const std::string& what, const json& objects, const std::map<std::string, json>& before,
               std::set<std::string>& types) {
    json text;
    text["objects"] = objects;
    auto e = makeEngine();
    try {
        Scene& again = loadText(*e, text.dump(), "RoundTrip");
        const auto after = fieldsByObject(again);
        EXPECT_EQ(after.size(), before.size()) << what;
        for (auto& [path, comps] : before) {
            auto it = after.find(path);
            ASSERT_NE(it, after.end()) << what << ": " << path;
            for (auto& [type, fields] : comps.items()) {
                EXPECT_EQ(it->second[type], fields) << what << ": " << path << " " << type;
                types.insert(type);
            }
        }
    } catch (const SceneError& err) {
        ADD_FAILURE() << what << ": the dump does not load back: " << err.what();
    }
}

// The component types the scene files name, templates and nested prefabs included.
void typesIn(const json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.contains("components") && j["components"].is_array())
            for (const json& c : j["components"])
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.insert(c["type"].get<std::string>());
        for (auto& [k, v] : j.items()) typesIn(v, out);
    } else if (j.is_array()) {
        for (const json& v : j) typesIn(v, out);
    }
}

}  // namespace

TEST(RoundTrip, EveryComponentOfEveryShippedSceneLoadsBackFromItsDump) {
    int scenes = 0;
    std::set<std::string> inRoots, inTemplates, templatesDone;
    for (auto& entry : std::filesystem::directory_iterator(std::string(OT_TEST_DATA_DIR) + "/scenes")) {
        if (entry.path().extension() != ".json" || entry.path().stem() == "animations") continue;
        const std::string name = entry.path().stem().string();
        auto e = makeEngine();
        Scene& first = load(*e, name);
        std::set<std::string> templates;
        for (auto& t : first.templates) templates.insert(t->name);
        json objects = json::array();
        for (SceneObject* o : first.objects())
            if (!o->parent()) objects.push_back(writeObject(*o, templates));
        loadsBack(name, objects, fieldsByObject(first), inRoots);
        // Each template once, written out as a root of its own.
        for (auto& t : first.templates) {
            if (!templatesDone.insert(t->name).second) continue;
            loadsBack(name + " template " + t->name, json::array({writeObject(*t, templates, t->name)}),
                      fieldsByObject(*t), inTemplates);
        }
        ++scenes;
    }
    EXPECT_GE(scenes, 8);
    std::set<std::string> named;
    for (auto& entry : std::filesystem::recursive_directory_iterator(std::string(OT_SOURCE_DIR) + "/scenes"))
        if (entry.path().extension() == ".json") typesIn(json::parse(std::ifstream(entry.path())), named);
    std::set<std::string> exercised = inRoots;
    exercised.insert(inTemplates.begin(), inTemplates.end());
    for (const std::string& type : named)
        EXPECT_TRUE(exercised.count(type)) << type << " never went through the round trip";
    EXPECT_GE(named.size(), 40u);
}
