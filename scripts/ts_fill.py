#!/usr/bin/env python3
"""Refreshes the catalogues from the sources and fills in their translations.

English translations are the source texts; Japanese ones from translations/japanese/*.json.
Run after adding user texts: scripts/ts_fill.py (needs lupdate).
"""
import json, os, re, subprocess, sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TS = {"en": os.path.join(ROOT, "translations", "korvex_desktop_en.ts"),
      "ja": os.path.join(ROOT, "translations", "korvex_desktop_ja.ts")}

def load_japanese():
    """Japanese texts: every translations/japanese/*.json maps source text to translation."""
    texts = {}
    folder = os.path.join(ROOT, "translations", "japanese")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts.update(json.load(f))
    return texts


def main():
    lupdate = "/usr/lib/qt5/bin/lupdate"
    subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none",
                    os.path.join(ROOT, "app", "src"), "-ts", TS["en"], TS["ja"]], check=True)
    JA = load_japanese()
    missing = []
    for lang, path in TS.items():
        tree = ET.parse(path)
        root = tree.getroot()
        root.set("language", "en_US" if lang == "en" else "ja_JP")
        for msg in root.iter("message"):
            src = msg.findtext("source") or ""
            tr = msg.find("translation")
            if tr is None:
                tr = ET.SubElement(msg, "translation")
            text = src if lang == "en" else JA.get(src)
            if text is None and not re.search(r"[a-z]{3}", src):
                text = src  # numbers, times and G-code read the same in every language
            if text is None:
                missing.append(src)
                tr.set("type", "unfinished")
                tr.text = None
                continue
            tr.attrib.pop("type", None)
            tr.text = text
        tree.write(path, encoding="utf-8", xml_declaration=True)
    for m in sorted(set(missing)):
        print("no Japanese text for: %r" % m, file=sys.stderr)

if __name__ == "__main__":
    main()
