"""cp_tools.corpus on this machine's cores: the table and the report of many texts cut into pieces
against the analyzer's own run over them, the tallies it merges, and its errors, in the API and
on the command line."""

import os
import pathlib
import pickle
import socket
import subprocess
import sys

import pytest

import cp_tools
from cp_tools import corpus

import one_run

EXAMPLES = pathlib.Path(os.environ.get("CP_TOOLS_EXAMPLES",
                                       pathlib.Path(__file__).resolve().parents[2] / "examples"))
ANALYZER = os.environ["CP_TOOLS_ANALYZER"]
# The starter data and text in each encoding, and the options of the program's run over them.
DATA = {"cp866": (EXAMPLES, []), "utf8": (EXAMPLES / "utf8", ["--utf8"])}


def data_files(encoding):
    folder, _ = DATA[encoding]
    return folder / "slovarh.txt", folder / "pravila.txt"


def starter_texts(folder, encoding, count=4, repeats=3):
    lines = (DATA[encoding][0] / "text.txt").read_bytes().splitlines(keepends=True)
    return one_run.texts_from(lines, folder, count, repeats)


def program_files(tmp_path, encoding, texts, data_options=None):
    dictionary, rules = data_files(encoding)
    options = data_options or [f"--dictionary={dictionary}", f"--rules={rules}"]
    return one_run.table_and_report(ANALYZER, tmp_path, [*DATA[encoding][1], *options], texts)


def written(result, tmp_path):
    result.write_table(tmp_path / "table.tsv")
    result.write_report(tmp_path / "report.txt")
    return (tmp_path / "table.tsv").read_bytes(), (tmp_path / "report.txt").read_bytes()


# Pieces of one byte (each piece a line), of a few lines and of the texts gathered (the default).
@pytest.mark.parametrize("piece_bytes", [1, 300, None])
@pytest.mark.parametrize("encoding", ["cp866", "utf8"])
def test_the_texts_give_the_programs_table_and_report(tmp_path, encoding, piece_bytes):
    texts = starter_texts(tmp_path, encoding)
    result = corpus.analyze(texts, data_files(encoding), encoding=encoding,
                            piece_bytes=piece_bytes)
    table, report = program_files(tmp_path, encoding, texts)
    assert written(result, tmp_path) == (table, report)
    rows = [row.split("\t") for row in table.decode("utf-8").splitlines()[1:]]
    assert [as_cells(row) for row in result.table()] == rows
    assert list(result.hits) == [int(line.split()[-1]) for line in report.splitlines()]
    counts = {row.word: (row.count, row.line is not None) for row in result.table()}
    assert result.words == sum(count for count, _ in counts.values())
    assert result.found == sum(count for count, found in counts.values() if found)


def as_cells(row):
    count, word, entry, klass, note, line, variant, rules = row
    return [str(count), word, entry, klass, note, "" if line is None else str(line), variant,
            " ".join(map(str, rules))]


def test_an_image_gives_what_the_data_files_give(tmp_path):
    image = tmp_path / "data.img"
    dictionary, rules = data_files("cp866")
    subprocess.run([ANALYZER, f"--dictionary={dictionary}", f"--rules={rules}",
                    f"--prepare={image}"], check=True, capture_output=True)
    texts = starter_texts(tmp_path, "cp866")
    result = corpus.analyze(texts, image, piece_bytes=500)
    assert written(result, tmp_path) == program_files(tmp_path, "cp866", texts,
                                                      [f"--data={image}"])


def test_a_tally_pickles_and_merges_in_order():
    analyzer = cp_tools.Analyzer(*data_files("cp866"), utf8=False)
    first, second = (analyzer.tally(text.encode("cp866")) for text in ("мама кот\n", "кот мама\n"))
    again = pickle.loads(pickle.dumps(first))
    assert again.to_bytes() == first.to_bytes()
    assert (again.words, again.hits) == (first.words, first.hits)
    assert analyzer.word_table(analyzer.merge([first, second])) != \
        analyzer.word_table(analyzer.merge([second, first]))
    assert cp_tools.Tally().words == 0 and cp_tools.Tally().hits == ()
    with pytest.raises(ValueError, match="not a tally"):
        cp_tools.Tally.from_bytes(first.to_bytes()[:-1])


