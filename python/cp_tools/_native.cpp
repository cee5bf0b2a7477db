// The Python module's native part: the library's Analyzer for str in and out. A text is handed
// over as CP866 a batch at a time and searched with the interpreter's lock released; its words
// come back through an iterator that searches the next batch when the words of one are taken, the
// analyses of a word made once for every appearance of it in a batch. The results are the
// package's named tuples, which it hands over as it is imported.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp_tools/analyzer.h"

namespace py = pybind11;

namespace pybind11::detail {

// An Analyzer given from Python is a loaded one. An object that Analyzer.__new__ alone made, its
// __init__ never run, holds no Analyzer, and the generic caster would give its raw storage as one.
template <>
class type_caster<cp_tools::Analyzer> : public type_caster_base<cp_tools::Analyzer> {
 public:
  bool load(handle src, bool convert) {
    if (isinstance<cp_tools::Analyzer>(src) && !HoldsOne(src)) {
      throw type_error(
          "cp_tools.Analyzer not loaded: make it with Analyzer(dictionary, rules) or "
          "Analyzer.from_bytes(dictionary, rules), not with __new__ alone");
    }
    return type_caster_base::load(src, convert);
  }

 private:
  static bool HoldsOne(handle src) {
    const auto* analyzerType = get_type_info(typeid(cp_tools::Analyzer));
    return reinterpret_cast<instance*>(src.ptr())
        ->get_value_and_holder(analyzerType)
        .holder_constructed();
  }
};

}  // namespace pybind11::detail

namespace {

// The named tuples of the cp_tools package, Word, Analysis and TableRow, which it hands over as
// it is imported: made here as a tuple of theirs is made, without calling their __new__.
struct NamedTupleType {
  const char* name;
  Py_ssize_t fields;
  PyTypeObject* type = nullptr;
};
NamedTupleType wordType{"Word", 4}, analysisType{"Analysis", 6}, rowType{"TableRow", 8};

void UseType(NamedTupleType& into, const py::handle given) {
  if (!PyType_Check(given.ptr()) ||
      !PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(given.ptr()), &PyTuple_Type) ||
      py::len(given.attr("_fields")) != static_cast<size_t>(into.fields)) {
    throw py::type_error(std::string("cp_tools: ") + into.name + " is a named tuple of " +
                         std::to_string(into.fields) + " fields");
  }
  Py_XDECREF(reinterpret_cast<PyObject*>(into.type));
  into.type = reinterpret_cast<PyTypeObject*>(given.inc_ref().ptr());
}

// The analyzer reads and gives CP866, whose table is Python's codec of that name: a str goes in
// with each character CP866 lacks as "?", a non-letter as the character was, so that the
// characters keep their places and the offsets count characters.
constexpr char kNotInCp866 = '?';
std::array<char, 0x10000> cp866Of;     // of every character below U+10000, made with the module
std::array<Py_UCS2, 256> characterOf;  // of every CP866 byte: all of them are below U+10000

void MakeCp866Tables() {
  cp866Of.fill(kNotInCp866);
  for (int byte = 0; byte < 256; ++byte) {
    const char bytes[] = {static_cast<char>(byte)};
    const py::object character =
        py::reinterpret_steal<py::object>(PyUnicode_Decode(bytes, 1, "cp866", nullptr));
    if (!character) throw py::error_already_set();
    const Py_UCS4 code = PyUnicode_READ_CHAR(character.ptr(), 0);
    cp866Of[code] = static_cast<char>(byte);
    characterOf[byte] = static_cast<Py_UCS2>(code);
  }
}

template <typename Character>
void Encode(const void* data, size_t begin, std::string& into) {
  const auto* characters = static_cast<const Character*>(data) + begin;
  for (char& byte : into) {
    const uint32_t character = *characters++;
    byte = character < cp866Of.size() ? cp866Of[character] : kNotInCp866;
  }
}

// The characters [begin, end) of a str, into a buffer; reads the str alone, so that it may run
// with the GIL released while the str is held.
void Cp866Of(PyObject* text, size_t begin, size_t end, std::string& into) {
  into.resize(end - begin);
  const void* const data = PyUnicode_DATA(text);
  switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
      Encode<Py_UCS1>(data, begin, into);
      break;
    case PyUnicode_2BYTE_KIND:
      Encode<Py_UCS2>(data, begin, into);
      break;
    default:
      Encode<Py_UCS4>(data, begin, into);
  }
}

