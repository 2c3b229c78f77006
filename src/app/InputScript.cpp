/*
 * Turns a text script into timed commands and plays them into the platform's Input as touches and
 * mouse events. Parse checks a whole line before storing its command and keeps times in order, so
 * Apply can walk the list with next_ and stop at the first command that is not due. Each finger,
 * and the mouse, has a Pointer that remembers its position, whether it is down and any glide in
 * progress. Apply first advances the glides and then runs the due commands; resize and quit are
 * only noted, for the caller to pick up afterwards.
 */
#include "app/InputScript.h"

#include "app/NumberText.h"
#include "platform/services/TextFile.h"

#include <algorithm>
#include <cctype>

namespace app {

using platform::Vec2;

namespace {
// Slack in seconds for comparing times. Frame times are sums of small steps and may land just
// short: with a command at 0.5 and a frame at 0.4999995, the command still runs in that frame.
constexpr double kEps = 1e-6;

// The flag lets a quoted "to" or "12" be a name where the bare words would be a keyword and a
// number.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line at spaces; "double quotes" keep a name with spaces in one word.
bool SplitWords(const std::string& line, std::vector<Word>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // in non-ASCII text.
        if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        Word w;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) { why = "a quoted name has no closing quote"; return false; }
            w.text = line.substr(i + 1, end - i - 1);
            w.quoted = true;
            if (w.text.empty()) { why = "an empty quoted name"; return false; }
            i = end + 1;
            // Text glued to a closing quote, as in "Lamp"x, is refused rather than split into two
            // words.
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                why = "a quoted name must be followed by a space";
                return false;
            }
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            w.text = line.substr(i, end - i);
            i = end;
        }
        out.push_back(std::move(w));
    }
    return true;
}

}  // namespace

bool InputScript::Load(const std::string& file, std::string& error) {
    std::string text;
    if (!platform::ReadTextFile(file, text)) { error = file + ": cannot read the script"; return false; }
    return Parse(text, file, error);
}