def bad_dictionary(tmp_path):
    path = tmp_path / "bad.txt"
    path.write_bytes(b"kot\n")
    return path


# What stops a run, named in the error: a text or a data file that is not there, and bad data.
@pytest.mark.parametrize("case, message", [
    ("missing text", "no-such-text.txt: No such file"),
    ("missing dictionary", "No such file"),
    ("bad data", "bad data: "),
])
def test_a_run_that_cannot_analyse_every_text_raises_and_writes_nothing(tmp_path, case, message):
    texts = starter_texts(tmp_path, "cp866", count=2)
    dictionary, rules = data_files("cp866")
    if case == "missing text":
        texts.insert(1, tmp_path / "no-such-text.txt")
    elif case == "missing dictionary":
        dictionary = tmp_path / "no-such-dictionary.txt"
    else:
        dictionary = bad_dictionary(tmp_path)
    with pytest.raises(corpus.CorpusError, match=message):
        corpus.analyze(texts, (dictionary, rules))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def command_line(tmp_path, *arguments):
    return subprocess.run([sys.executable, "-m", "cp_tools.corpus", *map(str, arguments)],
                          capture_output=True, text=True, timeout=120, cwd=tmp_path)


def test_the_command_line_writes_the_table_and_the_report(tmp_path):
    texts = starter_texts(tmp_path, "cp866")
    dictionary, rules = data_files("cp866")
    run = command_line(tmp_path, f"--dictionary={dictionary}", f"--rules={rules}",
                       "--table=table.tsv", "--report=report.txt", "--piece-bytes=200", *texts)
    assert (run.returncode, run.stderr) == (0, "")  # no progress bar off a terminal
    assert run.stdout.startswith("slov=")
    assert ((tmp_path / "table.tsv").read_bytes(), (tmp_path / "report.txt").read_bytes()) == \
        program_files(tmp_path, "cp866", texts)


# Each failure: its status, its message, and the files named left as they were.
@pytest.mark.parametrize("case, status, message", [
    ("missing text", 1, "no-such-text.txt: No such file"),
    ("bad data", 1, "bad data: "),
    ("no rules", 2, "--dictionary and --rules"),
    ("no piece", 2, "--piece-bytes: a whole number from 1, not '0'"),
    ("no scheduler", 1, "no scheduler reached at tcp://127.0.0.1:"),
])
def test_the_command_line_fails_with_a_clear_message(tmp_path, case, status, message):
    if case == "no scheduler":
        pytest.importorskip("distributed")
    texts = starter_texts(tmp_path, "cp866", count=2)
    dictionary, rules = data_files("cp866")
    options = []
    if case == "missing text":
        texts.append(tmp_path / "no-such-text.txt")
    elif case == "bad data":
        dictionary = bad_dictionary(tmp_path)
    elif case == "no scheduler":
        options = [f"--scheduler=tcp://127.0.0.1:{free_port()}", "--timeout=1"]
    elif case == "no piece":
        options = ["--piece-bytes=0"]
    data = [f"--dictionary={dictionary}"] + ([] if case == "no rules" else [f"--rules={rules}"])
    (tmp_path / "table.tsv").write_bytes(b"before")
    run = command_line(tmp_path, *data, *options, "--table=table.tsv", "--report=report.txt",
                       *texts)
    assert run.returncode == status
    assert message in run.stderr
    assert (tmp_path / "table.tsv").read_bytes() == b"before"
    assert not (tmp_path / "report.txt").exists()
    assert sorted(path.name for path in tmp_path.iterdir() if path.name.startswith(".")) == []


def test_a_piece_whose_text_is_cut_short_fails_naming_it(tmp_path):
    spec = corpus.data_spec(data_files("cp866"))
    (text,) = starter_texts(tmp_path, "cp866", count=1)
    (piece,) = corpus.pieces_of([str(text)])
    text.write_bytes(text.read_bytes()[:10])
    with pytest.raises(corpus.CorpusError, match=f"{text}: the text is shorter"):
        corpus.tally_piece(spec, piece)
