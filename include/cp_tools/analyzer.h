// The analyzer as a library: a dictionary and a rule book loaded once, then words and texts
// analyzed against them, each word giving the dictionary entries its search reached.
//
// Loading reads and checks the data exactly as the analyzer program does and stops at the same
// lines with the same messages, thrown as AnalyzerError. Once loaded, an Analyzer is never
// changed: every const member may be called from several threads at once. Nothing is written
// anywhere unless AnalyzerOptions::console names a stream.
//
// What a caller gets wrong is refused, never read past: options out of their range, a path holding
// a NUL byte and usage counts made for another Analyzer with std::invalid_argument, any call of a
// moved-from Analyzer with std::logic_error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The names the shared object exports.
#ifndef CP_TOOLS_API
#define CP_TOOLS_API __attribute__((visibility("default")))
#endif

namespace cp_tools {

enum class Encoding { kCp866, kUtf8 };

// The bound on the forms of one word's search where none is given, the program's as well.
inline constexpr int64_t kDefaultMaxForms = 1000000;

struct AnalyzerOptions {
  // How the dictionary and the rule book are written.
  Encoding data = Encoding::kUtf8;
  // How the words and texts given are written, and every string given back. A CP866 text's
  // offsets and letters are its bytes; in a UTF-8 text a character that CP866 holds stands for
  // its letter, and every other character (or byte outside a well-formed one) ends a word, save
  // a stress mark, soft hyphen or zero-width (non-)joiner between two of its letters, which the
  // word's text holds and its letters do not, and a combining mark that makes и or е before it
  // й or ё.
  Encoding text = Encoding::kUtf8;
  // The forms one word's search may search, from 1, as the program's --max-forms; where one more
  // is due, the word's search ends with what it reached so far. A bound below 1 is refused.
  int64_t maxForms = kDefaultMaxForms;
  // A word whose search reaches no entry is given up to three guessed entries instead, as the
  // program's --guess gives them (docs/outputs.md tells how they are made): each an Analysis of
  // line 0 and note "guess", its class as guessed, no variant, and as its rules the one rule that
  // derived it from the word, none for the word itself. The load makes the table of the guesses.
  bool guess = false;
  // Where the lines the program writes on its console go: the counts of the loading ("n_slov=",
  // "Otsortir. slovarh.", "n_pravil="), remarks on the data files and the warnings of the
  // searches. None: they are dropped. Callers that search from several threads at once keep
  // their lines apart themselves. A call's lines are all written when it returns. A stream that
  // fails to take them (left not good() by a write, or throwing) ends the call with one
  // AnalyzerError, "console: the stream failed", and is given nothing more by that call; the
  // stream's own exception never leaves the call. A call that ends by another exception first
  // tells that one, the console's failure then untold.
  std::ostream* console = nullptr;
};

// One dictionary entry a word's search reached: the columns of the word table.
struct Analysis {
  std::string entry;        // the entry's word
  std::string classLetter;  // its class letter
  std::string note;
  int64_t line = 0;        // its line in the dictionary file, from 1; 0 for a guessed entry
  std::string variant;     // the word with one 'е' written 'ё' whose search reached it; empty for
                           // the word's own search
  std::vector<int> rules;  // the rules applied from the searched form to the entry, in order

  bool operator==(const Analysis&) const = default;
};

// A word of a text, with its analyses in the order the search first reached them.
struct Word {
  int64_t offset = 0;  // the byte offset of its first letter in the text as given
  std::string text;    // its letters as the text holds them, with the marks among them
  std::string word;    // lower-cased, as the analyzer writes it
  std::vector<Analysis> analyses;

  bool operator==(const Word&) const = default;
};

// A row of the word table: its cells as the program's --table writes them (a tab in a note
// stands as a blank there), but in the text's encoding, and its count and line as numbers. A word
// that reached no entry has one row, its entry's cells empty and its line 0, unless it was given
// guesses: then a row for each, as its Analysis gives it.
struct TableRow {
  int64_t count = 0;  // how many times the word stands in the text
  std::string word;   // lower-cased, as the analyzer writes it
  std::string entry;
  std::string classLetter;
  std::string note;
  int64_t line = 0;        // the entry's line in the dictionary file, from 1
  std::string variant;     // as in Analysis
  std::vector<int> rules;  // as in Analysis

  bool operator==(const TableRow&) const = default;
};

// A dictionary entry in the order of the file.
struct DictionaryEntry {
  std::string entry;
  std::string classLetter;
  std::string note;
  int64_t line = 0;

