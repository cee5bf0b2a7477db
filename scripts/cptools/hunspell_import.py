"""Turns a hunspell dictionary (BASE.dic and BASE.aff) into the analyzer's dictionary and rule
book, OUTDIR/slovarh.txt and OUTDIR/pravila.txt, and their image OUTDIR/ru.img, which a run reads
with --data=OUTDIR/ru.img in place of the two files; it prints a report of what it carried over
and what it could not.

BASE defaults to the system's Russian dictionary, /usr/share/hunspell/ru_RU. The files are CP866
with CR LF line ends; --utf8 writes the same text in UTF-8. --all-rules also writes the rules
that can reach no stem of this dictionary (they only ever miss).

For ru_RU (a BASE named so) the importer merges the supplement of closed classes and irregular
forms beside it (scripts/supplement: pronouns, numerals, suppletive and irregular forms that
ru_RU lists as stems of their own), so that such a form reaches its lemma first: its rules come
before the dictionary's, and the stems that are only forms of another lemma give way (its
README tells how). --no-supplement leaves it out; --supplement=DIR merges another.

The mapping (the guide to the starter data, <prefix>/share/cp_tools/README.md of an
installation and examples/README.md of the source tree, tells it at length):
- every stem gives an entry of class "x", so that it is found as a word of its own (except a
  stem marked NEEDAFFIX), and one entry for each affix flag it has, whose class letter stands for
  the flag;
- a suffix line (flag, strip, affix, condition) gives rules from a word of the text ending in the
  affix to the word ending in the strip, of the flag's class; the letters that the condition asks
  for in front of the strip are literals of both patterns, one rule for each letter a character
  class (negated or not) allows;
- a prefix line likewise at the word's start; a word with both a prefix and a suffix of flags
  that allow it goes through the prefix rule first, then through a suffix rule that starts from
  the prefix's class and ends in a class of its own for the stems that carry both flags.
"""
import argparse
import itertools
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field

from .analyzer import LETTERS, WORD_LIMIT
from .hunspell import SYSTEM_BASE

NOTE_LIMIT = WORD_LIMIT
TEXT_CLASS = "x"
# Class letters for flags that cannot stand for themselves, and for the combined classes. Never
# "x" (a word of the text), "." (a free position) or ";" (a rule line starting with it is a
# comment).
CLASS_POOL = ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwyz0123456789"
              "!\"#$%&'()*+,-/:<=>?@[\\]^_`{|}~")
LETTER_SET = frozenset(LETTERS)

# Directives that have no bearing on which stems a word goes back to.
NOT_NEEDED = {
    "TRY": "suggestions only", "KEY": "suggestions only", "REP": "suggestions only",
    "MAP": "suggestions only", "PHONE": "suggestions only", "MAXCPDSUGS": "suggestions only",
    "MAXNGRAMSUGS": "suggestions only", "MAXDIFF": "suggestions only",
    "ONLYMAXDIFF": "suggestions only", "NOSPLITSUGS": "suggestions only",
    "SUGSWITHDOTS": "suggestions only", "NOSUGGEST": "suggestions only",
    "NONGRAMSUGGEST": "suggestions only", "FORBIDWARN": "warnings only", "WARN": "warnings only",
    "SUBSTANDARD": "generation only", "LANG": "a name", "NAME": "a name", "VERSION": "a name",
    "HOME": "a name", "WORDCHARS": "the analyzer cuts words itself",
    "BREAK": "the analyzer cuts words itself",
}
# Directives the analyzer's data cannot express: reported with the lines and stems they touch.
NOT_CARRIED = {
    "KEEPCASE": "the analyzer lower-cases every word",
    "CHECKSHARPS": "the analyzer lower-cases every word",
    "ICONV": "the analyzer converts no input", "OCONV": "the analyzer converts no output",
    "IGNORE": "the analyzer ignores no character of a word",
    "CIRCUMFIX": "prefix and suffix are not tied to each other",
    "ONLYINCOMPOUND": "no compounds: such stems are imported as words",
    "FULLSTRIP": "an affix never takes a whole stem",
    "LEMMA_PRESENT": "no morphology", "AM": "no morphology",
}
# Directives whose flag marks stems in a way the import carries over.
CARRIED = {"NEEDAFFIX", "PSEUDOROOT", "FORBIDDENWORD"}
FLAG_DIRECTIVES = {"NEEDAFFIX", "PSEUDOROOT", "FORBIDDENWORD", "KEEPCASE", "CIRCUMFIX",
                   "ONLYINCOMPOUND", "NOSUGGEST", "SUBSTANDARD", "WARN", "LEMMA_PRESENT",
                   "COMPOUNDFLAG", "COMPOUNDBEGIN", "COMPOUNDMIDDLE", "COMPOUNDEND",
                   "COMPOUNDPERMITFLAG", "COMPOUNDFORBIDFLAG", "COMPOUNDROOT", "FORCEUCASE"}
