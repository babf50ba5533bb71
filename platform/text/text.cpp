// Text through SDL2_ttf: one cache of opened faces by size and weight (the
// few most recently used, so a caller asking for many sizes cannot grow it
// without end), one lock around every use of the font engine. Glyphs are rendered to an alpha
// coverage surface and blended into the caller's buffer, so no video
// subsystem is needed.
#include "platform/text/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/wideString.h"

namespace {

const char* const defaultRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const defaultBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Sizes past this are refused: no screen text needs them and the engine
// would allocate glyph surfaces of that order.
constexpr int32_t largestPixelSize = 1024;

// Faces kept open at once. A screen uses a handful of sizes; past this the
// least recently used face is closed. Each call opens its face and is done
// with it before the lock is let go, so no face in use is ever closed.
constexpr size_t cachedFaceLimit = 16;

struct cachedFace {
    TTF_Font* face = nullptr; // null remembers a file that did not open
    uint64_t lastUse = 0;
};

struct fontEngine {
    std::mutex lock;
    bool started = false;
    std::string regularFile = defaultRegularFile;
    std::string boldFile = defaultBoldFile;
    // Key: pixel size, bold.
    std::map<std::pair<int32_t, bool>, cachedFace> fonts;
    uint64_t uses = 0;

    virtual ~fontEngine();
};

void closeFonts(fontEngine& e);

fontEngine::~fontEngine()
{
    closeFonts(*this);
    if (started)
        TTF_Quit();
}

fontEngine& engine()
{
    static fontEngine instance;
    return instance;
}

void closeFonts(fontEngine& e)
{
    for (auto& entry : e.fonts) {
        if (entry.second.face)
            TTF_CloseFont(entry.second.face);
    }
    e.fonts.clear();
}

// With the lock held: closes the least recently used face.
void closeOldestFont(fontEngine& e)
{
    auto oldest = std::min_element(e.fonts.begin(), e.fonts.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
    });
    if (oldest == e.fonts.end())
        return;
    if (oldest->second.face)
        TTF_CloseFont(oldest->second.face);
    e.fonts.erase(oldest);
}

// With the lock held: the face for `font`, or null.
TTF_Font* openFont(fontEngine& e, const textFont& font)
{
    if (font.pixelSize <= 0 || font.pixelSize > largestPixelSize)
        return nullptr;
    auto key = std::make_pair(font.pixelSize, font.bold);
    auto found = e.fonts.find(key);
    if (found != e.fonts.end()) {
        found->second.lastUse = ++e.uses;
        return found->second.face;
    }
    if (!e.started) {
        if (TTF_Init() != 0)
            return nullptr;
        e.started = true;
    }
    TTF_Font* face = nullptr;
    if (font.bold)
        face = TTF_OpenFont(e.boldFile.c_str(), font.pixelSize);
    if (!face) {
        face = TTF_OpenFont(e.regularFile.c_str(), font.pixelSize);
        if (face && font.bold)
            TTF_SetFontStyle(face, TTF_STYLE_BOLD);
    }
    while (e.fonts.size() >= cachedFaceLimit)
        closeOldestFont(e);
    e.fonts[key] = cachedFace{face, ++e.uses};
    return face;
}

// With the lock held: the width of `utf8` in `face`, 0 for empty text.
int32_t widthOf(TTF_Font* face, const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(face, utf8.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

void fillMetrics(TTF_Font* face, textLineMetrics* metrics)
{
    metrics->ascent = TTF_FontAscent(face);
    metrics->descent = -TTF_FontDescent(face);
    metrics->height = TTF_FontHeight(face);
    metrics->lineHeight = TTF_FontLineSkip(face);
}

uint32_t blend(uint32_t under, uint32_t over, uint32_t alpha)
{
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t d = (under >> shift) & 0xFF, s = (over >> shift) & 0xFF;
        uint32_t mixed = (s * alpha + d * (255 - alpha) + 127) / 255;
        result |= mixed << shift;
    }
    return result;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

bool textGetLineMetrics(const textFont& font, textLineMetrics* metrics)
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    *metrics = textLineMetrics{};
    TTF_Font* face = openFont(e, font);
    if (!face)
        return false;
    fillMetrics(face, metrics);
    return true;
}

bool textMeasure(const textFont& font, std::u16string_view text, int32_t* width, int32_t* height)
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    *width = 0;
    *height = 0;
    TTF_Font* face = openFont(e, font);
    if (!face)
        return false;
    *width = widthOf(face, narrow(text));
    *height = TTF_FontHeight(face);
    return true;
}

