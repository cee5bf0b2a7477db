"""The Python module against the fixture's table of words and of data it stops at (the C++
library's tests read the same files), and against the program's own word stream and word table
on the starter data and on a generated text."""

import codecs
import errno
import gc
import importlib.util
import json
import multiprocessing
import operator
import os
import pathlib
import pickle
import random
import subprocess
import sys
import threading

import pytest

import cp_tools

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURE = ROOT / "tests" / "fixtures" / "library"
EXAMPLES = pathlib.Path(os.environ.get("CP_TOOLS_EXAMPLES", ROOT / "examples"))
ANALYZER = os.environ.get("CP_TOOLS_ANALYZER", str(ROOT / "build" / "analyzer"))


def rows(name):
    lines = (FIXTURE / name).read_text(encoding="utf-8").splitlines()
    return [line.split("\t") for line in lines if not line.startswith("#")]


def unescaped(cell):
    """The bytes a fixture cell stands for: \\n, \\t and \\xHH are escapes."""
    return codecs.escape_decode(cell.encode("utf-8"))[0]


def table_words():
    """Each word of the table with its analyses as (entry, class, note, line, variant, rules)."""
    words = []
    for word, *cells in rows("words.tsv"):
        if not words or words[-1][0] != word:
            words.append((word, []))
        if cells[0]:
            entry, klass, note, line, variant, rules = cells
            rules = tuple(int(rule) for rule in rules.split())
            words[-1][1].append((entry, klass, note, int(line), variant, rules))
    return words


def fields(analysis):
    return (analysis.entry, analysis.class_, analysis.note, analysis.line, analysis.variant,
            analysis.rules)


@pytest.fixture(scope="module")
def fixture_analyzer():
    return cp_tools.Analyzer(FIXTURE / "slovarh.txt", str(FIXTURE / "pravila.txt"))


@pytest.mark.parametrize("word,analyses", table_words())
def test_analyze_gives_the_tables_analyses(fixture_analyzer, word, analyses):
    assert [fields(a) for a in fixture_analyzer.analyze(word)] == analyses


def test_analyze_text_gives_each_word_in_order(fixture_analyzer):
    words = table_words()
    text = "".join(word + ", " for word, _ in words)
    found = list(fixture_analyzer.analyze_text(text))
    assert [(w.text, [fields(a) for a in w.analyses]) for w in found] == words
    assert all(text[w.offset:w.offset + len(w.text)] == w.text for w in found)
    assert [w.word for w in found] == [word.lower() for word, _ in words]


@pytest.mark.parametrize("dictionary,rules,word,message,line", rows("errors.tsv"))
def test_data_errors_raise_the_programs_message(dictionary, rules, word, message, line):
    with pytest.raises(cp_tools.AnalyzerError) as raised:
        analyzer = cp_tools.Analyzer.from_bytes(unescaped(dictionary), unescaped(rules))
        assert word, "loaded"
        analyzer.analyze(word)
    assert str(raised.value) == message == raised.value.message
    assert raised.value.line == int(line)
    assert raised.value.explanation
    assert not isinstance(raised.value, OSError)


@pytest.mark.parametrize("not_one_word", ["", "кот кот", " кот", "кот1", "cat"])
def test_analyze_refuses_what_is_not_one_word(fixture_analyzer, not_one_word):
    with pytest.raises(ValueError):
        fixture_analyzer.analyze(not_one_word)


DICTIONARY, RULES = str(FIXTURE / "slovarh.txt"), str(FIXTURE / "pravila.txt")
MISSING = str(FIXTURE / "missing.txt")


