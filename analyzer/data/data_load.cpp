#include "analyzer/data/data_load.h"

#include <string>

#include "analyzer/data/data_encoding.h"
#include "analyzer/data/segments.h"
#include "common/files.h"

namespace analyzer {

namespace {

using File = DataFiles::File;

// Reads one file with `read`, closes it and ends with `finish` (its counts on the console); `held`
// names what it holds, for the memory stop. A data file whose text a 0x1A ended early gets a
// remark: its editor may have left the byte there.
template <typename Read, typename Finish>
void Load(DataFiles& files, File file, DataEncoding encoding, uint16_t segment,
          std::string_view held, Read read, Finish finish) {
  common::ByteSource& source = files.Open(file);
  const std::string_view name = files.Name(file);
  common::Holding(
      segment, std::string(name) + ": not enough memory to hold " + std::string(held), [&] {
        const DataEnd end = ReadDataFile(
            source, name, encoding, [&](common::ByteSource& bytes) { return read(bytes, name); });
        files.Close(file);
        if (end.cutShort) files.Note(file, CutShortRemark(end));
        finish();
      });
}

}  // namespace

LoadedData LoadData(DataFiles& files, DataEncoding encoding, common::ByteSink& console) {
  LoadedData data{std::make_unique<Lexicon>(), std::make_unique<RuleBook>()};
  Load(
      files, File::kDictionary, encoding, kDictionarySegment, "the dictionary",
      [&](common::ByteSource& bytes, std::string_view name) {
        return ReadLexicon(bytes, *data.lexicon, name);
      },
      [&] { FinishLexicon(*data.lexicon, console); });
  Load(
      files, File::kRules, encoding, kRulesSegment, "the rules",
      [&](common::ByteSource& bytes, std::string_view name) {
        return ReadRuleBook(bytes, *data.book, name);
      },
      [&] { ReportRuleBook(*data.book, console); });
  return data;
}

}  // namespace analyzer
