# Makes the page's C++ header from its web files, as python/setup.py does for the pip build:
#
#   cmake -DPAGE_FOLDER=analyzer/outputs/page -DOUTPUT=<header> -P cmake/embed_page.cmake
#
# page.html is the page with its style and script named as files of their own and its data
# element empty. In the header the stylesheet's link becomes <style> with page.css inside, the
# script's element <script> with page.js inside, and the page is cut inside the data element:
# kPageHeadText ends with its start tag, kPageTailText begins with its end tag. The page's
# Content-Security-Policy names the style and the script by their hashes: @STYLE_SHA256@ and
# @SCRIPT_SHA256@ become the base64 SHA-256 of each element's text as the page holds it. Every
# other byte stays as the files have it.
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

# The base64 of the SHA-256 of `text`, as a Content-Security-Policy writes a hash: the 32 bytes
# and one zero byte are eleven groups of three bytes, four characters each, whose last character
# only the zero byte fills and which "=" stands for.
function(sha256_base64 text out)
  string(SHA256 hex "${text}")
  string(APPEND hex "00")
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(base64 "")
  foreach(group RANGE 10)
    math(EXPR at "${group} * 6")
    string(SUBSTRING "${hex}" ${at} 6 digits)
    math(EXPR bits "0x${digits}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND base64 "${character}")
    endforeach()
  endforeach()
  string(SUBSTRING "${base64}" 0 43 base64)
  set(${out} "${base64}=" PARENT_SCOPE)
endfunction()

# The style and the script, each in the place of the element that names its file, and named by
# its hash in the policy.
set(style_text "\n${style}")
set(script_text "\n${script}")
find_once("@STYLE_SHA256@" unused)
sha256_base64("${style_text}" style_hash)
string(REPLACE "@STYLE_SHA256@" "${style_hash}" page "${page}")
find_once("@SCRIPT_SHA256@" unused)
sha256_base64("${script_text}" script_hash)
string(REPLACE "@SCRIPT_SHA256@" "${script_hash}" page "${page}")
set(style_link "<link rel=\"stylesheet\" href=\"page.css\">")
set(script_element "<script src=\"page.js\"></script>")
find_once("${style_link}" unused)
string(REPLACE "${style_link}" "<style>${style_text}</style>" page "${page}")
find_once("${script_element}" unused)
string(REPLACE "${script_element}" "<script>${script_text}</script>" page "${page}")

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
