#!/usr/bin/python3
"""Marks the entries of a catalogue template whose texts hold {} placeholders as
python-brace-format, in place: msgfmt --check then holds each translation's placeholders to the
English ones. (xgettext gives C++ sources no such flag of its own.)"""
import re
import sys

PLACEHOLDER = re.compile(r"(?<!\{)\{[A-Za-z_0-9]*(:[^{}]*)?\}(?!\})")


def texts(block):
    """The msgid and msgid_plural of an entry, joined."""
    keep, out = False, []
    for line in block:
        if line.startswith("msgid ") or line.startswith("msgid_plural "):
            keep = True
        elif not line.startswith('"'):
            keep = False
        if keep:
            out.append(line.split('"', 1)[1] if '"' in line else "")
    return "".join(out)


def flagged(block):
    if not PLACEHOLDER.search(texts(block)) or any("python-brace-format" in l for l in block):
        return block
    for i, line in enumerate(block):
        if line.startswith("#, "):
            block[i] = line + ", python-brace-format"
            return block
    first = next(i for i, l in enumerate(block) if not l.startswith("#") or l.startswith("#~"))
    return block[:first] + ["#, python-brace-format"] + block[first:]


def main(path):
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    blocks = ["\n".join(flagged(b.split("\n"))) for b in blocks]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n\n".join(blocks))


if __name__ == "__main__":
    main(sys.argv[1])
