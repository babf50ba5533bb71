// gifframes on the files and folders people hand it: standard input through
// a pipe, names that are any bytes (a newline, a leading dash, bytes that are
// not UTF-8, letters beyond ASCII), entries that are not files, zooms past
// every limit, and output folders shared by runs at the same time or left
// with an earlier run's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "pellandor/animation.h"
#include "tests/support/commandRun.h"
#include "tests/support/pngRead.h"
#include "tests/support/scratchFolder.h"
#include "tools/gifwrite/gifWriter.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

// `frames` frames of 3 x 2, each a different colour, 30 ms apart.
std::vector<uint8_t> animationOf(int frames)
{
    gifWriter w;
    w.header().screen({.width = 3, .height = 2, .globalTable = gifGrayPalette(4)});
    // The index is i % 4 because the palette has four entries, so colours come round again: of
    // nine frames, frames 0, 4 and 8 share index 0, while neighbours still differ.
    for (int i = 0; i < frames; ++i)
        w.graphicControl({.delayTime = 3})
            .image({.width = 3, .height = 2}, std::vector<uint8_t>(6, uint8_t(i % 4)));
    return w.trailer().bytes;
}

// A 1 x 1 image on a logical screen of width x height: a tiny file whose
// frames, at a zoom, would be huge.
std::vector<uint8_t> wideScreen(uint16_t width, uint16_t height)
{
    // Both sides are uint16_t because a GIF stores each screen side in 16 bits, so 65535 is the
    // widest a test can ask for. The screen size sets the frame size, however small the image on
    // it.
    return gifWriter()
        .header()
        .screen({.width = width, .height = height, .globalTable = gifGrayPalette(2)})
        .image({.width = 1, .height = 1}, {1})
        .trailer()
        .bytes;
}

// Gives each test an empty folder of its own. file() puts input there and run() starts the built
// program, so a test's files and output folders go together when it ends.
class gifframesFiles : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests of this fixture that run at the same time
        // in separate processes do not clear each other's files.
        dir = scratchFolder() / (std::string("gifframesFiles-") + info->name());
        // A run that was killed never reached TearDown, so what it left is cleared first.
        // remove_all does nothing when the path does not exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes `bytes` to `name` under the test's folder, replacing a file already there, and
    // returns the full path. The stream closes on return, so a program started afterwards reads
    // the whole content.
    fs::path file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path p = dir / name;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    // `feed` is a shell command such as cat FILE whose output becomes the program's standard
    // input, not the input bytes themselves.
    commandResult run(const std::vector<std::string>& args, const std::string& feed = "")
    {
        return runCommand(GIFFRAMES_PATH, args, dir, feed);
    }
    // The PNG and index files in `folder`, by name.
    static std::set<std::string> namesIn(const fs::path& folder)
    {
        // Takes every entry, whatever its kind, so comparing the result with an exact set also
        // catches a stray or half-written file.
        std::set<std::string> names;
        // With an error code, a folder that cannot be opened gives an empty set instead of an
        // exception, so a run that made no folder shows up as a failed comparison.
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
            names.insert(entry.path().filename().string());
        return names;
    }
};

} // namespace