@pytest.mark.parametrize("dictionary,rules,failing,raised,number", [
    (MISSING, RULES, MISSING, FileNotFoundError, errno.ENOENT),
    (DICTIONARY, MISSING, MISSING, FileNotFoundError, errno.ENOENT),
    (pathlib.Path(MISSING), RULES, MISSING, FileNotFoundError, errno.ENOENT),
    (os.fsencode(MISSING), os.fsencode(RULES), os.fsencode(MISSING), FileNotFoundError,
     errno.ENOENT),
    (str(FIXTURE / "no folder" / "slovarh.txt"), RULES, str(FIXTURE / "no folder" / "slovarh.txt"),
     FileNotFoundError, errno.ENOENT),
    (str(FIXTURE), RULES, str(FIXTURE), IsADirectoryError, errno.EISDIR),
    (DICTIONARY, DICTIONARY + "/pravila.txt", DICTIONARY + "/pravila.txt", NotADirectoryError,
     errno.ENOTDIR),
], ids=["dictionary", "rules", "Path", "bytes", "no folder", "a folder", "through a file"])
def test_a_file_the_system_will_not_open_raises_what_open_raises(dictionary, rules, failing,
                                                                  raised, number):
    """The OSError open() raises for the file, with the path as os.fspath gives it; never an
    AnalyzerError, which is for data that is wrong."""
    with pytest.raises(raised) as caught:
        cp_tools.Analyzer(dictionary, rules)
    assert (caught.value.errno, caught.value.strerror, caught.value.filename) == (
        number, os.strerror(number), failing)
    assert not isinstance(caught.value, cp_tools.AnalyzerError)
    with pytest.raises(raised) as opened:
        open(failing, "rb")
    assert str(caught.value) == str(opened.value)


# The system's refusals a test cannot make as root, made by the fault hook of the system calls in
# a process of their own: the first open is the dictionary's, the second the rule book's; a read
# that fails is no open and stays the load's AnalyzerError.
@pytest.mark.parametrize("fault,raised,number,failing", [
    ("open:1:13", "PermissionError", errno.EACCES, DICTIONARY),
    ("open:2:13", "PermissionError", errno.EACCES, RULES),
    ("open:1:1", "PermissionError", errno.EPERM, DICTIONARY),
    ("open:2:24", "OSError", errno.EMFILE, RULES),
    ("read:1:5", "AnalyzerError", 0, None),
], ids=["dictionary", "rules", "not permitted", "too many files", "read"])
def test_a_refused_open_raises_the_systems_error(fault, raised, number, failing):
    check = f"""
import cp_tools, json
try:
    cp_tools.Analyzer({DICTIONARY!r}, {RULES!r})
except (OSError, cp_tools.AnalyzerError) as error:
    print(json.dumps([type(error).__name__, getattr(error, "errno", 0),
                      getattr(error, "filename", None), isinstance(error, OSError)]))
"""
    run = subprocess.run([sys.executable, "-c", check], capture_output=True, text=True,
                         env={**os.environ, "CPTOOLS_FAULT": fault}, check=True)
    assert json.loads(run.stdout) == [raised, number, failing, raised != "AnalyzerError"]


def program_outputs(tmp_path, data, text, guess=False):
    """The program's word stream (offsets in characters of the text) and word table rows, with
    --guess where guess is true."""
    (tmp_path / "in.txt").write_text(text, encoding="utf-8", newline="")
    subprocess.run([ANALYZER, "--utf8", "--quiet", *(["--guess"] if guess else []),
                    f"--dictionary={data / 'slovarh.txt'}",
                    f"--rules={data / 'pravila.txt'}", f"--report={tmp_path / 'report.txt'}",
                    f"--json={tmp_path / 'words.json'}", f"--table={tmp_path / 'table.tsv'}",
                    str(tmp_path / "in.txt"), str(tmp_path / "out.txt")],
                   check=True, capture_output=True)
    encoded = text.encode("utf-8")
    stream = []
    for line in (tmp_path / "words.json").read_text(encoding="utf-8").splitlines():
        word = json.loads(line)
        word["offset"] = len(encoded[:word["offset"]].decode("utf-8"))
        stream.append(word)
    table = (tmp_path / "table.tsv").read_text(encoding="utf-8").splitlines()[1:]
    return stream, [row.split("\t") for row in table]


def as_stream(word):
    return {"offset": word.offset, "text": word.text, "word": word.word,
            "entries": [{"entry": a.entry, "class": a.class_, "note": a.note, "line": a.line,
                         "variant": a.variant, "rules": list(a.rules)} for a in word.analyses]}


def as_cells(row):
    count, word, entry, klass, note, line, variant, rules = row
    return [str(count), word, entry, klass, note, "" if line is None else str(line), variant,
            " ".join(str(rule) for rule in rules)]


