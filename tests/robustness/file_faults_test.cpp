// Both programs as a user runs them, against files and devices that fail: a full disk, folders
// and files this user may not write, directories where files are wanted, and Ctrl-C in the
// middle of a run. Every byte on the console is compared, and the explanation on standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "tests/support/cp866.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::Cp866;
using testing_support::Execute;
using testing_support::FilesIn;
using testing_support::OpenWhenTheProgramReads;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

// What the analyzer says on the way to its text with the dictionary and rules below.
const std::string kLoaded = "n_slov=1\r\nOtsortir. slovarh.\r\nn_pravil=0\r\n";
// One entry, which the analyzer reports as n_slov=1 in kLoaded. The literal is UTF-8 here and
// becomes CP866 when WriteInputs stores it, so the two texts must change together.
const std::string kDictionary = "кот x cat\r\n";
// What out.txt holds after a whole run over "кот.": the word with its analysis, then the full stop
// carried over from the text. In CP866 each Cyrillic letter is one byte, so the first four bytes
// are "кот " with its blank, which the size limit test relies on.
const std::string kAnalyzed =
    Cp866("кот") + " ----------------\r\n" + Cp866(" -+++-   0 кот x......... cat\r\n.");

// The files both programs find in their folder: the analyzer's data and text, xlate's samples
// ("abc" to "xyz") and its input.
void WriteInputs(const TempDir& dir) {
  dir.Write("slovarh.txt", Cp866(kDictionary));
  // An empty file, not a missing one: the rules must open, and they give the n_pravil=0 of
  // kLoaded.
  dir.Write("pravila.txt", "");
  dir.Write("in.txt", Cp866("кот."));
  dir.Write("s1.xlt", "XLATE\r\none\r\n^$^\r\nabc");
  dir.Write("s2.xlt", "XLATE\r\ntwo\r\n^$^\r\nxyz");
  // The samples turn a, b and c into x, y and z and say nothing of d, so a whole conversion yields
  // "x-y-z-d\r\n". The d and the line end show that other bytes pass through.
  dir.Write("text.txt", "a-b-c-d\r\n");
}

// One run and all that is expected of it. The program and its arguments run in a fresh folder
// filled by WriteInputs; console and errors are compared byte for byte with standard output and
// standard error, so an empty errors means that nothing may be said there.
struct FaultCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  // Runs after WriteInputs, so it can replace or lock files that are already there. It may be null
  // only in tables whose loop tests it before the call.
  std::function<void(const TempDir&)> prepare;
  std::string console;
  int status;
  // Looks at the folder after the run. The size limit and blank name tests call it without a test
  // for null, so their cases must set it.
  std::function<void(const TempDir&)> verify;
  std::string errors = {};  // the explanation on standard error
};

// Runs the case's program in the test folder, after the words of a command that starts it as
// another user, if any, with a limit to the size of the files it writes, if any.
ProgramResult RunIn(const TempDir& dir, const FaultCase& c, const std::vector<std::string>& asUser,
                    size_t fileSizeLimit = 0) {
  // The program is put behind the user-changing words, and the first word of the result is what
  // gets executed. With no such words that is the program itself and nothing precedes its
  // arguments; with setpriv and its three options, setpriv is executed and the program's path
  // becomes its fourth argument, followed by the case's own.
  std::vector<std::string> command = asUser;
  command.push_back(c.program);
  ProgramRun run;
  run.arguments.assign(command.begin() + 1, command.end());
  run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
  run.directory = dir.Path();
  // Keeps xlate's run log inside the test folder, where the case of the unwritable log puts its
  // own log.txt.
  run.environment = {{"XLATE_RUN_LOG", dir.PathOf("log.txt")}};
  run.fileSizeLimit = fileSizeLimit;
  return Execute(command.front(), run);
}

// Knows the temporary file by its prefix alone. If xlate named it otherwise, the checks that none
// is left would pass without testing anything, and TemporaryFileAppears would wait out its time.
bool HoldsATemporaryFile(const std::string& folder) {
  for (const std::string& name : FilesIn(folder)) {
    if (name.starts_with(".xlate-")) return true;
  }
  return false;
}

