/* A Windows program against the developer zip: loads a scheme, sets one
 * option, and saves it over the old bytes into another file.
 *   windows-smoke IN OUT OPTION-ID VALUE */
#include <vallorn/scheme.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: windows-smoke IN OUT OPTION-ID VALUE\n");
        return 2;
    }
    static uint8_t old[65536];
    FILE *in = fopen(argv[1], "rb");
    if (!in)
        return 1;
    const size_t size = fread(old, 1, sizeof old, in);
    fclose(in);

    vallorn_scheme_failure failure = {0};
    vallorn_scheme *scheme = vallorn_scheme_decode(old, size, &failure);
    if (!scheme || vallorn_scheme_set_text(scheme, vallorn_scheme_option_index(argv[3]), argv[4], &failure)) {
        fprintf(stderr, "%s\n", failure.reason);
        return 1;
    }
    size_t new_size = 0;
    uint8_t *bytes = vallorn_scheme_encode(scheme, old, size, &new_size, &failure);
    if (!bytes) {
        fprintf(stderr, "%s\n", failure.reason);
        return 1;
    }
    FILE *out = fopen(argv[2], "wb");
    const int written = out && fwrite(bytes, 1, new_size, out) == new_size;
    if (out)
        fclose(out);
    vallorn_scheme_bytes_free(bytes);
    vallorn_scheme_free(scheme);
    printf("vallorn-scheme %s: %s=%s\n", vallorn_scheme_version(), argv[3], argv[4]);
    return written ? 0 : 1;
}
