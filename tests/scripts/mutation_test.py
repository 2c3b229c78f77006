#!/usr/bin/env python3
"""Seeded mutations of every shipped scene and template file, and of the animation, material,
recipe and picture files they use: each mutant gives a clear error naming the file (or, where
the change is harmless, passes), and the player never aborts."""
import concurrent.futures, json, os, pathlib, random, re, shutil, subprocess, sys, tempfile

player, assets = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
rng = random.Random(int(os.environ.get("BT_MUTATION_SEED", "18")))

def in_comment(text, pos):
    start = text.rfind("\n", 0, pos) + 1
    return "//" in text[start:pos]

def numbers(text):
    return [m for m in re.finditer(r'(?<=[\[:, ])-?\d+(\.\d+)?(?=[,\]} \n])', text) if not in_comment(text, m.start())]

def mutate(kind, text, is_scene):
    """Answers the mutant and whether it must be refused."""
    if kind == "truncate":
        return text[: rng.randrange(1, max(2, len(text) - 1))], True
    if kind == "overflow":
        ns = numbers(text)
        if not ns: return None
        m = rng.choice(ns)
        return text[: m.start()] + "1e400" + text[m.end():], True
    if kind == "nonfinite":
        ns = numbers(text)
        if not ns: return None
        m = rng.choice(ns)
        return text[: m.start()] + "NaN" + text[m.end():], True
    if kind == "wrongtype":
        strings = [m for m in re.finditer(r'(?<=: )"[^"]*"', text) if not in_comment(text, m.start())]
        if not strings: return None
        m = rng.choice(strings)
        return text[: m.start()] + "[7]" + text[m.end():], False
    if kind == "dropkey":
        keys = [m for m in re.finditer(r'"(type|name|template|component|field)": "[^"]*",? ?', text) if not in_comment(text, m.start())]
        if not keys: return None
        m = rng.choice(keys)
        return text[: m.start()] + text[m.end():], False
    if kind == "duplicatekey":
        found = [m for m in re.finditer(r'"(name|[A-Za-z]+)": ', text) if not in_comment(text, m.start())]
        named = [m for m in found if m.group(1) == "name"]
        if not found: return None
        m = (named or found)[0]
        return text[:m.start()] + f'"{m.group(1)}": "Twice", ' + text[m.start():], True
    if kind == "duplicatename":
        if not is_scene: return None
        doc = json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M))
        if not doc.get("objects"): return None
        doc["objects"].append(doc["objects"][0])
        return json.dumps(doc), True
    if kind == "unknowncomponent":
        types = [m for m in re.finditer(r'"type": "[A-Za-z]+"', text) if not in_comment(text, m.start())]
        if not types: return None
        m = rng.choice(types)
        return text[: m.start()] + '"type": "NoSuchComponent"' + text[m.end():], True
    if kind == "deep":
        return ("[" * 200) + text + ("]" * 200), True
    if kind == "huge":
        return text + " " * (5 << 20), True
    raise ValueError(kind)

KINDS = ["truncate", "overflow", "nonfinite", "wrongtype", "dropkey", "duplicatekey", "duplicatename",
         "unknowncomponent", "deep", "huge"]

def run(job):
    rel, kind, mutant, must_fail = job
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp) / "assets"
        shutil.copytree(assets, root)
        (root / rel).write_text(mutant)
        p = subprocess.run([str(player), "--headless", "--check-scenes", "--assets", str(root), "--settings", tmp],
                           capture_output=True, text=True, timeout=60, env={**os.environ, "BT_HEADLESS": "1"})
    problems = []
    if p.returncode < 0 or p.returncode not in (0, 1):
        problems.append(f"exit {p.returncode}")
    if must_fail and p.returncode != 1:
        problems.append("was accepted")
    if p.returncode == 1 and pathlib.Path(rel).name not in p.stderr:
        problems.append("error does not name the file: " + p.stderr.strip()[-300:])
    return rel, kind, problems

jobs = []
scene_files = sorted(list((assets / "scenes").glob("*.json")) + list((assets / "templates").glob("*.json")))
for f in scene_files:
    text = f.read_text()
    for kind in KINDS:
        m = mutate(kind, text, f.parent.name == "scenes")
        if m: jobs.append((str(f.relative_to(assets)), kind, m[0], m[1]))

# The files scenes refer to, each with two of the kinds in turn (every kind meets every folder):
# --check-scenes reads those a scene or template names, so a broken one must be refused.
ASSET_KINDS = ["truncate", "overflow", "nonfinite", "wrongtype", "duplicatekey", "deep", "huge"]
users = "".join(f.read_text() for f in scene_files + sorted((assets / "materials").glob("*.json")))
turn = 0
for folder in ("anim", "materials", "recipes", "pictures"):
    for f in sorted((assets / folder).glob("*.json")):
        text = f.read_text()
        used = f'"{f.stem}"' in users or f'"{folder}/{f.name}"' in users
        for kind in (ASSET_KINDS[turn % len(ASSET_KINDS)], ASSET_KINDS[(turn + 1) % len(ASSET_KINDS)]):
            m = mutate(kind, text, False)
            if m: jobs.append((str(f.relative_to(assets)), kind, m[0], m[1] and used))
        turn += 2

failures = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    for rel, kind, problems in pool.map(run, jobs):
        if problems:
            failures += 1
            print(f"{rel} ({kind}): {'; '.join(problems)}")
print(f"mutants: {len(jobs)}, faults: {failures}")
sys.exit(1 if failures else 0)
