#include "xlate/xlate.h"

#include <unistd.h>

#include <string>

#include "common/files.h"
#include "common/program.h"
#include "common/stops.h"
#include "xlate/conversion.h"
#include "xlate/run_log.h"
#include "xlate/segments.h"
#include "xlate/table_display.h"

namespace xlate {

namespace {

std::string CountExplanation(int count) {
  return "5 arguments are wanted: keys, examp1, examp2, infile and outfile; " +
         std::to_string(count) + (count == 1 ? " was" : " were") +
         " given (a name with blanks is one argument)";
}

// The characters after the "-" that are none of the keys c, d and n, each once, in their order.
std::string LettersThatAreNoKeys(std::string_view argument) {
  std::string letters;
  // The argument must not be empty, or substr throws; RunXlate has tested for the leading "-"
  // before. "-cxdx" yields "x".
  for (const char letter : argument.substr(1)) {
    if (std::string_view("cdn").find(letter) == std::string_view::npos &&
        letters.find(letter) == std::string::npos) {
      letters += letter;
    }
  }
  return letters;
}

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string QuotedList(std::string_view letters) {
  std::string listed;
  for (size_t i = 0; i < letters.size(); ++i) {
    // With three letters, the second is preceded by a comma and the third by "and".
    if (i > 0) listed += i + 1 == letters.size() ? " and " : ", ";
    listed.append("'").append(1, letters[i]).append("'");
  }
  return listed;
}

// Such letters do nothing, as ever; the run goes on after one line that says so.
void NoteLettersThatAreNoKeys(std::string_view argument) {
  const std::string letters = LettersThatAreNoKeys(argument);
  if (letters.empty()) return;
  common::TellStandardError(
      "xlate", std::string(argument) + ": " + QuotedList(letters) +
                   (letters.size() == 1 ? " is not a key and is" : " are not keys and are") +
                   " passed over; the keys are c, d and n");
}

// Whether the output is the file a name stands for; standard output by the file it is open on.
bool OutputIsFile(std::string_view outfile, std::string_view name) {
  return common::NamesStandardStream(outfile) ? common::StreamIsFile(STDOUT_FILENO, name)
                                              : common::SameFile(outfile, name);
}

// Converting over a sample would destroy it: the run stops before anything is written.
void RefuseASampleAsOutput(std::string_view outfile, const TablesFromFiles& built) {
  for (const std::string& sample : {built.samplePath1, built.samplePath2}) {
    if (OutputIsFile(outfile, sample)) {
      common::OrderlyStop("outfile = " + sample + " !!!",
                          sample +
                              ": outfile is this sample, which the conversion would "
                              "overwrite; give another outfile");
    }
  }
}

// Standard output open on the input's own file would write it as it is read, and where it
// appends, the input would never end: the run stops before anything is written. Named as
// outfile, such a file is converted in place.
void RefuseTheInputAsStandardOutput(std::string_view infile, std::string_view outfile) {
  if (!common::NamesStandardStream(outfile)) return;
  const bool same = common::NamesStandardStream(infile)
                        ? common::StreamsAreOneFile(STDIN_FILENO, STDOUT_FILENO)
                        : common::StreamIsFile(STDOUT_FILENO, infile);
  if (!same) return;
  common::OrderlyStop("outfile = " + std::string(infile) + " !!!",
                      std::string(infile) +
                          ": standard output is this input's file, which the conversion would "
                          "write as it reads it; name the file as outfile to convert it in place");
}

// The wait after the display reads a line of standard input, the keyboard.
void WaitForEnterAtTheKeyboard(common::ByteSink& console) {
  common::InFile keyboard(kKeyboardSegment);
  keyboard.Adopt(STDIN_FILENO, common::kStandardInput);
  WaitForEnter(console, keyboard);
}

}  // namespace

// "/opt/bin/xlate" gives "/opt/bin/", and "/x" gives "/". Names shorter than two characters are
// handled apart because size() - 2 would wrap around. In "a/" the only separator is the last
// character, so the run stops.
std::string ProgramDirectory(std::string_view programPath) {
  // From the next-to-last character back to the first; the last is not examined.
  const size_t separator = programPath.size() < 2
                               ? std::string_view::npos
                               : programPath.find_last_of("\\/", programPath.size() - 2);
  if (separator == std::string_view::npos) {
    common::OrderlyStop("ProgName: s=" + std::string(programPath) + " - !!!",
                        std::string(programPath) +
                            ": the program's path names no folder to look for the samples in; "
                            "give the c key to take them from the current folder");
  }
  // The separator is kept so that callers can append a name directly.
  return std::string(programPath.substr(0, separator + 1));
}

std::string InstalledSamplePath(std::string_view programDirectory, std::string_view name) {
  return std::string(programDirectory).append(kInstalledSamples).append(name);
}

void RunXlate(const common::Arguments& arguments, common::OutFile& console) {
  if (arguments.AsksForHelp()) common::OrderlyStop(kUsage, {}, common::kSuccessStatus);
  if (arguments.Count() != 5) common::OrderlyStop(kUsage, CountExplanation(arguments.Count()));
  const std::string_view infile = arguments.Get(4), outfile = arguments.Get(5);
  // Standard output then holds the converted bytes alone.
  if (common::NamesStandardStream(outfile)) console.TurnToStandardError();

  // The record comes before any other test of argument 1.
  if (arguments.Get(1).find('n') == std::string_view::npos) {
    WriteRunRecord(arguments);
  }

  const KeyString keys(arguments.Get(1));
  if (keys.IsEmpty() || keys.At(1) != '-') {
    common::OrderlyStop(kNoDash, std::string(arguments.Get(1)) +
                                     ": the keys come first and begin with '-', as in -c or -cn");
  }
  NoteLettersThatAreNoKeys(arguments.Get(1));
  const bool debugMode = keys.Find('d') != 0;
  const bool currentDirectory = keys.Find('c') != 0;
  const std::string sampleDirectory =
      currentDirectory ? std::string() : ProgramDirectory(arguments.Get(0));
  const auto locate = [&](std::string_view name) {
    return SampleLocation{
        sampleDirectory + std::string(name),
        currentDirectory ? std::string() : InstalledSamplePath(sampleDirectory, name)};
  };

  const TablesFromFiles built =
      BuildTables(locate(arguments.Get(2)), locate(arguments.Get(3)), debugMode);
  RefuseASampleAsOutput(outfile, built);
  RefuseTheInputAsStandardOutput(infile, outfile);
  if (debugMode) {
    ShowTables(console, built.tables);
    // Where standard input is the text to convert, there is no keyboard to wait on.
    if (!common::NamesStandardStream(infile)) WaitForEnterAtTheKeyboard(console);
  }
  ConvertFile(infile, outfile, built.tables.forward);
}

}  // namespace xlate
