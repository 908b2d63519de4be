// Process-wide fields that the game registers, so the dump can show them under "globals"
// without the engine knowing the game's classes; and the resets of process-wide statics,
// each registered beside its static, so a new game (or a test) puts them all back without
// one file including every class that has one.
#pragma once

#include "Fields.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ot {

class Globals {
public:
    using Provider = std::function<void(FieldVisitor&)>;
    static std::vector<std::pair<std::string, Provider>>& providers() {
        static std::vector<std::pair<std::string, Provider>> p;
        return p;
    }
    static void visit(FieldVisitor& v) {
        for (auto& [name, p] : providers()) p(v);
    }
};

struct GlobalsRegistrar {
    GlobalsRegistrar(std::string name, Globals::Provider p) {
        Globals::providers().emplace_back(std::move(name), std::move(p));
    }
};

class Resets {
public:
    static std::vector<std::function<void()>>& all() {
        static std::vector<std::function<void()>> r;
        return r;
    }
    static void run() {
        for (auto& r : all()) r();
    }
};

struct ResetRegistrar {
    explicit ResetRegistrar(std::function<void()> reset) { Resets::all().push_back(std::move(reset)); }
};

}  // namespace ot