std::string Cp866Of(const py::str& text) {
  std::string cp866;
  Cp866Of(text.ptr(), 0, static_cast<size_t>(PyUnicode_GET_LENGTH(text.ptr())), cp866);
  return cp866;
}

// Through the table rather than the codec, whose lookup by name costs more than the decoding of
// a word.
py::str StrOfCp866(std::string_view cp866) {
  thread_local std::vector<Py_UCS2> characters;
  characters.resize(cp866.size());
  for (size_t i = 0; i < cp866.size(); ++i) {
    characters[i] = characterOf[static_cast<unsigned char>(cp866[i])];
  }
  PyObject* decoded = PyUnicode_FromKindAndData(PyUnicode_2BYTE_KIND, characters.data(),
                                                static_cast<Py_ssize_t>(characters.size()));
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

// A new named tuple of the type with the items, whose references it takes.
py::object NamedTuple(const NamedTupleType& of, std::initializer_list<PyObject*> items) {
  PyObject* made = of.type == nullptr ? nullptr : of.type->tp_alloc(of.type, of.fields);
  if (made == nullptr) {
    for (PyObject* item : items) Py_XDECREF(item);
    if (of.type == nullptr) {
      throw std::logic_error("cp_tools._native used without the cp_tools package");
    }
    throw py::error_already_set();
  }
  Py_ssize_t i = 0;
  for (PyObject* item : items) PyTuple_SET_ITEM(made, i++, item);
  return py::reinterpret_steal<py::object>(made);
}

py::object ToPython(const cp_tools::Analysis& analysis) {
  return NamedTuple(
      analysisType,
      {StrOfCp866(analysis.entry).release().ptr(), StrOfCp866(analysis.classLetter).release().ptr(),
       StrOfCp866(analysis.note).release().ptr(), py::int_(analysis.line).release().ptr(),
       StrOfCp866(analysis.variant).release().ptr(),
       py::tuple(py::cast(analysis.rules)).release().ptr()});
}

template <typename Sequence>
Sequence ToPython(const std::vector<cp_tools::Analysis>& analyses) {
  Sequence sequence(analyses.size());
  for (size_t i = 0; i < analyses.size(); ++i) sequence[i] = ToPython(analyses[i]);
  return sequence;
}

// Numbers distinct strings in the order they are first met: an open table of their hashes and
// numbers beside the strings, so that a string met again costs one probe, not a walk of a node
// map's buckets (which cost as much as the search of the word itself). Cleared, it keeps its
// strings' storage for the strings it numbers next.
class Numbering {
 public:
  // The string's number, and whether it is new (then it is kept).
  uint32_t Of(std::string_view key, bool& isNew) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const uint64_t hash = std::hash<std::string_view>{}(key);
    for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      Slot& at = slots_[slot];
      if (at.number == kEmpty) {
        at = {hash, count_};
        if (count_ == strings_.size()) strings_.emplace_back();
        strings_[count_++].assign(key);
        isNew = true;
        return at.number;
      }
      if (at.hash == hash && strings_[at.number] == key) {
        isNew = false;
        return at.number;
      }
    }
  }

  const std::string& operator[](uint32_t number) const { return strings_[number]; }
  uint32_t Count() const { return count_; }
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint64_t hash = 0;
    uint32_t number = kEmpty;
  };

  void Grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<size_t>(1024, 2 * slots_.size())));
    for (const Slot& slot : old) {
      if (slot.number == kEmpty) continue;
      size_t at = slot.hash & (slots_.size() - 1);
      while (slots_[at].number != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }

  std::vector<std::string> strings_;
  uint32_t count_ = 0;
  std::vector<Slot> slots_;
};

// The words of one batch of a text as the search gave them, kept in C++ until they are made
// Python's: each distinct word of the batch (as it stands, and lower-cased with its analyses)
// once. The same letters always make the same word, so a word is known by its letters as they
// stand. Cleared for the next batch, it keeps its storage.
class BatchResults {
 public:
  struct Token {
    int64_t offset;  // in the batch
    uint32_t text;   // the distinct letters
    uint32_t word;   // the distinct word
  };

  void Add(const cp_tools::Word& found) {
    bool isNew = false;
    const uint32_t text = texts_.Of(found.text, isNew);
    if (isNew) {
      wordOfText_.resize(texts_.Count());
      wordOfText_[text] = words_.Of(found.word, isNew);
      if (isNew) {
        if (analyses_.size() < words_.Count()) analyses_.emplace_back();
        analyses_[wordOfText_[text]] = found.analyses;
      }
    }
    tokens_.push_back({found.offset, text, wordOfText_[text]});
  }