# What stops the import: the flags of the .dic cannot be read, or affixes read the other way.
REFUSED = {"AF": "flag aliases", "COMPLEXPREFIXES": "affixes written right to left"}
NO_STEM = "rules that reach no stem of this dictionary (left out; --all-rules keeps them)"
LONG_PATTERN = "rules with a pattern longer than %d characters" % WORD_LIMIT

BOM = b"\xef\xbb\xbf"


class Stop(Exception):
    """A dictionary the import cannot read: the message says why."""


class Report:
    """Counts of what was left out, each with its reason, in the order first met."""

    def __init__(self):
        self.counts = {}

    def add(self, reason, n=1):
        self.counts[reason] = self.counts.get(reason, 0) + n


@dataclass
class AffixLine:
    """One line of an affix class, strip and affix in small letters ("" for "0")."""
    number: int  # its line in the .aff
    text: str  # the line as the rule book's comment quotes it
    strip: str
    affix: str
    condition: list  # a set of allowed letters for each position the condition names


@dataclass
class AffixClass:
    flag: str
    kind: str  # "SFX" or "PFX"
    cross: bool  # whether it combines with affixes of the other kind
    lines: list = field(default_factory=list)
    letter: str = None  # its class letter in the analyzer's data, once given


@dataclass
class AffixFile:
    """What the .aff tells the import: the affix classes by flag, in the order of the file, and
    the directive that names each flag of a directive (NEEDAFFIX !)."""
    classes: dict = field(default_factory=dict)
    special: dict = field(default_factory=dict)


@dataclass
class Stem:
    number: int  # its line in the .dic
    word: str  # in small letters
    flags: str  # one flag a character


def cp866_text(text):
    """The text as CP866 holds it: "?" for each character it has not."""
    return text.encode("cp866", "replace").decode("cp866")


def encodable(text):
    try:
        text.encode("cp866")
        return True
    except UnicodeEncodeError:
        return False


def codec_of(name):
    name = name.strip()
    if name.lower().startswith("microsoft-"):
        name = name[len("microsoft-"):]
    try:
        "".encode(name)
    except LookupError:
        raise Stop("the encoding %s (SET) is unknown" % name)
    return name


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read().removeprefix(BOM)
    except OSError as e:
        raise Stop("%s: %s" % (path, e.strerror))


def declared_codec(data):
    """The codec that the SET line of an .aff names; hunspell's default without one."""
    m = re.search(rb"^[ \t]*SET[ \t]+(\S+)", data, re.M)
    return codec_of(m.group(1).decode("ascii", "replace")) if m else "iso8859-1"


def parse_condition(text):
    """The condition as one set of allowed letters per position, or None when malformed. A
    negated class allows every letter of a text word but the ones it names."""
    if text == ".":
        return []
    positions = []
    for m in re.finditer(r"\[(\^?)([^\]]*)\]|([^\[\]])|(.)", text):
        if m.group(4) is not None:
            return None
        if m.group(3) is not None:
            positions.append(set(LETTERS) if m.group(3) == "." else {m.group(3)})
        else:
            named = set(m.group(2))
            positions.append(set(LETTERS) - named if m.group(1) else named & set(LETTERS))
    return positions


class AffixParser:
    """Reads an .aff line by line, each directive by a parser of its own; what it leaves out goes
    to the report. Flags are single characters (the default, and FLAG UTF-8)."""

    def __init__(self, report):
        self.aff = AffixFile()
        self.report = report
        self.pending = {}  # (SFX or PFX, flag) -> lines of the class still to come after its header
        self.counted = {}  # directive -> its lines, reported once the file is read
        self.parsers = {"SET": self.parse_set, "FLAG": self.parse_flag,
                        "SFX": self.parse_affix, "PFX": self.parse_affix,
                        **{name: self.refuse for name in REFUSED},
                        **{name: self.parse_flag_directive for name in FLAG_DIRECTIVES}}

    def parse(self, text):
        for number, line in enumerate(text.splitlines(), 1):
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                self.parsers.get(fields[0], self.count)(number, fields)
        self.report_counted()
        return self.aff

    def parse_set(self, number, fields):
        """Read before the lines: it gives their codec."""

    def parse_flag(self, number, fields):
        value = fields[1] if len(fields) > 1 else ""
        if value in ("long", "num"):
            raise Stop("FLAG %s: the flags of the .dic cannot be read as single characters" % value)

    def refuse(self, number, fields):
        raise Stop("%s: %s are not supported" % (fields[0], REFUSED[fields[0]]))

    def parse_flag_directive(self, number, fields):
        if len(fields) > 1:
            self.aff.special[fields[1]] = fields[0]
        self.count(number, fields)

    def count(self, number, fields):
        self.counted[fields[0]] = self.counted.get(fields[0], 0) + 1

    def parse_affix(self, number, fields):
        """The header of an affix class (SFX flag cross count) or the next line of its class
        (SFX flag strip affix [condition])."""
        kind = fields[0]
        if len(fields) < 4:
            self.report.add("%s lines with fewer than four fields" % kind)
        elif self.pending.get((kind, fields[1]), 0) == 0:
            self.parse_affix_header(kind, fields)
        else:
            self.pending[(kind, fields[1])] -= 1
            self.parse_affix_line(kind, number, fields)

    def parse_affix_header(self, kind, fields):
        flag = fields[1]
        classes = self.aff.classes
        if flag not in classes:
            classes[flag] = AffixClass(flag, kind, fields[2] == "Y")
        elif classes[flag].kind != kind:
            self.report.add("%s lines of a flag that is already a %s class" % (kind, classes[flag].kind))
            return
        try:
            self.pending[(kind, flag)] = int(fields[3])
        except ValueError:
            self.report.add("%s headers without a count" % kind)

    def parse_affix_line(self, kind, number, fields):
        flag, strip, affix = fields[1:4]
        condition = fields[4] if len(fields) > 4 else "."
        if "/" in affix:
            affix = affix.split("/", 1)[0]
            self.report.add("continuation flags on affixes (twofold affixes): only the first affix is taken")
        positions = parse_condition(condition.lower())
        if positions is None:
            self.report.add("%s lines with a malformed condition" % kind)
            return
        text = "%s %s %s %s %s" % (kind, flag, fields[2], fields[3], condition)
        self.aff.classes[flag].lines.append(
            AffixLine(number, text, "" if strip == "0" else strip.lower(),
                      "" if affix == "0" else affix.lower(), positions))

    def report_counted(self):
        for name, count in self.counted.items():
            reason = directive_reason(name)
            if reason:
                self.report.add("directive %s (%s)" % (name, reason), count)


