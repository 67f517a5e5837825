#!/usr/bin/env python3
"""readme_check.py: the README's contents list and its excerpts stay true.

Argument: the repository.

- Every section heading ("## " and "### ", outside code blocks) is listed
  in "## Contents" by its link, and every link there names a heading.
- A code block under a line "<!-- excerpt of PATH -->" is cut out of PATH,
  which the build compiles: each of its lines stands in PATH, in the same
  order (indentation aside).
"""
import os
import re
import sys

EXCERPT = re.compile(r"^<!-- excerpt of (\S+) -->$")
LINK = re.compile(r"^\s*- \[[^\]]+\]\(#([^)]+)\)$")


def anchor(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = heading.lower().replace("`", "")
    text = re.sub(r"[^a-z0-9 _-]", "", text)
    return text.replace(" ", "-")


def sections(lines):
    """The headings and the code blocks (with the line above each)."""
    headings, blocks = [], []
    fence = None
    for number, line in enumerate(lines):
        if line.startswith("```"):
            if fence is None:
                fence = (number, [])
            else:
                blocks.append((lines[fence[0] - 1] if fence[0] > 0 else "", fence[1]))
                fence = None
        elif fence is not None:
            fence[1].append(line)
        elif line.startswith("## ") or line.startswith("### "):
            headings.append(line.split(" ", 1)[1].strip())
    return headings, blocks


def contents_links(lines):
    start = lines.index("## Contents")
    links = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        match = LINK.match(line)
        if match:
            links.append(match.group(1))
    return links


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as text:
        lines = text.read().splitlines()
    headings, blocks = sections(lines)
    faults = []

    anchors = {anchor(heading): heading for heading in headings if heading != "Contents"}
    links = contents_links(lines)
    for name, heading in anchors.items():
        if name not in links:
            faults.append(f'the contents do not list "{heading}" (#{name})')
    for link in links:
        if link not in anchors:
            faults.append(f"the contents link #{link} names no heading")

    for above, block in blocks:
        match = EXCERPT.match(above)
        if not match:
            continue
        with open(os.path.join(root, match.group(1)), encoding="utf-8") as source:
            source_lines = [line.strip() for line in source.read().splitlines()]
        position = 0
        for line in (line.strip() for line in block if line.strip()):
            try:
                position = source_lines.index(line, position) + 1
            except ValueError:
                faults.append(f"{match.group(1)} has no line, after the ones before it: {line}")
                break

    for fault in faults:
        print(f"README.md: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
