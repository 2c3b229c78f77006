#!/usr/bin/env python3
"""Joins the recorded per-level scripts into one long session on the map.

Each piece is shifted to the moment the game is ready for it, found by replaying what has been
joined so far and reading the trace: the play panel's sound for a level started from the map,
the level's fresh load after a retry, the finale's log line for "Play again".

  scripts/make_trail_script.py PLAYER OUT [--cycles N] [--lose] [--ads off]

Without --lose it writes the full trail (six badges, the finale, "Play again"); with --lose each
level is first lost and retried from its result panel. --cycles repeats the trail N times.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPTS = os.path.join(ROOT, "tests", "data", "scripts")

# In the map scripts the play panel drops in at 1.5 s, PlayButton is tapped at 3.2 s and the
# level has loaded at 4.5333 s.
PANEL_TO_TAP = 1.7
MAP_LOAD = 4.533334
# The archery target drifts by the seeded random numbers while the bow is drawn, so a retried
# level drifts differently from the recorded win; it is won at the first go.
WON_FIRST_TIME = {"archery"}
LEVELS = [(1, "Scene1", "survival"), (2, "Scene2", "cooking"), (3, "Scene3", "rafting"),
          (4, "Scene4", "engineering"), (5, "Scene5", "archery"), (6, "Scene6", "gymnastics")]


def commands(path):
    """The (time, rest) commands of a script, without comments and without its quit."""
    out = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split(None, 2)
            if words[0] != "at" or len(words) < 3:
                sys.exit(f"{path}: unexpected line: {line}")
            if words[2] == "quit":
                continue
            out.append((float(words[1]), words[2]))
    return out


class Joiner:
    def __init__(self, player, extra):
        self.player = player
        self.extra = extra
        self.lines = []  # (time, text)
        self.notes = []
        self.end = 0.0
        self.tmp = tempfile.mkdtemp(prefix="bt-trail-")

    def add(self, cmds, shift, note):
        self.lines.append((None, f"# {note}"))
        for t, rest in cmds:
            t2 = round(t + shift, 4)
            self.lines.append((t2, rest))
            self.end = max(self.end, t2)

    def text(self, quit_at=None):
        out = []
        for t, rest in self.lines:
            out.append(rest if t is None else f"at {t:g} {rest}")
        if quit_at is not None:
            out.append(f"at {quit_at:g} quit")
        return "\n".join(out) + "\n"

    def trace(self, extra):
        """Replays what is joined so far for `extra` seconds more; answers the trace's lines."""
        script = os.path.join(self.tmp, "s.txt")
        with open(script, "w") as f:
            f.write(self.text(round(self.end + extra, 4)))
        settings = os.path.join(self.tmp, "settings")
        subprocess.run(["rm", "-rf", settings], check=True)
        tr = os.path.join(self.tmp, "t.jsonl")
        subprocess.run([self.player, "--headless", "--settings", settings, "--script", script, "--trace", tr] + self.extra,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(tr) as f:
            return [json.loads(l) for l in f]

    def last(self, extra, pred, what):
        found = [e for e in self.trace(extra) if e["t"] > self.end and pred(e)]
        if not found:
            sys.exit(f"no {what} within {extra} s after {self.end:g} s")
        return found[0]["t"]


    def opened(self, scene):
        """Closes the advert a tap may bring up, then answers when `scene` has loaded."""
        ad = [e for e in self.trace(4) if e["t"] > self.end and e.get("event") == "interstitial.opened"]
        if ad:
            self.add([(0, "tap AdCloseButton")], ad[0]["t"] + 2.5, "the advert, closed")
        return self.last(15, lambda e: e.get("kind") == "scene-loaded" and e.get("name") == scene, f"load of {scene}")


def is_panel(e):
    return e.get("kind") == "sound" and e.get("name") == "panel"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("player")
    ap.add_argument("out")
    ap.add_argument("--cycles", type=int, default=1)
    ap.add_argument("--lose", action="store_true")
    ap.add_argument("--ads", help="the player's --ads setting (e.g. off)")
    a = ap.parse_args()

    j = Joiner(a.player, ["--ads", a.ads] if a.ads else [])
    for cycle in range(a.cycles):
        for n, scene, name in LEVELS:
            panel = 1.5 if not j.lines else j.last(40, is_panel, "play panel")
            j.add([(0, "tap PlayButton")], panel + PANEL_TO_TAP, f"badge {n}: {name}")
            loaded = j.opened(scene)
            if name == "cooking":
                # Only the level's own script exists: the level opened by itself starts at 0.
                j.add(commands(os.path.join(SCRIPTS, "cooking_win.txt")), loaded, f"{name}, won")
                continue
            win = [c for c in commands(os.path.join(SCRIPTS, f"map_{name}_win.txt")) if c[1] != "tap PlayButton"]
            if a.lose and name not in WON_FIRST_TIME:
                lose = [c for c in commands(os.path.join(SCRIPTS, f"map_{name}_lose_retry.txt")) if c[1] != "tap PlayButton"]
                j.add(lose, loaded - MAP_LOAD, f"{name}, lost and retried")
                loaded = j.opened(scene)
            j.add(win, loaded - MAP_LOAD, f"{name}, won")
        finale = j.last(60, lambda e: e.get("kind") == "log" and e.get("text") == "All six badges earned!", "finale")
        j.add([(0, "tap PlayAgain")], finale + 3, "the finale: play again")
    # End once the first badge's play panel is back.
    panel = j.last(20, is_panel, "play panel after Play again")
    header = ("# The whole trail from the map: every badge in turn" + (", each level lost and retried first" if a.lose else "") +
              ", the finale and \"Play again\", until the first play panel is back.\n"
              "# Made by scripts/make_trail_script.py from the per-level recorded scripts; 1280x720, 60 fps.\n")
    with open(a.out, "w") as f:
        f.write(header + j.text(round(panel + 2, 4)))
    subprocess.run(["rm", "-rf", j.tmp], check=True)


if __name__ == "__main__":
    main()
