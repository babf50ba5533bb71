// The info document that `info` prints and `indices` stores as info.json:
// version, screen, result and one object per image; under the rules that
// read like browsers also rules, plays, the displayed frames and warnings.
// It is written from an infoSource in several walks (the frames' count
// and length, the frames, the images, the warnings), each handed to the
// writer's `out` as it goes, so nothing of it is held but what drain()
// has not yet passed on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifframes/infoSource.h"
#include "tools/gifframes/jsonWriter.h"

// The whole document, as an object.
void writeInfo(jsonWriter& json, infoSource& source);
// The members of the document, inside an object the caller opened.
void writeInfoMembers(jsonWriter& json, infoSource& source);

// The members for `bytes` (read from `path`) under `rules`, from the
// source info reads them with: under the rules that read like browsers a
// walkedInfoSource (no image held), under classic the model loaded whole
// (the classic walk reads at most a few hundred blocks). The messages go
// to standard error as loadGifStream reports them. Returns how the load
// ended; every part of it is known before the first member is written.
loadOutcome writeStreamInfoMembers(jsonWriter& json, const std::string& path, const std::vector<uint8_t>& bytes,
                                   gifRules rules);

// One file's line of `info --lines`: a compact document with "file" (the
// path as given) first, then the info members when the file could be read
// at all, and an "error" member (with "result": 0) when it did not load.
// Standard error gets what `info` writes for the file. True when it loaded.
bool writeInfoLine(jsonWriter& json, const std::string& path, gifRules rules);
