/*
 * Reads the command line into an Options value and holds the help text for it. ParseOptions goes
 * through the arguments once from left to right, checks ranges as it goes and stops at the first
 * mistake with a message in error. A repeated option overwrites the earlier value, except
 * --screenshot, which adds to a list. The player relies on these checks and uses the numbers
 * without testing them again.
 */
#include "app/Options.h"

#include "app/NumberText.h"

#include <charconv>
#include <cstring>

#include "platform/ads/DemoAdSettings.h"

namespace app {


// Defaults and limits are written out by hand here, so a change to Options, ParseOptions or the
// script's commands needs the same change in this text. It is a raw string: line breaks print as
// they stand, and a closing parenthesis directly followed by a double quote would end it.
const char* HelpText() {
    return R"(Usage: badgetrail [options]

Starts Badge Trail on the badge map.

  --headless          no window and no GPU; frames are 1/fps seconds long, so a run repeats exactly
  --fps N             frames per second of a headless run (default 60)
  --size WxH          screen size in pixels (default 1280x720)
  --fullscreen        fill the screen (windowed runs)
  --scene NAME        open one scene by itself, without the map
  --seconds T         stop after T seconds of game time (headless default: 10, or the script's quit)
  --seed N            random seed (default: 1 headless, the clock otherwise)
  --settings DIR      folder of settings.json (default: the user's data folder)
  --assets DIR        folder of scenes/, templates/ and recipes/ (default: the game's own)
  --dev               a development run
  --level N           with --dev: start the trail at level N (1 to 6), as if the ones before were won
  --script FILE       scripted input, one command a line (see below)
  --trace FILE        write a trace, one JSON object a line ("-" for standard output)
  --state-hash        add a "state" line to the trace every 60 frames
  --wav FILE          with --headless: write the sound the run played as a 16-bit WAV file
  --screenshot FILE[@T]  write a PNG of the frame at game time T (default: the end); repeatable
  --ads SETTINGS      the demo advert network: "off" (every load fails), or fill=F (0..1, the
                      share of loads that bring an advert) and latency=S or MIN-MAX (seconds of
                      game time before a load answers; default 0.5-1.5), e.g. fill=0.5,latency=1
  --check-scenes      validate every scene and template file, then exit
  --help              this text

Script commands (times in seconds of game time; '#' starts a comment):
  at T down X Y | at T move X Y [over S] | at T up
  at T tap X Y | at T tap NAME
  at T drag FROM to TO over S       FROM and TO: a NAME or X Y
  at T mouse down X Y | at T mouse move X Y [over S] | at T mouse up
  at T finger N down X Y            (and move, up, tap, drag): finger N, 1 to 10; 1 without it
  at T resize WxH                   the screen turns or changes size (headless runs)
  at T quit
Numbers are decimal (12, 0.5, -3, 2e3). Positions are pixels from the bottom left; NAME is an
interface or scene object, aimed at its centre on screen; a name with spaces goes in double
quotes ("Main Camera").
)";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it: "--scene --dev"
        // opens a scene named "--dev" and does not switch on the development run.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) { error = a + " needs a value"; return false; }
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        double d = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--dev") o.dev = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--state-hash") o.stateHash = true;
        else if (a == "--check-scenes") o.checkScenes = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--fps") {
            if (!value(v)) return false;
            // The range is checked on the long long, before the cast to int could cut it. Zero
            // must stay out because the player divides by fps to get its frame length.
            if (!ParseWholeNumber(v, n) || n < 1 || n > 1000) { error = "--fps takes a whole number from 1 to 1000, not \"" + v + "\""; return false; }
            o.fps = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // The test for a missing 'x' comes first, so substr is not reached with npos.
            // "1280x720" splits at index 4.
            if (x == std::string::npos || !ParseWholeNumber(v.substr(0, x), w) || !ParseWholeNumber(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "--size takes WIDTHxHEIGHT in pixels (16 to 16384), not \"" + v + "\"";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            // Written as !(d >= 0) so that a NaN is refused too. Zero is accepted and gives a run
            // of one frame, as the limit is tested after a frame.
            if (!ParseNumber(v, d) || !(d >= 0) || d > 1e7) { error = "--seconds takes a number of seconds, not \"" + v + "\""; return false; }
            o.seconds = d;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // A negative seed would wrap to a huge unsigned value in the cast.
            if (!ParseWholeNumber(v, n) || n < 0) { error = "--seed takes a whole number, not \"" + v + "\""; return false; }
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--level") {
            if (!value(v)) return false;
            // Levels start at 1, which leaves 0 in devLevel to mean that none was asked for.
            if (!ParseWholeNumber(v, n) || n < 1 || n > 6) { error = "--level takes a level number from 1 to 6, not \"" + v + "\""; return false; }
            o.devLevel = static_cast<int>(n);
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--settings") {
            if (!value(o.settingsDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace)) return false;
        } else if (a == "--wav") {
            if (!value(o.wav)) return false;
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            platform::DemoAdSettings ads;
            // The result is dropped: this parse only reports a mistake before anything is started.
            // Setup parses the same text again when there is a network to give it to.
            if (!platform::DemoAdSettings::Parse(o.ads, ads, error)) return false;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            Options::Shot s;
            auto at = v.rfind('@');
            if (at != std::string::npos) {
                if (!ParseNumber(v.substr(at + 1), d) || d < 0) { error = "--screenshot takes FILE or FILE@SECONDS, not \"" + v + "\""; return false; }
                s.at = d;
                v = v.substr(0, at);
            }
            // Tested after the time is cut off, which also catches "@3".
            if (v.empty()) { error = "--screenshot needs a file name"; return false; }
            s.file = v;
            o.screenshots.push_back(s);
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    // Checked after the loop so that --dev may stand on either side of --level.
    if (o.devLevel && !o.dev) { error = "--level is for development runs: add --dev"; return false; }
    return true;
}

}  // namespace app
