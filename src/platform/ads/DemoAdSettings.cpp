/*
 * Turns the text of the --ads option into settings for the demo network. The whole-word forms are
 * settled first; anything else is split at commas, and each key=value part is checked and stored
 * in a local copy that starts from the defaults. The caller's struct is written only once the
 * entire text has been accepted, so a bad part leaves it untouched and sets just the error.
 */
#include "platform/ads/DemoAdSettings.h"


#include "platform/services/NumberText.h"
#include "platform/services/TextFile.h"

namespace platform {

bool DemoAdSettings::Parse(const std::string& text, DemoAdSettings& out, std::string& error) {
    DemoAdSettings s;
    const std::string usage = " (use off, or fill=F,latency=S or latency=MIN-MAX)";
    if (text == "off") {
        s.off = true;
        out = s;
        return true;
    }
    if (text.empty() || text == "on") {
        out = s;
        return true;
    }
    for (const std::string& part : SplitFields(text, ',')) {
        auto eq = part.find('=');
        if (eq == std::string::npos) {
            error = "--ads: \"" + part + "\" is not a setting" + usage;
            return false;
        }
        std::string key = part.substr(0, eq), value = part.substr(eq + 1);
        if (key == "fill") {
            double f = 0;
            if (!ParseNumber(value, f) || f < 0 || f > 1) {
                error = "--ads: fill takes a number from 0 to 1, not \"" + value + "\"";
                return false;
            }
            s.fill = f;
        } else if (key == "latency") {
            // A range's dash is the first one after the first character (no negative numbers).
            auto dash = value.find('-', 1);
            double lo = 0, hi = 0;
            // A single number sets both ends, so 2 gives lo = hi = 2, while 0.5-1.5 splits into
            // 0.5 and 1.5. The comma expression copies lo to hi only after lo has parsed, and
            // always yields true.
            bool ok = dash == std::string::npos ? ParseNumber(value, lo) && ((hi = lo), true)
                                                : ParseNumber(value.substr(0, dash), lo) && ParseNumber(value.substr(dash + 1), hi);
            if (!ok || lo < 0 || hi < lo || hi > 3600) {
                error = "--ads: latency takes seconds (0 to 3600) or MIN-MAX with MIN <= MAX, not \"" + value + "\"";
                return false;
            }
            s.latencyMin = lo;
            s.latencyMax = hi;
        } else {
            error = "--ads: unknown setting \"" + key + "\"" + usage;
            return false;
        }
    }
    out = s;
    return true;
}

}  // namespace platform
