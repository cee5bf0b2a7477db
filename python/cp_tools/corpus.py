"""Many texts analysed as one run, on this machine's cores or on a Dask cluster.

    from cp_tools import corpus
    result = corpus.analyze(["a.txt", "b.txt"], "ru.img")
    result.write_table("table.tsv")
    result.write_report("protokol.txt")

The texts are cut at line ends into stretches of a few MB, and small texts gathered, into pieces
of about that size; each piece is tallied (its words, their counts and entries, the search runs
that reached each entry) where it runs, and the tallies are merged in a tree, in the texts'
order, into the counts the analyzer's own run over the texts one after the other gives:
write_table and write_report write the bytes its --table and --report write. With a dask.distributed Client the pieces run on the cluster's workers, each of which loads
the data once and keeps it; the workers read the texts and the data at the paths given, made
absolute here, so both lie on a shared file system or at the same place on every machine. A
worker lost during the run costs only its pieces, which the scheduler runs again elsewhere.

The command line, `python3 -m cp_tools.corpus --help`, writes the table and the report of the texts
given, with a progress bar on a terminal.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import os
import sys
import threading
import time
from collections.abc import Callable, Iterable, Sequence
from typing import NamedTuple

from cp_tools import Analyzer, AnalyzerError, Tally, TableRow

# Pieces of at most about this many bytes: enough work per piece that its scheduling is a small
# part of it, few enough that the pieces of a large text keep every worker busy; and of at least
# so many, where the texts are cut into about PIECES_A_WORKER pieces for each worker.
PIECE_BYTES = 4 << 20
LEAST_PIECE_BYTES = 64 << 10
PIECES_A_WORKER = 2
# How many tallies one merge takes: a tree of this fan-in, whose levels merge on several workers.
MERGE_FAN_IN = 4
ENCODINGS = {"cp866": False, "utf8": True, "utf-8": True}


class CorpusError(Exception):
    """A run that could not analyse every text: a text that cannot be read, data that cannot be
    loaded, a scheduler that cannot be reached. The message names what and where."""


class DataSpec(NamedTuple):
    """The data every piece is searched with, as each process loads it: an image, or a dictionary
    and a rule book read in the texts' encoding. Paths are absolute."""

    image: str | None
    dictionary: str | None
    rules: str | None
    utf8: bool

    def load(self) -> Analyzer:
        if self.image is not None:
            return Analyzer.from_image(self.image)
        return Analyzer(self.dictionary, self.rules, utf8=self.utf8)


class Stretch(NamedTuple):
    """Bytes [start, end) of a text, cut after a line end."""

    text: int  # the text's place in the run
    path: str
    start: int
    end: int


# What one task tallies: stretches that follow one another in the run.
Piece = tuple[Stretch, ...]


def data_spec(data, encoding: str = "cp866") -> DataSpec:
    """The data of `analyze`: an image's path, or a (dictionary, rules) pair."""
    utf8 = _utf8(encoding)
    if isinstance(data, (tuple, list)):
        if len(data) != 2:
            raise TypeError("data: an image's path or a (dictionary, rules) pair")
        dictionary, rules = (os.path.abspath(os.fsdecode(path)) for path in data)
        return DataSpec(None, dictionary, rules, utf8)
    return DataSpec(os.path.abspath(os.fsdecode(data)), None, None, utf8)


def _utf8(encoding: str) -> bool:
    try:
        return ENCODINGS[encoding.lower()]
    except KeyError:
        raise ValueError(f"encoding {encoding!r}: cp866 or utf8") from None


# Each process keeps the data it loaded, by what it was loaded from: a worker loads it once.
_loaded: dict[DataSpec, Analyzer] = {}
_loading = threading.Lock()


def loaded(spec: DataSpec) -> Analyzer:
    """The data as this process loaded it, loaded the first time it is asked for."""
    with _loading:
        analyzer = _loaded.get(spec)
        if analyzer is None:
            try:
                analyzer = spec.load()
            except AnalyzerError as error:
                raise CorpusError(f"bad data: {error}") from None
            except OSError as error:
                raise CorpusError(f"{error.filename}: {error.strerror or error}") from None
            _loaded[spec] = analyzer
        return analyzer


