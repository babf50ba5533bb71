// gifframes: the command line's way into the GIF component. The first
// argument names a subcommand from the table below; messages the component
// raises go to standard error as "caption: text", in the order raised (the
// platform's default message box handler).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"

#ifndef PELLANDOR_VERSION
// Stands in only when the build defines no version of its own. A definition from the build must be
// a string literal, since --version prints it through %s.
#define PELLANDOR_VERSION "unknown"
#endif

namespace {

// One row of the table below. Rows are filled by position, so a field added or moved here must be
// added or moved in every row. Both dispatch and the help text read these rows, so a new
// subcommand needs a row and no other change in this file.
struct command {
    const char* name;
    const char* usage;   // after "gifframes "
    const char* summary; // what `help COMMAND` adds below the usage line
    // Called with the program name already dropped: argv[0] is the subcommand's own name and argc
    // counts it. The return value becomes the exit status of the process.
    int (*run)(int argc, char** argv);
};

// Row order is the order of the usage lines. A row called "help" would never be run, because main
// takes that word before it searches the table. Summaries carry their own line breaks but no final
// one, which printCommandHelp adds.
const command commands[] = {
    {"info", infoUsage,
     "Loads FILE (\"-\": standard input) and prints one JSON document: the stream's\n"
     "version, logical screen and global table, what the load returned, and one\n"
     "object per image (place, size, tables, graphic control, decode result);\n"
     "under the standard rules also the plays, the length of one play and the\n"
     "displayed frames (delay, time shown, start), and the warnings. With --lines,\n"
     "one compact document a line for each FILE, for batches.",
     runInfo},
    {"indices", indicesUsage,
     "Writes each image's decoded index bytes, in stored row order, as\n"
     "DIR/image-NNN.idx, and the info document as DIR/info.json, written last.",
     runIndices},
    {"bench", benchUsage,
     "Parses and decodes each file from memory N times (default 20) and reports\n"
     "the median time per pass and the decoded megabytes per second; with --load,\n"
     "whole loads, every frame composited, in megapixels per second.",
     runBench},
    {"render", renderUsage,
     "Writes every frame as DIR/frame-NNN.png plus DIR/frames.json: under the\n"
     "standard rules each displayed frame, RGBA, transparent where nothing was\n"
     "drawn (or over --backdrop); under the classic rules every built frame as\n"
     "the program loads it, onto a backdrop (white unless told). --max-frames\n"
     "writes the first N frames only. --sheet also writes one contact sheet of\n"
     "every frame with its index and delay, each frame a thumbnail within --thumb\n"
     "(unless told, as large as lets the sheet fit in 8192 x 8192).\n"
     "A frame whose colours fit in 256 is written as an indexed PNG (with its\n"
     "transparency), decoding to the same pixels; --png-rgba writes every frame\n"
     "in direct colour. Images are decoded and frames encoded on --threads\n"
     "threads (one per core unless told), deflated at --png-level 0 to 12 (4\n"
     "unless told).\n"
     "DIR - writes the frames one after another to standard output instead, as\n"
     "PAM images (ImageMagick: pam:-, ffmpeg: -f pam_pipe -i -) or with\n"
     "--stream-format png as PNGs (ffmpeg: -f png_pipe -i -).",
     runRender},
    {"animate", animateUsage,
     "Runs the animation thread on a manual clock against an in-memory window and\n"
     "prints, per pass, the frame drawn and whether a repaint was posted.",
     runAnimate},
    {"play", playUsage,
     "Shows the files (a folder: the GIFs in it, by name) one at a time in a\n"
     "desktop window sized to the animation.\n"
     "Keys: N or PageDown next file, P or PageUp previous, Space pause, Left and\n"
     "Right step a frame, + and - zoom, 0 fit to the desktop, Home first frame,\n"
     "Escape quit.",
     startPlayViewer},
};

void printUsageLines(FILE* stream)
{
    // No line break here: the first command continues this line, and later ones are indented by
    // six spaces, the width of "usage:". The first row is known by its address, so the loop
    // variable has to stay a reference; a copy would never compare equal.
    std::fprintf(stream, "usage:");
    for (const command& c : commands)
        std::fprintf(stream, "%s gifframes %s\n", &c == commands ? "" : "      ", c.usage);
    // This text is itself the format string, so a literal percent sign added to it must be
    // doubled.
    std::fprintf(stream, "       gifframes help COMMAND | COMMAND --help | --version\n"
                         "The rules are standard unless told. Every command takes -q/--quiet (no\n"
                         "warnings or progress), --opt=value as well as --opt value, and -- before\n"
                         "file names that begin with '-'; FILE - is standard input. Every command\n"
                         "also takes the limits a file may cost (the defaults keep any command under\n"
                         "1 GiB): --max-file-bytes, --max-image-pixels, --max-pixels, --max-images\n"
                         "and --max-output-bytes N; a file past one is refused, naming it.\n");
}

// Hands `status` back so that a caller can print and return in one statement: 0 with stdout when
// help was asked for, 2 with stderr after a mistake.
int usageAll(FILE* stream, int status)
{
    printUsageLines(stream);
    return status;
}

// Matches the whole name, case included. The result points into the constant table, so it stays
// valid for the whole run; it is null when no row matches.
const command* findCommand(const char* name)
{
    for (const command& c : commands)
        if (std::strcmp(name, c.name) == 0)
            return &c;
    return nullptr;
}

bool asksForHelp(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

int printCommandHelp(const command& c)
{
    std::printf("usage: gifframes %s\n\n%s\n", c.usage, c.summary);
    return 0;
}

int unknownCommand(const char* name)
{
    std::fprintf(stderr, "gifframes: unknown command '%s'\n", name);
    return usageAll(stderr, 2);
}

// gifframes help [COMMAND]
int runHelp(int argc, char** argv)
{
    // argc counts the word "help" itself, so 1 means no COMMAND followed, and in `gifframes help
    // render` argc is 2 with "render" in argv[1].
    if (argc == 1)
        return usageAll(stdout, 0);
    if (argc > 2) {
        std::fprintf(stderr, "gifframes help: '%s': one argument too many; expected COMMAND\n", argv[2]);
        return usageError("help COMMAND");
    }
    const command* c = findCommand(argv[1]);
    return c ? printCommandHelp(*c) : unknownCommand(argv[1]);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come first, as everything below reads argv[1].
    if (argc < 2) {
        std::fprintf(stderr, "gifframes: missing COMMAND\n");
        return usageAll(stderr, 2);
    }
    if (asksForHelp(argv[1]))
        return usageAll(stdout, 0);
    // Recognised only as the first word; after a subcommand it is left for that subcommand to
    // parse.
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("gifframes %s\n", PELLANDOR_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "help") == 0)
        return runHelp(argc - 1, argv + 1);
    // Looked up before the search for --help, so an unknown name followed by --help is still an
    // error with status 2.
    const command* c = findCommand(argv[1]);
    if (!c)
        return unknownCommand(argv[1]);
    // COMMAND --help, wherever among its options it stands.
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (asksForHelp(argv[i]))
            return printCommandHelp(*c);
    // `gifframes info a.gif` arrives with argc 3 and calls run with 2 and {"info", "a.gif"}. The
    // help search stops at "--", so a file named -h given after it gets through to the command.
    return c->run(argc - 1, argv + 1);
}