// /dev/full can be opened but refuses each write with ENOSPC, so those cases must stop in a write
// and not in a create. A directory is the opposite: the system lets it be opened for reading, yet
// the stop expected is that of the open, before any output is made.
TEST(FileFaults, FullDisksAndDirectoriesWhereFilesAreWanted) {
  // In the code location, the segment tells the file and the offset the operation. Here 1002 is
  // outfile, 1003 the dictionary, 1004 the rules, 1005 the report and 1007 the word stream; 2003
  // is a sample, 2004 xlate's input and 2005 its output. Offset 0010 is an open, 0020 a create and
  // 0040 a write. So 1005:0040 is a failed write of the report.
  const FaultCase cases[] = {
      {"analyzer: outfile on a full disk",
       ANALYZER_PATH,
       {"in.txt", "/dev/full"},
       nullptr,
       kLoaded + "1\r\nRuntime error 101 at 1002:0040.\r\n",
       101,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("protokol.txt")) << "no report"; },
       "analyzer: /dev/full: No space left on device\n"},
      {"analyzer: the word stream on a full disk, written beside outfile by several searches",
       ANALYZER_PATH,
       {"--jobs=3", "--json=/dev/full", "in.txt", "out.txt"},
       nullptr,
       kLoaded + "1\r\nRuntime error 101 at 1007:0040.\r\n",
       101,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("protokol.txt")) << "no report"; },
       "analyzer: /dev/full: No space left on device\n"},
      {"analyzer: report on a full disk",
       ANALYZER_PATH,
       {"in.txt", "out.txt"},
       [](const TempDir& dir) {
         // The report goes to protokol.txt unless an option names another file, so a link leads it
         // to the full device. The explanation must still give the name the program used, not the
         // link's target.
         ASSERT_EQ(::symlink("/dev/full", dir.PathOf("protokol.txt").c_str()), 0);
       },
       kLoaded + "1\r\nRuntime error 101 at 1005:0040.\r\n",
       101,
       [](const TempDir& dir) { EXPECT_EQ(dir.Read("out.txt"), kAnalyzed) << "outfile complete"; },
       "analyzer: protokol.txt: No space left on device\n"},
      {"analyzer: the dictionary is a directory",
       ANALYZER_PATH,
       {"in.txt", "out.txt"},
       [](const TempDir& dir) {
         // WriteInputs has already made a regular file of this name, and a directory cannot be
         // created over it.
         std::filesystem::remove(dir.PathOf("slovarh.txt"));
         std::filesystem::create_directory(dir.PathOf("slovarh.txt"));
       },
       "Runtime error 005 at 1003:0010.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("out.txt")); },
       "analyzer: slovarh.txt: Is a directory\n"},
      {"analyzer: the rules are a directory",
       ANALYZER_PATH,
       {"in.txt", "out.txt"},
       [](const TempDir& dir) {
         // The console expected below lacks even the n_slov line: unreadable rules must stop the
         // run before it reports anything on the dictionary.
         std::filesystem::remove(dir.PathOf("pravila.txt"));
         std::filesystem::create_directory(dir.PathOf("pravila.txt"));
       },
       "Runtime error 005 at 1004:0010.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("out.txt")); },
       "analyzer: pravila.txt: Is a directory\n"},
      {"xlate: output on a full disk",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "/dev/full"},
       nullptr,
       "Runtime error 101 at 2005:0040.\r\n",
       101,
       nullptr,
       "xlate: /dev/full: No space left on device\n"},
      {"xlate: a sample is a directory",
       XLATE_PATH,
       {"-cn", "s1.xlt", "dir", "text.txt", "out.txt"},
       [](const TempDir& dir) { std::filesystem::create_directory(dir.PathOf("dir")); },
       "Runtime error 005 at 2003:0010.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("out.txt")); },
       "xlate: dir: Is a directory\n"},
      {"xlate: the input is a directory",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "dir", "out.txt"},
       [](const TempDir& dir) { std::filesystem::create_directory(dir.PathOf("dir")); },
       "Runtime error 005 at 2004:0010.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("out.txt")); },
       "xlate: dir: Is a directory\n"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteInputs(dir);
    if (c.prepare) c.prepare(dir);
    const ProgramResult run = RunIn(dir, c, {});
    EXPECT_EQ(run.output, c.console);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    if (c.verify) c.verify(dir);
  }
}

