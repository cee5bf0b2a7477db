"""The analyzer's own run over several texts as one run, whose word table and usage report the
corpus module gives: --outdir where the analyzer has it, else its run over the texts one after
the other, which counts the same words when each text ends with a line end."""

import pathlib
import subprocess


def has_outdir(analyzer):
    help_text = subprocess.run([analyzer, "--help"], capture_output=True).stdout
    return b"--outdir" in help_text


def texts_from(lines, folder, count, repeats):
    """`count` texts of the lines, text k from line k on, each line ending with its line end."""
    folder = pathlib.Path(folder)
    paths = []
    for k in range(count):
        path = folder / f"text{k}.txt"
        turned = lines[k % len(lines):] + lines[:k % len(lines)]
        path.write_bytes(b"".join(turned) * repeats)
        paths.append(path)
    return paths


def table_and_report(analyzer, folder, data_options, texts):
    """The bytes of the word table and the usage report of the analyzer's run over the texts."""
    folder = pathlib.Path(folder)
    table, report = folder / "one-run.tsv", folder / "one-run-report.txt"
    outputs = ["--quiet", f"--table={table}", f"--report={report}"]
    if has_outdir(analyzer):
        (folder / "outdir").mkdir(exist_ok=True)
        command = [analyzer, f"--outdir={folder / 'outdir'}", *outputs, *data_options,
                   *map(str, texts)]
    else:
        together = folder / "together.txt"
        together.write_bytes(b"".join(pathlib.Path(text).read_bytes() for text in texts))
        command = [analyzer, *outputs, *data_options, str(together), str(folder / "outfile")]
    subprocess.run(command, check=True, capture_output=True)
    return table.read_bytes(), report.read_bytes()
