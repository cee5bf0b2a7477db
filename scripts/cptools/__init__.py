"""What the project's scripts share: the analyzer as the scripts see it (analyzer), hunspell's
programs (hunspell) and the importer of hunspell dictionaries (hunspell_import)."""
