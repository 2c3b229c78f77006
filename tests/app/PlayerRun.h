#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The player run as its own process, headless, on a recorded script of tests/data/scripts/ (or none),
// with a settings folder and a trace of its own that are gone afterwards.
struct PlayerRun {
    int code = -1;
    std::string output;  // standard output and error together
    std::vector<nlohmann::json> trace;

    // `args` start the session ("--scene Scene3", "--dev --level 4", "" for the map) and may add
    // "--seconds 30", "--state-hash" and the like.
    PlayerRun(const std::string& script, const std::string& args) {
        namespace fs = std::filesystem;
        static int runs = 0;
        fs::path dir = fs::temp_directory_path() /
                       ("bt-player-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        fs::create_directories(dir);
        const std::string scriptArg =
            script.empty() ? "" : " --script " + (fs::path(BT_TEST_DATA) / "scripts" / script).string();
        const std::string cmd = std::string(BT_BINARY) + " --headless " + args + scriptArg + " --trace " +
                                (dir / "trace.jsonl").string() + " --settings " + (dir / "settings").string() + " 2>&1";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            std::array<char, 4096> buf;
            size_t n;
            while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
            int status = pclose(p);
            if (WIFEXITED(status)) code = WEXITSTATUS(status);
        }
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object()) trace.push_back(std::move(j));
        }
        fs::remove_all(dir);
    }

    // The scene events as "name(args)" in order, less those named `skip`, with the loads and
    // unloads of the scenes named in `scenes` as "scene-loaded Scene3".
    std::vector<std::string> Events(const std::vector<std::string>& scenes = {}, const std::string& skip = "") const {
        std::vector<std::string> events;
        for (const auto& j : trace) {
            const std::string kind = j.value("kind", ""), name = j.value("name", "");
            if (kind == "scene-event" && (skip.empty() || name != skip))
                events.push_back(name + "(" + j.value("args", "") + ")");
            if ((kind == "scene-loaded" || kind == "scene-unloaded") &&
                std::find(scenes.begin(), scenes.end(), name) != scenes.end())
                events.push_back(kind + " " + name);
        }
        return events;
    }
    // The trace's lines of one kind.
    std::vector<nlohmann::json> Lines(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& j : trace)
            if (j.value("kind", "") == kind) out.push_back(j);
        return out;
    }
};
