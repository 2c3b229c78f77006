#!/usr/bin/env python3
"""The browser's packed data reads as the original: a fixture with comments, slashes and
escaped quotes inside strings and numbers as written, and every shipped file."""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
PACK = os.path.join(ROOT, 'scripts', 'web-pack-assets.py')


def without_comments(text):
    # A reader of its own, apart from the packer's, for what the game's loader sees.
    out, i, n = [], 0, len(text)
    while i < n:
        if text[i] == '"':
            j = i + 1
            while text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            i = text.find('*/', i) + 2
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        fixture = os.path.join(tmp, 'in')
        os.makedirs(os.path.join(fixture, 'scenes'))
        text = ('// a scene\n{ "name": "a // not a comment /* nor this */",\n'
                '  "quote": "say \\"  hi, \\"  \\\\", /* gone */ "n": [1.50, -2e-3, 0.1000],\n'
                '  "flag": true, "none": null }\n')
        with open(os.path.join(fixture, 'scenes', 'Fixture.json'), 'w') as f:
            f.write(text)
        for src in (fixture, os.path.join(ROOT, 'assets')):
            dst = os.path.join(tmp, 'out-' + os.path.basename(src))
            subprocess.run([sys.executable, PACK, src, dst], check=True)
            for root, _, files in os.walk(src):
                for name in files:
                    a = os.path.join(root, name)
                    b = os.path.join(dst, os.path.relpath(a, src))
                    with open(a) as fa, open(b) as fb:
                        original, packed = fa.read(), fb.read()
                    if not name.endswith('.json'):
                        if original != packed:
                            failures.append(f'{a}: not copied as it is')
                        continue
                    if json.loads(without_comments(original)) != json.loads(packed):
                        failures.append(f'{a}: reads differently once packed')
                    if len(packed) > len(original):
                        failures.append(f'{a}: grew')
        with open(os.path.join(tmp, 'out-in', 'scenes', 'Fixture.json')) as f:
            packed = f.read()
        # Numbers stay as written, not re-formatted.
        if '[1.50,-2e-3,0.1000]' not in packed or '"a // not a comment /* nor this */"' not in packed:
            failures.append('fixture: tokens were changed: ' + packed)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