TEST_F(gifframesFiles, standardInputThroughAPipeReadsAsTheFileDoes)
{
    const fs::path gif = file("three.gif", animationOf(3));
    const std::string feed = "cat " + shellQuoted(gif.string());
    // The run on the named file is the reference for the piped runs. Its status is asserted first,
    // since two equal failures would prove nothing.
    const commandResult fromFile = run({"info", gif.string()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    // The program itself must take - to mean standard input, while /dev/stdin is a path the system
    // resolves to the same pipe.
    for (const char* name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        const commandResult info = run({"info", name}, feed);
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.out, fromFile.out);
    }

    // A stream of several megabytes (bytes after the trailer, which are never
    // read) comes through whole all the same.
    std::vector<uint8_t> padded = animationOf(3);
    // Adds 3 x 1048576 + 12345 = 3158073 bytes, far more than a pipe holds at once, so the input
    // has to be gathered over many reads. The uneven count keeps the end off a round block size.
    padded.resize(padded.size() + (3 << 20) + 12345, 0x3B);
    const fs::path longer = file("longer.gif", padded);
    const commandResult fromLonger = run({"info", longer.string()});
    EXPECT_EQ(run({"info", "-"}, "cat " + shellQuoted(longer.string())).out, fromLonger.out);

    const commandResult lines = run({"info", "--lines", "-"}, feed);
    EXPECT_EQ(lines.status, 0) << lines.err;
    // rfind with position 0 can match nowhere but at the start, so it tests a prefix. The file
    // member repeats the name as given, here the dash.
    EXPECT_EQ(lines.out.rfind("{\"file\":\"-\",\"version\":\"GIF89a\"", 0), 0u) << lines.out;

    ASSERT_EQ(run({"render", gif.string(), (dir / "fromFile").string()}).status, 0);
    const commandResult render = run({"render", "-", (dir / "piped").string()}, feed);
    EXPECT_EQ(render.status, 0) << render.err;
    // The name sets are compared first because the loop below walks the reference folder alone and
    // would miss an extra file in the piped one.
    EXPECT_EQ(namesIn(dir / "piped"), namesIn(dir / "fromFile"));
    for (const std::string& name : namesIn(dir / "fromFile"))
        EXPECT_EQ(readText(dir / "piped" / name), readText(dir / "fromFile" / name)) << name;

    const commandResult indices = run({"indices", "-", (dir / "indices").string()}, feed);
    EXPECT_EQ(indices.status, 0) << indices.err;
    EXPECT_EQ(namesIn(dir / "indices"),
              (std::set<std::string>{"image-000.idx", "image-001.idx", "image-002.idx", "info.json"}));
    // Image 2 of animationOf is filled with index 2 % 4 = 2 over 3 x 2 pixels, hence six bytes of
    // value 2.
    EXPECT_EQ(readText(dir / "indices" / "image-002.idx"), std::string(6, '\2'));
}

// What is not a file, or not a GIF, fails in one line, the same in every
// command, and leaves no output folder.
TEST_F(gifframesFiles, whatIsNotAFileFailsInOneLine)
{
    fs::create_directories(dir / "folder.gif");
    const fs::path socketPath = dir / "socket.gif";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind is what creates the socket's entry in the folder. Nothing listens or accepts, because
    // the program is expected to refuse the path for its kind.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct notAFile {
        std::string name;
        std::string says;
    };
    // /dev/zero never ends and reports no useful size, so the limit has to act on the bytes
    // actually read: 512 x 1024 x 1024 = 536870912. The last case is a regular file whose first
    // bytes are a PNG's, so it is refused for its content.
    const notAFile cases[] = {
        {(dir / "folder.gif").string(), "is a directory, not a GIF file"},
        {socketPath.string(), "is a socket, not a file"},
        {"/dev/zero", "too large: more than 536870912 bytes (512 MiB), the most a command reads"},
        {(dir / "missing.gif").string(), "no such file"},
        {file("picture.gif", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}).string(),
         "not a GIF file"},
    };
    for (const notAFile& c : cases) {
        for (const char* command : {"info", "indices", "render", "animate", "bench"}) {
            SCOPED_TRACE(std::string(command) + " " + c.name);
            std::vector<std::string> args = {command, c.name};
            // Each command gets the arguments it requires, a folder for indices and render and
            // --ticks for animate. Without them the run would end as a usage error with status 2
            // and the file's own message would not be tested.
            if (std::string(command) == "indices" || std::string(command) == "render")
                args.push_back((dir / "out").string());
            if (std::string(command) == "animate")
                args.insert(args.end(), {"--ticks", "1"});
            const commandResult r = run(args);
            EXPECT_EQ(r.status, 1);
            // The whole of standard error is compared, so a second line or a differently worded
            // message in one command fails the test.
            EXPECT_EQ(r.err, "gifframes: " + c.name + ": " + c.says + "\n");
            EXPECT_FALSE(fs::exists(dir / "out"));
        }
    }
    close(listener);
}

