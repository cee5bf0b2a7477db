"""The Python module against the fixture's table of words and of data it stops at (the C++
library's tests read the same files), and against the program's own word stream and word table
on the starter data and on a generated text."""

import codecs
import json
import multiprocessing
import operator
import os
import pathlib
import pickle
import random
import subprocess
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


@pytest.mark.parametrize("not_one_word", ["", "кот кот", " кот", "кот1", "cat"])
def test_analyze_refuses_what_is_not_one_word(fixture_analyzer, not_one_word):
    with pytest.raises(ValueError):
        fixture_analyzer.analyze(not_one_word)


def test_a_missing_file_raises_with_its_name():
    with pytest.raises(cp_tools.AnalyzerError, match="missing.txt: No such file"):
        cp_tools.Analyzer(FIXTURE / "missing.txt", FIXTURE / "pravila.txt")


def program_outputs(tmp_path, data, text):
    """The program's word stream (offsets in characters of the text) and word table rows."""
    (tmp_path / "in.txt").write_text(text, encoding="utf-8", newline="")
    subprocess.run([ANALYZER, "--utf8", "--quiet", f"--dictionary={data / 'slovarh.txt'}",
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


@pytest.mark.parametrize("case", ["starter", "generated"])
def test_analyze_text_and_table_give_what_the_program_writes(tmp_path, case):
    data = EXAMPLES / "utf8"
    if case == "starter":
        text = (data / "text.txt").read_text(encoding="utf-8")
    else:
        text = generated_text(23)
    stream, table = program_outputs(tmp_path, data, text)
    analyzer = cp_tools.Analyzer(data / "slovarh.txt", data / "pravila.txt")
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


def test_a_missing_image_raises_with_its_name(tmp_path):
    with pytest.raises(cp_tools.AnalyzerError, match="missing.img: No such file"):
        cp_tools.Analyzer.from_image(tmp_path / "missing.img")


@pytest.mark.parametrize("protocol", range(2, pickle.HIGHEST_PROTOCOL + 1))
def test_an_analyzer_from_an_image_pickles_as_its_path(tmp_path, protocol):
    image = prepared_image(tmp_path)
    analyzer = cp_tools.Analyzer.from_image(image)
    pickled = pickle.dumps(analyzer, protocol=protocol)
    assert str(image).encode() in pickled
    assert len(pickled) < 1000  # the path, not the tables
    text = generated_text(7)
    assert everything(pickle.loads(pickled), text) == everything(analyzer, text)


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