def generated_text(seed):
    """Words of the starter dictionary and others, in every case, with е for ё, among signs,
    digits, Latin letters and characters CP866 lacks."""
    rng = random.Random(seed)
    entries = [line.split()[0] for line in
               (EXAMPLES / "utf8" / "slovarh.txt").read_text(encoding="utf-8").splitlines()
               if line.strip()]
    pieces = []
    for _ in range(3000):
        word = rng.choice(entries + ["облака", "ёжик", "щщщ", "латте"])
        word = rng.choice([word, word.upper(), word.capitalize(), word.replace("ё", "е")])
        pieces.append(word + rng.choice([" ", ", ", ".\r\n", "—", " 12 ", "x", "€", "\n"]))
    return "".join(pieces)


@pytest.mark.parametrize("guess", [False, True], ids=["found", "guessed"])
@pytest.mark.parametrize("case", ["starter", "generated"])
def test_analyze_text_and_table_give_what_the_program_writes(tmp_path, case, guess):
    data = EXAMPLES / "utf8"
    if case == "starter":
        text = (data / "text.txt").read_text(encoding="utf-8")
    else:
        text = generated_text(23)
    stream, table = program_outputs(tmp_path, data, text, guess)
    analyzer = cp_tools.Analyzer(data / "slovarh.txt", data / "pravila.txt", guess=guess)
    assert analyzer.guess == guess
    assert [as_stream(word) for word in analyzer.analyze_text(text)] == stream
    assert [as_cells(row) for row in analyzer.table(text)] == table
    assert len(stream) > 100


def test_table_gives_the_cells_the_program_writes():
    """A word that reached nothing has line None and empty cells; a note's tab is a blank in its
    cell, as the table writes it, while the word's analysis keeps it."""
    analyzer = cp_tools.Analyzer.from_bytes("кот s a\tcat\nёлка x fir\n".encode(),
                                            ". *ами s * .\n".encode())
    assert analyzer.table("мама, котами; елка мама") == [
        (2, "мама", "", "", "", None, "", ()),
        (1, "котами", "кот", "s", "a cat", 1, "", (1,)),
        (1, "елка", "ёлка", "x", "fir", 2, "ёлка", ()),
    ]
    assert analyzer.analyze("котами")[0].note == "a\tcat"


def test_a_word_that_reaches_no_entry_is_given_its_guesses():
    """Guessed analyses and table rows have line 0 and note "guess"; a word that reaches an
    entry is not guessed, and without guess=True nothing is."""
    dictionary, rules = "кошка s cat\n".encode(), "x......... *у s......... *а .\n".encode()
    analyzer = cp_tools.Analyzer.from_bytes(dictionary, rules, guess=True)
    assert [fields(a) for a in analyzer.analyze("Мошку")] == [("мошка", "s", "guess", 0, "", (1,))]
    assert analyzer.table("мошку кошку мошку") == [
        (2, "мошку", "мошка", "s", "guess", 0, "", (1,)),
        (1, "кошку", "кошка", "s", "cat", 1, "", (1,)),
    ]
    assert cp_tools.Analyzer.from_bytes(dictionary, rules).analyze("мошку") == []


def test_cp866_data_gives_what_utf8_data_gives():
    text = (EXAMPLES / "utf8" / "text.txt").read_text(encoding="utf-8")
    utf8 = cp_tools.Analyzer(EXAMPLES / "utf8" / "slovarh.txt", EXAMPLES / "utf8" / "pravila.txt")
    cp866 = cp_tools.Analyzer(EXAMPLES / "slovarh.txt", EXAMPLES / "pravila.txt", utf8=False)
    assert ([as_stream(w) for w in cp866.analyze_text(text)] ==
            [as_stream(w) for w in utf8.analyze_text(text)])
    assert (cp866.entry_count, cp866.rule_count) == (utf8.entry_count, utf8.rule_count)


