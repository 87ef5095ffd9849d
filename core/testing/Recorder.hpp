// A script for tests that writes every hook it runs into a shared journal, so a test can check
// the order in which hooks ran across objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace core::testing {

// Kept in the engine's per-run state, so it records from the very first hook of a scene load.
struct Journal {
    std::vector<std::string> lines;
};

// Journal lines read "<label>.<hook>", e.g. "A.create", "A.enable", "A.start", "A.frame".
class Recorder : public Script {
public:
    static const ScriptType& Type();

    std::string label;
    bool recordFrames = false;

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnSceneStart() override { Note("start"); }
    void OnFrame() override {
        if (recordFrames) Note("frame");
    }
    void Ping() { Note("ping"); }

    void Note(const std::string& hook) { GetEngine().RunState<Journal>().lines.push_back(label + "." + hook); }
};

inline std::vector<std::string>& JournalOf(Engine& engine) { return engine.RunState<Journal>().lines; }

}  // namespace core::testing
