#pragma once

namespace platform {

class Log;
class Settings;
class Random;
class Input;
struct Screen;

// The process's current services, for code that belongs to no scene (the global state,
// the preference helpers). The engine binds its own on construction.
struct Services {
    static Log& log();
    static Settings& settings();
    static Screen& screen();
    static Random& random();
    static Input& input();
    static void Bind(Log* log, Settings* settings, Screen* screen, Random* random, Input* input);
    static void Unbind();
};

}  // namespace platform
