/* The plain C program that gifframes' start-up is held to: it reads a GIF
   with giflib, decodes every image and prints the screen's size and the
   number of images, as `gifframes info` reads and reports a file. */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    int error = 0;
    if (argc != 2)
        return 2;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (!gif)
        return 1;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return 1;
    }
    printf("{\"width\": %d, \"height\": %d, \"images\": %d}\n", gif->SWidth, gif->SHeight, gif->ImageCount);
    DGifCloseFile(gif, &error);
    return 0;
}
