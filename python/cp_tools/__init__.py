"""Russian word analysis against a dictionary and a rule book, as the analyzer program makes it.

    import cp_tools
    analyzer = cp_tools.Analyzer("slovarh.txt", "pravila.txt")
    for word in analyzer.analyze_text("Белые облака плывут"):
        print(word.word, [a.entry for a in word.analyses])

Analyzer(dictionary, rules, utf8=True) loads the two files (UTF-8, or CP866 with utf8=False) and
checks them as the program does; a bad line raises AnalyzerError with the program's message and
the line. Texts and words are str whatever the files are written in. An Analyzer is never
changed once loaded and may be used from several threads; its long calls release the GIL.

Analyzer.from_image(path) maps an image that `analyzer --prepare=IMAGE` wrote (path a str, bytes
or a path object) and reads its tables in place, after checking it whole: the quick load for
processes that each need an Analyzer. An Analyzer loaded so can be pickled: it pickles as the
image's path, as given (a relative path is read from the working directory of the process that
unpickles it), and the image is loaded again where it is unpickled, so process pools and cluster
workers can take it. Pickling one loaded from files or bytes raises TypeError.
"""

from ._native import Analysis, Analyzer, AnalyzerError, Word

__all__ = ["Analysis", "Analyzer", "AnalyzerError", "Word"]


def _from_image(image):
    """Loads an unpickled Analyzer from its image again."""
    return Analyzer.from_image(image)