  bool operator==(const DictionaryEntry&) const = default;
};

// A stop of the loading or the search: what() is the program's own message ("slovarh.txt:
// stroka 3 - net 3 polej !!!"), or for a file that cannot be read the file's name and the
// system's words.
class CP_TOOLS_API AnalyzerError : public std::runtime_error {
 public:
  AnalyzerError(const std::string& message, int64_t line, std::string explanation);
  // A data file the system would not open: its path as given and the system's error (errno).
  AnalyzerError(const std::string& message, std::string explanation, int systemError,
                std::filesystem::path file);

  // The line of the data file the stop is at, from 1; 0 for a stop at no line.
  int64_t Line() const { return line_; }
  // What is wrong in plain words and what to do, where the program tells it.
  const std::string& Explanation() const { return explanation_; }
  // Where the system would not open a data file (FromFiles) or an image (FromImage): its error
  // number (errno), from 1, and the file's path as given; 0 and an empty path for every other
  // stop, the data's own.
  int SystemError() const { return systemError_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  int64_t line_;
  std::string explanation_;
  int systemError_ = 0;
  std::filesystem::path file_;
};

class Analyzer;

// What the search of a text counts, in a form that adds up: each distinct word once, in the order
// of its first appearance, with how many times it stands and the entries its search reached, the
// words analyzed and found, and how many search runs reached each entry. The tallies of the pieces
// of a text cut at line ends, merged in the text's order, are the tally of the whole text; those of
// several texts, merged in their order, the tally of the run over all of them that the program's
// word table and usage report count. An Analyzer makes one (TallyText), merges them (Merge) and
// writes the table and the report of one; Bytes() and FromBytes carry one between processes. A
// tally made with no word (default-constructed) merges as nothing.
class CP_TOOLS_API Tally {
 public:
  int64_t Words() const { return words_; }  // words analyzed
  int64_t Found() const { return found_; }  // of them, those that reached an entry
  // How many search runs reached each entry, one count for each in the order of
  // Analyzer::Entries(); empty for a tally made with no word.
  std::vector<int64_t> Hits() const;

  // Its bytes, in this machine's byte order.
  std::string Bytes() const;
  // The tally whose Bytes() these are, checked whole: std::invalid_argument for any others.
  static Tally FromBytes(std::string_view bytes);

 private:
  friend struct TallyParts;  // the library's own reading and making of one

  // Each distinct word as the program's word log keeps it, with its count in the tally in place
  // of the log's.
  std::vector<int64_t> numbers_;
  std::string letters_;
  // The entries of the dictionary it is made for, 0 for a tally made with no word; the entries
  // reached, by their place from 0, in order, and how many search runs reached each.
  int32_t entryCount_ = 0;
  std::vector<int32_t> reached_;
  std::vector<int64_t> reachedHits_;
  int64_t words_ = 0;
  int64_t found_ = 0;
};

// What a loaded Analyzer holds: the program's own tables, which this header does not show.
struct AnalyzerData;

// How many search runs reached each entry, as the usage report counts them: one count for each
// entry of the dictionary, in the order of Analyzer::Entries(). The searches given it add to it,
// from several threads at once if need be, no hit lost; Hits() is read once they have returned.
// It belongs to the load of the Analyzer it is made for, wherever that Analyzer is moved: the
// searches of any other refuse it with std::invalid_argument.
class CP_TOOLS_API UsageCounts {
 public:
  explicit UsageCounts(const Analyzer& analyzer);

  const std::vector<int64_t>& Hits() const { return hits_; }

 private:
  friend class Analyzer;
  // The counts a search of the data adds to: none without counts, and counts made for it only.
  static std::vector<int64_t>* HitsOf(UsageCounts* counts, const AnalyzerData& data);

  uint64_t load_;
  std::vector<int64_t> hits_;
};

// Runs of the search kept from one call to the next, for a caller that searches a long text a
// piece at a time: each piece's AnalyzeText given the same KeptRuns finds there the runs that the
// calls before it searched, as one call over the whole text would, instead of searching them
// again. Its store is bounded, sized for a text of `textBytes` in all (0: not known), and its
// pages are taken as it fills; several threads may search with it at once. It belongs to the load
// of the Analyzer it is made for, as UsageCounts does: the searches of any other refuse it with
// std::invalid_argument.
class CP_TOOLS_API KeptRuns {
 public:
  KeptRuns(const Analyzer& analyzer, size_t textBytes);
  KeptRuns(KeptRuns&&) noexcept;
  KeptRuns& operator=(KeptRuns&&) noexcept;
  ~KeptRuns();

