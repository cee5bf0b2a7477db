"""Russian word analysis against a dictionary and a rule book, as the analyzer program makes it.

    import cp_tools
    analyzer = cp_tools.Analyzer("slovarh.txt", "pravila.txt")
    for word in analyzer.analyze_text("Белые облака плывут"):
        print(word.word, [a.entry for a in word.analyses])

Analyzer(dictionary, rules, utf8=True) loads the two files (UTF-8, or CP866 with utf8=False) and
checks them as the program does; a file the system will not open raises the OSError open() would
(FileNotFoundError, PermissionError...), a bad line AnalyzerError with the program's message and
the line. Texts and words are str whatever the files are written in; the results are the named
tuples Word, Analysis and TableRow. An Analyzer is never changed once loaded and may be used from
several threads; its long calls release the GIL. With guess=True (in from_bytes and from_image
too) a word that reaches no entry is given up to three guessed entries, as the program's --guess
gives them: analyses of line 0 and note "guess", as the word table's rows are.

Analyzer.from_image(path) maps an image that `analyzer --prepare=IMAGE` wrote (path a str, bytes
or a path object) and reads its tables in place, after checking it whole: the quick load for
processes that each need an Analyzer. An image the system will not open raises the OSError open()
would, as a data file does. An Analyzer loaded so can be pickled: it pickles as the image's path,
as given (a relative path is read from the working directory of the process that unpickles it),
with its guess, and the image is loaded again where it is unpickled, so process pools and cluster workers can
take it. Pickling one loaded from files or bytes raises TypeError.

Analyzer.tally(bytes) counts a text as the program's word table and usage report count it, in a
Tally that merges with others (Analyzer.merge) into the counts of their texts one after the other,
and whose table and report Analyzer.word_table and usage_report write; cp_tools.corpus runs it
over many texts, on this machine's cores or on a Dask cluster.
"""

from typing import NamedTuple

from . import _native
from ._native import Analyzer, AnalyzerError, Tally, __version__


class Analysis(NamedTuple):
    """A dictionary entry a word's search reached: the word table's columns."""

    entry: str
    """The entry's word."""
    class_: str
    """The entry's class letter (the word table's column "class")."""
    note: str
    """The entry's note."""
    line: int
    """The entry's line in the dictionary file, from 1; 0 for a guessed entry."""
    variant: str
    """The word with one е written ё whose search reached the entry; "" for the word's own."""
    rules: tuple[int, ...]
    """The rules applied from the searched form to the entry, in order."""


class Word(NamedTuple):
    """A word of a text with its analyses."""

    offset: int
    """Where the word's first letter stands in the str, in characters."""
    text: str
    """The word's letters as the text holds them."""
    word: str
    """The word lower-cased, as the analyzer writes it."""
    analyses: tuple[Analysis, ...]
    """The entries its search reached, in the order first reached."""


class TableRow(NamedTuple):
    """A row of the word table, its cells as the program's --table writes them: a word that
    reached nothing has line None and the entry's cells empty; a guess has line 0."""

    count: int
    """How many times the word stands in the text."""
    word: str
    """The word lower-cased."""
    entry: str
    class_: str
    """The table's column "class"."""
    note: str
    """The note with a tab, CR or LF as a blank, as the table's cell holds it."""
    line: int | None
    variant: str
    rules: tuple[int, ...]


_native._use_types(Word, Analysis, TableRow)

__all__ = ["Analysis", "Analyzer", "AnalyzerError", "TableRow", "Tally", "Word", "__version__"]


def _from_image(image, guess=False):
    """Loads an unpickled Analyzer from its image again."""
    return Analyzer.from_image(image, guess=guess)


def _tally_from_bytes(data):
    """Makes an unpickled Tally again from its bytes."""
    return Tally.from_bytes(data)
