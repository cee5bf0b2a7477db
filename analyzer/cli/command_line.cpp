#include "analyzer/cli/command_line.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/stops.h"

namespace analyzer {

namespace {

[[noreturn]] void RefuseOption(std::string_view word, std::string_view why) {
  common::OrderlyStop("neizw. opcija " + std::string(word) + " !!!",
                      std::string(word) + ": " + std::string(why));
}

// The value of an option "<name>N" that must be a whole number from 1; what it counts names it in
// the stop for any other value.
template <typename Number>
void ReadWholeNumberFrom1(std::string_view word, std::string_view name, std::string_view counted,
                          Number& number) {
  const std::string_view value = word.substr(name.size());
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error == std::errc::result_out_of_range) {
    RefuseOption(word, std::string(counted) + " is a whole number from 1 to " +
                           std::to_string(std::numeric_limits<Number>::max()));
  }
  if (value.empty() || value.front() == '-' || error != std::errc() ||
      end != value.data() + value.size() || number < 1) {
    RefuseOption(word, std::string(counted) + " is a whole number from 1");
  }
}

// The value of an option "<name>PATH": a file's name, which is never empty.
std::string_view ReadPath(std::string_view word, std::string_view name) {
  const std::string_view path = word.substr(name.size());
  if (path.empty()) RefuseOption(word, "a file's name must follow the \"=\"");
  return path;
}

// What the help gives after the usage text: one line for each option, within 80 columns.
std::string OptionsHelp() {
  return "  --utf8             read and write UTF-8 instead of CP866\r\n"
         "  --encoding=NAME    text in NAME: cp866, utf8, cp1251, koi8-r or iso-8859-5\r\n"
         "  --jobs=N           analyze N stretches at once (default: one per processor)\r\n"
         "  --max-forms=N      end a word's search after N forms (default: " +
         std::to_string(cp_tools::kDefaultMaxForms) +
         ")\r\n"
         "  --quiet            no progress lines and no lines about the data loaded\r\n"
         "  --stats            count the words analyzed, found and not found\r\n"
         "  --guess            guess entries for the words that reach none\r\n"
         "  --dictionary=PATH  read the dictionary from PATH, not slovarh.txt\r\n"
         "  --rules=PATH       read the rules from PATH, not pravila.txt\r\n"
         "  --prepare=IMAGE    check the data files and write their image to IMAGE, no text\r\n"
         "  --data=IMAGE       read the dictionary and the rules from their IMAGE\r\n"
         "  --report=PATH      write the usage report to PATH, not protokol.txt\r\n"
         "  --no-report        write no usage report\r\n"
         "  --table=PATH       write the word table (UTF-8, tab-separated) to PATH\r\n"
         "  --json=PATH        write the word stream (a JSON line a word) to PATH\r\n"
         "  --html=PATH        write the page (one HTML file: text, trees, table) to PATH\r\n"
         "  --outdir=DIR       analyze every word as an infile into DIR/<its name>, with one\r\n"
         "                     report, table, stream and page for them all\r\n"
         "  --debug            the debug mode, as a third word gives it\r\n"
         "  --help             write this help\r\n"
         "  --version          write the version\r\n"
         "  --                 end the options: later words are files or the debug word\r\n"
         "  -                  as infile: read standard input; as outfile or the PATH of\r\n"
         "                     --report, --table, --json or --html: write standard output";
}

[[noreturn]] void StopWithHelp() {
  common::OrderlyStop(std::string(kUsage) + "\r\n" + OptionsHelp(), {}, common::kSuccessStatus);
}

[[noreturn]] void StopWithVersion() {
  common::OrderlyStop("analyzer " CP_TOOLS_VERSION, {}, common::kSuccessStatus);
}

// The options that are a word alone, and those that name a file after their "=".
struct Switch {
  std::string_view word;
  bool CommandLine::*setting;
};
constexpr Switch kSwitches[] = {{"--quiet", &CommandLine::quiet},
                                {"--stats", &CommandLine::stats},
                                {"--guess", &CommandLine::guess},
                                {"--no-report", &CommandLine::noReport},
                                {"--debug", &CommandLine::debugMode}};
struct FileOption {
  std::string_view name;
  std::string_view CommandLine::*path;
};
constexpr FileOption kFileOptions[] = {{"--dictionary=", &CommandLine::dictionary},
                                       {"--rules=", &CommandLine::rules},
                                       {"--report=", &CommandLine::report},
                                       {"--table=", &CommandLine::table},
                                       {"--json=", &CommandLine::json},
                                       {"--html=", &CommandLine::html},
                                       {"--prepare=", &CommandLine::prepare},
                                       {"--data=", &CommandLine::data},
                                       {"--outdir=", &CommandLine::outdir}};

constexpr std::string_view kJobs = "--jobs=";
constexpr std::string_view kMaxForms = "--max-forms=";
constexpr std::string_view kEncoding = "--encoding=";

// Whether a word is the name of an option that takes a value, "<name>=", without its "=".
bool IsNameWithoutValue(std::string_view word, std::string_view name) {
  return word == name.substr(0, name.size() - 1);
}

// What to say of a word that is no option: how to give the value of an option that takes one,
// when the word is its name without the "=" (its value given as the next word, as other programs
// take it).
std::string NoSuchOption(std::string_view word) {
  std::string spelled;
  for (const FileOption& option : kFileOptions) {
    if (IsNameWithoutValue(word, option.name)) spelled = std::string(option.name) + "PATH";
  }
  for (const std::string_view name : {kJobs, kMaxForms}) {
    if (IsNameWithoutValue(word, name)) spelled = std::string(name) + "N";
  }
  if (IsNameWithoutValue(word, kEncoding)) spelled = std::string(kEncoding) + "NAME";
  if (spelled.empty()) return "there is no such option; analyzer --help lists them";
  return std::string(word) + " takes its value after an \"=\", in the same word: write " + spelled;
}

// "--utf8", the same as "--encoding=utf8", and "--encoding=NAME"; false for any other option.
bool ReadEncoding(std::string_view word, common::TextEncoding& encoding) {
  if (word == "--utf8") {
    encoding = common::TextEncoding::kUtf8;
    return true;
  }
  if (!word.starts_with(kEncoding)) return false;
  const std::optional<common::TextEncoding> named =
      common::EncodingNamed(word.substr(kEncoding.size()));
  if (!named) RefuseOption(word, "the encoding is cp866, utf8, cp1251, koi8-r or iso-8859-5");
  encoding = *named;
  return true;
}

void ReadOption(std::string_view word, CommandLine& line) {
  if (word == "--help") StopWithHelp();
  if (word == "--version") StopWithVersion();
  if (ReadEncoding(word, line.encoding)) return;
  for (const Switch& option : kSwitches) {
    if (word == option.word) {
      line.*option.setting = true;
      return;
    }
  }
  for (const FileOption& option : kFileOptions) {
    if (word.starts_with(option.name)) {
      line.*option.path = ReadPath(word, option.name);
      return;
    }
  }
  if (word.starts_with(kJobs)) {
    ReadWholeNumberFrom1(word, kJobs, "the number of jobs", line.jobs);
  } else if (word.starts_with(kMaxForms)) {
    ReadWholeNumberFrom1(word, kMaxForms, "the bound on a word's forms", line.maxForms);
  } else {
    RefuseOption(word, NoSuchOption(word));
  }
}

// "1 word", "2 words".
std::string Counted(int count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// The empty arguments, which count as no word, where there were any: " (1 empty argument was
// given and passed over)".
std::string PassedOverNote(int passedOver) {
  if (passedOver == 0) return {};
  return " (" + Counted(passedOver, "empty argument") + (passedOver == 1 ? " was" : " were") +
         " given and passed over)";
}

// What the words after the options should have been.
std::string UsageExplanation(int words, int passedOver) {
  return Counted(words, "word") +
         " given besides the options, where infile, outfile and an optional debug word are "
         "wanted" +
         PassedOverNote(passedOver) + "; analyzer --help shows the command line";
}

std::string OutdirUsageExplanation(int passedOver) {
  return "no infile given besides the options, where --outdir analyzes one or more" +
         PassedOverNote(passedOver) + "; analyzer --help shows the command line";
}

std::string PrepareUsageExplanation(int words) {
  return Counted(words, "word") +
         " given besides the options, where --prepare reads the data files alone and takes no "
         "infile or outfile";
}

// The image is mapped where it is read and takes the place of a whole file where it is written,
// which no standard stream can be.
void RefuseStandardStreamForImage(std::string_view option, std::string_view name) {
  if (!common::NamesStandardStream(name)) return;
  RefuseOption(std::string(option) + std::string(name),
               "the image is a file, which - (a standard stream) cannot be; name its file");
}

// The image read in place of the data files cannot be written, nor go with their names.
void RefuseOptionsBesideData(const CommandLine& line, std::string_view dataFileWord) {
  if (line.data.empty()) return;
  const std::string word = "--data=" + std::string(line.data);
  if (!line.prepare.empty()) {
    RefuseOption(word, "--prepare writes an image and --data reads one; give one of them");
  }
  if (!dataFileWord.empty()) {
    RefuseOption(word, "the image holds the dictionary and the rules in place of " +
                           std::string(dataFileWord) + "; give --data or the data files");
  }
}

}  // namespace

CommandLine ReadCommandLine(const common::Arguments& arguments) {
  if (arguments.AsksForHelp()) StopWithHelp();
  CommandLine line;
  std::vector<std::string_view> words;
  std::string_view dataFileWord;  // the last option that named a data file
  bool optionsEnded = false;
  for (int i = 1; i <= arguments.Count(); ++i) {
    const std::string_view word = arguments.Get(i);
    if (optionsEnded || !word.starts_with("--")) {
      words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else {
      ReadOption(word, line);
      if (word.starts_with("--dictionary=") || word.starts_with("--rules=")) dataFileWord = word;
    }
  }
  RefuseStandardStreamForImage("--prepare=", line.prepare);
  RefuseStandardStreamForImage("--data=", line.data);
  RefuseOptionsBesideData(line, dataFileWord);
  const int count = static_cast<int>(words.size());
  if (!line.prepare.empty()) {
    if (count != 0) common::OrderlyStop(kUsage, PrepareUsageExplanation(count));
    return line;
  }
  if (!line.outdir.empty()) {
    if (count == 0) common::OrderlyStop(kUsage, OutdirUsageExplanation(arguments.PassedOver()));
    line.infiles = std::move(words);
    line.infile = line.infiles.front();
    return line;
  }
  if (count < 2 || count > 3) {
    common::OrderlyStop(kUsage, UsageExplanation(count, arguments.PassedOver()));
  }
  line.infile = words[0];
  line.outfile = words[1];
  if (count == 3) {
    line.debugMode = true;
    line.debugWord = words[2];
  }
  return line;
}

}  // namespace analyzer
