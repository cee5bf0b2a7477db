#!/usr/bin/env python3
"""Deterministic workloads for the benchmarks (the same seed gives the same bytes).

  python3 bench/generate.py repeat TEXT SIZE_MB OUT     TEXT (CP866) repeated to SIZE_MB
  python3 bench/generate.py mix UTF8_TEXT SIZE_MB OUT   the sentences of a UTF-8 text shuffled to
                                                        SIZE_MB, CP866
  python3 bench/generate.py invented SIZE_MB DIR        invented words: a dictionary of 600
                                                        lemmas, a book of 200 rules (no cycles)
                                                        and a text of their forms, in DIR
  python3 bench/generate.py bytes SIZE_MB OUT           random bytes
  python3 bench/generate.py dictionary N KIND OUT       a dictionary of N entries, CP866: KIND
                                                        "same" is one word N times, "distinct" N
                                                        different words
  python3 bench/generate.py zipf WORDS SIZE_MB OUT      the words of a UTF-8 list (one a line) in
                                                        a fixed random order of rank, drawn with
                                                        frequencies 1/rank to SIZE_MB, CP866
"""
import bisect
import itertools
import random
import re
import sys

MB = 1_000_000


def cp866(text):
    return text.replace("\n", "\r\n").encode("cp866")


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def repeat(source, size_mb, out):
    with open(source, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        for _ in range(size_mb * MB // len(data) + 1):
            f.write(data)


def mix(source, size_mb, out, seed):
    rng = random.Random(seed)
    sentences = [s.strip() for s in re.split(r"(?<=[.!?])\s+", read_text(source)) if s.strip()]
    written = 0
    with open(out, "wb") as f:
        while written < size_mb * MB:
            chunk = rng.sample(sentences, len(sentences))
            paragraph = cp866(" ".join(chunk) + "\n")
            f.write(paragraph)
            written += len(paragraph)


CONSONANTS = "бвгджзклмнпрстфхцчшщ"
VOWELS = "аеиоуыэюя"
# Inflection endings and the lemma endings they go back to, as nouns, adjectives and verbs.
NOUN = [("а", ""), ("у", ""), ("ом", ""), ("е", ""), ("ы", ""), ("ов", ""), ("ам", ""), ("ами", ""), ("ах", ""),
        ("ы", "а"), ("е", "а"), ("у", "а"), ("ой", "а"), ("ам", "а"), ("ами", "а"), ("ах", "а"), ("и", "ь"), ("ью", "ь"),
        ("ей", "ь"), ("ям", "ь"), ("ями", "ь"), ("ях", "ь"), ("я", "е"), ("ю", "е"), ("ем", "е"), ("ей", "я")]
ADJ = [("ого", "ый"), ("ому", "ый"), ("ым", "ый"), ("ом", "ый"), ("ая", "ый"), ("ой", "ый"), ("ую", "ый"),
       ("ое", "ый"), ("ые", "ый"), ("ых", "ый"), ("ыми", "ый"), ("его", "ий"), ("ему", "ий"), ("им", "ий"),
       ("ем", "ий"), ("яя", "ий"), ("ей", "ий"), ("юю", "ий"), ("ее", "ий"), ("ие", "ий"), ("их", "ий"), ("ими", "ий")]
VERB = [("ю", "ть"), ("ешь", "ть"), ("ет", "ть"), ("ем", "ть"), ("ете", "ть"), ("ют", "ть"), ("л", "ть"), ("ла", "ть"),
        ("ло", "ть"), ("ли", "ть"), ("ишь", "ить"), ("ит", "ить"), ("им", "ить"), ("ите", "ить"), ("ят", "ить"),
        ("ил", "ить"), ("ила", "ить"), ("ило", "ить"), ("или", "ить")]


def stem(rng):
    return "".join(rng.choice(CONSONANTS) + rng.choice(VOWELS) for _ in range(rng.randint(1, 3))) + rng.choice(CONSONANTS)


def invented(size_mb, directory, seed):
    rng = random.Random(seed)
    lemmas = []  # (stem, lemma ending, class letter)
    stems = set()
    while len(lemmas) < 600:
        s = stem(rng)
        if s in stems:
            continue
        stems.add(s)
        cls, table = rng.choice([("s", NOUN), ("a", ADJ), ("v", VERB)])
        lemmas.append((s, rng.choice(sorted({lemma for _, lemma in table})), cls))

    rules = []  # (input pattern, class letter, output pattern, lemma ending, inflection)
    for cls, table in (("s", NOUN), ("a", ADJ), ("v", VERB)):
        for ending, lemma in table:
            rules.append((cls, ending, lemma))
    # Two-step rules: a diminutive -ик/-к taken off first, then the noun endings.
    two_step = [("ик" + e, e) for e, _ in NOUN[:10]]
    lines = ["; a full rule book: one step from the text's form to the lemma, or two through 'i'"]
    for cls, ending, lemma in rules:
        lines.append(f"x......... *{ending} {cls}......... *{lemma} .")
    for ending, rest in two_step:
        lines.append(f"x......... *{ending} i......... *{rest} .")
    stepping = [f"i......... *{e} s......... *{l} ." for e, l in NOUN]
    lines += stepping[: 200 - (len(lines) - 1)]
    while len(lines) - 1 < 200:
        lines.append(f"x......... *{rng.choice(VOWELS)}{rng.choice(CONSONANTS)}{rng.choice(VOWELS)} y......... * .")
    assert len(lines) - 1 == 200, len(lines)

    with open(f"{directory}/slovarh.txt", "wb") as f:
        f.write(cp866("".join(f"{s}{lemma} {cls} lemma {i}\n" for i, (s, lemma, cls) in enumerate(lemmas))))
    with open(f"{directory}/pravila.txt", "wb") as f:
        f.write(cp866("\n".join(lines) + "\n"))

    forms = {"s": NOUN, "a": ADJ, "v": VERB}
    weights = [1 / (rank + 1) for rank in range(len(lemmas))]  # word frequencies fall off as in text
    written = 0
    with open(f"{directory}/text.txt", "wb") as f:
        while written < size_mb * MB:
            words = []
            for lemma in rng.choices(lemmas, weights, k=2000):
                s, lemma_ending, cls = lemma
                if rng.random() < 0.15:
                    words.append(stem(rng) + rng.choice(VOWELS))  # a word the dictionary does not hold
                    continue
                endings = [e for e, l in forms[cls] if l == lemma_ending] or [""]
                words.append(s + rng.choice(endings))
            text = cp866(" ".join(words) + ".\n")
            f.write(text)
            written += len(text)


def zipf(source, size_mb, out, seed):
    rng = random.Random(seed)
    words = read_text(source).split()
    rng.shuffle(words)
    bounds = list(itertools.accumulate(1 / (rank + 1) for rank in range(len(words))))
    written = 0
    with open(out, "wb") as f:
        while written < size_mb * MB:
            drawn = [words[bisect.bisect(bounds, rng.random() * bounds[-1])] for _ in range(12)]
            line = cp866(" ".join(drawn) + "\n")
            f.write(line)
            written += len(line)


def random_bytes(size_mb, out, seed):
    rng = random.Random(seed)
    with open(out, "wb") as f:
        for _ in range(size_mb):
            f.write(rng.randbytes(MB))


def dictionary(entries, kind, out, seed):
    rng = random.Random(seed)
    letters = bytes(range(0xA0, 0xB0)) + bytes(range(0xE0, 0xF0))  # а to я
    with open(out, "wb") as f:
        if kind == "same":
            f.write(b"\xac\xa0\xac\xa0 s noun mother\r\n" * entries)
            return
        seen = set()
        lines = []
        while len(lines) < entries:
            word = bytes(rng.choice(letters) for _ in range(rng.randint(4, 12)))
            if word not in seen:
                seen.add(word)
                lines.append(word + b" s note %d\r\n" % len(lines))
        f.write(b"".join(lines))


def main(argv):
    seed = 20261222
    kind = argv[1]
    if kind == "repeat":
        repeat(argv[2], int(argv[3]), argv[4])
    elif kind == "mix":
        mix(argv[2], int(argv[3]), argv[4], seed)
    elif kind == "invented":
        invented(int(argv[2]), argv[3], seed)
    elif kind == "bytes":
        random_bytes(int(argv[2]), argv[3], seed)
    elif kind == "zipf":
        zipf(argv[2], int(argv[3]), argv[4], seed)
    elif kind == "dictionary" and argv[3] in ("same", "distinct"):
        dictionary(int(argv[2]), argv[3], argv[4], seed)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
