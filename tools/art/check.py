#!/usr/bin/env python3
"""Checks the picture files against the house rules before they reach a scene.

Run: python3 tools/art/check.py [assets/pictures]
- only the elements and attributes the game's SVG loader draws well;
- every colour from the palette, or a palette colour mixed with white or the outline colour;
- width/height equal to the viewBox size (natural size in canvas units);
- every file listed in manifest.json with that size, and every listed file present.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

PALETTE = ["3B2F4A", "FFF4E0", "DDF3FF", "7FD8BE", "4FB3FF", "FFC93C", "FF6B6B", "C86BFA",
           "5CC25C", "FFD9B8", "F2B98B", "C98A5E", "8D5A3B", "5A3A22", "E0A440", "2E2A33",
           "B5462F", "FFFFFF"]
MIXERS = ["FFFFFF", "3B2F4A"]
ELEMENTS = {"svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
            "defs", "linearGradient", "radialGradient", "stop"}
ATTRS = {"id", "d", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2",
         "y2", "points", "fill", "stroke", "stroke-width", "stroke-linejoin", "stroke-linecap",
         "opacity", "fill-opacity", "stroke-opacity", "transform", "viewBox", "xmlns",
         "offset", "stop-color", "stop-opacity", "gradientUnits", "fx", "fy", "fill-rule",
         "stroke-dasharray", "version"}


def rgb(h):
    return [int(h[i:i + 2], 16) for i in (0, 2, 4)]


def in_palette(h):
    c = rgb(h.upper())
    for p in PALETTE:
        pc = rgb(p)
        for m in MIXERS:
            mc = rgb(m)
            # c = pc + t (mc - pc) for one t in [0, 1], within rounding
            den = sum((a - b) ** 2 for a, b in zip(mc, pc))
            t = 0 if den == 0 else sum((x - a) * (b - a) for x, a, b in zip(c, pc, mc)) / den
            t = min(1, max(0, t))
            if all(abs(x - (a + t * (b - a))) <= 3 for x, a, b in zip(c, pc, mc)):
                return True
    return False


def check_file(path):
    problems = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return [f"not XML: {e}"], None
    size = None
    for el in root.iter():
        tag = el.tag.split("}")[-1]
        if tag not in ELEMENTS:
            problems.append(f"element <{tag}> is not drawn by the game")
        for a, v in el.attrib.items():
            name = a.split("}")[-1]
            if name not in ATTRS:
                problems.append(f"attribute {name} on <{tag}>")
            if name in ("fill", "stroke", "stop-color"):
                if v in ("none",) or v.startswith("url(#"):
                    continue
                m = re.fullmatch(r"#([0-9A-Fa-f]{6})", v)
                if not m:
                    problems.append(f"colour {v} is not #RRGGBB")
                elif not in_palette(m.group(1)):
                    problems.append(f"colour {v} is not in the palette")
    vb = root.get("viewBox", "").replace(",", " ").split()
    w, h = root.get("width"), root.get("height")
    if len(vb) != 4 or w is None or h is None:
        problems.append("svg needs viewBox, width and height")
    else:
        if float(vb[2]) != float(w) or float(vb[3]) != float(h):
            problems.append(f"width/height {w}x{h} differ from viewBox {vb[2]}x{vb[3]}")
        size = (float(w), float(h))
    return problems, size


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "assets", "pictures")
    top = os.path.normpath(top)
    bad = 0
    sizes = {}
    for d, _, files in os.walk(top):
        for f in sorted(files):
            if not f.endswith(".svg"):
                continue
            p = os.path.join(d, f)
            rel = os.path.relpath(p, top)
            problems, size = check_file(p)
            sizes[rel] = size
            for pr in problems:
                print(f"{rel}: {pr}")
                bad += 1
    man_path = os.path.join(top, "manifest.json")
    try:
        manifest = json.load(open(man_path))
    except (OSError, ValueError) as e:
        print(f"manifest.json: {e}")
        return 1
    listed = {e["file"]: e for e in manifest["pictures"]}
    for rel, size in sizes.items():
        e = listed.get(rel)
        if e is None:
            print(f"{rel}: not in manifest.json")
            bad += 1
        elif size and (e["width"], e["height"]) != size:
            print(f"{rel}: manifest says {e['width']}x{e['height']}, file is {size[0]:g}x{size[1]:g}")
            bad += 1
        elif not e.get("what"):
            print(f"{rel}: manifest has no description")
            bad += 1
    for rel in listed:
        if rel not in sizes:
            print(f"manifest.json: {rel} does not exist")
            bad += 1
    print(f"{len(sizes)} pictures, {bad} problems")
    return 0 if bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