  void Clear() {
    tokens_.clear();
    texts_.Clear();
    words_.Clear();
  }

  const std::vector<Token>& Tokens() const { return tokens_; }
  const Numbering& Texts() const { return texts_; }
  const Numbering& Words() const { return words_; }
  const std::vector<cp_tools::Analysis>& AnalysesOf(uint32_t word) const { return analyses_[word]; }

 private:
  std::vector<Token> tokens_;
  Numbering texts_, words_;
  std::vector<uint32_t> wordOfText_;
  std::vector<std::vector<cp_tools::Analysis>> analyses_;  // of each distinct word
};

// The words of a text, searched a batch of its characters at a time as Python asks for them,
// the GIL released while a batch is encoded and searched: a long text costs the memory of a
// batch and of the runs kept from batch to batch (a bounded store, which grows with the text's
// vocabulary), and its first words come before the rest is searched. A batch ends where a word
// ends: its last word, which may go on past the batch, waits for the next one, grown for a word
// that fills it. Python gets a batch's words a list of a few thousand at a time, each distinct
// text, word and tuple of analyses made once and shared by every appearance in the batch.
class TextWords {
 public:
  TextWords(py::object analyzer, py::str text)
      : analyzerObject_(std::move(analyzer)),
        analyzer_(analyzerObject_.cast<const cp_tools::Analyzer&>()),
        text_(std::move(text)),
        length_(static_cast<size_t>(PyUnicode_GET_LENGTH(text_.ptr()))),
        kept_(analyzer_, length_) {}

  // The next words, or none at the end. Refuses a call made while another one searches, as a
  // generator refuses to run twice at once.
  py::list Next() {
    if (busy_) throw py::value_error("cp_tools: the words of a text are already being searched");
    while (given_ == results_.Tokens().size() && next_ < length_) SearchNextBatch();
    const size_t count = std::min(kListWords, results_.Tokens().size() - given_);
    py::list words(count);
    for (size_t i = 0; i < count; ++i) {
      const BatchResults::Token& token = results_.Tokens()[given_++];
      words[i] = NamedTuple(wordType,
                            {PyLong_FromLongLong(static_cast<int64_t>(batchStart_) + token.offset),
                             Text(token.text), Word(token.word), Analyses(token.word)});
    }
    return words;
  }

 private:
  static constexpr size_t kBatch = size_t{1} << 16;  // characters
  static constexpr size_t kListWords = 4096;

  void SearchNextBatch() {
    const size_t start = next_;
    {
      busy_ = true;
      const struct Done {
        bool& busy;
        ~Done() { busy = false; }
      } done{busy_};
      py::gil_scoped_release unlocked;
      for (size_t size = kBatch; !Search(std::min(length_, next_ + size));) size *= 2;
    }
    batchStart_ = start;
    given_ = 0;
    texts_.assign(results_.Texts().Count(), py::object());
    words_.assign(results_.Words().Count(), py::object());
    analyses_.assign(results_.Words().Count(), py::object());
  }

  // Searches the characters from next_ to end; false when one word fills them and goes on.
  bool Search(size_t end) {
    const bool atTextEnd = end == length_;
    Cp866Of(text_.ptr(), next_, end, cp866_);
    results_.Clear();
    size_t searched = cp866_.size();
    const auto each = [&](const cp_tools::Word& found) {
      const size_t wordEnd = static_cast<size_t>(found.offset) + found.text.size();
      if (!atTextEnd && wordEnd == cp866_.size()) {
        searched = static_cast<size_t>(found.offset);
      } else {
        results_.Add(found);
      }
    };
    analyzer_.AnalyzeText(cp866_, each, nullptr, &kept_);
    if (searched == 0) return false;
    next_ += searched;
    return true;
  }

  // New references to the shared objects, each made on first use.
  PyObject* Text(uint32_t text) {
    if (!texts_[text]) texts_[text] = StrOfCp866(results_.Texts()[text]);
    return texts_[text].inc_ref().ptr();
  }
  PyObject* Word(uint32_t word) {
    if (!words_[word]) words_[word] = StrOfCp866(results_.Words()[word]);
    return words_[word].inc_ref().ptr();
  }
  PyObject* Analyses(uint32_t word) {
    if (!analyses_[word]) analyses_[word] = ToPython<py::tuple>(results_.AnalysesOf(word));
    return analyses_[word].inc_ref().ptr();
  }

