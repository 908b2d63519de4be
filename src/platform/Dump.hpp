// The state dump: one JSON object per dumped frame (the headless driver prints one per line).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ot {

class Engine;
class Component;
class SceneObject;

nlohmann::json dumpFrame(Engine& engine, long frame, const std::vector<std::string>& logLines);
nlohmann::json dumpObject(SceneObject& obj);
nlohmann::json dumpFields(Component& c);
nlohmann::json dumpGlobals();

}  // namespace ot