def tally_piece(spec: DataSpec, piece: Piece) -> Tally:
    """The tally of a piece, its stretches read from their texts here."""
    analyzer = loaded(spec)
    return analyzer.merge([_tally_stretch(analyzer, spec.utf8, stretch) for stretch in piece])


def _tally_stretch(analyzer: Analyzer, utf8: bool, stretch: Stretch) -> Tally:
    try:
        with open(stretch.path, "rb") as text:
            text.seek(stretch.start)
            data = text.read(stretch.end - stretch.start)
    except OSError as error:
        raise CorpusError(f"{stretch.path}: {error.strerror or error}") from None
    if len(data) != stretch.end - stretch.start:
        raise CorpusError(f"{stretch.path}: the text is shorter than when the run began")
    try:
        return analyzer.tally(data, utf8=utf8)
    except AnalyzerError as error:
        raise CorpusError(f"{stretch.path}: {error}") from None


def merge_tallies(spec: DataSpec, *tallies: Tally) -> Tally:
    """The tallies merged in the order given."""
    return loaded(spec).merge(list(tallies))


def pieces_of(paths: Sequence[str], piece_bytes: int | None = None, workers: int = 1) -> list[Piece]:
    """The texts, in order, as pieces of about piece_bytes bytes: each text cut after the first line
    end from each piece_bytes bytes on (a text without one is a single stretch), the stretches of
    one text or of several gathered until they hold piece_bytes. Without piece_bytes, enough for
    PIECES_A_WORKER pieces a worker, from LEAST_PIECE_BYTES to PIECE_BYTES. Each text is opened
    here: CorpusError for one that cannot be read, before any piece runs."""
    stretches = []
    if piece_bytes is not None and piece_bytes < 1:
        raise ValueError("piece_bytes: a whole number from 1")
    sizes = [_size_of(path) for path in paths]
    if piece_bytes is None:
        share = sum(sizes) // (PIECES_A_WORKER * max(workers, 1))
        piece_bytes = min(PIECE_BYTES, max(LEAST_PIECE_BYTES, share))
    for number, (path, size) in enumerate(zip(paths, sizes)):
        try:
            with open(path, "rb") as text:
                start = 0
                while start < size:
                    end = _line_end_from(text, start + piece_bytes, size)
                    stretches.append(Stretch(number, path, start, end))
                    start = end
        except OSError as error:
            raise CorpusError(f"{path}: {error.strerror or error}") from None
        if size == 0:
            stretches.append(Stretch(number, path, 0, 0))
    pieces, piece, held = [], [], 0
    for stretch in stretches:
        piece.append(stretch)
        held += stretch.end - stretch.start
        if held >= piece_bytes:
            pieces.append(tuple(piece))
            piece, held = [], 0
    if piece:
        pieces.append(tuple(piece))
    return pieces


def _size_of(path: str) -> int:
    try:
        with open(path, "rb") as text:
            return os.fstat(text.fileno()).st_size
    except OSError as error:
        raise CorpusError(f"{path}: {error.strerror or error}") from None


def _line_end_from(text, at: int, size: int) -> int:
    """Where the text goes on after the first line end from `at` on, or its end."""
    if at >= size:
        return size
    text.seek(at - 1)
    position = at - 1
    while chunk := text.read(1 << 16):
        found = chunk.find(b"\n")
        if found >= 0:
            return position + found + 1
        position += len(chunk)
    return size


class Progress:
    """Texts and bytes done and words per second, on a line of standard error rewritten as the
    pieces end, where it is shown."""

    def __init__(self, pieces: Sequence[Piece], shown: bool):
        self.shown = shown
        self.total = sum(stretch.end - stretch.start for piece in pieces for stretch in piece)
        self.left = {}
        for piece in pieces:
            for stretch in piece:
                self.left[stretch.text] = self.left.get(stretch.text, 0) + 1
        self.texts = len(self.left)
        self.done_texts = self.done_bytes = self.words = 0
        self.began = time.monotonic()

    def piece_done(self, piece: Piece, words: int) -> None:
        self.words += words
        for stretch in piece:
            self.done_bytes += stretch.end - stretch.start
            self.left[stretch.text] -= 1
            if self.left[stretch.text] == 0:
                self.done_texts += 1
        if self.shown:
            seconds = max(time.monotonic() - self.began, 1e-6)
            sys.stderr.write(
                f"\rtexts {self.done_texts}/{self.texts}"
                f"  {self.done_bytes / 1e6:.1f}/{self.total / 1e6:.1f} MB"
                f"  {self.words / seconds:,.0f} words/s "
            )
            sys.stderr.flush()

    def end(self) -> None:
        if self.shown:
            sys.stderr.write("\n")


