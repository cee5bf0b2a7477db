// The Python module's native part: the library's Analyzer for str in and out. The text is handed
// over as UTF-8 and analyzed with the interpreter's lock released; the words come back through an
// iterator that makes each Word as it is asked for, the analyses of a word made once for every
// appearance of it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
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

// One analysis as Python sees it: the word table's columns.
struct PyAnalysis {
  py::str entry;
  py::str classLetter;
  py::str note;
  int64_t line;
  py::str variant;
  py::tuple rules;
};

struct PyWord {
  int64_t offset;
  py::str text;
  py::str word;
  py::list analyses;
};

py::str Str(std::string_view utf8) {
  return py::str(utf8.data(), utf8.size());
}

py::object ToPython(const cp_tools::Analysis& analysis) {
  py::tuple rules(analysis.rules.size());
  for (size_t i = 0; i < analysis.rules.size(); ++i) rules[i] = py::int_(analysis.rules[i]);
  return py::cast(PyAnalysis{Str(analysis.entry), Str(analysis.classLetter), Str(analysis.note),
                             analysis.line, Str(analysis.variant), std::move(rules)});
}

py::list ToPython(const std::vector<cp_tools::Analysis>& analyses) {
  py::list list(analyses.size());
  for (size_t i = 0; i < analyses.size(); ++i) list[i] = ToPython(analyses[i]);
  return list;
}

// The words of a text as the analysis gave them, kept in C++ until Python asks for each: the
// letters of every word one after another, and each distinct lower-cased word once with its
// analyses.
struct TextResults {
  struct Token {
    int64_t offset;  // in characters of the str
    size_t textBegin;
    size_t textLength;
    size_t distinct;
  };
  struct Distinct {
    std::string word;
    std::vector<cp_tools::Analysis> analyses;
  };
  std::vector<Token> tokens;
  std::string letters;
  std::vector<Distinct> distinct;
};

TextResults Analyze(const cp_tools::Analyzer& analyzer, std::string_view utf8) {
  TextResults results;
  std::unordered_map<std::string, size_t> distinctOf;
  int64_t bytesCounted = 0;
  int64_t characters = 0;
  analyzer.AnalyzeText(utf8, [&](const cp_tools::Word& word) {
    // A str's offsets count characters: the bytes that begin one.
    for (; bytesCounted < word.offset; ++bytesCounted) {
      characters +=
          (static_cast<unsigned char>(utf8[static_cast<size_t>(bytesCounted)]) & 0xC0) != 0x80;
    }
    auto [at, isNew] = distinctOf.try_emplace(word.word, results.distinct.size());
    if (isNew) results.distinct.push_back({word.word, word.analyses});
    results.tokens.push_back({characters, results.letters.size(), word.text.size(), at->second});
    results.letters += word.text;
  });
  return results;
}

// Gives the words of a text one at a time; the analyses of a word are one list, shared by every
// appearance of the word, and its str is made once.
class WordIterator {
 public:
  explicit WordIterator(TextResults results)
      : results_(std::move(results)), made_(results_.distinct.size()) {}

  py::object Next() {
    if (next_ == results_.tokens.size()) throw py::stop_iteration();
    const TextResults::Token& token = results_.tokens[next_++];
    Made& made = made_[token.distinct];
    if (!made.word) {
      const TextResults::Distinct& distinct = results_.distinct[token.distinct];
      made.word = Str(distinct.word);
      made.analyses = ToPython(distinct.analyses);
    }
    return py::cast(PyWord{token.offset,
                           Str({results_.letters.data() + token.textBegin, token.textLength}),
                           made.word, made.analyses});
  }

 private:
  struct Made {
    py::str word{py::reinterpret_steal<py::str>(py::handle())};
    py::list analyses{py::reinterpret_steal<py::list>(py::handle())};
  };
  TextResults results_;
  std::vector<Made> made_;
  size_t next_ = 0;
};

// The rules of a table row: numbers separated by one blank, or none.
py::tuple RulesOfCell(std::string_view cell) {
  std::vector<int> rules;
  while (!cell.empty()) {
    const size_t end = std::min(cell.find(' '), cell.size());
    rules.push_back(std::stoi(std::string(cell.substr(0, end))));
    cell.remove_prefix(std::min(end + 1, cell.size()));
  }
  return py::cast(rules);
}

