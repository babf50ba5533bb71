// The frames layer's view of a parsed reader. Today the reader has one rule
// set, decodes every image while it parses and keeps no loop count, so the
// indices come from its index buffers and every stream plays once; when the
// reader takes rules, decodes on demand and reports its plays, these bodies
// become uses of those.
#include "frames/readerBridge.h"

void setReaderRules(gifReader&, gifRules) {}

gifFrameImage decodeFrameImage(gifReader& reader, uint32_t image)
{
    gifFrameImage decoded;
    if (image >= reader.indexBuffers.size() || image >= reader.imageDescriptors.size())
        return decoded;
    const gifImageDescriptor* descriptor = reader.imageDescriptors.at(image);
    const uint32_t area = uint32_t(descriptor->width) * descriptor->height;
    const uint32_t length = reader.indexBufferLengths.at(image);
    decoded.indices = reader.indexBuffers.at(image);
    decoded.length = decoded.indices ? (length < area ? length : area) : 0;
    decoded.result = decoded.indices && length == area ? 1 : 0;
    return decoded;
}

gifStreamLoop readStreamLoop(const gifReader&) { return {}; }
