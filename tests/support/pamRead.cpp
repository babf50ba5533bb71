// The PAM reader of the tests: the header's words, then the RGBA body.
#include "tests/support/pamRead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Reads the header keyword by keyword, in whatever order the fields come, then fills four bytes
// per pixel. Mismatches are non-fatal expectations, so a picture is returned even when the test
// has failed.
rgbaPicture readPam(const std::filesystem::path& path)
{
    rgbaPicture picture;
    std::ifstream in(path, std::ios::binary);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "P7") << path;
    uint32_t depth = 0, maxval = 0;
    for (in >> word; in && word != "ENDHDR"; in >> word) {
        if (word == "WIDTH")
            in >> picture.width;
        else if (word == "HEIGHT")
            in >> picture.height;
        else if (word == "DEPTH")
            in >> depth;
        else if (word == "MAXVAL")
            in >> maxval;
    }
    // Steps over the newline after ENDHDR, which the word extraction leaves unread; without it
    // each body byte would land one place late.
    in.get();
    EXPECT_EQ(depth, 4u) << path;
    EXPECT_EQ(maxval, 255u) << path;
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    in.read(reinterpret_cast<char*>(picture.rgba.data()), std::streamsize(picture.rgba.size()));
    EXPECT_TRUE(in) << path;
    return picture;
}