  py::object analyzerObject_;  // holds the Analyzer while its words are searched
  const cp_tools::Analyzer& analyzer_;
  const py::str text_;
  const size_t length_;
  // The runs every batch searched, for the batches after it: the text searched a batch at a
  // time searches each distinct run once, as one search of the whole text does.
  cp_tools::KeptRuns kept_;
  size_t next_ = 0;        // the first character not searched yet
  size_t batchStart_ = 0;  // the first character of the batch searched last
  size_t given_ = 0;       // the batch's words given so far
  bool busy_ = false;
  std::string cp866_;
  BatchResults results_;
  std::vector<py::object> texts_, words_, analyses_;
};

// A row of the word table: count and line as numbers (the line None where the word reached
// nothing, 0 for a guess), the rules as a tuple of numbers.
py::object ToPython(const cp_tools::TableRow& row) {
  return NamedTuple(
      rowType,
      {py::int_(row.count).release().ptr(), StrOfCp866(row.word).release().ptr(),
       StrOfCp866(row.entry).release().ptr(), StrOfCp866(row.classLetter).release().ptr(),
       StrOfCp866(row.note).release().ptr(),
       (row.entry.empty() ? py::object(py::none()) : py::int_(row.line)).release().ptr(),
       StrOfCp866(row.variant).release().ptr(), py::tuple(py::cast(row.rules)).release().ptr()});
}

// The rows that `make` gives, made with the GIL released, as a list of TableRow.
template <typename Make>
py::list TableOf(Make make) {
  std::vector<cp_tools::TableRow> rows;
  {
    py::gil_scoped_release unlocked;
    rows = make();
  }
  py::list table(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) table[i] = ToPython(rows[i]);
  return table;
}

// A file's path given as str, bytes or os.PathLike, taken as open() takes it: ValueError for one
// holding a NUL, which names no file, TypeError for an object of another kind.
std::filesystem::path PathOf(const py::handle given) {
  PyObject* converted = nullptr;
  if (PyUnicode_FSConverter(given.ptr(), &converted) == 0) throw py::error_already_set();
  return std::string(py::reinterpret_steal<py::bytes>(converted));
}

// The OSError open() raises for a file the system would not open (FileNotFoundError,
// PermissionError, IsADirectoryError...), with the system's error number and words and the path
// as os.fspath gives it.
[[noreturn]] void RaiseOSError(int systemError, const py::handle path) {
  const py::object filename = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
  if (!filename) throw py::error_already_set();
  errno = systemError;
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, filename.ptr());
  throw py::error_already_set();
}

cp_tools::Analyzer Load(const py::object& dictionary, const py::object& rules,
                        const cp_tools::AnalyzerOptions& options) {
  const std::filesystem::path dictionaryPath = PathOf(dictionary), rulesPath = PathOf(rules);
  try {
    py::gil_scoped_release unlocked;
    return cp_tools::Analyzer::FromFiles(dictionaryPath, rulesPath, options);
  } catch (const cp_tools::AnalyzerError& stop) {
    if (stop.SystemError() == 0) throw;
    RaiseOSError(stop.SystemError(), stop.File() == dictionaryPath ? dictionary : rules);
  }
}

cp_tools::Encoding EncodingOf(bool utf8) {
  return utf8 ? cp_tools::Encoding::kUtf8 : cp_tools::Encoding::kCp866;
}