bool textDraw(const textPixelBuffer& target, const RECT& clip, int32_t x, int32_t y, uint32_t rgb,
              const textFont& font, std::u16string_view text)
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    TTF_Font* face = openFont(e, font);
    if (!face)
        return false;
    int32_t left = std::max<int32_t>(clip.left, 0), top = std::max<int32_t>(clip.top, 0);
    int32_t right = std::min<int32_t>(clip.right, target.width);
    int32_t bottom = std::min<int32_t>(clip.bottom, target.height);
    if (text.empty() || !target.pixels || left >= right || top >= bottom)
        return true;
    std::string utf8 = narrow(text);
    // White coverage: the surface's alpha is the glyph coverage and its
    // colour channels are ignored, so one rendering serves every colour.
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, utf8.c_str(), white);
    if (!glyphs)
        return true; // nothing drawable (only unknown or zero-width characters)
    bool ok = SDL_LockSurface(glyphs) == 0;
    if (ok && glyphs->format->BytesPerPixel == 4) {
        const uint32_t alphaMask = glyphs->format->Amask;
        const int alphaShift = glyphs->format->Ashift;
        int32_t fromX = std::max(left, x), toX = std::min<int64_t>(right, int64_t(x) + glyphs->w);
        int32_t fromY = std::max(top, y), toY = std::min<int64_t>(bottom, int64_t(y) + glyphs->h);
        for (int32_t py = fromY; py < toY; ++py) {
            const uint32_t* source = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(glyphs->pixels) + size_t(py - y) * size_t(glyphs->pitch));
            uint32_t* row = target.pixels + size_t(py) * size_t(target.pitch);
            for (int32_t px = fromX; px < toX; ++px) {
                uint32_t alpha = (source[px - x] & alphaMask) >> alphaShift;
                if (alpha)
                    row[px] = blend(row[px], rgb & 0xFFFFFF, alpha) | (row[px] & 0xFF000000u);
            }
        }
    }
    if (ok)
        SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
    return true;
}

bool textWrap(const textFont& font, std::u16string_view text, int32_t maxWidth, std::vector<textLine>* lines)
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    lines->clear();
    TTF_Font* face = openFont(e, font);
    if (!face)
        return false;
    auto fits = [&](size_t start, size_t end) {
        return widthOf(face, narrow(text.substr(start, end - start))) <= maxWidth;
    };
    size_t start = 0;
    while (true) {
        // The paragraph runs to the next line feed or the end.
        size_t paragraphEnd = text.find_first_of(u"\r\n", start);
        if (paragraphEnd == std::u16string_view::npos)
            paragraphEnd = text.size();
        size_t lineStart = start;
        do {
            size_t end = paragraphEnd;
            if (!fits(lineStart, end)) {
                // Longest prefix that fits, then back to its last space.
                size_t lo = lineStart + 1, hi = end; // lo always taken: at least one character
                while (lo < hi) {
                    size_t mid = lo + (hi - lo + 1) / 2;
                    if (fits(lineStart, mid))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                end = lo;
                // Never split a surrogate pair.
                if (end < paragraphEnd && isLowSurrogate(text[end]))
                    end += (end == lineStart + 1) ? 1 : -1;
                size_t space = end;
                while (space > lineStart && !isSpace(text[space]))
                    --space;
                if (space > lineStart)
                    end = space;
            }
            size_t trimmed = end;
            while (trimmed > lineStart && isSpace(text[trimmed - 1]))
                --trimmed;
            lines->push_back({lineStart, trimmed - lineStart});
            lineStart = end;
            while (lineStart < paragraphEnd && isSpace(text[lineStart]))
                ++lineStart;
        } while (lineStart < paragraphEnd);
        if (paragraphEnd == text.size())
            break;
        start = paragraphEnd + 1;
        if (text[paragraphEnd] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
        if (start == text.size()) {
            lines->push_back({start, 0});
            break;
        }
    }
    return true;
}

void textSetFontFiles(const char* regularPath, const char* boldPath)
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    closeFonts(e);
    e.regularFile = regularPath ? regularPath : defaultRegularFile;
    e.boldFile = boldPath ? boldPath : defaultBoldFile;
}

void textShutdown()
{
    fontEngine& e = engine();
    std::lock_guard<std::mutex> held(e.lock);
    closeFonts(e);
    if (e.started) {
        TTF_Quit();
        e.started = false;
    }
}
