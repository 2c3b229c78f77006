#include "app/InputScript.h"

#include "app/NumberText.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace app {

using platform::Vec2;

namespace {
constexpr double kEps = 1e-6;

}  // namespace

bool InputScript::Load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) { error = file + ": cannot read the script"; return false; }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file, error);
}

bool InputScript::Parse(const std::string& text, const std::string& label, std::string& error) {
    label_ = label;
    commands_.clear();
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    double lastAt = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = label + ":" + std::to_string(n) + ": " + why;
            return false;
        };
        Command c;
        c.line = n;
        if (w.size() < 3 || w[0] != "at" || !ParseNumber(w[1], c.at) || c.at < 0)
            return fail("expected \"at TIME COMMAND\" with TIME in seconds");
        if (c.at + kEps < lastAt) return fail("times must not go backwards");
        lastAt = c.at;
        size_t i = 2;
        auto number = [&](double& v) { return i < w.size() && ParseNumber(w[i], v) && (++i, true); };
        // A point is "X Y" or a NAME.
        auto point = [&](Point& p) {
            double x, y;
            size_t save = i;
            if (number(x) && number(y)) { p.pos = {static_cast<float>(x), static_cast<float>(y)}; return true; }
            i = save;
            if (i < w.size() && w[i] != "to" && w[i] != "over") { p.named = true; p.name = w[i++]; return true; }
            return false;
        };
        auto xy = [&](Point& p) {
            double x, y;
            if (!number(x) || !number(y)) return false;
            p.pos = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        auto optionalOver = [&]() {
            if (i == w.size()) return true;
            if (w[i] != "over") return false;
            ++i;
            return number(c.over) && c.over >= 0;
        };
        const std::string& cmd = w[i++];
        bool ok = true;
        if (cmd == "down") { c.kind = Command::Down; ok = xy(c.a); }
        else if (cmd == "move") { c.kind = Command::Move; ok = xy(c.a) && optionalOver(); }
        else if (cmd == "up") { c.kind = Command::Up; }
        else if (cmd == "tap") { c.kind = Command::Tap; ok = point(c.a); }
        else if (cmd == "quit") { c.kind = Command::Quit; }
        else if (cmd == "drag") {
            c.kind = Command::Drag;
            ok = point(c.a) && i < w.size() && w[i++] == "to" && point(c.b) && i < w.size() && w[i++] == "over" &&
                 number(c.over) && c.over >= 0;
        } else if (cmd == "mouse") {
            if (i >= w.size()) return fail("expected \"mouse down X Y\", \"mouse move X Y [over S]\" or \"mouse up\"");
            const std::string& m = w[i++];
            if (m == "down") { c.kind = Command::MouseDown; ok = xy(c.a); }
            else if (m == "move") { c.kind = Command::MouseMove; ok = xy(c.a) && optionalOver(); }
            else if (m == "up") { c.kind = Command::MouseUp; }
            else return fail("unknown mouse command \"" + m + "\"");
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        if (!ok) return fail("bad arguments for \"" + cmd + "\"");
        if (i != w.size()) return fail("unexpected \"" + w[i] + "\"");
        commands_.push_back(c);
    }
    return true;
}

bool InputScript::Resolve(const Point& p, const Command& c, const Locator& locate, Vec2& out) {
    if (!p.named) { out = p.pos; return true; }
    if (locate && locate(p.name, out)) return true;
    problems_.push_back(label_ + ":" + std::to_string(c.line) + ": no object \"" + p.name + "\" on screen");
    return false;
}

void InputScript::Press(bool mouse, Vec2 p, platform::Input& in) {
    Pointer& ptr = mouse ? mouse_ : finger_;
    ptr.pos = p;
    ptr.down = true;
    ptr.glide.active = false;
    if (mouse) in.MouseDown(p); else in.FingerDown(0, p);
}

void InputScript::MoveTo(bool mouse, Vec2 p, platform::Input& in) {
    Pointer& ptr = mouse ? mouse_ : finger_;
    ptr.pos = p;
    if (mouse) in.MouseMove(p);
    else if (ptr.down) in.FingerMove(0, p);
}

void InputScript::Release(bool mouse, platform::Input& in) {
    Pointer& ptr = mouse ? mouse_ : finger_;
    if (!ptr.down) return;
    ptr.down = false;
    ptr.glide.active = false;
    if (mouse) in.MouseUp(ptr.pos); else in.FingerUp(0, ptr.pos);
}

void InputScript::StepGlide(bool mouse, double now, platform::Input& in) {
    Pointer& ptr = mouse ? mouse_ : finger_;
    if (ptr.releaseNext) { ptr.releaseNext = false; Release(mouse, in); }
    Glide& g = ptr.glide;
    if (!g.active) return;
    double t = g.length <= 0 ? 1.0 : std::clamp((now - g.start) / g.length, 0.0, 1.0);
    MoveTo(mouse, g.from + (g.to - g.from) * static_cast<float>(t), in);
    if (t >= 1.0 - kEps) {
        g.active = false;
        // The drop lands one frame after the last move, as a finger would lift.
        if (g.releaseAfter) ptr.releaseNext = true;
    }
}

void InputScript::Apply(double now, platform::Input& in, const Locator& locate) {
    StepGlide(false, now, in);
    StepGlide(true, now, in);
    while (next_ < commands_.size() && commands_[next_].at <= now + kEps) {
        const Command& c = commands_[next_++];
        Vec2 a, b;
        switch (c.kind) {
            case Command::Down: Press(false, c.a.pos, in); break;
            case Command::MouseDown: Press(true, c.a.pos, in); break;
            case Command::Up: Release(false, in); break;
            case Command::MouseUp: Release(true, in); break;
            case Command::Move:
            case Command::MouseMove: {
                bool mouse = c.kind == Command::MouseMove;
                Pointer& ptr = mouse ? mouse_ : finger_;
                if (c.over <= 0) { ptr.glide.active = false; MoveTo(mouse, c.a.pos, in); break; }
                ptr.glide = {true, ptr.pos, c.a.pos, c.at, c.over, false};
                break;
            }
            case Command::Tap:
                if (!Resolve(c.a, c, locate, a)) break;
                Press(false, a, in);
                Release(false, in);  // the input shows the press for one frame first
                break;
            case Command::Drag:
                if (!Resolve(c.a, c, locate, a) || !Resolve(c.b, c, locate, b)) break;
                Press(false, a, in);
                finger_.glide = {true, a, b, c.at, c.over, true};
                if (c.over <= 0) { MoveTo(false, b, in); finger_.glide.active = false; finger_.releaseNext = true; }
                break;
            case Command::Quit: quit_ = true; break;
        }
    }
}

bool InputScript::finished() const {
    return next_ >= commands_.size() && !finger_.glide.active && !mouse_.glide.active && !finger_.releaseNext &&
           !mouse_.releaseNext;
}

}  // namespace app
