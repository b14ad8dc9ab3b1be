#!/usr/bin/env python3
"""Rewrites assets/pictures/manifest.json from the pictures themselves.

Each SVG starts with a comment `<!-- what it is -->` right after the <svg> tag; that line and
the file's width/height become its manifest entry, so the manifest never drifts from the files.
"""
import json
import os
import re
import sys

top = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "assets", "pictures"))
entries = []
missing = 0
for d, _, files in sorted(os.walk(top)):
    for f in sorted(files):
        if not f.endswith(".svg"):
            continue
        p = os.path.join(d, f)
        text = open(p, encoding="utf-8").read()
        tag = re.search(r"<svg[^>]*>", text).group(0)
        w = float(re.search(r'\bwidth="([0-9.]+)"', tag).group(1))
        h = float(re.search(r'\bheight="([0-9.]+)"', tag).group(1))
        m = re.search(r"<svg[^>]*>\s*<!--\s*(.*?)\s*-->", text, re.S)
        what = " ".join(m.group(1).split()) if m else ""
        if not what:
            print(f"{os.path.relpath(p, top)}: no description comment")
            missing += 1
        entries.append({"file": os.path.relpath(p, top), "width": w, "height": h, "what": what})
entries.sort(key=lambda e: e["file"])
with open(os.path.join(top, "manifest.json"), "w", encoding="utf-8") as out:
    out.write('{\n  "units": "canvas units (the screen is 1400 high)",\n  "pictures": [\n')
    out.write(",\n".join("    " + json.dumps(e, ensure_ascii=False) for e in entries))
    out.write("\n  ]\n}\n")
print(f"{len(entries)} pictures listed")
sys.exit(1 if missing else 0)
