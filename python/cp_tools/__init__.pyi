import os
from collections.abc import Iterator

_Path = str | os.PathLike[str]
# count, word, entry, class, note, line, variant, rules: the cells of the program's --table, the
# line None and the entry's cells empty for a word that reached nothing
_Row = tuple[int, str, str, str, str, int | None, str, tuple[int, ...]]

class AnalyzerError(Exception):
    """A stop of the loading or the search, with the program's own message."""

    message: str
    line: int  # the line of the data file, from 1; 0 for a stop at no line
    explanation: str

class Analysis(tuple[str, str, str, int, str, tuple[int, ...]]):
    """A dictionary entry a word's search reached: the word table's columns, a named tuple."""

    @property
    def entry(self) -> str:
        """The entry's word."""
    @property
    def class_(self) -> str:
        """The entry's class letter (the word table's column "class")."""
    @property
    def note(self) -> str: ...
    @property
    def line(self) -> int:
        """The entry's line in the dictionary file, from 1."""
    @property
    def variant(self) -> str:
        """The word with one е written ё whose search reached the entry; "" for the word's own."""
    @property
    def rules(self) -> tuple[int, ...]:
        """The rules applied from the searched form to the entry, in order."""

class Word(tuple[int, str, str, tuple[Analysis, ...]]):
    """A word of a text with its analyses, a named tuple."""

    @property
    def offset(self) -> int:
        """Where the word's first letter stands in the str, in characters."""
    @property
    def text(self) -> str:
        """The word's letters as the text holds them."""
    @property
    def word(self) -> str:
        """The word lower-cased, as the analyzer writes it."""
    @property
    def analyses(self) -> tuple[Analysis, ...]:
        """The entries its search reached, in the order first reached."""

class Analyzer:
    """A dictionary and a rule book, loaded and checked as the analyzer program does."""

    def __init__(self, dictionary: _Path, rules: _Path, utf8: bool = True) -> None:
        """Loads the files, UTF-8 or (utf8=False) CP866; raises AnalyzerError on a bad line."""
    @staticmethod
    def from_bytes(dictionary: bytes, rules: bytes, utf8: bool = True) -> Analyzer:
        """Loads the files' contents; messages name them slovarh.txt and pravila.txt."""
    @staticmethod
    def from_image(image: _Path | bytes) -> Analyzer:
        """Maps and checks an image `analyzer --prepare` wrote; pickles as its path."""
    def __reduce__(self) -> tuple[object, tuple[object, ...]]:
        """(from_image, (path,)) for one loaded from an image; TypeError for any other."""
    def analyze(self, word: str) -> list[Analysis]:
        """The analyses of one word; ValueError when word is not exactly one word."""
    def analyze_text(self, text: str) -> Iterator[Word]:
        """Every word of the text, in order; the text is analyzed before the first is given."""
    def table(self, text: str) -> list[_Row]:
        """The word table's rows for the text: by count, highest first, then first appearance."""
    @property
    def entry_count(self) -> int: ...
    @property
    def rule_count(self) -> int: ...
