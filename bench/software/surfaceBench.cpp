// The costs that matter to the display: the price of one GDI call (a
// FillRect of 1x1 and 2x2, a whole frame filled pixel by pixel), a 640x480
// frame drawn from 8-bit indices in one call, and a 640x480 frame copied to
// a bitmap and to a window context, each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "platform/software/gdi.h"
#include "platform/software/surfaceAccess.h"

namespace {

struct frame {
    frame(int w, int h) : bitmap(CreateCompatibleBitmap(nullptr, w, h)), dc(CreateCompatibleDC(nullptr))
    {
        saved = SelectObject(dc, bitmap);
    }
    ~frame()
    {
        SelectObject(dc, saved);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ saved;
};

// Writes every pixel, so no benchmark reads pages the system has not yet
// given the process.
void paint(frame& f)
{
    RECT all{0, 0, 1 << 16, 1 << 16};
    FillRect(f.dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

void fillSquares(benchmark::State& state)
{
    const int size = int(state.range(0));
    frame target(640, 480);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    int x = 0, y = 0;
    for (auto _ : state) {
        RECT r{x, y, x + size, y + size};
        benchmark::DoNotOptimize(FillRect(target.dc, &r, brush));
        x += size;
        if (x >= 640) {
            x = 0;
            y = (y + size) % 480;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    DeleteObject(brush);
}
BENCHMARK(fillSquares)->Name("fillRect_square_in_640x480")->Arg(1)->Arg(2);

// A frame drawn one GDI call per pixel, the price of a call and its locks
// against stretchDIBitsFrame below, which draws the same frame in one call.
void fillWholeFrame(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    frame target(640, 480);
    HBRUSH brushes[4];
    for (int i = 0; i < 4; ++i)
        brushes[i] = CreateSolidBrush(RGB(i * 60, 0, 0));
    for (auto _ : state) {
        for (int y = 0; y < 480 / zoom; ++y)
            for (int x = 0; x < 640 / zoom; ++x) {
                RECT r{x * zoom, y * zoom, (x + 1) * zoom, (y + 1) * zoom};
                FillRect(target.dc, &r, brushes[(x ^ y) & 3]);
            }
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    for (HBRUSH b : brushes)
        DeleteObject(b);
}
BENCHMARK(fillWholeFrame)->Name("fillRect_whole_640x480_frame_zoom")->Arg(1)->Arg(2);

// A frame drawn as the compositor paints an image: 8-bit indices with their
// colours, zoomed, in one call; with SRCAND and SRCPAINT after each other,
// as a transparent image is drawn.
void stretchDIBitsFrame(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    const bool transparent = state.range(1) != 0;
    const int width = 640 / zoom, height = 480 / zoom;
    frame target(640, 480);
    paint(target);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } image{};
    image.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i)
        image.colours[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    std::vector<uint8_t> indices(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices[size_t(y) * width + x] = uint8_t(x / 6 + y / 9);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&image);
    for (auto _ : state) {
        if (!transparent) {
            StretchDIBits(target.dc, 0, 0, 640, 480, 0, 0, width, height, indices.data(), info, DIB_RGB_COLORS,
                          SRCCOPY);
            continue;
        }
        StretchDIBits(target.dc, 0, 0, 640, 480, 0, 0, width, height, indices.data(), info, DIB_RGB_COLORS,
                      SRCAND);
        StretchDIBits(target.dc, 0, 0, 640, 480, 0, 0, width, height, indices.data(), info, DIB_RGB_COLORS,
                      SRCPAINT);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(stretchDIBitsFrame)
    ->Name("stretchDIBits_640x480_frame_zoom_transparent")
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1});

void bitBltFrame(benchmark::State& state)
{
    frame source(640, 480), destination(640, 480);
    paint(source);
    paint(destination);
    for (auto _ : state)
        BitBlt(destination.dc, 0, 0, 640, 480, source.dc, 0, 0, SRCCOPY);
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(bitBltFrame)->Name("bitBlt_640x480_bitmap_to_bitmap");

void memcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> source(640 * 480, 1), destination(640 * 480);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(memcpyFrame)->Name("memcpy_640x480");

// One animation pass with two 640x480 displayers: two frame copies to
// window contexts on one screen.
void animationPass(benchmark::State& state)
{
    HBITMAP screen = CreateCompatibleBitmap(nullptr, 1280, 480);
    surfaceView* views[2];
    HDC windows[2];
    for (int i = 0; i < 2; ++i) {
        views[i] = createSurfaceView(nullptr);
        RECT client{i * 640, 0, i * 640 + 640, 480};
        setSurfaceView(views[i], screen, i * 640, 0, &client, 1);
        windows[i] = createViewDc(views[i], nullptr, 0);
    }
    frame first(640, 480), second(640, 480);
    paint(first);
    paint(second);
    for (auto _ : state) {
        StretchBlt(windows[0], 0, 0, 640, 480, first.dc, 0, 0, 640, 480, SRCCOPY);
        StretchBlt(windows[1], 0, 0, 640, 480, second.dc, 0, 0, 640, 480, SRCCOPY);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 640 * 480 * 4);
    for (int i = 0; i < 2; ++i) {
        DeleteDC(windows[i]);
        destroySurfaceView(views[i]);
    }
    DeleteObject(screen);
}
BENCHMARK(animationPass)->Name("animationPass_two_640x480_to_windows");

void memcpyTwoFrames(benchmark::State& state)
{
    std::vector<uint32_t> a(640 * 480, 1), b(640 * 480, 2), screen(1280 * 480);
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y) {
            std::memcpy(&screen[size_t(y) * 1280], &a[size_t(y) * 640], 640 * 4);
            std::memcpy(&screen[size_t(y) * 1280 + 640], &b[size_t(y) * 640], 640 * 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 640 * 480 * 4);
}
BENCHMARK(memcpyTwoFrames)->Name("memcpy_two_640x480_rows_into_screen");

} // namespace
