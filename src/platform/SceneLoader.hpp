// Scene files: scenes/NAME.json and scenes/prefabs/NAME.json.
//
// A scene file:
//   { "clearColor": [r,g,b,a],
//     "include": ["race/track.json", ...],          // more objects, same format, merged
//     "materials": { "name": {"color": [...], "texture": "tex"} },  // none needed for a
//                                  // material named like its texture and holding only that texture
//     "animations": { "name": {"length": 0.3, "keys": [{"t":0,"position":[..],"euler":[..]}]} },
//     "objects": [ OBJECT, ... ] }
// An OBJECT:
//   { "name": "Bar{i}", "repeat": {"count": 80, "position": [0,0,0.16], "euler": [..], "scale": [..]},
//     "prefab": "OpCar",                            // build from scenes/prefabs/OpCar.json
//     "parent": "CamMan",                           // top-level objects only: hang under an
//                                                   // object of another file (after all are built)
//     "tag": "", "active": true, "position": [..], "euler": [..], "scale": [..],
//     "renderer": {"mesh": "cube", "color": [..], "texture": "tex", "enabled": true,
//                  "transparent": false, "overlay": false, "order": 0},
//     "collider": {"center": [..], "size": [..], "trigger": false},
//     "audio": {"clip": "x", "volume": 1, "pitch": 1, "loop": false, "mute": false, "playOnStart": false},
//     "animation": {"clips": ["a", "b"], "clip": "a"},
//     "camera": {"fov": 60, "near": 0.1, "far": 500},
//     "components": [ {"type": "PistaLines", "Velo": 0, "line": "Track/Bar{0..79}", ...} ],
//     "children": [ OBJECT, ... ] }
// References are object paths from the scene root ("Track/Bar3"); in a prefab, paths are
// relative to the prefab's root object ("." is the root). "prefab:NAME" names a template.
// A component reference names the object; the loader takes its component of the field's
// type. A string "Name{0..79}" in an array field expands into 80 entries.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace ot {

class Engine;
class Scene;

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names allowed for scenes and prefabs: letters, digits and '_' only, so a name never
// becomes a path outside the scenes folder.
bool validSceneName(const std::string& name);

// Builds the scene NAME from dataDir/scenes/NAME.json; throws SceneError with one message
// that names the file, the object and the field.
std::unique_ptr<Scene> loadScene(Engine& engine, const std::string& name);
// Parse a scene from JSON text (tests); file is used in messages.
std::unique_ptr<Scene> loadSceneFromText(Engine& engine, const std::string& name, const std::string& text,
                                         const std::string& file);

}  // namespace ot