// Names as the file system takes them: each opens in every command, comes
// back in `info --lines` as given (a byte that is not UTF-8 as the escape
// of U+DC80 + byte), and works as an output folder's name too.
TEST_F(gifframesFiles, anyNameTheSystemAcceptsOpensInEveryCommand)
{
    struct nameCase {
        std::string name;
        std::string inJson; // the "file" member's text between its quotes
    };
    // A lone 0xE9 is not UTF-8 and comes back as 0xDC00 + 0xE9 = U+DCE9, while the same letter
    // written as C3 A9 is valid and comes back unchanged. In these literals a hex escape runs on
    // through any hex digits that follow, so a new name needs another character, or a split
    // literal, after it.
    const nameCase cases[] = {
        {"line\nbreak.gif", "line\\nbreak.gif"},
        {"-dash.gif", "-dash.gif"},
        {"caf\xe9.gif", "caf\\udce9.gif"},
        {"caf\xc3\xa9 \xe6\x97\xa5.gif", "caf\xc3\xa9 \xe6\x97\xa5.gif"},
        {"--", "--"},
    };
    const std::vector<uint8_t> gif = animationOf(2);
    for (const nameCase& c : cases) {
        SCOPED_TRACE(c.inJson);
        const fs::path path = file(c.name, gif);
        // Relative names, after --, so that the leading dashes reach the program.
        const commandResult lines =
            runCommand("sh",
                       {"-c", "cd " + shellQuoted(dir.string()) + " && \"$0\" info --lines -- \"$1\"",
                        GIFFRAMES_PATH, c.name},
                       dir);
        EXPECT_EQ(lines.status, 0) << lines.err;
        // The name was passed relative to the folder, so the file member must hold just that name,
        // with no folder in front.
        EXPECT_EQ(lines.out.rfind("{\"file\":\"" + c.inJson + "\",\"version\":\"GIF89a\"", 0), 0u) << lines.out;

        const fs::path out = dir / ("out-" + c.name);
        const commandResult render = run({"render", "--", path.string(), out.string()});
        EXPECT_EQ(render.status, 0) << render.err;
        EXPECT_EQ(namesIn(out), (std::set<std::string>{"frame-000.png", "frame-001.png", "frames.json"}));

        // The library is given the same bytes as a path, so the odd names are checked in the
        // loader as well as on the command line.
        const pellandor::animation a = pellandor::loadAnimation(path.string());
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.frames.size(), 2u);
    }
}

