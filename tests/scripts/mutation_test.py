#!/usr/bin/env python3
"""Seeded mutations of every shipped scene and template file: each mutant gives a clear error
naming the file (or, where the change is harmless, passes), and the player never aborts."""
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
        found = [m.start() for m in re.finditer('"name": ', text) if not in_comment(text, m.start())]
        if not found: return None
        i = found[0]
        return text[:i] + '"name": "Twice", ' + text[i:], True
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
for f in sorted(list((assets / "scenes").glob("*.json")) + list((assets / "templates").glob("*.json"))):
    text = f.read_text()
    for kind in KINDS:
        m = mutate(kind, text, f.parent.name == "scenes")
        if m: jobs.append((str(f.relative_to(assets)), kind, m[0], m[1]))

failures = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    for rel, kind, problems in pool.map(run, jobs):
        if problems:
            failures += 1
            print(f"{rel} ({kind}): {'; '.join(problems)}")
print(f"mutants: {len(jobs)}, faults: {failures}")
sys.exit(1 if failures else 0)