def directive_reason(name):
    """Why the import does not carry a directive over; None for one it does."""
    if name in NOT_NEEDED:
        return NOT_NEEDED[name]
    if name in CARRIED:
        return None  # such a stem gets no entry of its own, or none at all
    if name in NOT_CARRIED:
        return NOT_CARRIED[name]
    if name.startswith("COMPOUND") or name.startswith("CHECKCOMPOUND"):
        return "no compounds"
    return "unknown to the importer"


def parse_aff(text, report):
    return AffixParser(report).parse(text)


def split_dic_line(line):
    """(word, flags text) of a .dic line: the word ends at the first "/" that no backslash
    escapes; morphological fields (after a tab, or after a blank before "xx:") are dropped."""
    line = line.split("\t", 1)[0]
    line = re.split(r"\s+(?=\S\S:)", line, 1)[0].strip()
    m = re.search(r"(?<!\\)/", line)
    if not m:
        return line.replace("\\/", "/"), ""
    return line[:m.start()].replace("\\/", "/"), line[m.end():]


def parse_dic(text, report):
    """Every usable stem of the .dic, and the number of stem lines."""
    lines = text.splitlines()
    stems = []
    for number, line in enumerate(lines[1:], 2):
        if not line.strip() or line.startswith("\t") or line.startswith("#"):
            continue
        word, flags = split_dic_line(line)
        word = word.lower()
        if not LETTER_SET.issuperset(word):
            if not encodable(word):
                report.add("stems with a character outside CP866")
            else:
                report.add("stems with a character that is not a Russian letter (no word of a text is one)")
        elif len(word) > WORD_LIMIT:
            report.add("stems longer than %d letters" % WORD_LIMIT)
        else:
            stems.append(Stem(number, word, flags))
    return stems, len(lines) - 1


def assign_letters(classes, report):
    """Gives each affix class its class letter; returns the giver of the letters still free."""
    used = set()
    pool = iter(CLASS_POOL)

    def take(preferred=None):
        if preferred and len(preferred) == 1 and preferred in CLASS_POOL and preferred not in used:
            used.add(preferred)
            return preferred
        for c in pool:
            if c not in used:
                used.add(c)
                return c
        return None

    # Flags that can stand for themselves first, so that a pool letter never takes their place.
    for cls in classes.values():
        if len(cls.flag) == 1 and cls.flag in CLASS_POOL:
            cls.letter = take(cls.flag)
    for cls in classes.values():
        if cls.letter is None:
            cls.letter = take()
            if cls.letter is None:
                report.add("affix classes beyond the %d class letters" % len(CLASS_POOL))
    return take


class Book:
    """The rules in the order written, without repeats, with the comment of each affix line."""

    def __init__(self):
        self.lines = []
        self.seen = set()
        self.count = 0

    def comment(self, text):
        self.lines.append("; " + text)

    def rule(self, in_signature, in_pattern, out_signature, out_pattern):
        key = (in_signature, in_pattern, out_signature, out_pattern)
        if key not in self.seen:
            self.seen.add(key)
            self.lines.append("%s %s %s %s ." % key)
            self.count += 1


def signature(letter, text):
    return (letter + text)[:10].ljust(10, ".")


def ending_index(words):
    """Every ending of the words (the empty one and the whole word included) with the length of
    the longest word that has it."""
    # Shorter words first, so that a longer word that has the same ending overwrites them.
    return {w[i:]: len(w) for w in sorted(words, key=len) for i in range(len(w) + 1)}


