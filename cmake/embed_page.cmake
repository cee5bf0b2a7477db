# Makes the page's C++ header from its web files, as python/setup.py does for the pip build:
#
#   cmake -DPAGE_FOLDER=analyzer/outputs/page -DOUTPUT=<header> -P cmake/embed_page.cmake
#
# page.html is the page with its style and script named as files of their own and its data
# element empty. In the header the stylesheet's link becomes <style> with page.css inside, the
# script's element <script> with page.js inside, and the page is cut inside the data element:
# kPageHeadText ends with its start tag, kPageTailText begins with its end tag. Every other byte
# stays as the files have it.
foreach(name PAGE_FOLDER OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "embed_page.cmake: ${name} is not given")
  endif()
endforeach()

file(READ "${PAGE_FOLDER}/page.html" page)
file(READ "${PAGE_FOLDER}/page.css" style)
file(READ "${PAGE_FOLDER}/page.js" script)

# Where `text` stands in the page, which must hold it once.
function(find_once text at)
  string(FIND "${page}" "${text}" first)
  string(FIND "${page}" "${text}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "page.html must hold ${text} once")
  endif()
  set(${at} ${first} PARENT_SCOPE)
endfunction()

# The style and the script, each in the place of the element that names its file.
set(style_link "<link rel=\"stylesheet\" href=\"page.css\">")
set(script_element "<script src=\"page.js\"></script>")
find_once("${style_link}" unused)
string(REPLACE "${style_link}" "<style>\n${style}</style>" page "${page}")
find_once("${script_element}" unused)
string(REPLACE "${script_element}" "<script>\n${script}</script>" page "${page}")

# The head ends with the data element's start tag; the tail is the rest.
set(data_start "<script type=\"application/json\" id=\"data\">")
find_once("${data_start}</script>" data_at)
string(LENGTH "${data_start}" start_length)
math(EXPR head_length "${data_at} + ${start_length}")
string(SUBSTRING "${page}" 0 ${head_length} head)
string(SUBSTRING "${page}" ${head_length} -1 tail)

# The raw strings' delimiter must not stand in the page.
string(FIND "${page}" ")PAGE\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the page holds )PAGE\", which would end its raw string")
endif()

file(WRITE "${OUTPUT}" "// Made from analyzer/outputs/page/page.html, page.css and page.js at build time.
#pragma once

#include <string_view>

namespace analyzer {

inline constexpr std::string_view kPageHeadText = R\"PAGE(${head})PAGE\";
inline constexpr std::string_view kPageTailText = R\"PAGE(${tail})PAGE\";

}  // namespace analyzer
")
