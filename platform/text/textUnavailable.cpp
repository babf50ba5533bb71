// Text where the build found no font engine: every call reports that no font
// could be opened, so callers draw nothing and go on.
#include "platform/text/text.h"

bool textGetLineMetrics(const textFont&, textLineMetrics* metrics)
{
    *metrics = textLineMetrics{};
    return false;
}

bool textMeasure(const textFont&, std::u16string_view, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    return false;
}

bool textDraw(const textPixelBuffer&, const RECT&, int32_t, int32_t, uint32_t, const textFont&,
              std::u16string_view)
{
    return false;
}

bool textWrap(const textFont&, std::u16string_view, int32_t, std::vector<textLine>* lines)
{
    lines->clear();
    return false;
}

void textSetFontFiles(const char*, const char*) { }
void textShutdown() { }
