#!/usr/bin/env python3
"""Makes a large running Russian text, with no line repeated, from Debian's Russian documentation.

    python3 bench/corpus.py OUT.cp866 [OUT.utf8]

The text comes from the installed packages of `scripts/install-deps corpus` (man pages, the FAQ,
the developer's reference, the maintainer's guide, the manuals of aptitude, KiCad and Double
Commander, and the fortunes): roff, HTML,
reStructuredText, info and plain text with their markup stripped, only the lines that hold a
Russian word, each line once (the same paragraph stands in several formats of one manual). The
text is written in CP866, characters that CP866 lacks turned into their nearest ASCII or dropped,
and, when asked, in UTF-8 as the same characters. Prints the count of lines and words.
"""
import gzip
import html
import os
import re
import subprocess
import sys

PACKAGES = ("manpages-ru", "debian-faq-ru", "developers-reference-ru", "maint-guide-ru",
            "aptitude-doc-ru", "kicad-doc-ru", "doublecmd-help-ru", "fortunes-ru")
SKIPPED = re.compile(r"\.(png|gif|jpe?g|svg|js|css|pdf|inv|ico|json|epub|dat)$|/changelog|/copyright$")
RUSSIAN = re.compile(r"[А-Яа-яЁё]")
WORD = re.compile(r"[А-Яа-яЁё]+")
# Typography that CP866 lacks, as ASCII; any other such character is dropped.
NEAREST = str.maketrans({"«": '"', "»": '"', "„": '"', "“": '"', "”": '"', "‘": "'", "’": "'",
                         "—": "-", "–": "-", "‑": "-", "…": "...", "\u00a0": " ", "\u2009": " ",
                         "\t": " "})


def package_files(package):
    listed = subprocess.run(["dpkg", "-L", package], check=True, capture_output=True, text=True)
    for path in listed.stdout.splitlines():
        if not SKIPPED.search(path) and os.path.isfile(path):
            yield path


def read_text(path):
    try:
        with (gzip.open if path.endswith(".gz") else open)(path, "rb") as f:
            data = f.read()
    except gzip.BadGzipFile:
        return ""
    try:
        return "" if b"\0" in data else data.decode("utf-8")
    except UnicodeDecodeError:  # not text
        return ""


ROFF_ESCAPE = re.compile(r"\\(f\[[^]]*\]|f\(..|f.|\(..|\*\(..|\*\[[^]]*\]|\*.|s[-+]?\d+|[&|^%:]|.)")


def strip_roff(text):
    lines = []
    for line in text.splitlines():
        if line.startswith(('.\\"', "'\\\"", '\\"')):
            continue
        if line.startswith((".", "'")):
            request, _, rest = line[1:].partition(" ")
            line = rest.replace('"', "")  # the text a macro sets (.SH, .B, .IR ...), or nothing
        lines.append(ROFF_ESCAPE.sub(lambda m: "-" if m.group(1) == "-" else "", line))
    return lines


def strip_html(text):
    text = re.sub(r"(?is)<(script|style|head)\b.*?</\1>", " ", text)
    text = re.sub(r"(?i)<(br|p|div|li|tr|h\d|pre|dt|dd)\b[^>]*>", "\n", text)
    return html.unescape(re.sub(r"(?s)<[^>]*>", " ", text)).splitlines()


def strip_light_markup(text):
    """reStructuredText, info and plain text: their markup is punctuation between the words."""
    return [re.sub(r"[`*|_]{1,2}|:\w+:|\x1f|\x7f", " ", line) for line in text.splitlines()]


def stripped_lines(path):
    text = read_text(path)
    if "/man/" in path:
        return strip_roff(text)
    if re.search(r"\.x?html?(\.gz)?$", path):
        return strip_html(text)
    return strip_light_markup(text)


def corpus_lines():
    seen = set()
    for package in PACKAGES:
        for path in package_files(package):
            for line in stripped_lines(path):
                line = " ".join(line.translate(NEAREST).split())
                line = line.encode("cp866", "ignore").decode("cp866")
                if RUSSIAN.search(line) and line not in seen:
                    seen.add(line)
                    yield line


def main(argv):
    if len(argv) not in (1, 2):
        raise SystemExit(__doc__)
    lines = list(corpus_lines())
    text = "\r\n".join(lines) + "\r\n"
    with open(argv[0], "wb") as f:
        f.write(text.encode("cp866"))
    if len(argv) == 2:
        with open(argv[1], "wb") as f:
            f.write(text.encode("utf-8"))
    words = WORD.findall(text)
    print(f"corpus: {len(lines):,} lines, {len(words):,} Russian words "
          f"({len(set(w.lower() for w in words)):,} distinct), {len(text.encode('cp866')):,} bytes")


if __name__ == "__main__":
    main(sys.argv[1:])
