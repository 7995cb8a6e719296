/* A C program as a tool author would write it against the installed
 * library: for each file, what the library makes of it (the load, then the
 * bytes of a few saves over it, then links), printed in the lines of the
 * native dump program, which the test compares with.
 *
 *   consumer [--threads N] [--link-base URL] [--catalogue] FILE...
 *
 * With --threads N the same work runs in N threads at once, each into its
 * own buffer; every buffer must equal the others before one is printed. */
#define _POSIX_C_SOURCE 200809L

#include <vallorn/scheme.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Work for one thread. Every thread gets a copy of main's settings. out and out_size are that
   thread's own open_memstream buffer, and failed is set when a file cannot be read. */
struct job {
    int argc;
    char **argv;
    const char *link_base;
    int catalogue;
    char *out;
    size_t out_size;
    int failed;
};

/* Prints 32 bytes per line after a six-digit hex offset. A 70-byte file gives lines at 000000,
   000020 and 000040, the last holding 6 bytes. */
static void print_bytes(FILE *out, const uint8_t *bytes, size_t size)
{
    for (size_t at = 0; at < size; at += 32) {
        fprintf(out, "bytes %06zx", at);
        for (size_t i = at; i < size && i < at + 32; ++i)
            fprintf(out, " %02x", bytes[i]);
        fputc('\n', out);
    }
}

static const char *kind_word(vallorn_scheme_kind kind)
{
    /* Any kind that is neither switch nor code list prints as "number". */
    return kind == VALLORN_SCHEME_SWITCH ? "switch" : kind == VALLORN_SCHEME_CODE_LIST ? "code" : "number";
}

static const char *link_problem_word(vallorn_scheme_problem problem)
{
    /* A problem outside the four link problems prints "?". */
    switch (problem) {
    case VALLORN_SCHEME_LINK_TOO_LONG: return "TooLong";
    case VALLORN_SCHEME_LINK_BAD_NAME: return "BadName";
    case VALLORN_SCHEME_LINK_DAMAGED: return "Damaged";
    case VALLORN_SCHEME_LINK_VERSION: return "Version";
    default: return "?";
    }
}

static void print_items(FILE *out, const char *const *items, int count)
{
    fputs(" items=", out);
    for (int i = 0; i < count; ++i)
        fprintf(out, "%s%s", i ? "|" : "", items[i]);
    fputc('\n', out);
}

/* Encodes s over the old bytes. On refusal it prints the option id and the slot, printing "none"
   when the failure's option index has no info, then clears the failure. On success it prints the
   size and the bytes and frees them. */
static void print_encode(FILE *out, const char *edit, const vallorn_scheme *s, const uint8_t *old, size_t old_size)
{
    vallorn_scheme_failure failure = {0};
    size_t size = 0;
    uint8_t *bytes = vallorn_scheme_encode(s, old, old_size, &size, &failure);
    fprintf(out, "encode %s", edit);
    if (!bytes) {
        const vallorn_scheme_option_info *option = vallorn_scheme_option(failure.option);
        fprintf(out, " refused Unencodable option=%s slot=%d: %s\n", option ? option->id : "none", failure.slot,
                failure.reason);
        vallorn_scheme_failure_clear(&failure);
        return;
    }
    fprintf(out, " ok %zu\n", size);
    print_bytes(out, bytes, size);
    vallorn_scheme_bytes_free(bytes);
}

/* Prints the whole catalogue: every option with its startup value and items, the named weapons,
   the four weapon fields and their item ranges, then the bytes of a new scheme encoded with no old
   file. */
static void print_catalogue(FILE *out)
{
    for (int i = 0; i < VALLORN_SCHEME_OPTION_COUNT; ++i) {
        const vallorn_scheme_option_info *o = vallorn_scheme_option(i);
        fprintf(out, "option %s %s \"%s\" startup=%s", o->id, kind_word(o->kind), o->caption,
                o->kind == VALLORN_SCHEME_SWITCH ? "off" : o->startup);
        if (o->kind == VALLORN_SCHEME_NUMBER_LIST)
            fprintf(out, " range=%d..%d", o->first, o->last);
        print_items(out, o->items, o->item_count);
    }
    /* Slot 44 holds no weapon. */
    for (int slot = 0; slot < VALLORN_SCHEME_WEAPON_SLOTS - 1; ++slot)
        fprintf(out, "weapon %d %s\n", slot, vallorn_scheme_weapon_name(slot));
    fprintf(out, "slots %d\n", VALLORN_SCHEME_WEAPON_SLOTS);
    /* Walks four field records from the pointer for field 0, relying on them lying next to each
       other. */
    for (const vallorn_scheme_field_info *f = vallorn_scheme_field(0), *end = f + 4; f < end; ++f) {
        fprintf(out, "field %s record=%d %d..%d startup=%d extra=", f->caption, f->record, f->first, f->last,
                f->startup);
        if (f->extra_item)
            fprintf(out, "%s=%d", f->extra_item, f->extra_value);
        else
            fputs("none", out);
        fputs(" items=", out);
        /* Lists every integer from first to last, then the extra item if any. first 0, last 2 and
           extra "Inf" would print 0|1|2|Inf. */
        for (int n = f->first; n <= f->last; ++n)
            fprintf(out, "%s%d", n == f->first ? "" : "|", n);
        if (f->extra_item)
            fprintf(out, "|%s", f->extra_item);
        fputc('\n', out);
    }
    fputs("golden\n", out);
    vallorn_scheme *startup = vallorn_scheme_new();
    size_t size = 0;
    uint8_t *bytes = vallorn_scheme_encode(startup, NULL, 0, &size, NULL);
    print_bytes(out, bytes, size);
    vallorn_scheme_bytes_free(bytes);
    vallorn_scheme_free(startup);
}