// A limit to the size of files is a full disk: the programs were killed without a word (status
// 153), and xlate left its temporary file behind.
TEST(FileFaults, AFileSizeLimitIsAFullDisk) {
  // With a limit of four bytes, a file written directly keeps the part that fitted: "кот " for the
  // analyzer, "x-y-" for xlate. The error is EFBIG and not ENOSPC, so the explanation differs
  // while the number stays 101.
  const FaultCase cases[] = {
      {"analyzer: outfile",
       ANALYZER_PATH,
       {"in.txt", "out.txt"},
       nullptr,
       kLoaded + "1\r\nRuntime error 101 at 1002:0040.\r\n",
       101,
       [](const TempDir& dir) { EXPECT_EQ(dir.Read("out.txt"), kAnalyzed.substr(0, 4)); },
       "analyzer: out.txt: File too large\n"},
      {"xlate: the output",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "out.txt"},
       nullptr,
       "Runtime error 101 at 2005:0040.\r\n",
       101,
       [](const TempDir& dir) { EXPECT_EQ(dir.Read("out.txt"), "x-y-"); },
       "xlate: out.txt: File too large\n"},
      {"xlate: in place",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "text.txt"},
       nullptr,
       "Runtime error 101 at 2005:0040.\r\n",
       101,
       [](const TempDir& dir) {
         // In place, the limit strikes the temporary file, so the original must keep all its nine
         // bytes and the temporary file must be gone.
         EXPECT_EQ(dir.Read("text.txt"), "a-b-c-d\r\n");
         EXPECT_FALSE(HoldsATemporaryFile(dir.Path()));
       },
       "xlate: text.txt: File too large\n"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteInputs(dir);
    const ProgramResult run = RunIn(dir, c, {}, 4);
    EXPECT_EQ(run.output, c.console);
    EXPECT_EQ(run.status, c.status);
    // Passing the limit raises SIGXFSZ, which kills a process by default. A signal of 0 shows that
    // the program outlived it and got the failure from its write, which is what lets it explain
    // itself and clean up.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.errors, c.errors);
    c.verify(dir);
  }
}

// A name with a blank is one argument: the analyzer once read "my" and wrote over "victim.txt".
TEST(FileFaults, ANameWithABlankNamesOneFile) {
  // Both halves of the name exist as files of their own. A program that split the name at the
  // blank would find something to read or overwrite, and the changed output or contents would show
  // it.
  const auto prepare = [](const TempDir& dir) {
    dir.Write("my victim.txt", Cp866("кот."));
    dir.Write("my", "other text");
    dir.Write("victim.txt", "kept");
  };
  const auto untouched = [](const TempDir& dir) {
    EXPECT_EQ(dir.Read("my"), "other text");
    EXPECT_EQ(dir.Read("victim.txt"), "kept");
  };
  const FaultCase cases[] = {
      {"analyzer: the text",
       ANALYZER_PATH,
       {"my victim.txt", "out.txt"},
       prepare,
       kLoaded + "1\r\n",
       0,
       [&](const TempDir& dir) {
         untouched(dir);
         EXPECT_EQ(dir.Read("out.txt"), kAnalyzed);
       }},
      {"xlate: the output",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "my victim.txt"},
       prepare,
       "",
       0,
       [&](const TempDir& dir) {
         untouched(dir);
         EXPECT_EQ(dir.Read("my victim.txt"), "x-y-z-d\r\n");
       }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteInputs(dir);
    c.prepare(dir);
    const ProgramResult run = RunIn(dir, c, {});
    EXPECT_EQ(run.output, c.console);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    c.verify(dir);
  }
}

