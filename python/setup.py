"""Builds the Python module cp_tools from the analyzer's sources with pybind11's helpers, offline:

    python3 -m pip install --no-build-isolation ./python

(with Debian's python3-pybind11 and python3-setuptools, or inside a venv made with
--system-site-packages, which sees them). Before the units are built, the page's header is made
from its web files into build/generated, as the CMake build makes it.
"""

import base64
import hashlib
import pathlib
import re
import sys

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
VERSION = re.search(r"project\(cp_tools VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)

# Every unit of the analyzer's layers and the common ones, as the library is made; not the
# program's (analyzer/cli), nor the system-call side of the other system.
OTHER_SYSTEM = "system_calls_posix.cpp" if sys.platform == "win32" else "system_calls_windows.cpp"
UNITS = sorted(str(path) for folder in ("analyzer", "common")
               for path in (ROOT / folder).rglob("*.cpp")
               if path.relative_to(ROOT).parts[:2] != ("analyzer", "cli")
               and path.name != OTHER_SYSTEM)

# The page's header, made from its web files (as cmake/embed_page.cmake makes it for the CMake
# build) into a folder of the build that the units' include path holds.
PAGE_FOLDER = ROOT / "analyzer" / "outputs" / "page"
GENERATED = HERE / "build" / "generated"


def embed_page(include_folder):
    """Writes analyzer/outputs/page/page_files.h under include_folder: page.html with page.css and
    page.js in the places of the elements that name them, each named in the page's
    Content-Security-Policy by the base64 SHA-256 of its element's text, cut inside its empty data
    element."""
    page, style, script = ((PAGE_FOLDER / name).read_bytes()
                           for name in ("page.html", "page.css", "page.js"))

    def place_of(text):
        if page.count(text) != 1:
            raise SystemExit(f"page.html must hold {text.decode()} once")
        return page.index(text)

    style_text, script_text = b"\n" + style, b"\n" + script
    for token, text in ((b"@STYLE_SHA256@", style_text), (b"@SCRIPT_SHA256@", script_text)):
        place_of(token)
        page = page.replace(token, base64.b64encode(hashlib.sha256(text).digest()))
    style_link = b'<link rel="stylesheet" href="page.css">'
    script_element = b'<script src="page.js"></script>'
    place_of(style_link)
    page = page.replace(style_link, b"<style>" + style_text + b"</style>")
    place_of(script_element)
    page = page.replace(script_element, b"<script>" + script_text + b"</script>")
    data_start = b'<script type="application/json" id="data">'
    cut = place_of(data_start + b"</script>") + len(data_start)
    if b')PAGE"' in page:
        raise SystemExit('the page holds )PAGE", which would end its raw string')
    header = include_folder / "analyzer" / "outputs" / "page" / "page_files.h"
    header.parent.mkdir(parents=True, exist_ok=True)
    header.write_bytes(
        b"// Made from analyzer/outputs/page/page.html, page.css and page.js at build time.\n"
        b"#pragma once\n\n#include <string_view>\n\nnamespace analyzer {\n\n"
        b'inline constexpr std::string_view kPageHeadText = R"PAGE(' + page[:cut] + b')PAGE";\n'
        b'inline constexpr std::string_view kPageTailText = R"PAGE(' + page[cut:] + b')PAGE";\n'
        b"\n}  // namespace analyzer\n")


# Run by pip (as a script); a test imports it for embed_page alone.
if __name__ == "__main__":
    embed_page(GENERATED)
    ParallelCompile().install()
    setup(
        name="cp_tools",
        version=VERSION,
        description="Russian word analysis against a dictionary and a rule book",
        packages=["cp_tools"],
        package_data={"cp_tools": ["__init__.pyi", "py.typed"]},
        ext_modules=[
            Pybind11Extension(
                "cp_tools._native",
                ["cp_tools/_native.cpp", *UNITS],
                include_dirs=[str(ROOT / "include"), str(ROOT), str(GENERATED)],
                define_macros=[("CP_TOOLS_VERSION", f'"{VERSION}"')],
                cxx_std=20,
            )
        ],
        zip_safe=False,
    )