/* Reads the slot's four values, replaces the one at index record, and writes all four back without
   asking for the failure. */
static void set_field(vallorn_scheme *s, int slot, int record, int value)
{
    int16_t r[4];
    vallorn_scheme_get_weapon(s, slot, r);
    r[record] = (int16_t)value;
    vallorn_scheme_set_weapon(s, slot, r, NULL);
}

/* The edits the dump program makes, by the file's size. */
static void pick(vallorn_scheme *s, size_t size)
{
    /* Switches turn on when size + i is odd. Lists take item (size + 7i) % item_count. For a file
       of size 100, option 3 is a switch that turns on, since 103 is odd. */
    for (int i = 0; i < VALLORN_SCHEME_OPTION_COUNT; ++i) {
        const vallorn_scheme_option_info *o = vallorn_scheme_option(i);
        if (o->kind == VALLORN_SCHEME_SWITCH)
            vallorn_scheme_set_switch(s, i, (size + (size_t)i) % 2 == 1, NULL);
        else
            vallorn_scheme_set_text(s, i, o->items[(size + 7 * (size_t)i) % (size_t)o->item_count], NULL);
    }
    /* Each field becomes (size + 31*slot + 7*f) % 256. For size 100, slot 1, field 2 that is 145. */
    for (int slot = 0; slot < VALLORN_SCHEME_WEAPON_SLOTS; ++slot)
        for (int f = 0; f < 4; ++f)
            set_field(s, slot, f, (int)((size + 31 * (size_t)slot + 7 * (size_t)f) % 256));
    const vallorn_scheme_field_info *ammo = vallorn_scheme_field(0);
    /* One slot gets ammo 100 and the next gets the field's extra value, so every picked save also
       encodes both of those ammo values. */
    set_field(s, (int)(size % VALLORN_SCHEME_WEAPON_SLOTS), ammo->record, 100);
    set_field(s, (int)((size + 1) % VALLORN_SCHEME_WEAPON_SLOTS), ammo->record, ammo->extra_value);
}

/* Orders option indices by file position. (x > y) - (x < y) yields -1, 0 or 1 without the overflow
   that subtraction could cause. */
static int by_position(const void *a, const void *b)
{
    const int x = vallorn_scheme_option(*(const int *)a)->position;
    const int y = vallorn_scheme_option(*(const int *)b)->position;
    return (x > y) - (x < y);
}

/* Prints the load result. A failed load is reported and then replaced by a new scheme, so the
   encodes below still run. A good load lists the options in file position order with their raw
   byte, followed by every weapon slot. Four encodes over the original bytes follow: as loaded,
   with picked edits, with a bad list text and with a bad power. */
