/*
 * Turns marked-up label text into runs of one look in a single pass. Parse gathers plain
 * characters in a buffer and keeps a stack of open tags; whenever a tag changes that stack, the
 * buffer is flushed as a run with the old look and the new look is worked out from the whole
 * stack. Text that does not form a valid tag goes into the buffer as it is, so bad markup never
 * fails. Tag names must be in lower case, while colour names may be in either.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

struct NamedColor {
    const char* name;
    unsigned rgb;
};
// The names a scene author is likely to write, with friendly shades of each.
constexpr NamedColor kNames[] = {
    {"black", 0x000000},  {"white", 0xffffff},  {"red", 0xff0000},    {"green", 0x008000},
    {"blue", 0x0000ff},   {"yellow", 0xffff00}, {"orange", 0xffa500}, {"purple", 0x800080},
    {"cyan", 0x00ffff},   {"aqua", 0x00ffff},   {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff},
    {"grey", 0x808080},   {"gray", 0x808080},   {"lime", 0x00ff00},   {"brown", 0xa52a2a},
    {"navy", 0x000080},   {"teal", 0x008080},   {"olive", 0x808000},  {"maroon", 0x800000},
    {"silver", 0xc0c0c0}, {"pink", 0xffc0cb},   {"gold", 0xffd700},   {"darkblue", 0x0000a0},
    {"lightblue", 0xadd8e6},
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one matching pair only. A value with a quote on just one side keeps it and so fails to
// parse later.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    if (v.empty() || v.size() > 16) return false;
    // Copied because strtod needs a terminated string, which a string_view does not promise.
    std::string s(v);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole value must be a number, so "12px" is refused. Writing the test as !(d > 0) also
    // turns away NaN, and the upper limit turns away infinity.
    if (end != s.c_str() + s.size() || !(d > 0) || d > 10000) return false;
    out = static_cast<float>(d);
    return true;
}

struct Style {
    bool hasColor = false;
    Color color;
    bool bold = false;
    float size = 0;
};

enum class TagKind { Color, Bold, Size };

// An open tag and the value it sets.
struct OpenTag {
    TagKind kind;
    Color color;
    float size = 0;
};

// The look of the text after these open tags, innermost last.
Style StyleOf(const std::vector<OpenTag>& open) {
    Style s;
    for (const auto& t : open) {
        switch (t.kind) {
            case TagKind::Color: s.hasColor = true; s.color = t.color; break;
            case TagKind::Bold: s.bold = true; break;
            case TagKind::Size: s.size = t.size; break;
        }
    }
    return s;
}

}  // namespace

// On failure `out` is left untouched.
bool RichText::ParseColor(std::string_view v, Color& out) {
    v = Unquote(v);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        // Alpha starts at 1, so the six-digit form is opaque. "#ff8000" gives 1, about 0.5 and 0,
        // with alpha 1.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 1; i + 1 < v.size(); i += 2) {
            int a = Hex(v[i]), b = Hex(v[i + 1]);
            if (a < 0 || b < 0) return false;
            // The digit pairs start at 1, 3, 5 and 7, and halving those indices gives channels 0
            // to 3.
            ch[i / 2] = static_cast<float>(a * 16 + b) / 255.f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can have.
    for (char c : v) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNames)
        if (lower == n.name) {
            out = Color::Hex(n.rgb);
            return true;
        }
    return false;
}

std::vector<TextRun> RichText::Plain(std::string_view text) {
    if (text.empty()) return {};
    TextRun r;
    r.text = std::string(text);
    return {r};
}

std::vector<TextRun> RichText::Parse(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<OpenTag> open;
    Style cur;
    std::string pending;
    // Has to run before `cur` changes, since the buffered text belongs to the look that was in
    // force while it was read. Empty text makes no run, so "a<b></b>b" ends up as the single run
    // "ab".
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun r{pending, cur.hasColor, cur.color, cur.bold, cur.size};
        // Neighbours with one look stay one run.
        if (!runs.empty() && runs.back().hasColor == r.hasColor && runs.back().color == r.color &&
            runs.back().bold == r.bold && runs.back().size == r.size)
            runs.back().text += r.text;
        else
            runs.push_back(std::move(r));
        pending.clear();
    };
    auto push = [&](OpenTag t) {
        flush();
        open.push_back(t);
        cur = StyleOf(open);
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        // With no '>' ahead, or another '<' before it, only this one character is text. In
        // "a<<b>x" the first '<' is shown and the <b> after it still works.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            pending += text[i++];
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool understood = false;
        if (!tag.empty() && tag[0] == '/') {
            std::string_view name = tag.substr(1);
            bool known = true;
            TagKind kind = TagKind::Bold;
            if (name == "color") kind = TagKind::Color;
            else if (name == "b") kind = TagKind::Bold;
            else if (name == "size") kind = TagKind::Size;
            else known = false;
            // A close ends the innermost open tag of its kind, even when others were
            // opened inside it and are still open.
            for (size_t k = open.size(); known && k-- > 0;) {
                if (open[k].kind != kind) continue;
                flush();
                // In "<b><color=red>x</b>y" the bold entry is taken from under the colour, leaving
                // y red but not bold.
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                cur = StyleOf(open);
                understood = true;
                break;
            }
        } else if (tag == "b") {
            push({TagKind::Bold, {}, 0});
            understood = true;
        } else if (tag.substr(0, 6) == "color=") {
            Color c;
            if (ParseColor(tag.substr(6), c)) {
                push({TagKind::Color, c, 0});
                understood = true;
            }
        } else if (tag.substr(0, 5) == "size=") {
            float sz = 0;
            if (ParseSize(tag.substr(5), sz)) {
                push({TagKind::Size, {}, sz});
                understood = true;
            }
        }
        // An unknown tag gives up only its '<' here; the rest is read as ordinary characters on
        // the following turns, so "<i>" appears as written.
        if (understood) i = close + 1;
        else pending += text[i++];
    }
    // Tags still open at the end hold to the last character.
    flush();
    return runs;
}

}  // namespace platform