def test_threads_share_one_analyzer():
    text = (EXAMPLES / "utf8" / "text.txt").read_text(encoding="utf-8") * 20
    analyzer = cp_tools.Analyzer(EXAMPLES / "utf8" / "slovarh.txt", EXAMPLES / "utf8" / "pravila.txt")
    alone = list(analyzer.analyze_text(text))
    together = [None] * 4

    def analyze(i):
        together[i] = list(analyzer.analyze_text(text))

    threads = [threading.Thread(target=analyze, args=(i,)) for i in range(len(together))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert together == [alone] * len(together)


def prepared_image(tmp_path, data=EXAMPLES / "utf8"):
    """The image the program prepares of a folder's UTF-8 data files."""
    image = tmp_path / "ru.img"
    subprocess.run([ANALYZER, "--utf8", f"--dictionary={data / 'slovarh.txt'}",
                    f"--rules={data / 'pravila.txt'}", f"--prepare={image}"],
                   check=True, capture_output=True)
    return image


def everything(analyzer, text):
    return ([as_stream(word) for word in analyzer.analyze_text(text)], analyzer.table(text),
            analyzer.entry_count, analyzer.rule_count)


@pytest.mark.parametrize("kind", [str, bytes, pathlib.Path])
def test_from_image_gives_what_the_files_give(tmp_path, kind):
    image = prepared_image(tmp_path)
    path = {str: str(image), bytes: os.fsencode(image), pathlib.Path: image}[kind]
    text = generated_text(5)
    files = cp_tools.Analyzer(EXAMPLES / "utf8" / "slovarh.txt", EXAMPLES / "utf8" / "pravila.txt")
    assert everything(cp_tools.Analyzer.from_image(path), text) == everything(files, text)


@pytest.mark.parametrize("damage", ["cut", "grown", "flipped", "empty", "foreign"])
def test_a_damaged_image_raises_the_programs_message(tmp_path, damage):
    image = prepared_image(tmp_path)
    sound = image.read_bytes()
    middle = len(sound) // 2
    image.write_bytes({
        "cut": sound[:-64],
        "grown": sound + bytes(64),
        "flipped": sound[:middle] + bytes([sound[middle] ^ 1]) + sound[middle + 1:],
        "empty": b"",
        "foreign": (EXAMPLES / "slovarh.txt").read_bytes(),
    }[damage])
    with pytest.raises(cp_tools.AnalyzerError) as raised:
        cp_tools.Analyzer.from_image(image)
    assert raised.value.message == f"{image}: ne obraz dannyh !!!"
    assert raised.value.explanation.endswith("prepare it again with --prepare")


@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path], ids=["str", "bytes", "Path"])
def test_a_missing_image_raises_what_open_raises(tmp_path, kind):
    """As for a data file: the OSError open() raises, with the path as os.fspath gives it."""
    missing = kind(str(tmp_path / "missing.img"))
    with pytest.raises(FileNotFoundError) as caught:
        cp_tools.Analyzer.from_image(missing)
    assert (caught.value.errno, caught.value.filename) == (errno.ENOENT, os.fspath(missing))
    assert "missing.img" in str(caught.value)
    assert not isinstance(caught.value, cp_tools.AnalyzerError)


def test_an_image_path_with_a_nul_raises_value_error(tmp_path):
    with pytest.raises(ValueError, match="null"):
        cp_tools.Analyzer.from_image(str(tmp_path / "ru.img") + "\0.bak")


@pytest.mark.parametrize("guess", [False, True], ids=["found", "guessed"])
@pytest.mark.parametrize("protocol", range(2, pickle.HIGHEST_PROTOCOL + 1))
def test_an_analyzer_from_an_image_pickles_as_its_path(tmp_path, protocol, guess):
    image = prepared_image(tmp_path)
    analyzer = cp_tools.Analyzer.from_image(image, guess=guess)
    pickled = pickle.dumps(analyzer, protocol=protocol)
    assert str(image).encode() in pickled
    assert len(pickled) < 1000  # the path, not the tables
    text = generated_text(7)
    unpickled = pickle.loads(pickled)
    assert unpickled.guess == guess
    assert everything(unpickled, text) == everything(analyzer, text)


