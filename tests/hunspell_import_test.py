#!/usr/bin/env python3
"""scripts/import-hunspell on the fixture tests/fixtures/hunspell/fixture.{dic,aff}.

    python3 tests/hunspell_import_test.py files ANALYZER      the exact files and report, and
                                                              the .aff's directive parsers
    python3 tests/hunspell_import_test.py round-trip ANALYZER  the analyzer against hunspell
    python3 tests/hunspell_import_test.py lemmas ANALYZER      ru_RU with its supplement: the
                                                              lemmas of the 3,000 most frequent
                                                              forms of the bench corpus

The round trip expands the fixture with unmunch (hunspell-tools) into its word forms and runs
the analyzer on them with the imported files: every form must reach exactly the stems that
`hunspell -s` gives it, among them the stem it was made from. Without unmunch or hunspell it
exits with 77, which ctest shows as skipped; so do the lemmas without hunspell-ru.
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


SUPPLEMENT_FIXTURE = os.path.join(ROOT, "tests", "fixtures", "supplement")


class Supplement(unittest.TestCase):
    """The merge of a supplement, on a dictionary of its own (tests/fixtures/supplement)."""

    def imported(self, out, *options):
        run = import_into(out, "--supplement=" + os.path.join(SUPPLEMENT_FIXTURE, "lemmas"),
                          *options, base=os.path.join(SUPPLEMENT_FIXTURE, "base"))
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def test_each_listed_form_reaches_its_lemmas_first_and_the_rest_as_before(self):
        # (word, the entries it reaches in order): the supplement's lemmas first; a stem that is
        # only a form (эту, люди, нажми) is gone, with the forms its flags give (людей,
        # нажмите); a form that is a lemma as well (то, ком) comes back behind; кому reaches кто
        # before ком, which the dictionary's rules give it; кома, a stem of
        # its own that ком's flags also give, is not taken to кто, and the words the supplement
        # does not name reach what they reached without it.
        cases = [
            ("эту", ["этот"]), ("это", ["этот"]), ("этот", ["этот"]), ("то", ["тот", "то"]),
            ("тот", ["тот"]), ("люди", ["человек"]), ("людей", ["человек"]),
            ("человек", ["человек"]), ("человеку", ["человек"]), ("нажми", ["нажать"]),
            ("нажмите", ["нажать"]), ("нажать", ["нажать"]), ("ком", ["кто", "ком"]),
            ("кому", ["кто", "ком"]), ("кома", ["кома", "ком"]), ("стол", ["стол"]), ("столом", ["стол"]),
            ("кто", ["кто"]),
        ]
        words = [w for w, _ in cases]
        with tempfile.TemporaryDirectory() as out:
            self.imported(os.path.join(out, "with"))
            got = analyzer.first_entries(ANALYZER, os.path.join(out, "with"), words)
            self.assertEqual(import_into(os.path.join(out, "without"), "--no-supplement",
                                         base=os.path.join(SUPPLEMENT_FIXTURE, "base")).returncode, 0)
            before = analyzer.first_entries(ANALYZER, os.path.join(out, "without"), words)
        for word, expected in cases:
            self.assertEqual(got[word], expected, word)
        # Without the supplement эту and нажми reach themselves.
        self.assertEqual(before["эту"], ["эту"])
        self.assertEqual(before["нажмите"], ["нажми"])
        self.assertEqual(before["кому"], ["ком"])
        for word in ("кома", "стол", "столом", "человеку", "кто"):
            self.assertEqual(got[word], before[word], word)

    def test_the_merge_adds_and_removes_exactly_these_entries(self):
        folder = os.path.join(SUPPLEMENT_FIXTURE, "lemmas")
        result = hunspell_import.Import(os.path.join(SUPPLEMENT_FIXTURE, "base"), False, folder)
        letters = result.merge.letters
        self.assertEqual(list(letters), ["pronoun", "noun", "verb", "own"])
        added = {(w, [k for k, v in letters.items() if v == c][0]) for (w, c), _ in result.merge.added}
        self.assertEqual(added, {("этот", "pronoun"), ("тот", "pronoun"), ("кто", "pronoun"),
                                 ("человек", "noun"), ("нажать", "verb"), ("то", "own"),
                                 ("ком", "own")})
        removed = {key for key, _ in result.merge.removed}
        self.assertEqual(removed, {("эту", "x"), ("люди", "x"), ("люди", "O"), ("нажми", "x"),
                                   ("нажми", "I"), ("то", "x"), ("ком", "x")})
        # The note of a stem that comes back is its own; a lemma of the supplement names its line.
        notes = dict(result.merge.added)
        self.assertEqual(notes[("то", letters["own"])], "dic 8")
        self.assertEqual(notes[("этот", letters["pronoun"])], "sup 3")

    def test_the_dictionarys_rules_follow_the_supplements_as_they_were(self):
        with tempfile.TemporaryDirectory() as out:
            self.imported(os.path.join(out, "with"))
            import_into(os.path.join(out, "without"), "--no-supplement",
                        base=os.path.join(SUPPLEMENT_FIXTURE, "base"))
            rules = {}
            for kind in ("with", "without"):
                with open(os.path.join(out, kind, "pravila.txt"), encoding="cp866") as f:
                    rules[kind] = [l for l in f.read().splitlines() if not l.startswith(";")]
            merged = 11
            self.assertEqual(rules["with"][merged:], rules["without"])
            # The supplement's rules: the longest forms first, a form's lemmas in their order.
            self.assertEqual(rules["with"][:2], ["x......... *нажмите D......... *нажать .",
                                                 "x......... *людей C......... *человек ."])
            self.assertEqual(rules["with"][5:7], ["x......... *ком A......... *кто .",
                                                  "x......... *ком E......... *ком ."])

    def test_only_a_dictionary_named_ru_RU_takes_the_shipped_supplement_by_default(self):
        with tempfile.TemporaryDirectory() as out:
            for name in ("base", "ru_RU"):
                for ext in (".dic", ".aff"):
                    with open(os.path.join(SUPPLEMENT_FIXTURE, "base" + ext), "rb") as f, \
                            open(os.path.join(out, name + ext), "wb") as g:
                        g.write(f.read())
            plain = import_into(os.path.join(out, "a"), base=os.path.join(out, "base"))
            self.assertNotIn("supplement:", plain.stdout)
            # ru_RU's supplement names stems this dictionary lacks: the merge is tried, and a
            # lemma of order.txt that is no stem here stops it.
            named = import_into(os.path.join(out, "b"), base=os.path.join(out, "ru_RU"))
            self.assertEqual(named.returncode, 1)
            self.assertIn("supplement", named.stderr)
            left_out = import_into(os.path.join(out, "c"), "--no-supplement",
                                   base=os.path.join(out, "ru_RU"))
            self.assertEqual(left_out.returncode, 0, left_out.stderr)
            self.assertNotIn("supplement:", left_out.stdout)

    def test_a_malformed_supplement_stops_the_import_and_says_where(self):
        # (paradigms.txt, order.txt, what the message names)
        cases = [
            ("этот pronoun эту\n", "", "paradigms.txt line 1"),
            ("этот: эту\n", "", "paradigms.txt line 1"),
            ("этот pronoun: эту\nэтот pronoun: это\n", "", "the lemma этот again"),
            ("этот pronoun: эту2\n", "", "эту2"),
            ("этот pronoun: эту\n", "то тот\n", "order.txt line 1"),
            ("этот pronoun: эту\n", "то: стул\n", "то reaches стул"),
            ("этот pronoun: эту\n", "то:\n", "order.txt line 1"),
        ]
        for paradigms, order, said in cases:
            with self.subTest(said), tempfile.TemporaryDirectory() as work:
                for name, text in (("paradigms.txt", paradigms), ("order.txt", order)):
                    with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                        f.write(text)
                run = import_into(os.path.join(work, "out"), "--supplement=" + work,
                                  base=os.path.join(SUPPLEMENT_FIXTURE, "base"))
                self.assertEqual(run.returncode, 1)
                self.assertIn(said, run.stderr)
                self.assertFalse(os.path.exists(os.path.join(work, "out")))


LEMMA_TABLE = os.path.join(ROOT, "tests", "fixtures", "lemmas", "top3000.tsv")


def lemma_table():
    """(form, lemma, alternatives, why excluded) of the table of the 3,000 most frequent forms."""
    rows = []
    with open(LEMMA_TABLE, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("form\t"):
                continue
            form, lemma, alternatives, excluded = line.rstrip("\n").split("\t")
            rows.append((form, lemma, alternatives.split(), excluded))
    return rows


class Lemmas(unittest.TestCase):
    """ru_RU imported with its supplement: every form of the supplement reaches its lemmas first,
    in their order, and every form of the 3,000-form table its lemma (or an alternative the table
    gives) first; a form the table excludes does not, as the table says why."""

    def test_each_form_reaches_its_lemma_first(self):
        rows = lemma_table()
        self.assertEqual(len(rows), 3000)
        self.assertEqual(len({r[0] for r in rows}), 3000)
        supplement = hunspell_import.read_supplement(hunspell_import.SUPPLEMENT)
        words = sorted({r[0] for r in rows} | set(supplement.forms))
        with tempfile.TemporaryDirectory() as out:
            run = import_into(os.path.join(out, "with"), base=hunspell.SYSTEM_BASE)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("supplement:", run.stdout)
            self.assertEqual(import_into(os.path.join(out, "without"), "--no-supplement",
                                         base=hunspell.SYSTEM_BASE).returncode, 0)
            after = analyzer.first_entries(ANALYZER, os.path.join(out, "with"), words)
            before = analyzer.first_entries(ANALYZER, os.path.join(out, "without"), words)
        for form, lemmas in supplement.forms.items():
            self.assertEqual(after[form][:len(lemmas)], lemmas, form)
        figures = {}
        for name, got in (("without the supplement", before), ("with the supplement", after)):
            first = [got[f][:1] for f, _, _, _ in rows]
            figures[name] = (
                sum(1 for (f, l, a, x), e in zip(rows, first) if e == [l]),
                sum(1 for (f, l, a, x), e in zip(rows, first) if e and e[0] in [l] + a),
                sum(1 for (f, l, a, x) in rows if l in got[f] or set(a) & set(got[f])))
        for name, (lemma, either, among) in figures.items():
            print("%s: the first entry is the lemma for %d of 3000 forms, the lemma or an "
                  "alternative for %d; the lemma or an alternative is among the entries for %d"
                  % (name, lemma, either, among))
        excluded = 0
        for form, lemma, alternatives, why in rows:
            first = after[form][:1]
            if why:
                excluded += 1
                self.assertNotIn(lemma, first, "%s: excluded (%s), but it reaches %s first; "
                                 "take the exclusion out" % (form, why, lemma))
            else:
                self.assertIn(first[0] if first else None, [lemma] + alternatives,
                              "%s: reaches %s, not %s" % (form, after[form], lemma))
        print("%d forms excluded, each with its reason" % excluded)
        self.assertLess(excluded, 60)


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
    if len(sys.argv) != 3 or sys.argv[1] not in ("files", "round-trip", "lemmas"):
        print(__doc__, file=sys.stderr)
        return 2
    ANALYZER = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "round-trip":
        if not hunspell.have("unmunch", "hunspell"):
            print("skipped: the round trip needs unmunch (hunspell-tools) and hunspell; "
                  "bash scripts/install-deps test installs them")
            return SKIPPED
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(RoundTrip)
    elif sys.argv[1] == "lemmas":
        if not os.path.exists(hunspell.SYSTEM_BASE + ".dic"):
            print("skipped: the lemmas need hunspell's ru_RU (hunspell-ru); "
                  "bash scripts/install-deps test installs it")
            return SKIPPED
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Lemmas)
    else:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                                   for case in (Files, DirectiveParsers, Supplement))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