// The words of a command that runs a program as a user who owns none of the test's files:
// setpriv to nobody for the superuser, none for anybody else; nothing when there is no way.
std::optional<std::vector<std::string>> AsAnotherUser(const TempDir& dir) {
  // The superuser passes over permission bits, so the locks below would stop nothing. Any other
  // user is held by them even on files of his own, hence the empty list, which makes RunIn start
  // the program directly.
  if (::geteuid() != 0) return std::vector<std::string>{};
  // Supplementary groups are dropped as well, since one kept from the superuser could still grant
  // access to the files.
  const std::vector<std::string> setpriv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups"};
  if (::access(setpriv.front().c_str(), X_OK) != 0) return std::nullopt;
  // nobody must reach the test folder, or every case would fail for that reason alone.
  ProgramRun probe;
  probe.arguments.assign(setpriv.begin() + 1, setpriv.end());
  // The probe reads in.txt as the new user, so the caller must have written the inputs and opened
  // the folder first, and must not have locked anything yet.
  probe.arguments.insert(probe.arguments.end(), {"/usr/bin/test", "-r", dir.PathOf("in.txt")});
  if (Execute(setpriv.front(), probe).status != 0) return std::nullopt;
  return setpriv;
}

TEST(FileFaults, FilesAndFoldersThisUserMayNotWrite) {
  // Sets the mode exactly, whatever the umask. The name "." stands for the test folder itself. A
  // failed assertion leaves only this lambda, not the test.
  const auto lock = [](const TempDir& dir, const std::string& name, mode_t mode) {
    ASSERT_EQ(::chmod(dir.PathOf(name).c_str(), mode), 0);
  };
  const FaultCase cases[] = {
      {"analyzer: outfile in a folder without write access",
       ANALYZER_PATH,
       {"in.txt", "locked/out.txt"},
       [&](const TempDir& dir) {
         std::filesystem::create_directory(dir.PathOf("locked"));
         // Mode 0555 still lets a user enter and list the folder, so only the making of the file
         // fails, at offset 0020. The console stops short of the "1" line seen when a write fails:
         // outfile must be refused before that line.
         lock(dir, "locked", 0555);
       },
       kLoaded + "Runtime error 005 at 1002:0020.\r\n",
       5,
       nullptr,
       "analyzer: locked/out.txt: Permission denied\n"},
      {"analyzer: the report in a current folder without write access",
       ANALYZER_PATH,
       {"in.txt", "open/out.txt"},
       [&](const TempDir& dir) {
         std::filesystem::create_directory(dir.PathOf("open"));
         // The run may be under another user, who needs this folder open to all to make outfile.
         // That leaves the report, made in the current folder, as the one output that is refused.
         lock(dir, "open", 0777);
         lock(dir, ".", 0555);
       },
       kLoaded + "Runtime error 005 at 1005:0020.\r\n",
       5,
       [](const TempDir& dir) {
         EXPECT_FALSE(dir.Exists("open/out.txt")) << "the report is checked before outfile is made";
       },
       "analyzer: protokol.txt: Permission denied\n"},
      {"analyzer: a word table in a folder without write access leaves outfile as it was",
       ANALYZER_PATH,
       {"--table=locked/t.tsv", "--report=open/report.txt", "in.txt", "out.txt"},
       [&](const TempDir& dir) {
         dir.Write("out.txt", "keep");
         // When the run is under nobody, outfile and the folder belong to someone else. Outfile is
         // therefore opened to all and the report sent to a folder open to all, so that the table
         // is the only obstacle. That "keep" survives shows that outfile is not emptied before the
         // table is known to be writable.
         lock(dir, "out.txt", 0666);
         std::filesystem::create_directory(dir.PathOf("open"));
         lock(dir, "open", 0777);
         std::filesystem::create_directory(dir.PathOf("locked"));
         lock(dir, "locked", 0555);
       },
       kLoaded + "Runtime error 005 at 1006:0020.\r\n",
       5,
       [](const TempDir& dir) {
         EXPECT_EQ(dir.Read("out.txt"), "keep");
         EXPECT_FALSE(dir.Exists("open/report.txt"));
       },
       "analyzer: locked/t.tsv: Permission denied\n"},
      {"analyzer: a word stream this user may not write leaves outfile as it was",
       ANALYZER_PATH,
       {"--json=s.json", "in.txt", "out.txt"},
       [&](const TempDir& dir) {
         dir.Write("out.txt", "keep");
         lock(dir, "out.txt", 0666);
         dir.Write("s.json", "old");
         // Nobody could not make protokol.txt in this folder either, so the stop at 1007 also
         // expects the stream to be refused before the report is.
         lock(dir, "s.json", 0444);
       },
       kLoaded + "Runtime error 005 at 1007:0020.\r\n",
       5,
       [](const TempDir& dir) {
         EXPECT_EQ(dir.Read("out.txt"), "keep");
         EXPECT_EQ(dir.Read("s.json"), "old");
       },
       "analyzer: s.json: Permission denied\n"},
      {"analyzer: a dictionary this user may not read",
       ANALYZER_PATH,
       {"in.txt", "out.txt"},
       [&](const TempDir& dir) {
         dir.Write("out.txt", "");
         lock(dir, "out.txt", 0666);
         // Mode 0200 takes reading from the owner too, so the case holds whether or not the user
         // is changed.
         lock(dir, "slovarh.txt", 0200);
       },
       "Runtime error 005 at 1003:0010.\r\n",
       5,
       nullptr,
       "analyzer: slovarh.txt: Permission denied\n"},
      {"xlate: output in a folder without write access",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "locked/out.txt"},
       [&](const TempDir& dir) {
         std::filesystem::create_directory(dir.PathOf("locked"));
         lock(dir, "locked", 0555);
       },
       "Runtime error 005 at 2005:0020.\r\n",
       5,
       nullptr,
       "xlate: locked/out.txt: Permission denied\n"},
      {"xlate: in place on a file this user may not write",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "text.txt"},
       [&](const TempDir& dir) { lock(dir, "text.txt", 0444); },
       "Runtime error 005 at 2005:0020.\r\n",
       5,
       [](const TempDir& dir) {
         // Renaming over a file needs write access to its folder, not to the file, so for the
         // file's owner a replacement would succeed here. The refusal expected shows that xlate
         // must honour the mode of the file itself.
         EXPECT_EQ(dir.Read("text.txt"), "a-b-c-d\r\n");
         EXPECT_FALSE(HoldsATemporaryFile(dir.Path()));
       },
       "xlate: text.txt: Permission denied\n"},
      {"xlate: in place in a folder without write access",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "text.txt"},
       [&](const TempDir& dir) {
         // The reverse of the case before: the file may be written but its folder may not, so
         // there is no place for the temporary file. The explanation still names the file being
         // converted.
         lock(dir, "text.txt", 0666);
         lock(dir, ".", 0555);
       },
       "Runtime error 005 at 2005:0020.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_EQ(dir.Read("text.txt"), "a-b-c-d\r\n"); },
       "xlate: text.txt: Permission denied\n"},
      {"xlate: a run log this user may not write is passed over",
       XLATE_PATH,
       {"-c", "s1.xlt", "s2.xlt", "text.txt", "open/out.txt"},
       [&](const TempDir& dir) {
         std::filesystem::create_directory(dir.PathOf("open"));
         lock(dir, "open", 0777);
         dir.Write("log.txt", "old\r\n");
         // Under the superuser the run is made as nobody, whom 0644 already refuses; a user who
         // owns the log is refused only once the owner's write bit is gone.
         lock(dir, "log.txt", ::geteuid() == 0 ? 0644 : 0444);
       },
       "",
       0,
       [&](const TempDir& dir) {
         EXPECT_EQ(dir.Read("log.txt"), "old\r\n");
         EXPECT_EQ(dir.Read("open/out.txt"), "x-y-z-d\r\n");
       }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteInputs(dir);
    // Lets other users into the folder, whatever mode it was made with. This must precede
    // AsAnotherUser, whose probe would otherwise fail and skip the test.
    lock(dir, ".", 0755);
    const auto asUser = AsAnotherUser(dir);
    if (!asUser) GTEST_SKIP() << "no way to run as a user without these permissions";
    if (c.prepare) c.prepare(dir);
    const ProgramResult run = RunIn(dir, c, *asUser);
    EXPECT_EQ(run.output, c.console);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.errors, c.errors);
    // Some cases lock the folder itself. Write access has to be back before the folder is cleared
    // away, since deleting the files in it needs that.
    lock(dir, ".", 0755);
    if (c.verify) c.verify(dir);
  }
}