class Corpus:
    """The merged counts of a run over texts: the word table's rows, the usage counts, the words
    analysed and found, and the program's table and report as files."""

    def __init__(self, paths: Sequence[str], spec: DataSpec, tally: Tally):
        self.paths = tuple(paths)
        self._spec = spec
        self.tally = tally

    @property
    def words(self) -> int:
        """The words analysed."""
        return self.tally.words

    @property
    def found(self) -> int:
        """Of them, those that reached an entry."""
        return self.tally.found

    @property
    def hits(self) -> tuple[int, ...]:
        """How many search runs reached each entry, in the order of the dictionary."""
        return self.tally.hits or (0,) * self._analyzer().entry_count

    def table(self) -> list[TableRow]:
        """The word table's rows: by count, highest first, then by first appearance."""
        return self._analyzer().table(self.tally)

    def write_table(self, path) -> None:
        """Writes the word table, the bytes `analyzer --table` writes for the texts."""
        _write_whole(path, self._analyzer().word_table(self.tally))

    def write_report(self, path) -> None:
        """Writes the usage report, the bytes `analyzer --report` writes for the texts."""
        _write_whole(path, self._analyzer().usage_report(self.tally, utf8=self._spec.utf8))

    def write(self, *, table=None, report=None) -> None:
        """Writes the files named, at once: write_table(table) and write_report(report)."""
        writes = [(write, path) for write, path in ((self.write_table, table),
                                                    (self.write_report, report)) if path]
        with concurrent.futures.ThreadPoolExecutor(max(len(writes), 1)) as pool:
            for done in [pool.submit(write, path) for write, path in writes]:
                done.result()

    def _analyzer(self) -> Analyzer:
        return loaded(self._spec)


def _write_whole(path, data: bytes) -> None:
    """Writes the file under a name of its own beside it, then renames it into place: the file is
    whole or as it was."""
    path = os.fspath(path)
    folder, name = os.path.split(path)
    temporary = os.path.join(folder, f".{name}.{os.getpid()}.part")
    try:
        with open(temporary, "xb") as file:
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def analyze(
    paths: Iterable,
    data,
    *,
    encoding: str = "cp866",
    client=None,
    piece_bytes: int | None = None,
    progress: bool = False,
) -> Corpus:
    """Analyses the texts as one run: `data` an image's path or a (dictionary, rules) pair, read in
    the texts' encoding (cp866 or utf8); with `client`, a dask.distributed.Client, on the cluster's
    workers, without one on this machine's cores; the texts cut into pieces of about piece_bytes
    bytes (without it, enough to keep every worker or core busy: see pieces_of); with progress, a
    progress bar on standard error. Raises CorpusError for a text that cannot be read or bad
    data, naming it, and what the client raises for a lost scheduler."""
    spec = data_spec(data, encoding)
    paths = [os.path.abspath(os.fsdecode(path)) for path in paths]
    loaded(spec)  # the data checked here first, before any piece runs
    workers = len(client.scheduler_info()["workers"]) if client is not None else _cores()
    pieces = pieces_of(paths, piece_bytes, workers)
    bar = Progress(pieces, shown=progress)
    run = _on_cluster if client is not None else _on_this_machine
    try:
        tally = run(spec, pieces, bar, client)
    finally:
        bar.end()
    return Corpus(paths, spec, tally)


def _tree(items: list, merge: Callable[[list], object]) -> object:
    """The items merged MERGE_FAN_IN at a time, level after level, in order."""
    while len(items) > 1:
        items = [merge(items[i : i + MERGE_FAN_IN]) for i in range(0, len(items), MERGE_FAN_IN)]
    return items[0]


def _cores() -> int:
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1