 private:
  friend class Analyzer;
  struct Store;
  // The store a search of the data keeps its runs in: none without one, this one if made for it.
  static Store* StoreOf(KeptRuns* kept, const AnalyzerData& data);

  uint64_t load_;
  std::unique_ptr<Store> store_;
};

// A moved-from Analyzer holds no data: every call of it throws std::logic_error, until another
// Analyzer is moved into it.
class CP_TOOLS_API Analyzer {
 public:
  // Reads the dictionary and the rule book from files; messages name them by the paths given.
  // A path holding a NUL byte names no file: std::invalid_argument.
  static Analyzer FromFiles(const std::filesystem::path& dictionary,
                            const std::filesystem::path& rules,
                            const AnalyzerOptions& options = {});
  // Reads them from bytes; messages name them "slovarh.txt" and "pravila.txt".
  static Analyzer FromBytes(std::string_view dictionary, std::string_view rules,
                            const AnalyzerOptions& options = {});
  // Maps an image that `analyzer --prepare` wrote and reads the tables in it in place, after
  // checking it whole; the console gets the lines a load of its data files gives. The image holds
  // the data as it was read when prepared, so options.data has no say. A damaged or foreign image
  // stops with "<image>: ne obraz dannyh !!!", the explanation saying what is wrong; a file that
  // cannot be opened or read stops as FromFiles does for one. The image's file stays open and
  // mapped while the Analyzer lives, its pages shared with every process that maps it.
  static Analyzer FromImage(const std::filesystem::path& image,
                            const AnalyzerOptions& options = {});

  Analyzer(Analyzer&&) noexcept;
  Analyzer& operator=(Analyzer&&) noexcept;
  ~Analyzer();

  // The analyses of one word, its letters in any case; std::invalid_argument when `word` is not
  // exactly one word of the text's letters.
  std::vector<Analysis> Analyze(std::string_view word, UsageCounts* counts = nullptr) const;

  // Calls each(word) for every word of the text, in order; the Word given stands only until the
  // call returns.
  // With `kept`, the runs kept there are given again and the runs searched are kept there.
  void AnalyzeText(std::string_view text, const std::function<void(const Word&)>& each,
                   UsageCounts* counts = nullptr, KeptRuns* kept = nullptr) const;
  // Every word of the text, in order.
  std::vector<Word> AnalyzeText(std::string_view text, UsageCounts* counts = nullptr) const;

  // The word table of the text, as the program's --table writes it: UTF-8, LF line ends, its
  // heading line, then a row for each distinct word and entry, by count, highest first, then by
  // the word's first appearance.
  std::string WordTable(std::string_view text) const;
  // The rows of the same table in its order, each as it stands.
  std::vector<TableRow> TableRows(std::string_view text) const;

  // The tally of a text written in `encoding`, whatever AnalyzerOptions::text is: the program's
  // run over the text in that encoding counts the same. The Analyzer keeps the runs its tallies
  // searched (up to 24 MB, for the tallies of every thread), so that the tallies of many small
  // pieces search a common word once; what each gives is the same.
  Tally TallyText(std::string_view text, Encoding encoding) const;
  // The tallies merged in the order given, as the tally of their texts one after the other.
  // A tally whose counts are for another number of entries is refused with
  // std::invalid_argument, here and in the three calls below.
  Tally Merge(const std::vector<Tally>& inOrder) const;
  // The word table of the tally, bytes for bytes as WordTable writes it for its texts.
  std::string WordTable(const Tally& tally) const;
  // The rows of the same table, as TableRows gives them.
  std::vector<TableRow> TableRows(const Tally& tally) const;
  // The usage report of the tally, as the program's --report writes it for texts in `encoding`
  // (the entries' words and notes in it).
  std::string UsageReport(const Tally& tally, Encoding encoding) const;

  std::vector<DictionaryEntry> Entries() const;
  int EntryCount() const;
  int RuleCount() const;

  // Whether it gives guesses (AnalyzerOptions::guess).
  bool Guesses() const;

  // The image's path as given to FromImage, for one loaded from an image; null for one loaded
  // from files or bytes.
  const std::filesystem::path* ImagePath() const;

 private:
  friend class UsageCounts;
  friend class KeptRuns;
  explicit Analyzer(std::unique_ptr<const AnalyzerData> data);
  // The loaded data; std::logic_error once it is moved away.
  const AnalyzerData& Data() const;

  std::unique_ptr<const AnalyzerData> data_;
};

}  // namespace cp_tools
