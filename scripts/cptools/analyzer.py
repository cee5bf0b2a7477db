"""The analyzer as the scripts see it: the letters of a text word and the length a word or
pattern may have, the words as its scanner cuts them out of CP866 bytes, the word blocks of its
output file, and runs of it on a text with a dictionary and rule book."""
import os
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
LETTERS = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"  # the small letters of a text word
WORD_LIMIT = 25  # the longest word, note or pattern of the analyzer's data
HEADER_END = b" ----------------"
HIT = b"-+++- "
GUESS = b"-???- "


def is_letter(b):
    """Whether a CP866 byte is a Russian letter (Ё and ё included)."""
    return 0x80 <= b <= 0xAF or 0xE0 <= b <= 0xF1


def lower(b):
    if 0x80 <= b <= 0x8F:
        return b + 0x20
    if 0x90 <= b <= 0x9F:
        return b + 0x50
    return b


def text_words(data):
    """The words as the analyzer's scanner cuts them (a word at the very end of the file, without a
    byte behind it, is not analysed and not counted)."""
    words, cur = [], bytearray()
    for b in data:
        if is_letter(b):
            cur.append(lower(b))
        elif cur:
            words.append(bytes(cur))
            cur = bytearray()
    return words


def word_blocks(out, mark=None):
    """(word, entries) for every word header line of the output, in order: the word the header
    names and the entry that each hit line of its block names (or each line with the mark)."""
    mark = mark or HIT
    result = []
    for line in out.split(b"\r\n"):
        if line.endswith(HEADER_END):
            head = line[: -len(HEADER_END)]
            start = len(head)
            while start > 0 and is_letter(head[start - 1]):
                start -= 1
            result.append((head[start:], []))
        elif result and line.lstrip(b" ").startswith(mark):
            fields = line.split()
            result[-1][1].append(fields[2] if len(fields) > 2 else b"")
    return result


def run(exe, data_dir, text, options=()):
    """(console lines, output bytes) of the analyzer on text (CP866 bytes) with the dictionary
    and rule book of data_dir; a status other than 0 ends the script."""
    with tempfile.TemporaryDirectory() as work:
        for name in ("slovarh.txt", "pravila.txt"):
            os.symlink(os.path.abspath(os.path.join(data_dir, name)), os.path.join(work, name))
        with open(os.path.join(work, "in.txt"), "wb") as f:
            f.write(text)
        done = subprocess.run([os.path.abspath(exe), *options, "in.txt", "out.txt"], cwd=work,
                              capture_output=True)
        if done.returncode != 0:
            raise SystemExit("the analyzer exited with status %d: %s"
                             % (done.returncode, done.stdout.decode("ascii", "replace")[-300:]))
        with open(os.path.join(work, "out.txt"), "rb") as f:
            return done.stdout.decode("ascii", "replace").splitlines(), f.read()


def guessed(exe, data_dir, words):
    """For each word (str, as a text has it: a capital makes it a name's), the entry words
    --guess guesses for it, best first."""
    text = b"".join(w.encode("cp866") + b"\r\n" for w in words)
    _, out = run(exe, data_dir, text, ["--guess"])
    blocks = word_blocks(out, GUESS)
    return {w: [e.decode("cp866") for e in entries] for w, (_, entries) in zip(words, blocks)}


def reached(exe, data_dir, words):
    """For each word (str, small letters), the set of entry words its block reaches."""
    text = b"".join(w.encode("cp866") + b"\r\n" for w in words)
    console, out = run(exe, data_dir, text)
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


def executable(path=None):
    """The analyzer at path, or build/analyzer of the default preset, configured and built when
    missing."""
    if path:
        return os.path.abspath(path)
    exe = os.path.join(ROOT, "build", "analyzer")
    if not os.path.exists(exe):
        subprocess.run(["cmake", "--preset", "default"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "default", "--target", "analyzer"],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return exe


def first_entries(exe, data_dir, words):
    """For each word (str, small letters), the entry words its block reaches, in the order the
    search reaches them, each once."""
    text = b"".join(w.encode("cp866") + b"\r\n" for w in words)
    _, out = run(exe, data_dir, text)
    blocks = word_blocks(out)
    if [b[0].decode("cp866") for b in blocks] != list(words):
        raise SystemExit("the analyzer's word blocks differ from the words given")
    result = {}
    for w, (_, entries) in zip(words, blocks):
        seen = []
        for e in (e.decode("cp866") for e in entries):
            if e not in seen:
                seen.append(e)
        result[w] = seen
    return result