def beginning_index(words):
    return ending_index([w[::-1] for w in words])


def static_fit(strip, positions, at_end):
    """Whether the strip meets the part of the condition that falls on it."""
    n = min(len(strip), len(positions))
    for i in range(n):
        ch, allowed = (strip[-1 - i], positions[-1 - i]) if at_end else (strip[i], positions[i])
        if ch not in allowed:
            return False
    return True


def letter_runs(positions):
    return itertools.product(*[sorted(p) for p in positions])


def usable_line(line, kind, at_end, report):
    """Whether an affix line (kind SFX or PFX) can give rules at all; reports why not."""
    if not LETTER_SET.issuperset(line.strip + line.affix):
        report.add(f"{kind} lines whose strip or affix holds a character that is not a Russian letter")
        return False
    if not static_fit(line.strip, line.condition, at_end):
        report.add(f"{kind} lines whose strip never meets the condition")
        return False
    return True


def suffix_rules(book, cls, in_letter, out_letter, words, endings, keep_all, report, productive):
    """The rules of one suffix class, from forms of class in_letter to stems of out_letter."""
    in_sig = signature(in_letter, "")
    for line in cls.lines:
        strip, affix, positions = line.strip, line.affix, line.condition
        made = []
        if not usable_line(line, "SFX", True, report):
            continue
        before = positions[:len(positions) - len(strip)] if len(positions) > len(strip) else []
        for run in letter_runs(before):
            run = "".join(run)
            if not run and strip and strip in words:
                # The star also stands for nothing, and the stem would be the strip alone: ask for
                # one letter in front of the strip, as hunspell asks for a stem left over.
                runs = list(LETTERS)
            else:
                runs = [run]
            for r in runs:
                ending = r + strip
                needed = len(ending) + (0 if r else 1)
                if not keep_all and endings.get(ending, -1) < needed:
                    report.add(NO_STEM)
                    continue
                if len(affix) + len(r) + 1 > WORD_LIMIT or len(ending) + 1 > WORD_LIMIT:
                    report.add(LONG_PATTERN)
                    continue
                made.append(("*" + r + affix, "*" + r + strip))
        if not made:
            continue
        productive.add(line.number)
        book.comment("%s (line %d)" % (line.text, line.number))
        for in_pattern, out_pattern in made:
            book.rule(in_sig, in_pattern, signature(out_letter, "-" + affix), out_pattern)


def prefix_rules(book, cls, words, beginnings, keep_all, report, productive):
    in_sig = signature(TEXT_CLASS, "")
    for line in cls.lines:
        strip, affix, positions = line.strip, line.affix, line.condition
        made = []
        if not usable_line(line, "PFX", False, report):
            continue
        after = positions[len(strip):]
        for run in letter_runs(after):
            run = "".join(run)
            beginning = strip + run
            if keep_all or beginnings.get(beginning[::-1], -1) > len(beginning):
                if len(affix + run) + 1 > WORD_LIMIT or len(beginning) + 1 > WORD_LIMIT:
                    report.add(LONG_PATTERN)
                else:
                    made.append((affix + run + "*", beginning + "*"))
            else:
                report.add(NO_STEM)
            if run and beginning in words:
                # The star needs a letter, but the stem may be just the strip and the condition's
                # letters: the whole word, with its last letter in a slot.
                last = positions[len(strip) + len(run) - 1]
                others = {w[-1] for w in words if len(w) == len(beginning) and w[:-1] == beginning[:-1]}
                if others <= last:
                    made.append((affix + run[:-1] + "1", beginning[:-1] + "1"))
                else:
                    report.add("PFX forms whose stem is the strip and the condition's letters alone, "
                               "not told apart from other stems")
        if not made:
            continue
        productive.add(line.number)
        book.comment("%s (line %d)" % (line.text, line.number))
        for in_pattern, out_pattern in made:
            book.rule(in_sig, in_pattern, signature(cls.letter, affix + "-"), out_pattern)



# The supplement: closed classes and irregular forms that the dictionary lists as stems of their
# own (or not at all), each taken to its lemma. Its own folder's README tells what it holds.
# In the source tree it is scripts/supplement, beside this package; an installation that has no
# copy of it imports without it.
SUPPLEMENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                           "supplement"))
SUPPLEMENT_FOR = "ru_RU"  # the dictionary the supplement beside this module is written for
SUPPLEMENT_FILES = ("paradigms.txt", "order.txt")
OWN_CLASS = "own"  # the class of a dictionary stem kept after the lemmas a form reaches first


@dataclass
class Lemma:
    word: str
    kind: str  # its class name in the supplement (pronoun, numeral, ...)
    note: str  # where the supplement gives it, as the entry's note


@dataclass
class SupplementData:
    """What the supplement's files say: the lemmas, and each form's lemmas in the order that
    the form is to reach them."""
    lemmas: dict = field(default_factory=dict)  # word -> Lemma, the first line that gives it
    forms: dict = field(default_factory=dict)  # form -> [lemma words]


