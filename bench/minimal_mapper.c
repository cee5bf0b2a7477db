/* A yardstick for xlate: reads standard input 64 KiB at a time, replaces each byte by its entry
 * in a 256-byte table file, one byte at a time, and writes each block to standard output.
 *
 *   minimal_mapper TABLE < in > out
 */
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  unsigned char table[256], block[65536];
  FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
  if (file == NULL || fread(table, 1, sizeof table, file) != sizeof table) return 2;
  fclose(file);
  for (;;) {
    const ssize_t got = read(0, block, sizeof block);
    if (got < 0) return 1;
    if (got == 0) return 0;
    for (ssize_t i = 0; i < got; ++i) block[i] = table[block[i]];
    for (ssize_t put = 0; put < got;) {
      const ssize_t part = write(1, block + put, (size_t)(got - put));
      if (part <= 0) return 1;
      put += part;
    }
  }
}