// Stops at the first bad line. The commands of the lines before it are already in commands_ by
// then, so a false answer means the script must not be played.
bool InputScript::Parse(const std::string& text, const std::string& label, std::string& error) {
    label_ = label;
    commands_.clear();
    int n = 0;
    double lastAt = 0;
    for (std::string line : platform::SplitFields(text, '\n')) {
        ++n;
        // A '#' starts a comment, except inside a quoted name.
        bool inQuotes = false;
        // A quote that is never closed also shields a later '#', and SplitWords then reports the
        // missing quote.
        for (size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '"') inQuotes = !inQuotes;
            else if (line[k] == '#' && !inQuotes) { line.resize(k); break; }
        }
        auto fail = [&](const std::string& why) {
            error = label + ":" + std::to_string(n) + ": " + why;
            return false;
        };
        std::vector<Word> w;
        std::string why;
        if (!SplitWords(line, w, why)) return fail(why);
        if (w.empty()) continue;
        Command c;
        c.line = n;
        // A malformed time gets its own reason here, ahead of the general message below.
        if (w.size() >= 2 && !w[1].quoted && ReadDecimal(w[1].text, c.at, &why) == NumberRead::Bad) return fail(why);
        if (w.size() < 3 || w[0].text != "at" || w[0].quoted || w[1].quoted || !ParseNumber(w[1].text, c.at) || c.at < 0)
            return fail("expected \"at TIME COMMAND\" with TIME in seconds");
        // Equal times are allowed, and such commands run in the order of their lines.
        if (c.at + kEps < lastAt) return fail("times must not go backwards");
        lastAt = c.at;
        size_t i = 2;
        // Keeps the first malformed number of the line, which is reported in place of the vaguer
        // "bad arguments".
        std::string numberProblem;
        // The next word as a number; a word that only looks like one is an error of its own.
        auto number = [&](double& v) {
            if (i >= w.size() || w[i].quoted) return false;
            NumberRead r = ReadDecimal(w[i].text, v, &why);
            if (r == NumberRead::Bad && numberProblem.empty()) numberProblem = why;
            // Moves on only after a good number, so a failed read leaves the word to be tried as
            // something else.
            return r == NumberRead::Ok && (++i, true);
        };
        // True for malformed numbers too, which keeps them from being taken as names.
        auto looksNumeric = [&](size_t k) {
            double v;
            return k < w.size() && !w[k].quoted && ReadDecimal(w[k].text, v) != NumberRead::NotANumber;
        };
        // A point is "X Y" or a NAME (in quotes when it has spaces).
        auto point = [&](Point& p) {
            double x, y;
            // Reading X may succeed and Y fail, so the position is restored before the same word
            // is tried as a name.
            size_t save = i;
            if (number(x) && number(y)) { p.pos = {static_cast<float>(x), static_cast<float>(y)}; return true; }
            i = save;
            // A bare "to" or "over" is not a name: "drag to Lamp over 1" fails for want of a start
            // instead of looking for an object called "to".
            if (i < w.size() && (w[i].quoted || (w[i].text != "to" && w[i].text != "over" && !looksNumeric(i)))) {
                p.named = true;
                p.name = w[i++].text;
                return true;
            }
            if (!numberProblem.empty() && looksNumeric(i) && !looksNumeric(i + 1))
                numberProblem += " (a name that starts like a number goes in double quotes)";
            return false;
        };
        // For commands that take coordinates only. Apply relies on this and uses their position
        // without calling Resolve.
        auto xy = [&](Point& p) {
            double x, y;
            if (!number(x) || !number(y)) return false;
            p.pos = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        auto keyword = [&](const char* k) { return i < w.size() && !w[i].quoted && w[i].text == k; };
        // With no words left, over stays 0, which Apply treats as a jump.
        auto optionalOver = [&]() {
            if (i == w.size()) return true;
            if (!keyword("over")) return false;
            ++i;
            return number(c.over) && c.over >= 0;
        };
        bool fingerGiven = false;
        if (keyword("finger")) {
            ++i;
            long long f = 0;
            if (i >= w.size() || !ParseWholeNumber(w[i].text, f) || f < 1 || f > kMaxFingers)
                return fail("expected \"finger N\" with N from 1 to " + std::to_string(kMaxFingers));
            // Scripts count fingers from 1 and the input from 0: "finger 3" is stored as 2.
            c.finger = static_cast<int>(f - 1);
            fingerGiven = true;
            ++i;
            if (i >= w.size()) return fail("expected a touch command after \"finger N\"");
        }
        if (w[i].quoted) return fail("expected a command, not the name \"" + w[i].text + "\"");
        const std::string& cmd = w[i++].text;
        bool ok = true;
        if (cmd == "down") { c.kind = Command::Down; ok = xy(c.a); }
        else if (cmd == "move") { c.kind = Command::Move; ok = xy(c.a) && optionalOver(); }
        else if (cmd == "up") { c.kind = Command::Up; }
        else if (cmd == "tap") { c.kind = Command::Tap; ok = point(c.a); }
        else if (cmd == "quit") { c.kind = Command::Quit; }
        else if (cmd == "drag") {
            c.kind = Command::Drag;
            // The && chain runs left to right and each step moves i, so the order of the terms is
            // the grammar. Unlike in a move, "over S" is required here.
            ok = point(c.a) && keyword("to") && (++i, point(c.b)) && keyword("over") && (++i, number(c.over)) && c.over >= 0;
        } else if (cmd == "resize") {
            c.kind = Command::Resize;
            long long wd = 0, ht = 0;
            const std::string size = i < w.size() ? w[i].text : "";
            // "800x600" splits at index 3 into 800 and 600.
            auto x = size.find('x');
            if (x == std::string::npos || !ParseWholeNumber(size.substr(0, x), wd) || !ParseWholeNumber(size.substr(x + 1), ht) ||
                wd < 16 || ht < 16 || wd > 8192 || ht > 8192)
                return fail("expected \"resize WIDTHxHEIGHT\" in pixels, from 16 to 8192");
            ++i;
            c.width = static_cast<int>(wd);
            c.height = static_cast<int>(ht);
        } else if (cmd == "mouse") {
            if (i >= w.size()) return fail("expected \"mouse down X Y\", \"mouse move X Y [over S]\" or \"mouse up\"");
            const std::string& m = w[i++].text;
            if (m == "down") { c.kind = Command::MouseDown; ok = xy(c.a); }
            else if (m == "move") { c.kind = Command::MouseMove; ok = xy(c.a) && optionalOver(); }
            else if (m == "up") { c.kind = Command::MouseUp; }
            else return fail("unknown mouse command \"" + m + "\"");
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        if (fingerGiven && (c.kind == Command::MouseDown || c.kind == Command::MouseMove || c.kind == Command::MouseUp ||
                            c.kind == Command::Resize || c.kind == Command::Quit))
            return fail("\"finger N\" goes only before down, move, up, tap and drag");
        // The most specific message comes first. Leftover words are looked at last, so an unquoted
        // "tap Main Camera" takes "Main" as the name and reports "Camera" as unexpected.
        if (!numberProblem.empty()) return fail(numberProblem);
        if (!ok) return fail("bad arguments for \"" + cmd + "\"");
        if (i != w.size()) return fail("unexpected \"" + w[i].text + "\"");
        commands_.push_back(c);
    }
    return true;
}

// Names are looked up when the command runs, since objects come and go during play. A miss is
// recorded and the caller skips that command, but the script goes on.
bool InputScript::Resolve(const Point& p, const Command& c, const Locator& locate, Vec2& out) {
    if (!p.named) { out = p.pos; return true; }
    if (locate && locate(p.name, out)) return true;
    problems_.push_back(label_ + ":" + std::to_string(c.line) + ": no object \"" + p.name + "\" on screen");
    return false;
}

void InputScript::Press(int id, Vec2 p, platform::Input& in) {
    Pointer& ptr = PointerFor(id);
    ptr.pos = p;
    ptr.down = true;
    // A new press ends an older glide, which would otherwise drag the pointer away in the next
    // frame.
    ptr.glide.active = false;
    if (id == kMouse) in.MouseDown(p); else in.FingerDown(id, p);
}

// The mouse reports moves with its button up as well; a lifted finger only has its position
// stored.
void InputScript::MoveTo(int id, Vec2 p, platform::Input& in) {
    Pointer& ptr = PointerFor(id);
    ptr.pos = p;
    if (id == kMouse) in.MouseMove(p);
    else if (ptr.down) in.FingerMove(id, p);
}

// An "up" without a press does nothing. One in the middle of a drag ends it at the position
// reached so far.
void InputScript::Release(int id, platform::Input& in) {
    Pointer& ptr = PointerFor(id);
    if (!ptr.down) return;
    ptr.down = false;
    ptr.glide.active = false;
    if (id == kMouse) in.MouseUp(ptr.pos); else in.FingerUp(id, ptr.pos);
}

// Moves one pointer along a straight line by the share of the time that has passed. A 2 s glide
// from x 100 to x 300 that began at 1.0 is at 150 when now is 1.5. A release left over from the
// frame before is sent first.
void InputScript::StepGlide(int id, double now, platform::Input& in) {
    Pointer& ptr = PointerFor(id);
    if (ptr.releaseNext) { ptr.releaseNext = false; Release(id, in); }
    Glide& g = ptr.glide;
    if (!g.active) return;
    // A length of zero counts as complete, which avoids the division.
    double t = g.length <= 0 ? 1.0 : std::clamp((now - g.start) / g.length, 0.0, 1.0);
    MoveTo(id, g.from + (g.to - g.from) * static_cast<float>(t), in);
    if (t >= 1.0 - kEps) {
        g.active = false;
        // The drop lands one frame after the last move, as a finger would lift.
        if (g.releaseAfter) ptr.releaseNext = true;
    }
}

void InputScript::Apply(double now, platform::Input& in, const Locator& locate) {
    // Glides go before new commands, so a drag started in this call makes its first move in the
    // next one, a frame after its press.
    for (auto& [id, ptr] : fingers_) StepGlide(id, now, in);
    StepGlide(kMouse, now, in);
    while (next_ < commands_.size() && commands_[next_].at <= now + kEps) {
        const Command& c = commands_[next_++];
        Vec2 a, b;
        switch (c.kind) {
            case Command::Down: Press(c.finger, c.a.pos, in); break;
            case Command::MouseDown: Press(kMouse, c.a.pos, in); break;
            case Command::Up: Release(c.finger, in); break;
            case Command::MouseUp: Release(kMouse, in); break;
            case Command::Move:
            case Command::MouseMove: {
                int id = c.kind == Command::MouseMove ? kMouse : c.finger;
                Pointer& ptr = PointerFor(id);
                // Without ending the old glide, its next step would undo this jump.
                if (c.over <= 0) { ptr.glide.active = false; MoveTo(id, c.a.pos, in); break; }
                // The glide counts from the command's own time, not the frame's, so a low frame
                // rate does not make it end later.
                ptr.glide = {true, ptr.pos, c.a.pos, c.at, c.over, false};
                break;
            }
            case Command::Tap:
                if (!Resolve(c.a, c, locate, a)) break;
                Press(c.finger, a, in);
                Release(c.finger, in);  // the input shows the press for one frame first
                break;
            case Command::Drag: {
                // Both ends are found before the press, so an unknown target cannot leave a finger
                // held down.
                if (!Resolve(c.a, c, locate, a) || !Resolve(c.b, c, locate, b)) break;
                Press(c.finger, a, in);
                Pointer& ptr = PointerFor(c.finger);
                // This has to follow Press, which switches the glide off.
                ptr.glide = {true, a, b, c.at, c.over, true};
                // An instant drag also waits for the next Apply before it lifts.
                if (c.over <= 0) { MoveTo(c.finger, b, in); ptr.glide.active = false; ptr.releaseNext = true; }
                break;
            }
            case Command::Resize:
                // If two resizes fall due in one Apply, the later one wins.
                resizePending_ = true;
                resizeWidth_ = c.width;
                resizeHeight_ = c.height;
                break;
            case Command::Quit: quit_ = true; break;
        }
    }
}

bool InputScript::TakeResize(int& width, int& height) {
    if (!resizePending_) return false;
    resizePending_ = false;
    width = resizeWidth_;
    height = resizeHeight_;
    return true;
}

// A finger held by a "down" without an "up" does not count as unfinished.
bool InputScript::finished() const {
    for (auto& [id, ptr] : fingers_)
        if (ptr.glide.active || ptr.releaseNext) return false;
    return next_ >= commands_.size() && !mouse_.glide.active && !mouse_.releaseNext;
}

}  // namespace app
