// The display tests' helpers: temporary GIF files, the stand-in window
// surface and frames read back as letters.
#include "tests/display/displayFixtures.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Position is the colour index that the test images store: 0 red, 1 green, 2 blue, 3 white, 4
// yellow, 5 cyan. Reordering entries would change the expected letters of the tests, and the
// background index 3 would stop being white.
std::vector<gifColor> testPalette()
{
    return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 255, 0}, {0, 255, 255}};
}

// Must be called while a test is running, since current_test_info() returns null outside one. Each
// test gets a folder of its own name, so tests using the same file name do not overwrite each
// other.
std::string testTempFolder()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string testName = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized and typed tests have '/' in their names, which would otherwise split the
    // folder into nested ones.
    for (char& c : testName)
        if (c == '/' || c == '<' || c == '>' || c == '*' || c == ' ')
            c = '_';
    std::filesystem::path folder = scratchFolder() / "displayTests" / testName;
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A second call with the same name in one test replaces the earlier file. The stream closes on
// return, so the caller can open the path at once.
std::string writeTempGif(const std::vector<uint8_t>& bytes, const std::string& name)
{
    std::filesystem::path path = std::filesystem::path(testTempFolder()) / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

testSurface::testSurface(int32_t w, int32_t h, int32_t markX, int32_t markY) : width(w), height(h)
{
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    dc = CreateCompatibleDC(nullptr);
    saved = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(testColor::window);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // A negative coordinate on either axis means no marker pixel.
    if (markX >= 0 && markY >= 0)
        SetPixel(dc, markX, markY, testColor::marker);
}

testSurface::~testSurface()
{
    // The bitmap has to leave the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, saved);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

namespace {

char letterOf(COLORREF colour)
{
    static const std::map<COLORREF, char> legend = {
        {testColor::red, 'R'},   {testColor::green, 'G'},  {testColor::blue, 'B'},
        {testColor::white, 'W'}, {testColor::yellow, 'Y'}, {testColor::cyan, 'C'},
        {testColor::zero, 'K'},  {testColor::window, 'S'}, {testColor::marker, 'M'},
    };
    auto found = legend.find(colour);
    return found == legend.end() ? '?' : found->second;
}

} // namespace

std::vector<std::string> dcLetters(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::vector<std::string> rows;
    for (int32_t row = 0; row < height; ++row) {
        std::string letters;
        for (int32_t column = 0; column < width; ++column)
            letters += letterOf(GetPixel(dc, x + column, y + row));
        rows.push_back(letters);
    }
    return rows;
}

// Reads the zoomed size, so a 3 x 1 screen at zoom 2 gives two rows of six letters. Frame g must
// have been built.
std::vector<std::string> frameLetters(const gifDisplayer& displayer, int32_t g)
{
    return dcLetters(displayer.frameDcs[g], 0, 0, displayer.screenDescriptor.width * displayer.zoom,
                     displayer.screenDescriptor.height * displayer.zoom);
}

std::vector<uint8_t> loopingTestStream(const std::vector<testImageStep>& steps, uint16_t width, uint16_t height,
                                       std::vector<uint8_t> (*indicesOf)(const testImageStep&))
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = testPalette(), .backgroundIndex = 3});
    w.loopForever(0);
    for (const testImageStep& s : steps) {
        // A negative transparentIndex turns the flag off and stores 0, which is then ignored. The
        // delay of 10 hundredths is 100 ms.
        w.graphicControl({.disposalMethod = s.disposal,
                          .transparencyFlag = uint8_t(s.transparentIndex >= 0),
                          .delayTime = 10,
                          .transparentIndex = uint8_t(s.transparentIndex < 0 ? 0 : s.transparentIndex)});
        w.image({.left = s.left, .top = s.top, .width = s.width, .height = s.height}, indicesOf(s));
    }
    return w.trailer().bytes;
}

// Goes through a file under the default name, so a second load in the same test overwrites the
// first one's file.
int32_t loadGif(gifDisplayer& displayer, const std::vector<uint8_t>& bytes, HDC target, int32_t allFrames,
                int32_t zoom, int32_t x, int32_t y)
{
    return displayer.load(widen(writeTempGif(bytes)), target, allFrames, nullptr, zoom, x, y);
}
