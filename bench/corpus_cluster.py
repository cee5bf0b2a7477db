#!/usr/bin/env python3
"""cp_tools.corpus on a local Dask cluster of 1, 2, 4 and 8 worker processes beside the analyzer's
one-process run over the same texts, and beside the module on this machine's cores.

    /usr/bin/python3 bench/corpus_cluster.py --corpus TEXT --data IMAGE [--texts 1000]
        [--repeats 1] [--workers 1,2,4,8] [--runs 5] [--build DIR]

The corpus is cut at line ends into --texts texts (in memory-backed storage where there is some).
The analyzer's run is `--outdir` over the texts where the analyzer has it, else its run over the
texts one after the other, which counts the same, with --jobs the most workers measured; each run
writes the word table and the usage report, and every run's files are checked to be the
analyzer's. Times are medians of --runs runs from the call to the files written, each Dask run on
workers restarted before it (not timed), which load the data and search every word afresh as the
analyzer's run does; the overhead per text is the run on the most workers less the analyzer's
run, over the texts.
"""

import argparse
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python" / "tests"))
import one_run  # noqa: E402


def cut(corpus, folder, count, repeats=1):
    """The corpus, `repeats` times over, as `count` texts of about as many lines each, every one
    ending with a line end."""
    lines = pathlib.Path(corpus).read_bytes().splitlines(keepends=True) * repeats
    if lines and not lines[-1].endswith(b"\n"):
        lines[-1] += b"\n"
    paths = []
    for k in range(count):
        path = folder / f"text{k:04}.txt"
        path.write_bytes(b"".join(lines[k * len(lines) // count:(k + 1) * len(lines) // count]))
        paths.append(path)
    return paths


def median_seconds(work, runs):
    times = []
    for _ in range(runs):
        began = time.perf_counter()
        work()
        times.append(time.perf_counter() - began)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default="/tmp/data/corpus.cp866")
    parser.add_argument("--data", required=True, help="the image `analyzer --prepare` wrote")
    parser.add_argument("--texts", type=int, default=1000)
    parser.add_argument("--repeats", type=int, default=1, help="the corpus so many times over")
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=5)
    build_default = ROOT / ("build-release" if (ROOT / "build-release").exists() else "build")
    parser.add_argument("--build", type=pathlib.Path, default=build_default)
    arguments = parser.parse_args()
    sys.path.insert(0, str(arguments.build / "python"))
    os.environ["PYTHONPATH"] = str(arguments.build / "python")  # for the workers
    import distributed

    from cp_tools import corpus

    workers = [int(n) for n in arguments.workers.split(",")]
    analyzer = str(arguments.build / "analyzer")
    image = os.path.abspath(arguments.data)
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    folder = pathlib.Path(tempfile.mkdtemp(prefix="corpus-bench-", dir=shm))
    try:
        texts = cut(arguments.corpus, folder, arguments.texts, arguments.repeats)
        size = sum(path.stat().st_size for path in texts)
        mode = "--outdir" if one_run.has_outdir(analyzer) else "one run over the texts in turn"
        print(f"{len(texts)} texts, {size / 1e6:.1f} MB; the analyzer's run: {mode}, "
              f"--jobs={max(workers)}; medians of {arguments.runs}")
        options = [f"--data={image}", f"--jobs={max(workers)}"]
        expected = one_run.table_and_report(analyzer, folder, options, texts)
        base = median_seconds(lambda: one_run.table_and_report(analyzer, folder, options, texts),
                              arguments.runs)
        print(f"{'analyzer, ' + str(max(workers)) + ' searches':<28}{base:8.3f} s")

        def run(client):
            result = corpus.analyze(texts, image, client=client)
            result.write(table=folder / "table.tsv", report=folder / "report.txt")

        def checked(client):
            run(client)
            files = ((folder / "table.tsv").read_bytes(), (folder / "report.txt").read_bytes())
            assert files == expected, "the module's table or report differs from the analyzer's"

        def fresh(client):
            corpus._loaded.clear()  # this process loads the data again too
            if client is not None:
                client.restart()
            began = time.perf_counter()
            run(client)
            return time.perf_counter() - began

        checked(None)
        local = statistics.median(fresh(None) for _ in range(arguments.runs))
        print(f"{'module, this machine':<28}{local:8.3f} s  {base / local:5.2f}x the analyzer's")
        seconds = {}
        for count in workers:
            with distributed.LocalCluster(n_workers=count, threads_per_worker=1, processes=True,
                                          dashboard_address=None) as cluster, \
                    distributed.Client(cluster) as client:
                checked(client)
                seconds[count] = statistics.median(fresh(client) for _ in range(arguments.runs))
            scaling = seconds[workers[0]] * workers[0] / (seconds[count] * count)
            print(f"{'Dask, ' + str(count) + ' workers':<28}{seconds[count]:8.3f} s  "
                  f"{base / seconds[count]:5.2f}x the analyzer's  scaling {scaling:5.2f}")
        most = max(workers)
        print(f"overhead a text on {most} workers: "
              f"{(seconds[most] - base) / len(texts) * 1e3:.3f} ms")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