// Waits, a bounded time, for a conversion in place to make its temporary file.
bool TemporaryFileAppears(const std::string& folder) {
  // At least 20 seconds in all, as 20000 waits of a millisecond. The look comes before each wait,
  // so a file already there costs no time.
  for (int waited = 0; waited < 20000; ++waited) {
    if (HoldsATemporaryFile(folder)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// SIGTERM and SIGHUP once left a temporary file of hundreds of megabytes behind.
TEST(FileFaults, CtrlCTermAndHangUpEndARunAtOnceWithoutAMessage) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    // An upper bound, not an exact text: the signal may arrive before all of it is written.
    std::string consoleBefore;  // what the console may show of the run before the signal
  };
  const Case cases[] = {
      {"analyzer reading its text", ANALYZER_PATH, {"pipe", "out.txt"}, kLoaded + "1\r\n"},
      {"analyzer with four searches",
       ANALYZER_PATH,
       {"--jobs=4", "pipe", "out.txt"},
       kLoaded + "1\r\n"},
      {"xlate converting", XLATE_PATH, {"-cn", "s1.xlt", "s2.xlt", "pipe", "out.txt"}, ""},
      {"xlate converting in place",
       XLATE_PATH,
       {"-cn", "s1.xlt", "s2.xlt", "text.txt", "text.txt"},
       ""},
  };
  for (const Case& c : cases) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
      const TempDir dir;
      WriteInputs(dir);
      // A FIFO as the input: the run is surely under way, and cannot end, until we close it.
      ASSERT_EQ(::mkfifo(dir.PathOf("pipe").c_str(), 0644), 0);
      // Only the last case names text.txt as its output; the others read the FIFO and are held by
      // it instead.
      const bool inPlace = c.arguments.back() == "text.txt";
      ProgramRun run;
      run.arguments = c.arguments;
      run.directory = dir.Path();
      if (inPlace) {
        // In place, the run waits with its temporary file: the hook tells of the first write, to
        // the temporary file, on a standard error that nobody reads yet.
        run.environment = {{"CPTOOLS_FAULT", "write:1:short"}};
        run.standardErrorFull = true;
      }
      // Called with the program's process number while it runs. The captured locals outlive the
      // call, as Execute returns within the same turn of the loop.
      run.whileRunning = [&](int pid) {
        if (inPlace) {
          ASSERT_TRUE(TemporaryFileAppears(dir.Path()));
          ::kill(pid, signal);
          return;
        }
        // Opening waits for the program to reach its input, so the signal cannot come while it is
        // still loading its data. A negative result means that it ended first.
        const int fd = OpenWhenTheProgramReads(dir.PathOf("pipe"), pid);
        ASSERT_GE(fd, 0) << "the program ended before reading its input";
        // Eight bytes in CP866, few enough for the FIFO to take whole. The signal is sent before
        // the descriptor is closed: closing first would end the input, and the run could finish
        // normally with status 0.
        const std::string text = Cp866("кот abc ");
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::kill(pid, signal);
        ::close(fd);
      };
      const ProgramResult result = Execute(c.program, run);
      // Ctrl-C has a number of its own, 255; the others follow the shell's custom of 128 plus the
      // signal, so SIGTERM gives 143 and SIGHUP 129. The zero signal below tells that the program
      // ended itself with that status and was not killed.
      EXPECT_EQ(result.status, signal == SIGINT ? 255 : 128 + signal);
      EXPECT_EQ(result.signal, 0);
      // The output must be a beginning of consoleBefore. If ten bytes came out, they are compared
      // with its first ten; anything beyond its end, such as a runtime error line, makes the two
      // differ. For xlate, where it is empty, nothing at all may be printed.
      EXPECT_EQ(c.consoleBefore.substr(0, result.output.size()), result.output) << "no message";
      EXPECT_FALSE(HoldsATemporaryFile(dir.Path()));
      // For the case in place, this shows that the interrupted conversion did not replace the
      // original.
      EXPECT_EQ(dir.Read("text.txt"), "a-b-c-d\r\n");
      struct stat info;
      ASSERT_EQ(::stat(dir.PathOf("pipe").c_str(), &info), 0);
      EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the input is left as it was";
    }
  }
}

}  // namespace
