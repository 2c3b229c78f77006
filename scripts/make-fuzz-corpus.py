#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (tests/fuzz/corpus/) from the shipped files, plus
mutations of the kinds that once broke the loaders. Run again after adding asset kinds."""
import pathlib, random, shutil

root = pathlib.Path(__file__).resolve().parent.parent
assets = root / "assets"
out = root / "tests" / "fuzz" / "corpus"
shutil.rmtree(out, ignore_errors=True)
rng = random.Random(18)

def put(target, name, data):
    d = out / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data if isinstance(data, bytes) else data.encode())

def mutants(text):
    yield "truncated", text[: len(text) // 2]
    yield "bignum", text.replace("0.", "1e400", 1) if "0." in text else text + "1e400"
    yield "nan", text.replace("1", "NaN", 1)
    yield "wrongtype", text.replace('"name": "', '"name": 3, "x": "', 1)

# Small shipped files whole; the big map only mutated at its start (the fuzzer grows inputs).
for f in sorted((assets / "scenes").glob("*.json")) + sorted((assets / "templates").glob("*.json")):
    text = f.read_text()
    if len(text) > 20000:
        text = text[:20000]
    put("SceneFile", f.stem, text)
    for tag, m in mutants(text):
        put("SceneFile", f"{f.stem}-{tag}", m)
put("SceneFile", "override-number", '{"objects": [{"name": "P", "template": "RiverRock", "overrides": [{"component": 3, "field": "seed", "value": 1}]}]}')
put("SceneFile", "duplicate-names", '{"objects": [{"name": "A"}, {"name": "A", "name": "B"}]}')
put("SceneFile", "deep", '{"objects": [' + "[" * 100 + "]" * 100 + "]}")
put("SceneFile", "speed", '{"objects": [{"name": "R", "components": [{"type": "MoveTrack", "speedSeconds": 1e308}]}]}')

for prefix, folder in ((b"\x00", "anim"), (b"\x01", "recipes"), (b"\x02", "pictures")):
    for f in sorted((assets / folder).glob("*.json")):
        text = f.read_text()[:20000]
        put("AssetFile", f"{folder}-{f.stem}", prefix + text.encode())
        tag, m = list(mutants(text))[rng.randrange(4)]
        put("AssetFile", f"{folder}-{f.stem}-{tag}", prefix + m.encode())

for f in sorted((root / "tests" / "data" / "scripts").glob("*.txt")):
    put("InputScript", f.stem, f.read_text())
for i, line in enumerate(["at 0x10 tap 1 1", "at 1e400 tap 1 1", "at 1 tap \"Main Camera\"", "at 1 finger 2 down 3 4",
                          "at 1 resize 800x1280", "at -1 up", "at 1 drag A to B over 1e308", "at 1 move 1 2 over"]):
    put("InputScript", f"line-{i}", line + "\n")

for i, text in enumerate(['{"playMusic": 1, "playSound": 0, "gemCount": 12}', '{"a": "text", "b": 2147483648}',
                          '[1, 2]', '{"x": 1e400}', '{"x": ', '\xff\xfe{}', '{"k": {"nested": [1]}}', '']):
    put("SettingsFile", f"settings-{i}", text)
print("corpus in", out.relative_to(root))
