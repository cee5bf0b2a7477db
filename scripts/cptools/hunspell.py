"""hunspell's programs as the scripts that compare the analyzer with hunspell run them: the
stems hunspell gives a list of words, and hunspell-tools' unmunch, which writes every word form of
a dictionary."""
import os
import random
import shutil
import subprocess
import tempfile

from .analyzer import LETTERS

SYSTEM_BASE = "/usr/share/hunspell/ru_RU"  # the system's Russian dictionary (Debian's hunspell-ru)
SENTINEL = "ЪЪЪ"


def have(*programs):
    return all(shutil.which(p) for p in programs)


def stems(words, base=SYSTEM_BASE):
    """hunspell -s's stems (in small letters) of each word. The word is given in capitals, so that
    hunspell, like the analyzer, takes it whatever the case of the stem (Москва, ЧПУ)."""
    words = list(dict.fromkeys(words))
    text = "".join(w.upper() + "\n" for w in words)
    done = subprocess.run(["hunspell", "-d", base, "-s", "-i", "UTF-8"], input=text.encode(),
                          capture_output=True, check=True)
    found = {w.upper(): set() for w in words}
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0] in found:
            found[fields[0]].add(fields[1].lower())
    return {w: found[w.upper()] for w in words}


def unmunch_by_stem(dic_lines, aff_path, encoding="utf-8"):
    """{stem line: [word forms]} for the given .dic lines (each "word" or "word/flags"): unmunch
    writes a stem's forms after the stem, and a flagless sentinel between the lines marks where
    one stem's forms end."""
    with tempfile.TemporaryDirectory() as work:
        dic = os.path.join(work, "sample.dic")
        body = []
        for line in dic_lines:
            body += [line, SENTINEL]
        with open(dic, "w", encoding=encoding) as f:
            f.write("%d\n%s\n" % (len(body), "\n".join(body)))
        done = subprocess.run(["unmunch", dic, aff_path], capture_output=True, check=True)
    forms, current = {}, []
    lines = iter(dic_lines)
    for word in done.stdout.decode(encoding, "replace").splitlines():
        if word == SENTINEL:
            forms[next(lines)] = current
            current = []
        else:
            current.append(word)
    return forms


def sample_dic_lines(base, count, seed):
    """count stem lines of base.dic, chosen with a fixed seed."""
    with open(base + ".dic", encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f.readlines()[1:] if line.strip()]
    return random.Random(seed).sample(lines, min(count, len(lines)))


def unmunched_words(base):
    """Every word form unmunch makes of base.dic and base.aff, in small letters, without repeats,
    sorted; only those a text word can be (Russian letters alone)."""
    done = subprocess.run(["unmunch", base + ".dic", base + ".aff"], capture_output=True,
                          check=True)
    letters = set(LETTERS)
    words = done.stdout.decode("utf-8", "replace").lower().split()
    return sorted({w for w in words if set(w) <= letters})