def test_an_analyzer_from_files_or_bytes_refuses_to_pickle():
    for analyzer in [cp_tools.Analyzer(FIXTURE / "slovarh.txt", FIXTURE / "pravila.txt"),
                     cp_tools.Analyzer.from_bytes(b"\xd0\xba\xd0\xbe\xd1\x82 s cat\n", b"")]:
        with pytest.raises(TypeError, match="from_image"):
            pickle.dumps(analyzer)


def test_a_process_pool_takes_an_analyzer_from_an_image(tmp_path):
    image = prepared_image(tmp_path)
    analyzer = cp_tools.Analyzer.from_image(image)
    texts = [generated_text(seed) for seed in (1, 2, 3, 4)]
    for method in ["fork", "spawn"]:
        with multiprocessing.get_context(method).Pool(2) as pool:
            tables = [pool.map(operator.methodcaller("table", text), [analyzer] * 2)
                      for text in texts]
            counts = pool.map(operator.attrgetter("entry_count"), [analyzer] * 2)
        assert tables == [[analyzer.table(text)] * 2 for text in texts], method
        assert counts == [analyzer.entry_count] * 2, method


class Subclass(cp_tools.Analyzer):
    pass


@pytest.mark.parametrize("cls", [cp_tools.Analyzer, Subclass], ids=["Analyzer", "subclass"])
@pytest.mark.parametrize("call", [
    lambda analyzer: analyzer.analyze("мама"),
    lambda analyzer: analyzer.analyze_text("мама"),
    lambda analyzer: analyzer.table("мама"),
    lambda analyzer: analyzer.entry_count,
    lambda analyzer: analyzer.rule_count,
], ids=["analyze", "analyze_text", "table", "entry_count", "rule_count"])
def test_an_analyzer_made_without_loading_raises(cls, call):
    """An object made by __new__ alone holds no dictionary: each call says so instead of reading
    memory that holds none."""
    with pytest.raises(TypeError, match="not loaded"):
        call(cls.__new__(cls))


def test_a_method_given_another_object_as_self_raises():
    with pytest.raises(TypeError):
        cp_tools.Analyzer.analyze(object(), "мама")


@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path], ids=["str", "bytes", "Path"])
@pytest.mark.parametrize("which", ["dictionary", "rules"])
def test_a_path_with_a_nul_raises_value_error(kind, which):
    """No file's name holds a NUL: the path names no file, not the one before the NUL."""
    paths = {"dictionary": str(FIXTURE / "slovarh.txt"), "rules": str(FIXTURE / "pravila.txt")}
    paths[which] += "\0.bak"
    with pytest.raises(ValueError, match="null"):
        cp_tools.Analyzer(kind(paths["dictionary"]), kind(paths["rules"]))


@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path], ids=["str", "bytes", "Path"])
def test_paths_may_be_str_bytes_or_path_like(kind):
    analyzer = cp_tools.Analyzer(kind(str(FIXTURE / "slovarh.txt")),
                                 kind(str(FIXTURE / "pravila.txt")))
    assert analyzer.entry_count > 0


def test_a_path_of_another_type_raises_type_error():
    with pytest.raises(TypeError):
        cp_tools.Analyzer(12, FIXTURE / "pravila.txt")


def test_results_are_the_packages_named_tuples():
    analyzer = cp_tools.Analyzer.from_bytes("кот s a cat\n".encode(), ". *ами s * .\n".encode())
    word, = analyzer.analyze_text("котами")
    analysis, = analyzer.analyze("котами")
    row, = analyzer.table("котами")
    for made, kind, cells in [
        (analysis, cp_tools.Analysis, dict(entry="кот", class_="s", note="a cat", line=1,
                                           variant="", rules=(1,))),
        (word, cp_tools.Word, dict(offset=0, text="котами", word="котами", analyses=(analysis,))),
        (row, cp_tools.TableRow, dict(count=1, word="котами", entry="кот", class_="s",
                                      note="a cat", line=1, variant="", rules=(1,))),
    ]:
        assert type(made) is kind and isinstance(made, tuple)
        assert made._fields == tuple(cells) and made._asdict() == cells
        assert made == tuple(cells.values()) and made == kind(**cells)
        assert made._replace(**{made._fields[0]: None})[1:] == made[1:]
        assert repr(made).startswith(kind.__name__ + "(")
    assert type(word.analyses[0]) is cp_tools.Analysis


