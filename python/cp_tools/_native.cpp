// The Python module's native part: the library's Analyzer for str in and out. The text is handed
// over as CP866 and analyzed with the interpreter's lock released; the words come back through an
// iterator that makes them a list at a time, the analyses of a word made once for every
// appearance of it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cp_tools/analyzer.h"

namespace py = pybind11;

namespace {

// The words and analyses given to Python are named tuples of the C API: as cheap to make as a
// tuple, their fields read by name or by position.
PyStructSequence_Field kAnalysisFields[] = {
    {"entry", "the entry's word"},
    {"class_", "the entry's class letter (the word table's column \"class\")"},
    {"note", "the entry's note"},
    {"line", "the entry's line in the dictionary file, from 1"},
    {"variant",
     "the word with one \u0435 written \u0451 whose search reached the entry; empty for "
     "the word's own search"},
    {"rules", "the rules applied from the searched form to the entry, in order"},
    {nullptr, nullptr}};
PyStructSequence_Desc kAnalysisDescription = {
    "cp_tools.Analysis", "A dictionary entry a word's search reached: the word table's columns.",
    kAnalysisFields, 6};

PyStructSequence_Field kWordFields[] = {
    {"offset", "where the word's first letter stands in the str, in characters"},
    {"text", "the word's letters as the text holds them"},
    {"word", "the word lower-cased, as the analyzer writes it"},
    {"analyses", "the entries its search reached, in the order first reached"},
    {nullptr, nullptr}};
PyStructSequence_Desc kWordDescription = {"cp_tools.Word", "A word of a text with its analyses.",
                                          kWordFields, 4};

PyTypeObject* analysisType = nullptr;
PyTypeObject* wordType = nullptr;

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
void Encode(const void* data, std::string& into) {
  const auto* characters = static_cast<const Character*>(data);
  for (char& byte : into) {
    const uint32_t character = *characters++;
    byte = character < cp866Of.size() ? cp866Of[character] : kNotInCp866;
  }
}

std::string Cp866Of(const py::str& text) {
  PyObject* const object = text.ptr();
  std::string cp866(static_cast<size_t>(PyUnicode_GET_LENGTH(object)), '\0');
  const void* const data = PyUnicode_DATA(object);
  switch (PyUnicode_KIND(object)) {
    case PyUnicode_1BYTE_KIND:
      Encode<Py_UCS1>(data, cp866);
      break;
    case PyUnicode_2BYTE_KIND:
      Encode<Py_UCS2>(data, cp866);
      break;
    default:
      Encode<Py_UCS4>(data, cp866);
  }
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

// A new named tuple with the items, whose references it takes.
py::object NamedTuple(PyTypeObject* type, std::initializer_list<PyObject*> items) {
  PyObject* made = PyStructSequence_New(type);
  if (made == nullptr) throw py::error_already_set();
  Py_ssize_t i = 0;
  for (PyObject* item : items) PyStructSequence_SetItem(made, i++, item);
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

// The words of a text as the analysis gave them, kept in C++ until Python asks for them: each
// distinct word of the text (as it stands, and lower-cased with its analyses) once. The same
// letters always make the same word, so a word is known by its letters as they stand.
struct TextResults {
  struct Token {
    int64_t offset;
    uint32_t text;  // the distinct letters
    uint32_t word;  // the distinct word
  };
  std::vector<Token> tokens;
  std::vector<std::string> texts;
  std::vector<std::string> words;                         // lower-cased
  std::vector<std::vector<cp_tools::Analysis>> analyses;  // of each distinct word
};

// Numbers distinct strings in the order they are first met: an open table of their hashes and
// numbers beside the strings, so that a string met again costs one probe, not a walk of a node
// map's buckets (which cost as much as the search of the word itself).
class Numbering {
 public:
  explicit Numbering(std::vector<std::string>& strings) : strings_(strings) {}

  // The string's number, and whether it is new (then it is appended to the strings).
  uint32_t Of(const std::string& key, bool& isNew) {
    if (2 * (strings_.size() + 1) > slots_.size()) Grow();
    const uint64_t hash = std::hash<std::string_view>{}(key);
    for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      Slot& at = slots_[slot];
      if (at.number == kEmpty) {
        at = {hash, static_cast<uint32_t>(strings_.size())};
        strings_.push_back(key);
        isNew = true;
        return at.number;
      }
      if (at.hash == hash && strings_[at.number] == key) {
        isNew = false;
        return at.number;
      }
    }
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

  std::vector<std::string>& strings_;
  std::vector<Slot> slots_;
};

TextResults Analyze(const cp_tools::Analyzer& analyzer, std::string_view cp866) {
  TextResults results;
  Numbering texts(results.texts), words(results.words);
  std::vector<uint32_t> wordOfText;
  analyzer.AnalyzeText(cp866, [&](const cp_tools::Word& word) {
    bool isNew = false;
    const uint32_t text = texts.Of(word.text, isNew);
    if (isNew) {
      wordOfText.push_back(words.Of(word.word, isNew));
      if (isNew) results.analyses.push_back(word.analyses);
    }
    results.tokens.push_back({word.offset, text, wordOfText[text]});
  });
  return results;
}

// Gives the words of a text a list at a time, each distinct text, word and tuple of analyses made
// once and shared by every appearance.
class WordChunks {
 public:
  explicit WordChunks(TextResults results)
      : results_(std::move(results)),
        texts_(results_.texts.size()),
        words_(results_.words.size()),
        analyses_(results_.words.size()) {}

  // The next words, or none at the end.
  py::list Next() {
    constexpr size_t kChunk = 4096;
    const size_t count = std::min(kChunk, results_.tokens.size() - next_);
    py::list chunk(count);
    for (size_t i = 0; i < count; ++i) {
      const TextResults::Token& token = results_.tokens[next_++];
      chunk[i] = NamedTuple(wordType, {PyLong_FromLongLong(token.offset), Text(token.text),
                                       Word(token.word), Analyses(token.word)});
    }
    return chunk;
  }

 private:
  // New references to the shared objects, each made on first use.
  PyObject* Text(uint32_t text) {
    if (!texts_[text]) texts_[text] = StrOfCp866(results_.texts[text]);
    return texts_[text].inc_ref().ptr();
  }
  PyObject* Word(uint32_t word) {
    if (!words_[word]) words_[word] = StrOfCp866(results_.words[word]);
    return words_[word].inc_ref().ptr();
  }
  PyObject* Analyses(uint32_t word) {
    if (!analyses_[word]) {
      analyses_[word] = ToPython<py::tuple>(results_.analyses[word]);
    }
    return analyses_[word].inc_ref().ptr();
  }

  TextResults results_;
  std::vector<py::object> texts_, words_, analyses_;
  size_t next_ = 0;
};

// A row of the word table: count and line as numbers (the line None where the word reached
// nothing), the rules as a tuple of numbers.
py::tuple ToPython(const cp_tools::TableRow& row) {
  return py::make_tuple(row.count, StrOfCp866(row.word), StrOfCp866(row.entry),
                        StrOfCp866(row.classLetter), StrOfCp866(row.note),
                        row.line == 0 ? py::object(py::none()) : py::int_(row.line),
                        StrOfCp866(row.variant), py::tuple(py::cast(row.rules)));
}

cp_tools::AnalyzerOptions OptionsFor(bool utf8) {
  return {.data = utf8 ? cp_tools::Encoding::kUtf8 : cp_tools::Encoding::kCp866,
          .text = cp_tools::Encoding::kCp866};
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
  analysisType = PyStructSequence_NewType(&kAnalysisDescription);
  wordType = PyStructSequence_NewType(&kWordDescription);
  if (analysisType == nullptr || wordType == nullptr) throw py::error_already_set();
  module.add_object("Analysis", py::handle(reinterpret_cast<PyObject*>(analysisType)));
  module.add_object("Word", py::handle(reinterpret_cast<PyObject*>(wordType)));

  py::class_<WordChunks>(module, "_WordChunks").def("next", &WordChunks::Next);

  py::class_<cp_tools::Analyzer>(
      module, "Analyzer",
      "A dictionary and a rule book, loaded and checked as the analyzer program does. Never "
      "changed once loaded: it may be used from several threads, and its long calls release the "
      "GIL.")
      .def(py::init([](const std::filesystem::path& dictionary, const std::filesystem::path& rules,
                       bool utf8) {
             py::gil_scoped_release unlocked;
             return cp_tools::Analyzer::FromFiles(dictionary, rules, OptionsFor(utf8));
           }),
           py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true,
           "Loads the dictionary and the rule book from their files, UTF-8 or (utf8=False) "
           "CP866; raises AnalyzerError with the program's message and the line at a bad line.")
      .def_static(
          "from_bytes",
          [](py::bytes dictionary, py::bytes rules, bool utf8) {
            const std::string_view d = dictionary, r = rules;
            py::gil_scoped_release unlocked;
            return cp_tools::Analyzer::FromBytes(d, r, OptionsFor(utf8));
          },
          py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true,
          "Loads them from the files' bytes; messages name them slovarh.txt and pravila.txt.")
      .def_static(
          "from_image",
          [](const std::filesystem::path& image) {
            py::gil_scoped_release unlocked;
            return cp_tools::Analyzer::FromImage(image, OptionsFor(true));
          },
          py::arg("image"),
          "Maps an image that `analyzer --prepare=IMAGE` wrote (str, bytes or a path object) and "
          "reads its tables in place after checking it whole; raises AnalyzerError with "
          "\"<image>: ne obraz dannyh !!!\" for a damaged or foreign image. An Analyzer loaded "
          "so pickles as the image's path, and loads the image again where it is unpickled.")
      .def("__reduce__",
           [](const py::object& self) {
             const std::filesystem::path* image =
                 self.cast<const cp_tools::Analyzer&>().ImagePath();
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
             return py::make_tuple(load, py::make_tuple(path));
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
            const std::string letters = Cp866Of(text);
            std::unique_ptr<WordChunks> chunks;
            {
              py::gil_scoped_release unlocked;
              chunks = std::make_unique<WordChunks>(Analyze(analyzer, letters));
            }
            // chain.from_iterable(iter(chunks.next, [])): the words of each list, in turn.
            const py::object next = py::cast(std::move(chunks)).attr("next");
            const py::object lists = py::module_::import("builtins").attr("iter")(next, py::list());
            return py::module_::import("itertools").attr("chain").attr("from_iterable")(lists);
          },
          py::arg("text"),
          "An iterator of every Word of the text, in order, each with its offset in characters; "
          "the whole text is analyzed before the first is given.")
      .def(
          "table",
          [](const cp_tools::Analyzer& analyzer, const py::str& text) {
            const std::string letters = Cp866Of(text);
            std::vector<cp_tools::TableRow> rows;
            {
              py::gil_scoped_release unlocked;
              rows = analyzer.TableRows(letters);
            }
            py::list table(rows.size());
            for (size_t i = 0; i < rows.size(); ++i) table[i] = ToPython(rows[i]);
            return table;
          },
          py::arg("text"),
          "The rows of the text's word table, as the program's --table writes them: (count, "
          "word, entry, class, note, line, variant, rules), line None and the entry's cells empty "
          "for a word that reached nothing, rules a tuple; by count, highest first, then by first "
          "appearance.")
      .def_property_readonly("entry_count", &cp_tools::Analyzer::EntryCount,
                             "The entries of the dictionary.")
      .def_property_readonly("rule_count", &cp_tools::Analyzer::RuleCount,
                             "The rules of the rule book.");
}
