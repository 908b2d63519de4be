// Every component of every shipped scene survives load → dump → load: what the dump shows
// of a component's fields, written back as scene data, loads into the same fields. A field
// the dump shows in a form the loader cannot read back (or reads differently) fails here.
#include "support/TestSupport.hpp"

#include <filesystem>
#include <set>

using namespace ot;
using namespace ot::test;
using nlohmann::json;

namespace {

// A prefab reference dumps as the template's name; the scene data says "prefab:NAME".
void prefabRefs(json& v, const std::set<std::string>& templates) {
    if (v.is_string() && templates.count(v.get<std::string>())) v = "prefab:" + v.get<std::string>();
    if (v.is_array())
        for (json& x : v) prefabRefs(x, templates);
}

// The object tree with its engine parts present (fields may point at them) and its
// components' dumped fields; places and looks do not matter to the fields.
json writeObject(const SceneObject& o, const std::set<std::string>& templates) {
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
            else prefabRefs(*it++, templates);
        }
        f["type"] = c->typeName();
        comps.push_back(f);
    }
    if (!comps.empty()) j["components"] = comps;
    json kids = json::array();
    for (auto& ch : o.children) kids.push_back(writeObject(*ch, templates));
    if (!kids.empty()) j["children"] = kids;
    return j;
}

std::map<std::string, json> fieldsByObject(Scene& s) {
    std::map<std::string, json> out;
    s.visit([&](SceneObject& o) {
        json comps = json::object();
        for (auto& c : o.components) comps[c->typeName()] = dumpFields(*c);
        if (!comps.empty()) out[o.path()] = comps;
    });
    return out;
}

}  // namespace

TEST(RoundTrip, EveryComponentOfEveryShippedSceneLoadsBackFromItsDump) {
    int scenes = 0, components = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(OT_TEST_DATA_DIR) + "/scenes")) {
        if (entry.path().extension() != ".json" || entry.path().stem() == "animations") continue;
        const std::string name = entry.path().stem().string();
        auto e = makeEngine();
        Scene& first = load(*e, name);
        std::set<std::string> templates;
        for (auto& t : first.templates) templates.insert(t->name);
        json text;
        text["objects"] = json::array();
        for (SceneObject* o : first.objects())
            if (!o->parent()) text["objects"].push_back(writeObject(*o, templates));
        const auto before = fieldsByObject(first);
        auto e2 = makeEngine();
        try {
            Scene& again = loadText(*e2, text.dump(), name);
            const auto after = fieldsByObject(again);
            EXPECT_EQ(after.size(), before.size()) << name;
            for (auto& [path, comps] : before) {
                auto it = after.find(path);
                ASSERT_NE(it, after.end()) << name << ": " << path;
                for (auto& [type, fields] : comps.items()) {
                    EXPECT_EQ(it->second[type], fields) << name << ": " << path << " " << type;
                    ++components;
                }
            }
        } catch (const SceneError& err) {
            ADD_FAILURE() << name << ": the dump does not load back: " << err.what();
        }
        ++scenes;
    }
    EXPECT_GE(scenes, 8);
    EXPECT_GE(components, 60);  // about 80 today
}