static void print_file(FILE *out, const char *path, const uint8_t *bytes, size_t size)
{
    fprintf(out, "file %s %zu\n", path, size);
    vallorn_scheme_failure failure = {0};
    vallorn_scheme *base = vallorn_scheme_decode(bytes, size, &failure);
    if (!base) {
        const vallorn_scheme_option_info *option = vallorn_scheme_option(failure.option);
        fprintf(out, "load %s position=%d option=%s: %s\n",
                failure.problem == VALLORN_SCHEME_TOO_SHORT ? "TooShort" : "BadValue", failure.position,
                option ? option->id : "none", failure.reason);
        vallorn_scheme_failure_clear(&failure);
        base = vallorn_scheme_new();
    } else {
        fputs("load ok\n", out);
        int order[VALLORN_SCHEME_OPTION_COUNT];
        for (int i = 0; i < VALLORN_SCHEME_OPTION_COUNT; ++i)
            order[i] = i;
        qsort(order, VALLORN_SCHEME_OPTION_COUNT, sizeof order[0], by_position);
        for (int n = 0; n < VALLORN_SCHEME_OPTION_COUNT; ++n) {
            const int i = order[n];
            const vallorn_scheme_option_info *o = vallorn_scheme_option(i);
            int has_item = 0;
            /* has_item tells whether the byte maps to a list item; when it does not, the line ends
               in "none". */
            const int byte = vallorn_scheme_read_byte(base, i, &has_item);
            fprintf(out, "option %s %d %d ", o->id, o->position, byte);
            if (o->kind == VALLORN_SCHEME_SWITCH)
                fputs(vallorn_scheme_get_switch(base, i) ? "on\n" : "off\n", out);
            else if (has_item)
                fprintf(out, "text=%s\n", vallorn_scheme_get_text(base, i));
            else
                fputs("none\n", out);
        }
        for (int slot = 0; slot < VALLORN_SCHEME_WEAPON_SLOTS; ++slot) {
            int16_t r[4];
            vallorn_scheme_get_weapon(base, slot, r);
            fprintf(out, "weapon %d %d %d %d %d\n", slot, r[0], r[1], r[2], r[3]);
        }
    }
    print_encode(out, "as-loaded", base, bytes, size);
    vallorn_scheme *picked = vallorn_scheme_copy(base);
    pick(picked, size);
    print_encode(out, "picked", picked, bytes, size);
    vallorn_scheme_free(picked);

    int lists[VALLORN_SCHEME_OPTION_COUNT], list_count = 0;
    for (int i = 0; i < VALLORN_SCHEME_OPTION_COUNT; ++i)
        if (vallorn_scheme_option(i)->kind != VALLORN_SCHEME_SWITCH)
            lists[list_count++] = i;
    vallorn_scheme *bad_option = vallorn_scheme_copy(base);
    /* size modulo the number of list options chooses which list receives "ten". */
    vallorn_scheme_set_text(bad_option, lists[size % (size_t)list_count], "ten", NULL);
    print_encode(out, "refused-option", bad_option, bytes, size);
    vallorn_scheme_free(bad_option);
    vallorn_scheme *bad_weapon = vallorn_scheme_copy(base);
    set_field(bad_weapon, (int)(size % VALLORN_SCHEME_WEAPON_SLOTS), VALLORN_SCHEME_POWER, 256);
    print_encode(out, "refused-weapon", bad_weapon, bytes, size);
    vallorn_scheme_free(bad_weapon);
    vallorn_scheme_free(base);
}

/* Parses link text back into a name and bytes and reports whether they equal the file. The size ==
   0 test keeps memcmp from being called when both are empty. */
static void print_read(FILE *out, const char *what, const char *text, const uint8_t *file, size_t file_size)
{
    vallorn_scheme_failure failure = {0};
    char *name = NULL;
    size_t size = 0;
    uint8_t *bytes = vallorn_scheme_link_read(text, &name, &size, &failure);
    if (!bytes) {
        fprintf(out, "%s %s: %s\n", what, link_problem_word(failure.problem), failure.reason);
        vallorn_scheme_failure_clear(&failure);
        return;
    }
    const int same = size == file_size && (size == 0 || memcmp(bytes, file, size) == 0);
    fprintf(out, "%s ok %s %zu %s\n", what, name, size, same ? "same" : "differs");
    vallorn_scheme_bytes_free(bytes);
    vallorn_scheme_text_free(name);
}

/* Makes a link and prints it or its refusal. The failure is cleared on both paths. The caller owns
   the returned text and frees it with vallorn_scheme_text_free. */
static char *made(FILE *out, const char *what, const char *base, const char *name, const uint8_t *bytes, size_t size)
{
    vallorn_scheme_failure failure = {0};
    char *link = vallorn_scheme_link_make(base, name, bytes, size, &failure);
    if (link)
        fprintf(out, "%s %s\n", what, link);
    else
        fprintf(out, "%s refused %s: %s\n", what, link_problem_word(failure.problem), failure.reason);
    vallorn_scheme_failure_clear(&failure);
    return link;
}