def _on_this_machine(spec: DataSpec, pieces: list[Piece], progress: Progress, _) -> Tally:
    # The searches release the interpreter's lock: threads keep every core busy.
    with concurrent.futures.ThreadPoolExecutor(_cores()) as pool:
        futures = {pool.submit(tally_piece, spec, piece): piece for piece in pieces}
        for future in concurrent.futures.as_completed(futures):
            progress.piece_done(futures[future], future.result().words)
        tallies = [future.result() for future in futures]
        return _tree(tallies, lambda group: merge_tallies(spec, *group))


def _on_cluster(spec: DataSpec, pieces: list[Piece], progress: Progress, client) -> Tally:
    import distributed

    futures = client.map(tally_piece, [spec] * len(pieces), pieces, pure=False)
    merged = _tree(futures, lambda group: client.submit(merge_tallies, spec, *group, pure=False))
    if progress.shown:
        # Only each piece's count of words comes here, never its tally.
        words = client.map(_words_of, futures, pure=False)
        number = {future.key: i for i, future in enumerate(words)}
        for future in distributed.as_completed(words):
            progress.piece_done(pieces[number[future.key]], future.result())
    return merged.result()


def _words_of(tally: Tally) -> int:
    return tally.words


def main(argv: Sequence[str] | None = None) -> int:
    parser = _parser()
    arguments = parser.parse_args(argv)
    if (arguments.dictionary is None) != (arguments.rules is None):
        parser.error("--dictionary and --rules name the data together, or --data names its image")
    data = arguments.data or (arguments.dictionary, arguments.rules)
    try:
        client = _client(arguments.scheduler, arguments.timeout) if arguments.scheduler else None
        try:
            corpus = analyze(
                arguments.texts,
                data,
                encoding=arguments.encoding,
                client=client,
                piece_bytes=arguments.piece_bytes,
                progress=sys.stderr.isatty(),
            )
        finally:
            if client is not None:
                client.close()
        corpus.write(table=arguments.table, report=arguments.report)
    except (CorpusError, OSError) as error:
        print(f"cp_tools.corpus: {error}", file=sys.stderr)
        return 1
    print(f"slov={corpus.words} najdeno={corpus.found} neizw.={corpus.words - corpus.found}")
    return 0


def _client(address: str, timeout: float):
    try:
        import distributed
    except ImportError:
        raise CorpusError(
            "--scheduler needs Dask's distributed (bash scripts/install-deps cluster)"
        ) from None
    try:
        return distributed.Client(address, timeout=timeout, set_as_default=False)
    except (OSError, TimeoutError) as error:
        raise CorpusError(
            f"no scheduler reached at {address} within {timeout:g} s: {error}"
        ) from None


def _whole_from_1(text: str) -> int:
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"a whole number from 1, not {text!r}")
    return int(text)


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m cp_tools.corpus",
        description="Analyses the texts as one run of the analyzer would, on this machine's cores "
        "or on a Dask cluster, and writes their word table and usage report.",
    )
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a Dask scheduler, tcp://HOST:PORT")
    parser.add_argument(
        "--timeout", type=float, default=10.0, metavar="SECONDS",
        help="how long to try to reach the scheduler (default: 10)",
    )
    data = parser.add_mutually_exclusive_group(required=True)
    data.add_argument("--data", metavar="IMAGE", help="the image `analyzer --prepare` wrote")
    data.add_argument("--dictionary", metavar="PATH", help="the dictionary, with --rules")
    parser.add_argument("--rules", metavar="PATH", help="the rule book, with --dictionary")
    parser.add_argument(
        "--encoding", default="cp866", choices=sorted(ENCODINGS), type=str.lower,
        help="how the texts (and the dictionary and the rule book) are written (default: cp866)",
    )
    parser.add_argument("--table", metavar="PATH", help="write the word table to PATH")
    parser.add_argument("--report", metavar="PATH", help="write the usage report to PATH")
    parser.add_argument(
        "--piece-bytes", type=_whole_from_1, metavar="N",
        help="cut the texts into pieces of about N bytes (default: enough pieces for every "
        f"worker, from {LEAST_PIECE_BYTES} to {PIECE_BYTES} bytes)",
    )
    parser.add_argument("texts", nargs="+", metavar="TEXT")
    return parser


if __name__ == "__main__":
    # Run as the package's module, so that the pieces' functions pickle by its name.
    from cp_tools import corpus

    sys.exit(corpus.main())
