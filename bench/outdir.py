#!/usr/bin/env python3
"""Many texts in one run beside one run per text: the corpus cut at line ends into texts, then
`analyzer --outdir` over all of them against a run of the analyzer for each, one after another
with every processor each and side by side with one processor each, from the image of the
imported data.

    python3 bench/outdir.py CORPUS DATA_DIR [--texts N] [--rounds R] [--analyzer PATH]

DATA_DIR holds slovarh.txt and pravila.txt (the imported dictionary); their image is prepared
first. The commands run interleaved, one run of each in turn for R rounds (hyperfine, one run a
command a round, on a shared machine), with and without the usage report; the medians, the
speed-up and the load average before and after are printed.
"""
import argparse
import json
import os
import shlex
import shutil
import statistics
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cut(corpus, count, folder):
    """The corpus in `count` texts of about one size, each ending at a line end."""
    with open(corpus, "rb") as f:
        data = f.read()
    size, at, names = len(data) // count, 0, []
    for i in range(count):
        end = len(data) if i == count - 1 else data.index(b"\n", max(at, (i + 1) * size)) + 1
        name = os.path.join(folder, f"t{i:04d}.txt")
        with open(name, "wb") as f:
            f.write(data[at:end])
        names.append(name)
        at = end
    return names


def timed(command):
    """One run's wall time, in seconds, by hyperfine."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "--runs", "1", "--style", "none", "--export-json", out.name,
                        command], check=True, stdout=subprocess.DEVNULL)
        return json.load(open(out.name))["results"][0]["median"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("data")
    parser.add_argument("--texts", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--analyzer", default=os.path.join(ROOT, "build", "analyzer"))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="outdir-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        texts = os.path.join(work, "texts")
        os.mkdir(texts)
        names = cut(args.corpus, args.texts, texts)
        # A copy, which a build while the benchmark runs leaves alone.
        analyzer = shutil.copy(args.analyzer, os.path.join(work, "analyzer"))
        image = os.path.join(work, "ru.img")
        subprocess.run([analyzer, "--quiet", "--prepare=" + image,
                        "--dictionary=" + os.path.join(args.data, "slovarh.txt"),
                        "--rules=" + os.path.join(args.data, "pravila.txt")], check=True)
        series, each = os.path.join(work, "series"), os.path.join(work, "each")
        os.mkdir(series)
        os.mkdir(each)
        run = f"{shlex.quote(analyzer)} --quiet --data={shlex.quote(image)}"
        listed = " ".join(shlex.quote(n) for n in names)
        cases = {}
        for label, report in (("--no-report", "--no-report"),
                              ("report", "--report=" + shlex.quote(os.path.join(work, "p.txt")))):
            cases[label] = {
                "--outdir": f"{run} {report} --outdir={shlex.quote(series)} {listed} > /dev/null",
                "one run per text": f"cd {shlex.quote(texts)} && for f in *.txt; do {run} {report}"
                                    f" \"$f\" {shlex.quote(each)}/\"$f\" > /dev/null; done",
                # As many one-search runs at once as there are processors, their reports written
                # over one another, as a shell loop sent to the background would write them.
                "a run per text, one per processor": (
                    f"cd {shlex.quote(texts)} && ls *.txt | xargs -P {os.cpu_count()} -I F sh -c"
                    f" '{run} --jobs=1 {report} F {shlex.quote(each)}/F > /dev/null'"),
            }
        load_before = os.getloadavg()
        times = {(label, name): [] for label, commands in cases.items() for name in commands}
        for _ in range(args.rounds):
            for label, commands in cases.items():
                for name, command in commands.items():
                    times[(label, name)].append(timed(command))
        load_after = os.getloadavg()
        same = all(open(os.path.join(series, os.path.basename(n)), "rb").read() ==
                   open(os.path.join(each, os.path.basename(n)), "rb").read() for n in names)
        print(f"{len(names)} texts of {os.path.getsize(args.corpus)} bytes in all, "
              f"{os.cpu_count()} processors; outfiles the same both ways: {same}")
        print(f"load average before {load_before[0]:.2f}, after {load_after[0]:.2f}")
        print("| report | command | median (s) | runs (s) | --outdir faster |")
        print("|---|---|---|---|---|")
        for (label, name), runs in times.items():
            median = statistics.median(runs)
            faster = median / statistics.median(times[(label, "--outdir")])
            listed = ", ".join(f"{t:.3f}" for t in runs)
            print(f"| {label} | {name} | {median:.3f} | {listed} | {faster:.1f}x |")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
