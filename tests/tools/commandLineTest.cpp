// The gifframes option parser on a table of good and bad command lines: the
// words and settings it takes from a good one, and for a bad one the
// argument its one-line error names and what it says was expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/commands.h"

namespace {

// What one parse of "demo ARGS..." gave.
struct parsed {
    bool ok = false;
    std::vector<std::string> words;
    bool lines = false;
    int32_t zoom = 1;
    std::string name;
    bool quiet = false;
    std::string err; // standard error: empty, or the error line and the usage line
};

// A command with a flag, two options with values and FILE DIR... as its words.
parsed parseDemo(std::vector<std::string> args)
{
    parsed p;
    args.insert(args.begin(), "demo");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    commandLine line("demo", "demo FILE DIR... [--lines] [--zoom Z] [--name N]");
    line.flag("--lines", p.lines);
    line.option("--zoom", "a whole number from 1 to 16",
                [&](const std::string& value) { return parseWholeIn(value, int32_t(1), int32_t(16), p.zoom); });
    line.option("--name", "a name", [&](const std::string& value) {
        p.name = value;
        return true;
    });
    line.positionals({"FILE", "DIR"}, true);
    setQuietRun(false);
    testing::internal::CaptureStderr();
    p.ok = line.parse(int(argv.size()), argv.data());
    p.err = testing::internal::GetCapturedStderr();
    p.words = line.words();
    p.quiet = quietRun();
    setQuietRun(false);
    return p;
}

struct goodLine {
    std::vector<std::string> args;
    std::vector<std::string> words;
    bool lines;
    int32_t zoom;
    std::string name;
    bool quiet;
};

struct badLine {
    std::vector<std::string> args;
    std::string says; // the error line, whole
};

} // namespace

TEST(commandLine, takesGoodLinesInEitherOptionFormAndAnyOrder)
{
    const goodLine cases[] = {
        {{"a.gif", "out"}, {"a.gif", "out"}, false, 1, "", false},
        {{"--zoom", "3", "a.gif", "out"}, {"a.gif", "out"}, false, 3, "", false},
        {{"a.gif", "--zoom=16", "out", "--lines"}, {"a.gif", "out"}, true, 16, "", false},
        {{"a.gif", "out", "more", "-q"}, {"a.gif", "out", "more"}, false, 1, "", true},
        {{"--quiet", "a.gif", "out"}, {"a.gif", "out"}, false, 1, "", true},
        // `--` ends the options: what follows is a word, dashes and all.
        {{"--", "-x.gif", "--zoom"}, {"-x.gif", "--zoom"}, false, 1, "", false},
        {{"a.gif", "--", "--"}, {"a.gif", "--"}, false, 1, "", false},
        // A lone dash is a word (standard input or output).
        {{"-", "-"}, {"-", "-"}, false, 1, "", false},
        // A value is taken as it stands: a leading dash, an equals sign, nothing at all.
        {{"--name", "-5", "a", "b"}, {"a", "b"}, false, 1, "-5", false},
        {{"--name=a=b", "a", "b"}, {"a", "b"}, false, 1, "a=b", false},
        {{"--name=", "a", "b"}, {"a", "b"}, false, 1, "", false},
        {{"a\nb.gif", "caf\xe9"}, {"a\nb.gif", "caf\xe9"}, false, 1, "", false},
    };
    for (const goodLine& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        parsed p = parseDemo(c.args);
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.words, c.words);
        EXPECT_EQ(p.lines, c.lines);
        EXPECT_EQ(p.zoom, c.zoom);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.quiet, c.quiet);
    }
}

TEST(commandLine, refusesBadLinesNamingTheArgumentAndWhatWasExpected)
{
    const badLine cases[] = {
        {{}, "gifframes demo: missing FILE; expected FILE DIR..."},
        {{"a.gif"}, "gifframes demo: missing DIR; expected FILE DIR..."},
        {{"a.gif", "out", "--bogus"},
         "gifframes demo: '--bogus': unknown option; expected one of --lines, --zoom, --name, -q/--quiet"},
        {{"-x.gif", "out"},
         "gifframes demo: '-x.gif': unknown option (put a file whose name begins with '-' after --); "
         "expected one of --lines, --zoom, --name, -q/--quiet"},
        {{"a.gif", "out", "--zoom"}, "gifframes demo: '--zoom': needs a value: a whole number from 1 to 16"},
        {{"a.gif", "out", "--zoom", "0"}, "gifframes demo: '--zoom 0': expected a whole number from 1 to 16"},
        {{"a.gif", "out", "--zoom=17"}, "gifframes demo: '--zoom=17': expected a whole number from 1 to 16"},
        {{"a.gif", "out", "--zoom=2x"}, "gifframes demo: '--zoom=2x': expected a whole number from 1 to 16"},
        {{"a.gif", "out", "--zoom", "1721436"},
         "gifframes demo: '--zoom 1721436': expected a whole number from 1 to 16"},
        {{"a.gif", "out", "--zoom", "2", "--zoom", "3"},
         "gifframes demo: '--zoom': given twice; --zoom takes one value"},
        {{"a.gif", "out", "--lines=yes"}, "gifframes demo: '--lines=yes': takes no value"},
        {{"a.gif", "out", "-qq"},
         "gifframes demo: '-qq': unknown option (put a file whose name begins with '-' after --); "
         "expected one of --lines, --zoom, --name, -q/--quiet"},
    };
    for (const badLine& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        parsed p = parseDemo(c.args);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.err, c.says + "\nusage: gifframes demo FILE DIR... [--lines] [--zoom Z] [--name N]\n");
    }
}

TEST(commandLine, aCommandWithAFixedNumberOfWordsNamesTheOneTooMany)
{
    std::string args[] = {"indices", "a.gif", "out", "b.gif"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data()};
    commandLine line("indices", "indices FILE DIR");
    line.positionals({"FILE", "DIR"});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(line.parse(4, argv));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gifframes indices: 'b.gif': one argument too many; expected FILE DIR\n"
              "usage: gifframes indices FILE DIR\n");
}
