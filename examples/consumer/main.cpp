// gifsize FILE: loads a GIF with the component's GIF layer and prints its
// logical screen size and the number of images it holds, as
// "WIDTHxHEIGHT, N images". Exit status 1 when the file did not load.
#include <pellandor/gif/gifReader.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gifsize FILE\n");
        return 2;
    }
    gifReader reader(100000);
    int32_t result = reader.loadFile(widen(argv[1]));
    std::printf("%ux%u, %u images\n", unsigned(reader.screenDescriptor.width), unsigned(reader.screenDescriptor.height),
                unsigned(reader.imageDescriptors.size()));
    return result == 1 ? 0 : 1;
}