cp_tools::AnalyzerOptions OptionsFor(bool utf8, bool guess) {
  return {.data = EncodingOf(utf8), .text = cp_tools::Encoding::kCp866, .guess = guess};
}

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The native part of cp_tools; use the cp_tools package.";

  static py::exception<cp_tools::AnalyzerError> error(module, "AnalyzerError");
  error.attr("__module__") = "cp_tools";
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const cp_tools::AnalyzerError& stop) {
      py::object raised = py::reinterpret_borrow<py::object>(error)(stop.what());
      raised.attr("message") = py::str(stop.what());
      raised.attr("line") = stop.Line();
      raised.attr("explanation") = py::str(stop.Explanation());
      PyErr_SetObject(error.ptr(), raised.ptr());
    }
  });

  MakeCp866Tables();
  module.attr("__version__") = CP_TOOLS_VERSION;
  module.def(
      "_use_types",
      [](const py::handle word, const py::handle analysis, const py::handle row) {
        UseType(wordType, word);
        UseType(analysisType, analysis);
        UseType(rowType, row);
      },
      "Takes the package's named tuples Word, Analysis and TableRow, which the results are.");

  py::class_<TextWords>(module, "_TextWords").def("next", &TextWords::Next);

  py::class_<cp_tools::Tally>(
      module, "Tally",
      "What the search of texts counts, in a form that adds up: Analyzer.tally makes one, "
      "Analyzer.merge merges them, Analyzer.word_table and usage_report write their files. "
      "Pickles as its bytes; Tally() holds no word.")
      .def(py::init<>())
      .def_property_readonly("words", &cp_tools::Tally::Words, "The words analyzed.")
      .def_property_readonly("found", &cp_tools::Tally::Found,
                             "Of them, those that reached an entry.")
      .def_property_readonly(
          "hits", [](const cp_tools::Tally& tally) { return py::tuple(py::cast(tally.Hits())); },
          "How many search runs reached each entry, in the order of the dictionary; () for a "
          "Tally of no word.")
      .def("to_bytes", [](const cp_tools::Tally& tally) { return py::bytes(tally.Bytes()); })
      .def_static(
          "from_bytes",
          [](const py::bytes& bytes) {
            return cp_tools::Tally::FromBytes(std::string_view(bytes));
          },
          py::arg("bytes"), "The Tally whose to_bytes() these are; ValueError for any others.")
      .def("__reduce__", [](const cp_tools::Tally& tally) {
        const py::object load = py::module_::import("cp_tools").attr("_tally_from_bytes");
        return py::make_tuple(load, py::make_tuple(py::bytes(tally.Bytes())));
      });

  py::class_<cp_tools::Analyzer>(
      module, "Analyzer",
      "A dictionary and a rule book, loaded and checked as the analyzer program does. Never "
      "changed once loaded: it may be used from several threads, and its long calls release the "
      "GIL. An object that __new__ alone made, never loaded, raises TypeError at every call.")
      .def(py::init([](const py::object& dictionary, const py::object& rules, bool utf8,
                       bool guess) { return Load(dictionary, rules, OptionsFor(utf8, guess)); }),
           py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true,
           py::arg("guess") = false,
           "Loads the dictionary and the rule book from their files, UTF-8 or (utf8=False) "
           "CP866, each path a str, bytes or os.PathLike (ValueError for one holding a NUL); "
           "raises the OSError open() raises for a file the system will not open "
           "(FileNotFoundError, PermissionError...), AnalyzerError with the program's message "
           "and the line at a bad line. With guess=True a word that reaches no entry is given up "
           "to three guessed entries, as the program's --guess gives them: analyses of line 0 "
           "and note \"guess\".")
      .def_static(
          "from_bytes",
          [](py::bytes dictionary, py::bytes rules, bool utf8, bool guess) {
            const std::string_view d = dictionary, r = rules;
            py::gil_scoped_release unlocked;
            return cp_tools::Analyzer::FromBytes(d, r, OptionsFor(utf8, guess));
          },
          py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true, py::arg("guess") = false,
          "Loads them from the files' bytes; messages name them slovarh.txt and pravila.txt.")
      .def_static(
          "from_image",
          [](const py::object& image, bool guess) {
            const std::filesystem::path path = PathOf(image);
            try {
              py::gil_scoped_release unlocked;
              return cp_tools::Analyzer::FromImage(path, OptionsFor(true, guess));
            } catch (const cp_tools::AnalyzerError& stop) {
              if (stop.SystemError() == 0) throw;
              RaiseOSError(stop.SystemError(), image);
            }
          },
          py::arg("image"), py::arg("guess") = false,
          "Maps an image that `analyzer --prepare=IMAGE` wrote (str, bytes or a path object) and "
          "reads its tables in place after checking it whole; raises the OSError open() raises "
          "for a file the system will not open or map, AnalyzerError with "
          "\"<image>: ne obraz dannyh !!!\" for a damaged or foreign image. An Analyzer loaded "
          "so pickles as the image's path and its guess, and loads the image again where it is "
          "unpickled.")
      .def("__reduce__",
           [](const py::object& self) {
             const auto& analyzer = self.cast<const cp_tools::Analyzer&>();
             const std::filesystem::path* image = analyzer.ImagePath();
             if (image == nullptr) {
               throw py::type_error(
                   "cannot pickle an Analyzer loaded from files or bytes: load it with "
                   "Analyzer.from_image() from the image that `analyzer --prepare=IMAGE` writes");
             }
             // A function of the package's own, which pickle names: a static method of a native
             // class cannot be pickled.
             const py::object load = py::module_::import("cp_tools").attr("_from_image");
             // The path as a str (os.fsdecode keeps any bytes), which every worker's Python reads.
             const py::object path =
                 py::module_::import("os").attr("fsdecode")(py::bytes(image->native()));
             return py::make_tuple(load, py::make_tuple(path, analyzer.Guesses()));
           })
      .def(
          "analyze",
          [](const cp_tools::Analyzer& analyzer, const py::str& word) {
            const std::string letters = Cp866Of(word);
            std::vector<cp_tools::Analysis> analyses;
            {
              py::gil_scoped_release unlocked;
              analyses = analyzer.Analyze(letters);
            }
            return ToPython<py::list>(analyses);
          },
          py::arg("word"),
          "The analyses of one word, its letters in any case, in the order its search first "
          "reached them; ValueError when word is not exactly one word.")
      .def(
          "analyze_text",
          [](const cp_tools::Analyzer& analyzer, const py::str& text) {
            // The Python object of the analyzer, held by the words' batches.
            py::object self = py::cast(&analyzer, py::return_value_policy::reference);
            // chain.from_iterable(iter(batches.next, [])): the words of each batch, in turn.
            const py::object next =
                py::cast(std::make_unique<TextWords>(std::move(self), text)).attr("next");
            const py::object lists = py::module_::import("builtins").attr("iter")(next, py::list());
            return py::module_::import("itertools").attr("chain").attr("from_iterable")(lists);
          },
          py::arg("text"),
          "An iterator of every Word of the text, in order, each with its offset in characters; "
          "the text is searched a batch at a time as the words are asked for, the first words "
          "given before the rest is searched.")
      .def(
          "table",
          [](const cp_tools::Analyzer& analyzer, const py::str& text) {
            const std::string letters = Cp866Of(text);
            return TableOf([&] { return analyzer.TableRows(letters); });
          },
          py::arg("text"),
          "The rows of the text's word table, as the program's --table writes them: TableRow "
          "(count, word, entry, class_, note, line, variant, rules), line None and the entry's "
          "cells empty "
          "for a word that reached nothing, rules a tuple; by count, highest first, then by first "
          "appearance.")
      .def_property_readonly("guess", &cp_tools::Analyzer::Guesses,
                             "Whether a word that reaches no entry is given guesses.")
      .def(
          "table",
          [](const cp_tools::Analyzer& analyzer, const cp_tools::Tally& tally) {
            return TableOf([&] { return analyzer.TableRows(tally); });
          },
          py::arg("tally"), "The rows of the word table of a Tally's texts.")
      .def(
          "tally",
          [](const cp_tools::Analyzer& analyzer, const py::bytes& text, bool utf8) {
            const std::string_view bytes = text;
            py::gil_scoped_release unlocked;
            return analyzer.TallyText(bytes, EncodingOf(utf8));
          },
          py::arg("text"), py::arg("utf8") = false,
          "The Tally of a text's bytes, CP866 or (utf8=True) UTF-8: its words with their counts "
          "and entries, the words analyzed and found, and the search runs that reached each "
          "entry. A text cut at line ends gives tallies that merge into the whole text's.")
      .def(
          "merge",
          [](const cp_tools::Analyzer& analyzer, const std::vector<cp_tools::Tally>& tallies) {
            py::gil_scoped_release unlocked;
            return analyzer.Merge(tallies);
          },
          py::arg("tallies"),
          "The tallies merged in the order given: the Tally of their texts one after the other; "
          "ValueError for one made for a dictionary of another size.")
      .def(
          "word_table",
          [](const cp_tools::Analyzer& analyzer, const cp_tools::Tally& tally) {
            std::string bytes;
            {
              py::gil_scoped_release unlocked;
              bytes = analyzer.WordTable(tally);
            }
            return py::bytes(bytes);
          },
          py::arg("tally"), "The bytes the program's --table writes for the Tally's texts.")
      .def(
          "usage_report",
          [](const cp_tools::Analyzer& analyzer, const cp_tools::Tally& tally, bool utf8) {
            std::string bytes;
            {
              py::gil_scoped_release unlocked;
              bytes = analyzer.UsageReport(tally, EncodingOf(utf8));
            }
            return py::bytes(bytes);
          },
          py::arg("tally"), py::arg("utf8") = false,
          "The bytes the program's --report writes for the Tally's texts, CP866 or (utf8=True) "
          "UTF-8 ones.")
      .def_property_readonly("entry_count", &cp_tools::Analyzer::EntryCount,
                             "The entries of the dictionary.")
      .def_property_readonly("rule_count", &cp_tools::Analyzer::RuleCount,
                             "The rules of the rule book.");
}