def test_results_match_by_their_fields():
    analyzer = cp_tools.Analyzer.from_bytes("кот s a cat\n".encode(), ". *ами s * .\n".encode())
    described = []
    for word in analyzer.analyze_text("Котами, псами"):
        match word:
            case cp_tools.Word(offset, text, analyses=(cp_tools.Analysis(entry, class_="s"),)):
                described.append((offset, text, entry))
            case cp_tools.Word(text=text, analyses=()):
                described.append((text, "nothing"))
    match analyzer.table("котами котами"):
        case [cp_tools.TableRow(count=2, word=word, rules=(rule,))]:
            described.append((word, rule))
    assert described == [(0, "Котами", "кот"), ("псами", "nothing"), ("котами", 1)]


def test_version_is_the_projects():
    spec = importlib.util.spec_from_file_location("cp_tools_setup", ROOT / "python" / "setup.py")
    setup = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(setup)
    assert cp_tools.__version__ == setup.VERSION
    assert all(part.isdigit() for part in cp_tools.__version__.split("."))


# Texts whose words stand across the edges of the batches the words are searched in (64 Ki
# characters): a word cut by one, a word longer than one, a batch of no word, a text that ends in
# a word, and many batches of words.
BATCH = 1 << 16
BATCH_EDGES = {
    "a word across an edge": " " * (BATCH - 3) + "Облака плывут",
    "a word longer than a batch": "мама " + "я" * (2 * BATCH + 7) + " мама",
    "a batch of no word": "мама" + "1, " * BATCH + "мама",
    "a word at the text's end": "." * (BATCH - 1) + "мама",
    "words at the edges": "мама мыла раму " * (BATCH // 12),
}


@pytest.mark.parametrize("case", list(BATCH_EDGES) + ["generated"])
def test_words_across_batches_are_what_the_program_writes(tmp_path, case):
    data = EXAMPLES / "utf8"
    text = BATCH_EDGES[case] if case != "generated" else generated_text(5) * 4
    stream, _ = program_outputs(tmp_path, data, text)
    analyzer = cp_tools.Analyzer(data / "slovarh.txt", data / "pravila.txt")
    assert [as_stream(word) for word in analyzer.analyze_text(text)] == stream


def test_the_words_hold_their_analyzer():
    words = cp_tools.Analyzer(EXAMPLES / "utf8" / "slovarh.txt",
                              EXAMPLES / "utf8" / "pravila.txt").analyze_text("Белые облака")
    gc.collect()
    assert [w.word for w in words] == ["белые", "облака"]


# A long text (50 MB of repeated sentences) in a process of its own, whose peak memory is read
# after the text is made, after its first word and after its last: the words come while the text
# is searched, in the memory of a batch, never of the whole text (whose CP866 copy alone would be
# 50 MB).
LONG_TEXT = """
import cp_tools, json, resource, sys

def peak():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024

analyzer = cp_tools.Analyzer(sys.argv[1], sys.argv[2])
sentence = "Белые облака плывут над мамой, и мама мыла раму. "
text = sentence * (50_000_000 // len(sentence))
made = peak()
words = analyzer.analyze_text(text)
first = next(words)
at_first = peak()
last, count = first, 1
for last in words:
    count += 1
print(json.dumps({"made": made, "at_first": at_first, "at_last": peak(), "count": count,
                  "first": first.word, "last": [last.offset, last.word], "length": len(text),
                  "sentences": len(text) // len(sentence)}))
"""


def test_a_long_texts_words_come_as_they_are_found_in_bounded_memory():
    data = EXAMPLES / "utf8"
    run = subprocess.run([sys.executable, "-c", LONG_TEXT, data / "slovarh.txt",
                          data / "pravila.txt"], capture_output=True, text=True, check=True)
    found = json.loads(run.stdout)
    assert (found["first"], found["count"]) == ("белые", 9 * found["sentences"])
    assert found["last"] == [found["length"] - len("раму. "), "раму"]
    bound = 16 << 20
    assert found["at_first"] - found["made"] < bound
    assert found["at_last"] - found["made"] < bound
