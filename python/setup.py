"""Builds the Python module cp_tools from the analyzer's sources with pybind11's helpers, offline:

    python3 -m pip install --no-build-isolation ./python

(with Debian's python3-pybind11 and python3-setuptools, or inside a venv made with
--system-site-packages, which sees them).
"""

import pathlib
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
VERSION = re.search(r"project\(cp_tools VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)

# Every unit of the analyzer's layers and the common ones, as the library is made; not the
# program's (analyzer/cli).
UNITS = sorted(str(path) for folder in ("analyzer", "common")
               for path in (ROOT / folder).rglob("*.cpp")
               if path.relative_to(ROOT).parts[:2] != ("analyzer", "cli"))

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
            include_dirs=[str(ROOT / "include"), str(ROOT)],
            define_macros=[("CP_TOOLS_VERSION", f'"{VERSION}"')],
            cxx_std=20,
        )
    ],
    zip_safe=False,
)