// The rows of a word table after its heading: count and line as numbers (the line None where
// the word reached nothing), the rules as a tuple of numbers.
py::list RowsOf(std::string_view table) {
  py::list rows;
  table.remove_prefix(table.find('\n') + 1);
  while (!table.empty()) {
    const std::string_view line = table.substr(0, table.find('\n'));
    table.remove_prefix(line.size() + 1);
    std::vector<std::string_view> cells;
    for (size_t begin = 0;;) {
      const size_t end = line.find('\t', begin);
      cells.push_back(line.substr(begin, end - begin));
      if (end == std::string_view::npos) break;
      begin = end + 1;
    }
    rows.append(py::make_tuple(
        std::stoll(std::string(cells[0])), Str(cells[1]), Str(cells[2]), Str(cells[3]),
        Str(cells[4]),
        cells[5].empty() ? py::object(py::none()) : py::int_(std::stoll(std::string(cells[5]))),
        Str(cells[6]), RulesOfCell(cells[7])));
  }
  return rows;
}

cp_tools::AnalyzerOptions OptionsFor(bool utf8) {
  // A str is always handed over as UTF-8, whatever the data files are written in.
  return {.data = utf8 ? cp_tools::Encoding::kUtf8 : cp_tools::Encoding::kCp866,
          .text = cp_tools::Encoding::kUtf8};
}

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The native part of cp_tools; use the cp_tools package.";

  static py::exception<cp_tools::AnalyzerError> error(module, "AnalyzerError");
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

  py::class_<PyAnalysis>(module, "Analysis")
      .def_readonly("entry", &PyAnalysis::entry)
      .def_readonly("class_", &PyAnalysis::classLetter)
      .def_readonly("note", &PyAnalysis::note)
      .def_readonly("line", &PyAnalysis::line)
      .def_readonly("variant", &PyAnalysis::variant)
      .def_readonly("rules", &PyAnalysis::rules)
      .def(
          "__eq__",
          [](const PyAnalysis& a, const PyAnalysis& b) {
            return a.entry.equal(b.entry) && a.classLetter.equal(b.classLetter) &&
                   a.note.equal(b.note) && a.line == b.line && a.variant.equal(b.variant) &&
                   a.rules.equal(b.rules);
          },
          py::is_operator())
      .def("__repr__", [](const PyAnalysis& a) {
        return py::str(
                   "Analysis(entry={!r}, class_={!r}, note={!r}, line={}, variant={!r}, "
                   "rules={!r})")
            .format(a.entry, a.classLetter, a.note, a.line, a.variant, a.rules);
      });

  py::class_<PyWord>(module, "Word")
      .def_readonly("offset", &PyWord::offset)
      .def_readonly("text", &PyWord::text)
      .def_readonly("word", &PyWord::word)
      .def_readonly("analyses", &PyWord::analyses)
      .def("__repr__", [](const PyWord& w) {
        return py::str("Word(offset={}, text={!r}, word={!r}, analyses={!r})")
            .format(w.offset, w.text, w.word, w.analyses);
      });

  py::class_<WordIterator>(module, "WordIterator")
      .def("__iter__", [](WordIterator& self) -> WordIterator& { return self; })
      .def("__next__", &WordIterator::Next);

  py::class_<cp_tools::Analyzer>(module, "Analyzer")
      .def(py::init([](const std::filesystem::path& dictionary, const std::filesystem::path& rules,
                       bool utf8) {
             py::gil_scoped_release unlocked;
             return cp_tools::Analyzer::FromFiles(dictionary, rules, OptionsFor(utf8));
           }),
           py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true)
      .def_static(
          "from_bytes",
          [](py::bytes dictionary, py::bytes rules, bool utf8) {
            const std::string_view d = dictionary, r = rules;
            py::gil_scoped_release unlocked;
            return cp_tools::Analyzer::FromBytes(d, r, OptionsFor(utf8));
          },
          py::arg("dictionary"), py::arg("rules"), py::arg("utf8") = true)
      .def(
          "analyze",
          [](const cp_tools::Analyzer& analyzer, std::string_view word) {
            std::vector<cp_tools::Analysis> analyses;
            {
              py::gil_scoped_release unlocked;
              analyses = analyzer.Analyze(word);
            }
            return ToPython(analyses);
          },
          py::arg("word"))
      .def(
          "analyze_text",
          [](const cp_tools::Analyzer& analyzer, std::string_view text) {
            py::gil_scoped_release unlocked;
            return std::make_unique<WordIterator>(Analyze(analyzer, text));
          },
          py::arg("text"))
      .def(
          "table",
          [](const cp_tools::Analyzer& analyzer, std::string_view text) {
            std::string table;
            {
              py::gil_scoped_release unlocked;
              table = analyzer.WordTable(text);
            }
            return RowsOf(table);
          },
          py::arg("text"))
      .def_property_readonly("entry_count", &cp_tools::Analyzer::EntryCount)
      .def_property_readonly("rule_count", &cp_tools::Analyzer::RuleCount);
}