static void print_links(FILE *out, const char *path, const uint8_t *bytes, size_t size, const char *base)
{
    /* The link names only the last path component. */
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    char *link = made(out, "link", base, name, bytes, size);
    if (link) {
        /* The text after the link's first '#'. */
        const char *fragment = strchr(link, '#') + 1;
        print_read(out, "read", link, bytes, size);
        print_read(out, "read-fragment", fragment, bytes, size);
        /* The link with its last character dropped. */
        char *cut = strdup(link);
        cut[strlen(cut) - 1] = '\0';
        print_read(out, "read-cut", cut, bytes, size);
        free(cut);
        /* Replaces everything before the fragment's first '.' with "wsc2". The 8 spare bytes cover
           those four letters and the terminator. */
        char *later = malloc(strlen(fragment) + 8);
        sprintf(later, "wsc2%s", strchr(fragment, '.'));
        print_read(out, "read-later", later, bytes, size);
        free(later);
        vallorn_scheme_text_free(link);
    }
    const size_t base_length = strlen(base);
    /* The base followed by 1800 'x' characters. */
    char *long_base = malloc(base_length + 1801);
    memcpy(long_base, base, base_length);
    memset(long_base + base_length, 'x', 1800);
    long_base[base_length + 1800] = '\0';
    vallorn_scheme_text_free(made(out, "link-long-base", long_base, name, bytes, size));
    free(long_base);
    /* The file name with "a/" in front. */
    char *bad_name = malloc(strlen(name) + 3);
    sprintf(bad_name, "a/%s", name);
    vallorn_scheme_text_free(made(out, "link-bad-name", base, bad_name, bytes, size));
    free(bad_name);
}

/* Reads the whole file, starting at 4096 bytes and doubling the buffer until fread returns 0. A
   read error returns NULL. An empty file returns a buffer with *size 0, so it still gets printed. */
static uint8_t *read_file(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    uint8_t *bytes = NULL;
    size_t have = 0, room = 0;
    for (;;) {
        if (have == room) {
            room = room ? room * 2 : 4096;
            bytes = realloc(bytes, room);
        }
        const size_t got = fread(bytes + have, 1, room - have, file);
        have += got;
        if (got == 0)
            break;
    }
    const int bad = ferror(file);
    fclose(file);
    if (bad) {
        free(bytes);
        return NULL;
    }
    *size = have;
    return bytes;
}

/* Prints everything for this job into its own memory stream. It stops at the first unreadable file
   and marks the job failed. fclose finalises out and out_size. */
static void *run(void *arg)
{
    struct job *job = arg;
    FILE *out = open_memstream(&job->out, &job->out_size);
    if (job->catalogue)
        print_catalogue(out);
    for (int i = 0; i < job->argc; ++i) {
        size_t size = 0;
        uint8_t *bytes = read_file(job->argv[i], &size);
        if (!bytes) {
            fprintf(stderr, "could not read %s\n", job->argv[i]);
            job->failed = 1;
            break;
        }
        print_file(out, job->argv[i], bytes, size);
        if (job->link_base)
            print_links(out, job->argv[i], bytes, size, job->link_base);
        free(bytes);
    }
    fclose(out);
    return NULL;
}

int main(int argc, char **argv)
{
    int threads = 1;
    struct job job = {0};
    int i = 1;
    /* Options are taken only before the first file name. Everything from the first other word
       onward is a file. */
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = atoi(argv[++i]);
        else if (strcmp(argv[i], "--link-base") == 0 && i + 1 < argc)
            job.link_base = argv[++i];
        else if (strcmp(argv[i], "--catalogue") == 0)
            job.catalogue = 1;
        else
            break;
    }
    job.argc = argc - i;
    job.argv = argv + i;
    /* atoi yields 0 for a non-number, which this range check rejects. */
    if (threads < 1 || threads > 64) {
        fprintf(stderr, "--threads takes 1 to 64\n");
        return 2;
    }

    struct job jobs[64];
    pthread_t ids[64];
    for (int t = 0; t < threads; ++t) {
        /* Each thread works on its own copy, so output buffers are never shared. */
        jobs[t] = job;
        if (pthread_create(&ids[t], NULL, run, &jobs[t]) != 0) {
            fprintf(stderr, "could not start thread %d\n", t);
            return 1;
        }
    }
    int status = 0;
    /* Joins every thread. Output is written only when no thread failed and every buffer equals
       thread 0's byte for byte. */
    for (int t = 0; t < threads; ++t) {
        pthread_join(ids[t], NULL);
        if (jobs[t].failed)
            status = 1;
        else if (jobs[t].out_size != jobs[0].out_size || memcmp(jobs[t].out, jobs[0].out, jobs[0].out_size) != 0) {
            fprintf(stderr, "thread %d printed otherwise than thread 0\n", t);
            status = 1;
        }
    }
    if (status == 0)
        fwrite(jobs[0].out, 1, jobs[0].out_size, stdout);
    /* The version and thread count go to stderr, so stdout holds only the lines the test compares. */
    fprintf(stderr, "%s, %d thread(s)\n", vallorn_scheme_version(), threads);
    for (int t = 0; t < threads; ++t)
        free(jobs[t].out);
    return status;
}
