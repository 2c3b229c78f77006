#!/usr/bin/env python3
"""Copies the game's data for the browser build with the JSON files' comments and the
whitespace between their tokens left out: the same values, fewer bytes to download. Every
token (numbers included) is kept as written, so each file reads exactly as its original.
    scripts/web-pack-assets.py SOURCE_FOLDER TARGET_FOLDER"""
import os
import shutil
import sys


def squeeze(text, where):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            if j >= n:
                sys.exit(f"{where}: a string is not closed")
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            if j < 0:
                sys.exit(f"{where}: a comment is not closed")
            i = j + 2
        elif c in ' \t\r\n':
            i += 1
        else:
            j = i
            # Keep a run of other characters whole (a number, true, false, null).
            while j < n and text[j] not in ' \t\r\n"/' and text[j] not in '{}[],:':
                j += 1
            if j == i:
                j = i + 1
            # Two words side by side stay apart (not valid JSON, but not made valid either).
            if out and out[-1][-1:].isalnum() and text[i].isalnum():
                out.append(' ')
            out.append(text[i:j])
            i = j
    return ''.join(out)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    tmp = dst + '.part'
    shutil.rmtree(tmp, ignore_errors=True)
    for root, _, files in os.walk(src):
        rel = os.path.relpath(root, src)
        os.makedirs(os.path.join(tmp, rel), exist_ok=True)
        for f in sorted(files):
            a, b = os.path.join(root, f), os.path.join(tmp, rel, f)
            if f.endswith('.json'):
                with open(a, encoding='utf-8') as fa:
                    text = fa.read()
                with open(b, 'w', encoding='utf-8') as fb:
                    fb.write(squeeze(text, a))
            else:
                shutil.copyfile(a, b)
    shutil.rmtree(dst, ignore_errors=True)
    os.replace(tmp, dst)


if __name__ == '__main__':
    main()
