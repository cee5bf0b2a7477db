"""cp_tools.corpus's command line on a real Dask cluster on 127.0.0.1: a scheduler and three
workers, each its own process; the table and the report against the analyzer's own run over the
same texts, byte for byte, then again with one worker killed while the pieces run. Every wait is
bounded and every process started here is stopped at the end, whatever happens. Exits 77 (a
skip) where Dask is missing."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import one_run

ANALYZER = os.environ["CP_TOOLS_ANALYZER"]
EXAMPLES = pathlib.Path(os.environ["CP_TOOLS_EXAMPLES"])
WORKERS = 3
# Many small pieces, so that the run lasts long enough to lose a worker in its middle.
PIECE_BYTES = 256
STARTUP_SECONDS = 60
RUN_SECONDS = 120


def skip_without_dask():
    try:
        import distributed  # noqa: F401
    except ImportError as missing:
        print(f"skipped: {missing} (bash scripts/install-deps cluster)")
        sys.exit(77)
    for command in ("dask-scheduler", "dask-worker"):
        if shutil.which(command) is None:
            print(f"skipped: {command} is not on PATH (bash scripts/install-deps cluster)")
            sys.exit(77)


class Processes:
    """The processes started here, each in a session of its own, so that one stops with what it
    started (a worker's nanny and the worker it runs)."""

    def __init__(self):
        self.started = []

    def start(self, command, log):
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.started.append(process)
        return process

    @staticmethod
    def kill(process, sig=signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass

    def stop_all(self):
        for process in self.started:
            self.kill(process, signal.SIGTERM)
        deadline = time.monotonic() + 10
        for process in self.started:
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                self.kill(process)
                process.wait(timeout=10)


def wait_for(what, ready, seconds):
    deadline = time.monotonic() + seconds
    while not ready():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {seconds} s")
        time.sleep(0.05)


def start_cluster(processes, folder):
    scheduler_file = folder / "scheduler.json"
    log = open(folder / "cluster.log", "ab")
    processes.start(["dask-scheduler", "--host", "127.0.0.1", "--port", "0",
                     "--dashboard-address", "127.0.0.1:0", "--scheduler-file",
                     str(scheduler_file)], log)
    wait_for("the scheduler's address", scheduler_file.exists, STARTUP_SECONDS)
    wait_for("the scheduler's address", lambda: scheduler_file.stat().st_size > 0,
             STARTUP_SECONDS)
    address = json.loads(scheduler_file.read_text())["address"]
    workers = [processes.start(["dask-worker", address, "--host", "127.0.0.1", "--nworkers", "1",
                                "--nthreads", "1", "--dashboard-address", "127.0.0.1:0",
                                "--local-directory", str(folder / f"worker{k}"),
                                "--name", f"worker{k}"], log)
               for k in range(WORKERS)]
    return address, workers


def corpus_command(address, image, folder, texts, name):
    return [sys.executable, "-m", "cp_tools.corpus", f"--scheduler={address}", f"--data={image}",
            f"--table={folder / (name + '.tsv')}", f"--report={folder / (name + '.txt')}",
            f"--piece-bytes={PIECE_BYTES}", *map(str, texts)]


def outputs(folder, name):
    return (folder / (name + ".tsv")).read_bytes(), (folder / (name + ".txt")).read_bytes()


def pieces_done(client):
    """The pieces the scheduler holds the tallies of, and all it was given."""
    def count(dask_scheduler):
        states = [task.state for key, task in dask_scheduler.tasks.items()
                  if str(key).startswith("tally_piece")]
        return sum(state == "memory" for state in states), len(states)
    return client.run_on_scheduler(count)


def run_with_a_worker_killed(client, processes, workers, command, log):
    run = processes.start(command, log)
    wait_for("pieces done", lambda: run.poll() is not None or pieces_done(client)[0] >= 20,
             RUN_SECONDS)
    done, given = pieces_done(client)
    assert run.poll() is None and done < given, \
        f"the run ended before a worker could be killed ({done} of {given} pieces done)"
    processes.kill(workers[0])
    workers[0].wait(timeout=10)
    wait_for("the run", lambda: run.poll() is not None, RUN_SECONDS)
    assert run.returncode == 0, f"status {run.returncode}"
    print(f"a worker killed with {done} of {given} pieces done")
    wait_for("the killed worker's loss",
             lambda: len(client.scheduler_info()["workers"]) == WORKERS - 1, RUN_SECONDS)


def main():
    skip_without_dask()
    import distributed

    folder = pathlib.Path(tempfile.mkdtemp(prefix="cp-tools-cluster-"))
    processes = Processes()
    client = None
    try:
        image = folder / "data.img"
        subprocess.run([ANALYZER, f"--dictionary={EXAMPLES / 'slovarh.txt'}",
                        f"--rules={EXAMPLES / 'pravila.txt'}", f"--prepare={image}"],
                       check=True, capture_output=True, timeout=RUN_SECONDS)
        lines = (EXAMPLES / "text.txt").read_bytes().splitlines(keepends=True)
        texts = one_run.texts_from(lines, folder, 8, 20)
        expected = one_run.table_and_report(ANALYZER, folder, [f"--data={image}"], texts)

        address, workers = start_cluster(processes, folder)
        client = distributed.Client(address, timeout=STARTUP_SECONDS, set_as_default=False)
        client.wait_for_workers(WORKERS, timeout=STARTUP_SECONDS)

        whole = subprocess.run(corpus_command(address, image, folder, texts, "whole"),
                               capture_output=True, text=True, timeout=RUN_SECONDS)
        assert whole.returncode == 0, whole.stderr
        assert outputs(folder, "whole") == expected, "the cluster's table or report differs"

        with open(folder / "killed.log", "ab") as log:
            run_with_a_worker_killed(client, processes, workers,
                                     corpus_command(address, image, folder, texts, "killed"), log)
        assert outputs(folder, "killed") == expected, \
            "the table or report with a worker killed differs"
        print("the cluster's table and report are the analyzer's, with and without a worker lost")
    except BaseException:
        for log in ("cluster.log", "killed.log"):
            if (folder / log).exists():
                sys.stderr.write((folder / log).read_text(errors="replace")[-4000:])
        raise
    finally:
        if client is not None:
            client.close(timeout=10)
        processes.stop_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