def supplement_lines(folder, name):
    """(line number, text) of a supplement file: "#" starts a comment, blank lines are skipped."""
    path = os.path.join(folder, name)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise Stop("%s: %s" % (path, e.strerror))
    for number, line in enumerate(text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if line:
            yield number, line


def supplement_word(word, where):
    if not LETTER_SET.issuperset(word) or len(word) > WORD_LIMIT:
        raise Stop("supplement %s: %s is not a word of at most %d small Russian letters"
                   % (where, word, WORD_LIMIT))
    return word


def read_supplement(folder):
    """The supplement in folder: paradigms.txt, a line "LEMMA CLASS: FORM ..." for each lemma
    (the lemma is a form of its own), and order.txt, a line "FORM: LEMMA ..." for a form whose
    lemmas are to come in another order than the paradigms give them (a lemma there may also be
    a stem of the dictionary, the form itself among them)."""
    data = SupplementData()
    for number, line in supplement_lines(folder, "paradigms.txt"):
        where = "paradigms.txt line %d" % number
        head, colon, rest = line.partition(":")
        head = head.split()
        if not colon or len(head) != 2:
            raise Stop("supplement %s: not \"LEMMA CLASS: FORM ...\"" % where)
        word = supplement_word(head[0], where)
        if word in data.lemmas:
            raise Stop("supplement %s: the lemma %s again" % (where, word))
        data.lemmas[word] = Lemma(word, head[1], "sup %d" % number)
        for w in [word] + rest.split():
            lemmas = data.forms.setdefault(supplement_word(w, where), [])
            if word not in lemmas:
                lemmas.append(word)
    for number, line in supplement_lines(folder, "order.txt"):
        where = "order.txt line %d" % number
        head, colon, rest = line.partition(":")
        if not colon or len(head.split()) != 1 or not rest.split():
            raise Stop("supplement %s: not \"FORM: LEMMA ...\"" % where)
        data.forms[supplement_word(head.strip(), where)] = [supplement_word(w, where) for w in rest.split()]
    return data


def stem_forms(stem, classes):
    """The word forms hunspell makes of a stem with its suffix flags, the stem itself first."""
    forms = [stem.word]
    for flag in stem.flags:
        cls = classes.get(flag)
        if cls is None or cls.kind != "SFX":
            continue
        for line in cls.lines:
            word, n = stem.word, len(line.condition)
            if not word.endswith(line.strip) or len(word) <= len(line.strip) or len(word) < n:
                continue
            if any(c not in p for c, p in zip(word[len(word) - n:], line.condition)):
                continue
            made = word[:len(word) - len(line.strip)] + line.affix
            if made not in forms:
                forms.append(made)
    return forms


class Merge:
    """The supplement merged into an import's entries and rules. Its rules come before the
    dictionary's, each form's in the order of its lemmas and the longest forms first, so that a
    form the supplement lists reaches its lemmas before anything else. The search takes the word
    as it stands first (rule 0), so the x entry of a form that is not its own first lemma goes;
    a lemma of order.txt that is no lemma of the supplement is a stem of the dictionary, reached
    through an entry of the class "own" with the note of its x entry (so the form itself comes
    back behind the others where it is a lemma in its own right as well). A stem of the dictionary that is only a form of other lemmas loses all its
    entries, and the forms its flags give reach the same lemmas (unless the supplement lists them
    itself, or they are stems of their own)."""

    def __init__(self, result, data, take):
        self.data = data
        self.letters = {}  # class name -> letter
        self.added, self.removed = [], []  # ((word, letter), note), in the order made
        self.rules = []  # (form, lemma, letter)
        entries = result.entries
        forms = {w: list(ls) for w, ls in data.forms.items()}
        stems = {}
        for stem in result.stems:
            stems.setdefault(stem.word, []).append(stem)
        gone = set()  # the entries of stems taken away whole
        for word, lemmas in data.forms.items():
            if word in stems and word not in lemmas:
                for stem in stems[word]:
                    for w in stem_forms(stem, result.classes)[1:]:
                        if w not in data.forms and w not in stems:  # not a word of its own
                            made = forms.setdefault(w, [])
                            made.extend(l for l in lemmas if l not in made)
                for key in sorted(k for k in entries if k[0] == word):
                    self.removed.append((key, entries[key]))
                    gone.add(key)
        for kind in [lemma.kind for lemma in data.lemmas.values()]:
            self.letter(kind, take)
        added = {}
        for word, lemmas in sorted(forms.items(), key=lambda item: (-len(item[0]), item[0])):
            own = (word, TEXT_CLASS)
            kept = own in entries and own not in gone  # the form is a stem of its own
            for i, lemma in enumerate(lemmas):
                if lemma in data.lemmas:
                    letter = self.letter(data.lemmas[lemma].kind, take)
                    key, note = (lemma, letter), data.lemmas[lemma].note
                elif (lemma, TEXT_CLASS) in entries and (lemma, TEXT_CLASS) not in gone:
                    letter = self.letter(OWN_CLASS, take)
                    key, note = (lemma, letter), entries[(lemma, TEXT_CLASS)]
                else:
                    raise Stop("supplement: %s reaches %s, which is neither a lemma of the "
                               "supplement nor a stem of the dictionary" % (word, lemma))
                if i == 0 and kept:
                    if lemma == word:
                        continue  # the word as it stands reaches its own stem first
                    self.removed.append((own, entries[own]))
                if key not in entries and key not in added:
                    added[key] = note
                    self.added.append((key, note))
                self.rules.append((word, key[0], letter))
        for key, _ in self.removed:
            del entries[key]
        for (word, letter), note in self.added:
            result.add_entry(word, letter, note)

    def letter(self, kind, take):
        if kind not in self.letters:
            self.letters[kind] = take()
            if self.letters[kind] is None:
                raise Stop("supplement: no class letter left for its class %s" % kind)
        return self.letters[kind]

    def rule_lines(self):
        lines = ["; The supplement: each form to its lemmas in their order, the longest forms first"]
        for form, lemma, letter in self.rules:
            lines.append("%s *%s %s *%s ." % (signature(TEXT_CLASS, ""), form,
                                               signature(letter, ""), lemma))
        return lines


class Import:
    """The analyzer's dictionary and rule book made of BASE.dic and BASE.aff, and the report."""

    def __init__(self, base, keep_all, supplement=None):
        self.base = base
        self.supplement = supplement
        self.report = Report()
        aff = read_bytes(base + ".aff")
        self.codec = declared_codec(aff)
        parsed = parse_aff(aff.decode(self.codec, "replace"), self.report)
        self.classes, self.special = parsed.classes, parsed.special
        dic = read_bytes(base + ".dic").decode(self.codec, "replace")
        self.stems, self.stem_lines = parse_dic(dic, self.report)
        take = assign_letters(self.classes, self.report)
        self.entries = {}  # (word, class letter) -> note, first one met
        self.members = {}  # class letter -> set of words
        self.combined = {}  # (prefix flag, suffix flag) -> class letter
        self.book = Book()
        self.make_entries(take)
        self.make_rules(keep_all)
        # After the rules, so that the dictionary's rules are the same with the supplement or
        # without it: the stems it takes away still count for which rules are written.
        self.merge = Merge(self, read_supplement(supplement), take) if supplement else None

    def add_entry(self, word, letter, note):
        if (word, letter) not in self.entries:
            self.entries[(word, letter)] = note
            self.members.setdefault(letter, set()).add(word)

    def make_entries(self, take):
        unknown = set()
        for stem in self.stems:
            word, flags = stem.word, stem.flags
            kinds = {self.special.get(f) for f in flags}
            if "FORBIDDENWORD" in kinds:
                self.report.add("stems marked FORBIDDENWORD (no entry)")
                continue
            note = "dic %d /%s" % (stem.number, flags) if flags else "dic %d" % stem.number
            note = cp866_text(note)[:NOTE_LIMIT].rstrip()
            if not kinds & {"NEEDAFFIX", "PSEUDOROOT"}:
                self.add_entry(word, TEXT_CLASS, note)
            affix = [self.classes[f] for f in flags if f in self.classes and self.classes[f].letter]
            for f in flags:
                if f not in self.classes and f not in self.special:
                    unknown.add(f)
            for cls in affix:
                self.add_entry(word, cls.letter, note)
            for p in (c for c in affix if c.kind == "PFX" and c.cross):
                for s in (c for c in affix if c.kind == "SFX" and c.cross):
                    letter = self.combined.get((p.flag, s.flag))
                    if letter is None and (p.flag, s.flag) not in self.combined:
                        letter = self.combined[(p.flag, s.flag)] = take()
                        if letter is None:
                            self.report.add("prefix and suffix pairs beyond the class letters")
                    if letter:
                        self.add_entry(word, letter, note)
        if unknown:
            self.report.add("flags on stems that no affix class or directive defines", len(unknown))

    def make_rules(self, keep_all):
        productive = set()  # the affix lines that gave a rule
        for cls in self.classes.values():
            if not cls.letter:
                continue
            words = self.members.get(cls.letter, set())
            if cls.kind == "SFX":
                suffix_rules(self.book, cls, TEXT_CLASS, cls.letter, words, ending_index(words),
                             keep_all, self.report, productive)
            else:
                pairs = [k for k, v in self.combined.items() if k[0] == cls.flag and v]
                prefix_rules(self.book, cls, words, beginning_index(words), keep_all or bool(pairs),
                             self.report, productive)
        for (p, s), letter in self.combined.items():
            if not letter:
                continue
            words = self.members.get(letter, set())
            self.book.comment("words with a prefix of %s and a suffix of %s: class %s" % (p, s, letter))
            suffix_rules(self.book, self.classes[s], self.classes[p].letter, letter, words,
                         ending_index(words), keep_all, self.report, productive)
        for cls in self.classes.values():
            for line in cls.lines:
                if line.number not in productive:
                    self.report.add("%s lines that give no rule" % cls.kind)

    def dictionary_lines(self):
        # The words hold Russian letters alone and the class letters are ASCII: both sort in
        # Unicode as in CP866. Class x comes first among the entries of a word.
        def key(item):
            (word, letter), _ = item
            return word, letter != TEXT_CLASS, letter
        return ["%s %s %s" % (word, letter, note) for (word, letter), note in sorted(self.entries.items(), key=key)]

    def rule_lines(self):
        header = [
            "; pravila.txt: made by scripts/import-hunspell from the hunspell dictionary %s,"
            % os.path.basename(self.base),
            "; a modified version of it, as is slovarh.txt beside it.",
            "; Every rule takes a word of the text (x.........) to a stem: a suffix rule",
            "; \"*ending\" -> \"*strip\", a prefix rule \"prefix*\" -> \"strip*\". Position 1 of the",
            "; derived signature is the class of the affix flag, then the affix: \"K-ами\"",
            "; is flag K, ending -ами; \"Pне-\" is flag P, prefix не-. The comment before",
            "; each group of rules is the affix line they come from.",
            "; Class letters: " + " ".join(
                "%s=%s" % (c.letter, c.flag) for c in self.classes.values() if c.letter),
        ]
        if self.combined:
            header.append("; Prefix and suffix together: " + " ".join(
                "%s=%s+%s" % (v, p, s) for (p, s), v in self.combined.items() if v))
        merged = []
        if self.merge:
            header.append("; Merged with the supplement of closed classes and irregular forms, whose")
            header.append("; rules come first; its classes: " + " ".join(
                "%s=%s" % (v, k) for k, v in self.merge.letters.items()))
            merged = self.merge.rule_lines()
        return [cp866_text(line) for line in header + merged + self.book.lines]

    def summary(self):
        classes = [c for c in self.classes.values() if c.letter]
        sfx = sum(len(c.lines) for c in classes if c.kind == "SFX")
        pfx = sum(len(c.lines) for c in classes if c.kind == "PFX")
        by_class = {}
        for (_, letter) in self.entries:
            by_class[letter] = by_class.get(letter, 0) + 1
        text_entries = by_class.get(TEXT_CLASS, 0)
        lines = [
            "stems: %d lines, %d imported" % (self.stem_lines, len(self.stems)),
            "entries: %d (%d of class x, %d of %d affix classes, %d of %d prefix-and-suffix classes)"
            % (len(self.entries), text_entries,
               sum(by_class.get(c.letter, 0) for c in classes), len(classes),
               sum(by_class.get(v, 0) for v in self.combined.values() if v),
               len([v for v in self.combined.values() if v])),
            "rules: %d, from %d SFX and %d PFX lines in %d classes"
            % (self.book.count, sfx, pfx, len(classes)),
        ]
        if self.merge:
            m = self.merge
            lines.append("supplement: %d forms to %d lemmas, %d rules first; entries: %d added, "
                         "%d removed (%d of class x)"
                         % (len({r[0] for r in m.rules}), len(m.data.lemmas), len(m.rules),
                            len(m.added), len(m.removed),
                            sum(1 for (_, letter), _ in m.removed if letter == TEXT_CLASS)))
        renamed = ["%s as %s" % (c.flag, c.letter) for c in classes if c.letter != c.flag]
        if renamed:
            lines.append("flags under another class letter: " + ", ".join(renamed))
        if self.report.counts:
            lines.append("not carried over:")
            for reason, count in self.report.counts.items():
                lines.append("  %d %s" % (count, reason))
        else:
            lines.append("not carried over: nothing")
        return lines

    def write(self, outdir, utf8):
        """slovarh.txt and pravila.txt in outdir (made when missing)."""
        os.makedirs(outdir, exist_ok=True)
        write_lines(os.path.join(outdir, "slovarh.txt"), self.dictionary_lines(), utf8)
        write_lines(os.path.join(outdir, "pravila.txt"), self.rule_lines(), utf8)


def write_lines(path, lines, utf8):
    data = "".join(line + "\r\n" for line in lines)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8" if utf8 else "cp866"))


IMAGE = "ru.img"
# The environment variable that names the analyzer that prepares the image.
ANALYZER_VARIABLE = "CP_TOOLS_ANALYZER"


def analyzer_path(given):
    """The analyzer that prepares the image: the one given with --analyzer, else the one the
    environment names, else the one beside this copy (<prefix>/bin/analyzer of an installation,
    three folders above this package), else the build's of the source tree (build/analyzer two
    folders above it); None when none of them is there."""
    if given:
        return given
    above = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
    for path in (os.environ.get(ANALYZER_VARIABLE),
                 os.path.join(above, os.pardir, os.pardir, "bin", "analyzer"),
                 os.path.join(above, "build", "analyzer")):
        if path and os.path.isfile(path) and os.access(path, os.X_OK):
            return os.path.normpath(path)
    return None


def prepare_command(analyzer, outdir, utf8):
    """The analyzer's command that prepares the image of the files in outdir."""
    return ([analyzer] + (["--utf8"] if utf8 else []) +
            ["--quiet", "--dictionary=" + os.path.join(outdir, "slovarh.txt"),
             "--rules=" + os.path.join(outdir, "pravila.txt"),
             "--prepare=" + os.path.join(outdir, IMAGE)])


def prepare_image(analyzer, outdir, utf8, program):
    """Prepares the image of the files written; what the analyzer says goes to standard error.
    True when it is made."""
    command = prepare_command(analyzer, outdir, utf8)
    try:
        run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    except OSError as e:
        print("%s: %s: %s" % (program, analyzer, e.strerror), file=sys.stderr)
        return False
    sys.stderr.write((run.stdout + run.stderr).decode("utf-8", "replace"))
    if run.returncode != 0:
        print("%s: %s stopped with status %d; no image was made" % (program, analyzer, run.returncode),
              file=sys.stderr)
    return run.returncode == 0


def guide_path():
    """The guide to the starter data, which tells the import at length: examples/README.md two
    folders above this package in the source tree (scripts/cptools/), README.md two folders above
    it in an installation (<prefix>/share/cp_tools/python/cptools/)."""
    above = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
    source = os.path.normpath(os.path.join(above, "examples", "README.md"))
    return source if os.path.isfile(source) else os.path.normpath(os.path.join(above, "README.md"))


def parse_arguments(argv, program):
    parser = argparse.ArgumentParser(
        prog=program, allow_abbrev=False,
        description=__doc__ + "\nThe guide of this copy: %s\n" % guide_path(),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--utf8", action="store_true", help="write UTF-8 instead of CP866")
    parser.add_argument("--all-rules", action="store_true",
                        help="also write the rules that reach no stem of this dictionary")
    parser.add_argument("--analyzer", metavar="PATH",
                        help="the analyzer that prepares the image (default: $%s, else the one "
                        "beside this copy, else the source tree's build/analyzer)"
                        % ANALYZER_VARIABLE)
    parser.add_argument("--supplement", metavar="DIR",
                        help="merge the supplement in DIR (default: the one for %s beside this "
                             "importer, %s, when BASE is named %s)"
                             % (SUPPLEMENT_FOR, SUPPLEMENT, SUPPLEMENT_FOR))
    parser.add_argument("--no-supplement", action="store_true",
                        help="merge no supplement: the dictionary's own stems and rules alone")
    parser.add_argument("outdir", metavar="OUTDIR",
                        help="where slovarh.txt, pravila.txt and %s go" % IMAGE)
    parser.add_argument("base", metavar="BASE", nargs="?",
                        help="the dictionary, BASE.dic and BASE.aff (default: %s)" % SYSTEM_BASE)
    return parser.parse_args(argv)


def main(argv, program="import-hunspell"):
    """The command; program is its name as the messages give it (installed, it is
    cp_tools-import-hunspell)."""
    args = parse_arguments(argv, program)
    base = args.base or SYSTEM_BASE
    if base.endswith(".dic") or base.endswith(".aff"):
        base = base[:-4]
    if not args.base and not os.path.exists(base + ".dic"):
        print("%s: the system's Russian dictionary %s.dic is missing; install hunspell-ru "
              "(in the source tree: bash scripts/install-deps hunspell) or name a dictionary "
              "as BASE" % (program, base), file=sys.stderr)
        return 1
    supplement = args.supplement
    if supplement is None and os.path.basename(base) == SUPPLEMENT_FOR:
        supplement = SUPPLEMENT
        if not os.path.isdir(supplement):
            print("%s: no supplement at %s: the dictionary's own stems and rules alone"
                  % (program, supplement), file=sys.stderr)
            supplement = None
    if args.no_supplement:
        supplement = None
    try:
        result = Import(base, args.all_rules, supplement)
    except Stop as e:
        print("%s: %s" % (program, e), file=sys.stderr)
        return 1
    result.write(args.outdir, args.utf8)
    analyzer = analyzer_path(args.analyzer)
    if analyzer is None:
        command = " ".join(prepare_command("analyzer", args.outdir, args.utf8))
        print("%s: no image was made: no analyzer found (give --analyzer=PATH or set %s); "
              "make it with: %s" % (program, ANALYZER_VARIABLE, command), file=sys.stderr)
        made = False
    else:
        made = prepare_image(analyzer, args.outdir, args.utf8, program)
        if not made:
            return 1
    print("%s: %s.{dic,aff} (%s) into %s (%s)%s"
          % (program, base, result.codec, args.outdir, "UTF-8" if args.utf8 else "CP866",
             ", image %s" % os.path.join(args.outdir, IMAGE) if made else ""))
    for line in result.summary():
        print(line)
    return 0