TEST_F(gifframesFiles, zoomsPastTheLimitsAreRefusedBeforeAnythingIsMade)
{
    // At zoom 1 this screen is 761 x 8180 = 6224980 pixels, within the limit of 67108864, so it is
    // the zoom that takes it past. The other file is past the limit at zoom 1 already.
    const fs::path tall = file("tall.gif", wideScreen(761, 8180));
    const fs::path widest = file("widest.gif", wideScreen(65535, 65535));
    struct zoomCase {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Status 2 means the argument itself was refused, status 1 that a valid argument and this file
    // make too large a frame: 17 is out of range, while 16 is allowed but gives 761 x 16 = 12176
    // by 8180 x 16 = 130880. 4294967297 is 2^32 + 1, which would pass for 1 if it were cut to 32
    // bits.
    const zoomCase cases[] = {
        {{"render", tall.string(), "OUT", "--zoom", "1721436"},
         2,
         "'--zoom 1721436': expected a whole number from 1 to 16"},
        {{"render", tall.string(), "OUT", "--zoom=4294967297"}, 2, "expected a whole number from 1 to 16"},
        {{"animate", tall.string(), "--ticks", "1", "--zoom", "17"}, 2, "expected a whole number from 1 to 16"},
        {{"render", tall.string(), "OUT", "--zoom", "16"},
         1,
         "a frame of 12176 x 130880 pixels (761 x 8180 at zoom 16) passes the limit of 67108864 pixels"},
        {{"render", widest.string(), "OUT", "--rules", "classic"},
         1,
         "a frame of 65535 x 65535 pixels (65535 x 65535 at zoom 1) passes the limit"},
        {{"render", tall.string(), "OUT", "--at", "65536,65536", "--rules", "classic"}, 1, "passes the limit"},
        {{"animate", widest.string(), "--ticks", "1", "--zoom", "16"}, 1, "passes the limit"},
    };
    for (const zoomCase& c : cases) {
        std::vector<std::string> args = c.args;
        // OUT stands for the output folder and is replaced where it is a whole argument, which
        // lets the check below look for the folder in one place.
        for (std::string& a : args)
            if (a == "OUT")
                a = (dir / "out").string();
        SCOPED_TRACE(args[0] + " " + args.back());
        const commandResult r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Three renders into one folder at once, many times over: each waits for
// the folder's lock, so every run exits 0 and the folder is always one
// run's whole output, its marker naming exactly the frames there.
TEST_F(gifframesFiles, concurrentRendersIntoOneFolderLeaveItComplete)
{
    // The frame counts differ so that a mix of two runs shows: after a run of nine frames, one of
    // two must leave no frame-002.png to frame-008.png behind.
    const fs::path gifs[3] = {file("two.gif", animationOf(2)), file("five.gif", animationOf(5)),
                              file("nine.gif", animationOf(9))};
    const fs::path out = dir / "shared";
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t runs[3];
        // Round 0 gives the runs two, five and nine frames, and round 1 gives five, nine and two.
        // Rounds 3, 7 and 11 give all three the two-frame file. All are started before any is
        // waited for, so that they overlap.
        for (int k = 0; k < 3; ++k) {
            // Round by round each run takes another file, and sometimes all the same one.
            const fs::path& gif = round % 4 == 3 ? gifs[0] : gifs[(k + round) % 3];
            runs[k] = fork();
            if (runs[k] == 0) {
                // After fork only descriptor calls are safe; a child that cannot be silenced does not run.
                const int quiet = open("/dev/null", O_WRONLY);
                if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0)
                    _exit(126);
                // The arguments point into strings built before the fork, so the child allocates
                // nothing. On success execl does not return.
                execl(GIFFRAMES_PATH, GIFFRAMES_PATH, "render", gif.c_str(), out.c_str(), "-q", nullptr);
                // Reached when the program could not be started. _exit skips the exit handlers and
                // buffered output copied from the test process, which would otherwise appear
                // twice, and 127 is reported to the parent as a failure.
                _exit(127);
            }
        }
        // All three must have ended before the folder is read, or a run still writing would be
        // caught halfway. A run ended by a signal counts as a failure too.
        for (pid_t run : runs) {
            int status = -1;
            ASSERT_EQ(waitpid(run, &status, 0), run);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Which run took the folder last is not known, so the expected names are built from the
        // marker's own count.
        const std::string marker = readText(out / "frames.json");
        const size_t at = marker.find("\"frameCount\": ");
        ASSERT_NE(at, std::string::npos) << marker;
        // 14 is the length of the key searched for, with its quotes, colon and space; stoi stops
        // at the first character after the digits. A count of 5 makes the expected files
        // frame-000.png to frame-004.png and the marker.
        const int frames = std::stoi(marker.substr(at + 14));
        std::set<std::string> expected = {"frames.json"};
        for (int g = 0; g < frames; ++g) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%03d.png", g);
            expected.insert(name);
        }
        EXPECT_EQ(namesIn(out), expected);
    }
}

TEST_F(gifframesFiles, numberedFilesOfEarlierRunsGoWhateverTheirDigits)
{
    const fs::path gif = file("two.gif", animationOf(2));
    for (const char* command : {"render", "indices"}) {
        SCOPED_TRACE(command);
        const bool render = std::string(command) == "render";
        const fs::path out = dir / command;
        fs::create_directories(out);
        // The run writes numbers 000 and 001, so each of these is left over. They cover the next
        // number, numbers that need more than three digits, and, for render, one padded with extra
        // zeros.
        const std::vector<std::string> stale =
            render ? std::vector<std::string>{"frame-002.png", "frame-1000.png", "frame-1199.png",
                                              "frame-0000012.png"}
                   : std::vector<std::string>{"image-002.idx", "image-1000.idx", "image-123456.idx"};
        // These must survive because they do not have the form of the program's numbered files: no
        // digits, two digits where the names have at least three, or another name altogether.
        const std::vector<std::string> kept = {"notes.txt", render ? "frame-x.png" : "image-12.idx",
                                               "movie.mkv.part"};
        for (const std::string& name : stale)
            std::ofstream(out / name) << "stale";
        for (const std::string& name : kept)
            std::ofstream(out / name) << "kept";
        const commandResult r = run({command, gif.string(), out.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::set<std::string> names = namesIn(out);
        for (const std::string& name : stale)
            EXPECT_EQ(names.count(name), 0u) << name;
        for (const std::string& name : kept)
            EXPECT_EQ(readText(out / name), "kept") << name;
    }
}

TEST_F(gifframesFiles, theOutputFolderIsMadeAloneAndNeverThroughALink)
{
    const fs::path gif = file("two.gif", animationOf(2));
    fs::create_directories(dir / "elsewhere");
    // The link leads to a real, empty folder, so anything written through it would be seen there.
    fs::create_directory_symlink(dir / "elsewhere", dir / "link");
    for (const char* command : {"render", "indices"}) {
        // A trailing slash makes the system follow a link that it would otherwise refuse to open
        // as one, so the same link is tried with none, one and two slashes.
        for (const std::string& out :
             {(dir / "link").string(), (dir / "link").string() + "/", (dir / "link").string() + "//"}) {
            SCOPED_TRACE(std::string(command) + " " + out);
            const commandResult r = run({command, gif.string(), out});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("cannot open the output folder"), std::string::npos) << r.err;
            EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        }
        SCOPED_TRACE(std::string(command) + " under a missing folder");
        // Both the folder and its parent are absent. Just the last folder of a path may be
        // created, so a mistyped parent gives an error and not a new tree.
        const commandResult r = run({command, gif.string(), (dir / "missing" / "out").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot create the output folder: No such file or directory"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
}

TEST_F(gifframesFiles, theSheetCannotTakeAStagedOrAMarkerName)
{
    const fs::path gif = file("two.gif", animationOf(2));
    const fs::path out = dir / "out";
    // The refused names are the marker, a numbered frame even beyond this run's two, and names
    // ending in .part, also outside the output folder.
    for (const fs::path& sheet : {out / "frames.json", out / "frames.json.part", out / "frame-1000.png",
                                  dir / "sheet.png.part", out / "frame-000.png.part"}) {
        SCOPED_TRACE(sheet.string());
        const commandResult r = run({"render", gif.string(), out.string(), "--sheet", sheet.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the contact sheet cannot take"), std::string::npos) << r.err;
        // The refusal comes before a render is completed: with no marker in the folder, nothing
        // there can be taken for finished output.
        EXPECT_FALSE(fs::exists(out / "frames.json"));
        EXPECT_FALSE(fs::exists(sheet));
    }
}

// render FILE - writes its frames to standard output one after another: PAM
// images unless told (what ImageMagick and ffmpeg read from a pipe), with
// the very pixels of the frame files, or with --stream-format png the frame
// files themselves end to end; nothing else is written, no folder made.
TEST_F(gifframesFiles, renderToStandardOutputWritesTheFramesAsOneStream)
{
    const fs::path gif = file("three.gif", animationOf(3));
    for (const char* rules : {"standard", "classic"}) {
        SCOPED_TRACE(rules);
        const fs::path folder = dir / (std::string("frames-") + rules);
        // The frame files written here are what both stream formats are compared with, so the
        // render has to succeed before anything else is checked.
        ASSERT_EQ(run({"render", gif.string(), folder.string(), "--rules", rules}).status, 0);

        const commandResult png = run({"render", gif.string(), "-", "--rules", rules, "--stream-format=png"});
        EXPECT_EQ(png.status, 0) << png.err;
        // The PNG stream is the files joined byte for byte, with no separator or count between
        // them.
        EXPECT_EQ(png.out, readText(folder / "frame-000.png") + readText(folder / "frame-001.png") +
                               readText(folder / "frame-002.png"));

        const commandResult pam = run({"render", gif.string(), "-", "--rules", rules});
        EXPECT_EQ(pam.status, 0) << pam.err;
        EXPECT_EQ(pam.err, "");
        // Standard rules give four channels with alpha, classic rules three. The header, the frame
        // size and the expected pixels below all follow from this.
        const bool alpha = std::string(rules) == "standard";
        const std::string header = std::string("P7\nWIDTH 3\nHEIGHT 2\n") + (alpha ? "DEPTH 4" : "DEPTH 3") +
                                   "\nMAXVAL 255\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
        const size_t frameBytes = header.size() + 3 * 2 * (alpha ? 4 : 3);
        // Each frame is one header and 3 x 2 pixels, which is 24 bytes with alpha or 18 without.
        // The total is asserted because the loop cuts the stream at multiples of this size, and
        // substr throws when its start is past the end.
        ASSERT_EQ(pam.out.size(), 3 * frameBytes);
        for (int g = 0; g < 3; ++g) {
            SCOPED_TRACE(g);
            const std::string one = pam.out.substr(g * frameBytes, frameBytes);
            EXPECT_EQ(one.substr(0, header.size()), header);
            char name[32];
            std::snprintf(name, sizeof name, "frame-%03d.png", g);
            const pngPicture picture = readPngRgba((folder / name).string());
            std::string expected;
            // The picture holds four bytes a pixel under either rule set, so p steps by 4, and for
            // classic the fourth byte is left out to match the RGB stream.
            for (size_t p = 0; p < picture.rgba.size(); p += 4)
                expected.append(reinterpret_cast<const char*>(&picture.rgba[p]), alpha ? 4 : 3);
            EXPECT_EQ(one.substr(header.size()), expected);
        }
    }
    // The dash must not have been taken as a folder's name, so it is looked for both in the test's
    // folder and in the directory the test itself runs in.
    EXPECT_FALSE(fs::exists(dir / "-"));
    EXPECT_FALSE(fs::exists("-"));
}
