import os
from collections.abc import Iterator, Sequence
from typing import NamedTuple, overload

_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]

__version__: str  # the project's version, as the module was built

class AnalyzerError(Exception):
    """A stop of the loading or the search for data that is wrong, with the program's own
    message; a file the system will not open raises OSError instead."""

    message: str
    line: int  # the line of the data file, from 1; 0 for a stop at no line
    explanation: str

class Analysis(NamedTuple):
    """A dictionary entry a word's search reached: the word table's columns."""

    entry: str
    """The entry's word."""
    class_: str
    """The entry's class letter (the word table's column "class")."""
    note: str
    line: int
    """The entry's line in the dictionary file, from 1; 0 for a guessed entry (note "guess")."""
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
    """A row of the word table (the program's --table): a word that reached nothing has line
    None and the entry's cells empty; a guess has line 0; a tab, CR or LF of a note is a blank."""

    count: int
    word: str
    entry: str
    class_: str
    note: str
    line: int | None
    variant: str
    rules: tuple[int, ...]

class Tally:
    """What the search of texts counts, in a form that adds up: each distinct word with its count
    and entries, in the order of its first appearance, the words analyzed and found, and the
    search runs that reached each entry. Pickles as its bytes; Tally() holds no word."""

    def __init__(self) -> None: ...
    @property
    def words(self) -> int: ...
    @property
    def found(self) -> int: ...
    @property
    def hits(self) -> tuple[int, ...]:
        """How many search runs reached each entry, in dictionary order; () for no word."""
    def to_bytes(self) -> bytes: ...
    @staticmethod
    def from_bytes(bytes: bytes) -> Tally:
        """The Tally whose to_bytes() these are; ValueError for any others."""

class Analyzer:
    """A dictionary and a rule book, loaded and checked as the analyzer program does; an object
    that __new__ alone made, never loaded, raises TypeError at every call."""

    def __init__(
        self, dictionary: _Path, rules: _Path, utf8: bool = True, guess: bool = False
    ) -> None:
        """Loads the files, UTF-8 or (utf8=False) CP866; raises the OSError open() raises for a
        file the system will not open (FileNotFoundError, PermissionError...), AnalyzerError on
        a bad line and ValueError for a path holding a NUL. guess=True gives a word that reaches
        no entry guessed analyses (line 0, note "guess"), as the program's --guess."""
    @staticmethod
    def from_bytes(
        dictionary: bytes, rules: bytes, utf8: bool = True, guess: bool = False
    ) -> Analyzer:
        """Loads the files' contents; messages name them slovarh.txt and pravila.txt."""
    @staticmethod
    def from_image(image: _Path | bytes, guess: bool = False) -> Analyzer:
        """Maps and checks an image `analyzer --prepare` wrote; pickles as its path."""
    def __reduce__(self) -> tuple[object, tuple[object, ...]]:
        """(from_image, (path, guess)) for one loaded from an image; TypeError for any other."""
    @property
    def guess(self) -> bool:
        """Whether a word that reaches no entry is given guesses."""
    def analyze(self, word: str) -> list[Analysis]:
        """The analyses of one word; ValueError when word is not exactly one word."""
    def analyze_text(self, text: str) -> Iterator[Word]:
        """Every word of the text, in order, searched a batch at a time as they are asked for:
        the first come before the rest is searched, in the memory of a batch."""
    @overload
    def table(self, text: str) -> list[TableRow]:
        """The word table's rows for the text: by count, highest first, then first appearance."""
    @overload
    def table(self, tally: Tally) -> list[TableRow]:
        """The word table's rows of a Tally's texts."""
    def tally(self, text: bytes, utf8: bool = False) -> Tally:
        """The Tally of a text's bytes, CP866 or (utf8=True) UTF-8; the tallies of a text cut at
        line ends merge into the whole text's."""
    def merge(self, tallies: Sequence[Tally]) -> Tally:
        """The tallies merged in order; ValueError for one of a dictionary of another size."""
    def word_table(self, tally: Tally) -> bytes:
        """The bytes --table writes for the Tally's texts."""
    def usage_report(self, tally: Tally, utf8: bool = False) -> bytes:
        """The bytes --report writes for the Tally's texts, CP866 or UTF-8 ones."""
    @property
    def entry_count(self) -> int: ...
    @property
    def rule_count(self) -> int: ...
