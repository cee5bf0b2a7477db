#!/usr/bin/env python3
"""scripts/import-hunspell on the fixture tests/fixtures/hunspell/fixture.{dic,aff}.

    python3 tests/hunspell_import_test.py files ANALYZER      the exact files and report, and
                                                              the .aff's directive parsers
    python3 tests/hunspell_import_test.py round-trip ANALYZER  the analyzer against hunspell

The round trip expands the fixture with unmunch (hunspell-tools) into its word forms and runs
the analyzer on them with the imported files: every form must reach exactly the stems that
`hunspell -s` gives it, among them the stem it was made from. Without unmunch or hunspell it
exits with 77, which ctest shows as skipped.
"""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from cptools import analyzer, hunspell, hunspell_import  # noqa: E402

FIXTURE = os.path.join(ROOT, "tests", "fixtures", "hunspell")
BASE = os.path.join(FIXTURE, "fixture")
IMPORTER = os.path.join(ROOT, "scripts", "import-hunspell")
ANALYZER = None
SKIPPED = 77
LETTERS = set(analyzer.LETTERS)
# Words that are no form of the fixture, or only nearly: hunspell takes none of them, and the
# analyzer must reach nothing either (a stem of the strip alone, a negated class, a condition
# that fails, a prefix without a stem, a prefix before a suffix the stem does not take).
PROBES = ["ума", "е", "у", "мамаы", "книгы", "музейа", "музейом", "столы", "столя",
          "нове", "полю", "по", "полял", "не", "некниги", "нестол", "неправд", "правдаы"]


