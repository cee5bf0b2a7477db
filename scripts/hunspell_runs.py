"""Runs shared by the scripts that compare the analyzer with hunspell: the analyzer on a text with
a given dictionary and rule book, hunspell's stems of a list of words, and hunspell-tools'
unmunch, which writes every word form of a dictionary."""
import importlib.machinery
import importlib.util
import os
import random
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYSTEM_BASE = "/usr/share/hunspell/ru_RU"


def load_script(name):
    """A script of this folder (they have no .py ending) as a module."""
    path = os.path.join(ROOT, "scripts", name)
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


coverage = load_script("coverage")
word_blocks = coverage.word_blocks
text_words = coverage.text_words


def run_analyzer(exe, data_dir, text):
    """(console lines, output bytes) of the analyzer on text (CP866 bytes) with the dictionary
    and rule book of data_dir."""
    with tempfile.TemporaryDirectory() as work:
        for name in ("slovarh.txt", "pravila.txt"):
            os.symlink(os.path.abspath(os.path.join(data_dir, name)), os.path.join(work, name))
        with open(os.path.join(work, "in.txt"), "wb") as f:
            f.write(text)
        run = subprocess.run([os.path.abspath(exe), "in.txt", "out.txt"], cwd=work, capture_output=True)
        if run.returncode != 0:
            raise SystemExit("the analyzer exited with status %d: %s"
                             % (run.returncode, run.stdout.decode("ascii", "replace")[-300:]))
        with open(os.path.join(work, "out.txt"), "rb") as f:
            return run.stdout.decode("ascii", "replace").splitlines(), f.read()


def reached(exe, data_dir, words):
    """For each word (str, small letters), the set of entry words its block reaches."""
    text = b"".join(w.encode("cp866") + b"\r\n" for w in words)
    console, out = run_analyzer(exe, data_dir, text)
    warnings = [line for line in console if "!!!" in line]
    if warnings:
        raise SystemExit("the analyzer warned: " + warnings[0])
    blocks = word_blocks(out)
    if [b[0].decode("cp866") for b in blocks] != list(words):
        raise SystemExit("the analyzer's word blocks differ from the words given")
    return {w: {e.decode("cp866") for e in entries} for w, (_, entries) in zip(words, blocks)}


def variants(word):
    """The forms the analyzer searches for a word: the word and, when it has no ё, the word with
    one of its first ten е written ё."""
    forms = [word]
    if "ё" not in word:
        places = [i for i, c in enumerate(word) if c == "е"][:10]
        forms += [word[:i] + "ё" + word[i + 1:] for i in places]
    return forms


def hunspell_stems(words, base=SYSTEM_BASE):
    """hunspell -s's stems (in small letters) of each word. The word is given in capitals, so that
    hunspell, like the analyzer, takes it whatever the case of the stem (Москва, ЧПУ)."""
    words = list(dict.fromkeys(words))
    text = "".join(w.upper() + "\n" for w in words)
    run = subprocess.run(["hunspell", "-d", base, "-s", "-i", "UTF-8"], input=text.encode(),
                         capture_output=True, check=True)
    stems = {w.upper(): set() for w in words}
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[0] in stems:
            stems[fields[0]].add(fields[1].lower())
    return {w: stems[w.upper()] for w in words}


SENTINEL = "ЪЪЪ"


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
        run = subprocess.run(["unmunch", dic, aff_path], capture_output=True, check=True)
    forms, current = {}, []
    lines = iter(dic_lines)
    for word in run.stdout.decode(encoding, "replace").splitlines():
        if word == SENTINEL:
            forms[next(lines)] = current
            current = []
        else:
            current.append(word)
    return forms


def sample_dic_lines(base, count, seed):
    """count stem lines of base.dic, chosen with a fixed seed."""
    with open(base + ".dic", encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f.readlines()[1:] if l.strip()]
    return random.Random(seed).sample(lines, min(count, len(lines)))


def have(*programs):
    return all(shutil.which(p) for p in programs)


def unmunched_words(base):
    """Every word form unmunch makes of base.dic and base.aff, in small letters, without repeats,
    sorted; only those a text word can be (Russian letters alone)."""
    run = subprocess.run(["unmunch", base + ".dic", base + ".aff"], capture_output=True, check=True)
    letters = set(load_script("import-hunspell").LETTERS)
    return sorted({w for w in run.stdout.decode("utf-8", "replace").lower().split() if set(w) <= letters})
