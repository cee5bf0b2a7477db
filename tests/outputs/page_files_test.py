#!/usr/bin/env python3
"""The page's header as the pip build makes it (embed_page of python/setup.py) is, byte for byte,
the header the CMake build made (cmake/embed_page.cmake).

    python3 tests/outputs/page_files_test.py SOURCE_ROOT HEADER
"""
import importlib.util
import pathlib
import sys
import tempfile


def main():
    root, made = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    spec = importlib.util.spec_from_file_location("cp_tools_setup", root / "python" / "setup.py")
    setup = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(setup)
    with tempfile.TemporaryDirectory() as folder:
        setup.embed_page(pathlib.Path(folder))
        pip_made = pathlib.Path(folder, "analyzer", "outputs", "page", "page_files.h").read_bytes()
    if pip_made != made.read_bytes():
        print(f"setup.py's page header differs from {made}")
        return 1
    print(f"setup.py's page header is {made}, {len(pip_made)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