def import_into(folder, *options, base=BASE, importer=IMPORTER, analyzer="given"):
    """Runs the importer; analyzer: the one the environment names (the one under test when
    "given"; None: no variable at all)."""
    env = {k: v for k, v in os.environ.items() if k != hunspell_import.ANALYZER_VARIABLE}
    if analyzer is not None:
        env[hunspell_import.ANALYZER_VARIABLE] = ANALYZER if analyzer == "given" else analyzer
    return subprocess.run([sys.executable, importer, *options, folder, base],
                          capture_output=True, text=True, env=env)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Files(unittest.TestCase):
    def test_the_fixture_gives_exactly_the_expected_files_and_report(self):
        with tempfile.TemporaryDirectory() as out:
            run = import_into(out)
            self.assertEqual(run.returncode, 0, run.stderr)
            for name in ("slovarh.txt", "pravila.txt"):
                with open(os.path.join(out, name), "rb") as got, \
                        open(os.path.join(FIXTURE, name), "rb") as expected:
                    self.assertEqual(got.read(), expected.read(), name)
            with open(os.path.join(FIXTURE, "report.txt"), encoding="utf-8") as f:
                expected = f.read().splitlines()
            # The first line names the folders of this run.
            self.assertEqual(run.stdout.splitlines()[1:], expected[1:])

    def test_utf8_files_are_the_cp866_files_in_utf8(self):
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(import_into(os.path.join(out, "a")).returncode, 0)
            self.assertEqual(import_into(os.path.join(out, "b"), "--utf8").returncode, 0)
            for name in ("slovarh.txt", "pravila.txt"):
                with open(os.path.join(out, "a", name), "rb") as a, open(os.path.join(out, "b", name), "rb") as b:
                    self.assertEqual(a.read().decode("cp866").encode("utf-8"), b.read(), name)

    def test_the_image_is_the_one_the_analyzer_prepares_from_the_files(self):
        for options in ([], ["--utf8"], ["--all-rules"]):
            with self.subTest(options), tempfile.TemporaryDirectory() as work:
                out = os.path.join(work, "out")
                run = import_into(out, *options)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertIn("image " + os.path.join(out, "ru.img"), run.stdout.splitlines()[0])
                utf8 = ["--utf8"] if "--utf8" in options else []
                prepared = subprocess.run(
                    [ANALYZER, *utf8, "--dictionary=" + os.path.join(out, "slovarh.txt"),
                     "--rules=" + os.path.join(out, "pravila.txt"),
                     "--prepare=" + os.path.join(work, "ru.img")], capture_output=True)
                self.assertEqual(prepared.returncode, 0, prepared.stdout)
                self.assertEqual(read(os.path.join(out, "ru.img")), read(os.path.join(work, "ru.img")))

    def test_the_analyzer_is_the_one_given_then_the_environments_then_the_builds(self):
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, "scripts")
            shutil.copytree(os.path.dirname(IMPORTER), copy,
                            ignore=shutil.ignore_patterns("__pycache__"))
            importer = os.path.join(copy, "import-hunspell")
            # A copy away from any build and installation, with no analyzer named: the two
            # files, no image, and how to make it.
            out = os.path.join(work, "none")
            run = import_into(out, importer=importer, analyzer=None)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["pravila.txt", "slovarh.txt"])
            self.assertIn("no image was made", run.stderr)
            self.assertIn("--prepare=" + os.path.join(out, "ru.img"), run.stderr)
            self.assertNotIn("image", run.stdout)
            # One in the environment that is not there counts as none.
            run = import_into(os.path.join(work, "gone"), importer=importer,
                              analyzer=os.path.join(work, "no-analyzer"))
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("no image was made", run.stderr)
            # The environment's; then --analyzer over it.
            run = import_into(os.path.join(work, "env"), importer=importer)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertTrue(os.path.exists(os.path.join(work, "env", "ru.img")))
            run = import_into(os.path.join(work, "given"), "--analyzer=" + ANALYZER,
                              importer=importer, analyzer=os.path.join(work, "no-analyzer"))
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertTrue(os.path.exists(os.path.join(work, "given", "ru.img")))
            # The build's beside the source tree's scripts.
            os.makedirs(os.path.join(work, "build"))
            shutil.copy(ANALYZER, os.path.join(work, "build", "analyzer"))
            run = import_into(os.path.join(work, "built"), importer=importer, analyzer=None)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(read(os.path.join(work, "built", "ru.img")),
                             read(os.path.join(work, "env", "ru.img")))

    def test_an_analyzer_given_that_cannot_prepare_the_image_stops_the_import(self):
        with tempfile.TemporaryDirectory() as work:
            missing = os.path.join(work, "no-analyzer")
            run = import_into(os.path.join(work, "out"), "--analyzer=" + missing)
            self.assertEqual(run.returncode, 1)
            self.assertIn(missing + ": No such file or directory", run.stderr)
            failing = os.path.join(work, "failing")
            with open(failing, "w") as f:
                f.write("#!/bin/sh\necho cannot write it\nexit 3\n")
            os.chmod(failing, 0o755)
            run = import_into(os.path.join(work, "out"), "--analyzer=" + failing)
            self.assertEqual(run.returncode, 1)
            self.assertIn("cannot write it", run.stderr)
            self.assertIn("stopped with status 3; no image was made", run.stderr)

    def test_all_rules_adds_rules_and_keeps_the_order_of_the_rest(self):
        with tempfile.TemporaryDirectory() as out:
            import_into(os.path.join(out, "few"))
            import_into(os.path.join(out, "all"), "--all-rules")
            rules = {}
            for kind in ("few", "all"):
                with open(os.path.join(out, kind, "pravila.txt"), encoding="cp866") as f:
                    rules[kind] = [l for l in f.read().splitlines() if not l.startswith(";")]
            self.assertGreater(len(rules["all"]), len(rules["few"]))
            kept = [r for r in rules["all"] if r in set(rules["few"])]
            self.assertEqual(kept, rules["few"])

    def test_what_cannot_be_read_stops_the_import_and_writes_nothing(self):
        cases = [
            ("FLAG long\nSFX Aa Y 1\nSFX Aa 0 ы .\n", "стол/Aa\n", 1, "FLAG long"),
            ("FLAG num\nSFX 1 Y 1\nSFX 1 0 ы .\n", "стол/1\n", 1, "FLAG num"),
            ("AF 1\nAF A\nSFX A Y 1\nSFX A 0 ы .\n", "стол/1\n", 1, "AF"),
            ("SET NO-SUCH-CODE\n", "стол\n", 1, "NO-SUCH-CODE"),
        ]
        for aff, dic, status, said in cases:
            with self.subTest(said), tempfile.TemporaryDirectory() as work:
                base = os.path.join(work, "d")
                with open(base + ".aff", "w", encoding="utf-8") as f:
                    f.write(aff)
                with open(base + ".dic", "w", encoding="utf-8") as f:
                    f.write("1\n" + dic)
                run = import_into(os.path.join(work, "out"), base=base)
                self.assertEqual(run.returncode, status)
                self.assertIn(said, run.stderr)
                self.assertFalse(os.path.exists(os.path.join(work, "out")))
        run = import_into("/nonexistent-folder", base=os.path.join(FIXTURE, "missing"))
        self.assertEqual(run.returncode, 1)
        self.assertIn("missing.aff", run.stderr)
        run = subprocess.run([sys.executable, IMPORTER, "--unknown", "out"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage", run.stderr)

    def test_a_prefix_stem_that_the_slot_cannot_tell_apart_is_reported(self):
        # по- before ля only: the stem ля is the whole word поля, but лю (which the condition
        # turns down) would come in through the same slot.
        with tempfile.TemporaryDirectory() as work:
            base = os.path.join(work, "d")
            with open(base + ".aff", "w", encoding="utf-8") as f:
                f.write("SET UTF-8\nPFX S N 1\nPFX S 0 по ля\n")
            with open(base + ".dic", "w", encoding="utf-8") as f:
                f.write("2\nля/S\nлю/S\n")
            run = import_into(os.path.join(work, "out"), base=base)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("1 PFX forms whose stem is the strip and the condition's letters alone", run.stdout)
            with open(os.path.join(work, "out", "pravila.txt"), encoding="cp866") as f:
                self.assertEqual([l for l in f.read().splitlines() if not l.startswith(";")], [])


    def test_without_the_system_dictionary_it_says_what_to_install(self):
        with tempfile.TemporaryDirectory() as work, \
                mock.patch.object(hunspell_import, "SYSTEM_BASE", os.path.join(work, "ru_RU")), \
                contextlib.redirect_stderr(io.StringIO()) as said:
            self.assertEqual(hunspell_import.main([os.path.join(work, "out")]), 1)
            self.assertIn("install-deps hunspell", said.getvalue())
            self.assertEqual(os.listdir(work), [])


def parsed(aff):
    report = hunspell_import.Report()
    return hunspell_import.parse_aff(aff, report), report.counts


class DirectiveParsers(unittest.TestCase):
    def test_affix_lines_give_their_strip_affix_and_condition(self):
        # (the class's lines after its header, [(strip, affix, condition)])
        cases = [
            ("SFX A а ы [^гк]а", [("а", "ы", [LETTERS - {"г", "к"}, {"а"}])]),
            ("SFX A ый 0 [нв]ый", [("ый", "", [{"н", "в"}, {"ы"}, {"й"}])]),
            ("SFX A 0 ом", [("", "ом", [])]),
            ("SFX A Й Я Й", [("й", "я", [{"й"}])]),
            ("SFX A 0 а/BC .", [("", "а", [])]),
            ("SFX A ть л .ть\nSFX A ть ла .ть", [("ть", "л", [LETTERS, {"т"}, {"ь"}]),
                                                 ("ть", "ла", [LETTERS, {"т"}, {"ь"}])]),
        ]
        for lines, expected in cases:
            with self.subTest(lines):
                count = lines.count("\n") + 1
                aff, _ = parsed("SFX A Y %d\n%s\n" % (count, lines))
                got = [(l.strip, l.affix, l.condition) for l in aff.classes["A"].lines]
                self.assertEqual(got, expected)
        # The rule book's comment quotes the line as written, line number included.
        aff, _ = parsed("# nouns\nSFX A Y 1\nSFX A Й Я/B\n")
        line = aff.classes["A"].lines[0]
        self.assertEqual((line.number, line.text), (3, "SFX A Й Я/B ."))

    def test_a_malformed_line_is_reported_and_gives_no_affix_line(self):
        # (.aff, the reason reported, the affix lines kept)
        cases = [
            ("SFX A Y 1\nSFX A а ы [аб\n", "SFX lines with a malformed condition", []),
            ("SFX A Y 1\nSFX A а ы а]\n", "SFX lines with a malformed condition", []),
            ("SFX A Y 1\nSFX A а\n", "SFX lines with fewer than four fields", []),
            ("PFX A Y\n", "PFX lines with fewer than four fields", []),
            ("SFX A Y x\nSFX A 0 ы .\n", "SFX headers without a count", []),
            # A line beyond the header's count is read as a header of its own.
            ("SFX A Y 1\nSFX A 0 ы .\nSFX A 0 а .\n", "SFX headers without a count", ["SFX A 0 ы ."]),
            ("SFX A Y 1\nSFX A 0 ы .\nPFX A Y 1\nPFX A 0 не .\n",
             "PFX lines of a flag that is already a SFX class", ["SFX A 0 ы ."]),
        ]
        for aff, reason, kept in cases:
            with self.subTest(aff):
                got, report = parsed(aff)
                self.assertIn(reason, report)
                self.assertEqual([l.text for c in got.classes.values() for l in c.lines], kept)

    def test_flag_directives_name_their_flag_and_the_rest_are_reported(self):
        aff, report = parsed("NEEDAFFIX !\nFORBIDDENWORD ?\nKEEPCASE k\nCOMPOUNDMIN 3\n"
                             "CHECKCOMPOUNDDUP\nFOO 1\nSET UTF-8\nFLAG UTF-8\n")
        self.assertEqual(aff.special, {"!": "NEEDAFFIX", "?": "FORBIDDENWORD", "k": "KEEPCASE"})
        self.assertEqual(report, {
            "directive KEEPCASE (the analyzer lower-cases every word)": 1,
            "directive COMPOUNDMIN (no compounds)": 1,
            "directive CHECKCOMPOUNDDUP (no compounds)": 1,
            "directive FOO (unknown to the importer)": 1,
        })


class RoundTrip(unittest.TestCase):
    def test_every_form_reaches_exactly_the_stems_hunspell_gives(self):
        with open(BASE + ".dic", encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f.readlines()[1:] if l.strip()]
        by_line = hunspell.unmunch_by_stem(lines, BASE + ".aff")
        words = sorted({w.lower() for forms in by_line.values() for w in forms} | set(PROBES))
        words = [w for w in words if set(w) <= LETTERS and len(w) <= 25]
        with tempfile.TemporaryDirectory() as data:
            self.assertEqual(import_into(data).returncode, 0)
            got = analyzer.reached(ANALYZER, data, words)
        stems = hunspell.stems([v for w in words for v in analyzer.variants(w)], BASE)
        expected = {w: set().union(*(stems[v] for v in analyzer.variants(w))) for w in words}
        for w in words:
            self.assertEqual(got[w], expected[w], w)
        for w in PROBES:
            self.assertEqual(got[w], set(), w)
        # Every form goes back to the stem it was made from, but for the stem of NEEDAFFIX (not a
        # word by itself) and the forms of the FORBIDDENWORD stem.
        made = 0
        for line, forms in by_line.items():
            stem = line.split("/")[0].lower()
            for form in (f.lower() for f in forms):
                if form in got and stem != "плохое" and not (form == stem and line.endswith("!")):
                    made += 1
                    self.assertIn(stem, got[form], form)
        self.assertGreater(made, 40)


def main():
    global ANALYZER
    if len(sys.argv) != 3 or sys.argv[1] not in ("files", "round-trip"):
        print(__doc__, file=sys.stderr)
        return 2
    ANALYZER = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "round-trip":
        if not hunspell.have("unmunch", "hunspell"):
            print("skipped: the round trip needs unmunch (hunspell-tools) and hunspell; "
                  "bash scripts/install-deps test installs them")
            return SKIPPED
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(RoundTrip)
    else:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                                   for case in (Files, DirectiveParsers))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
