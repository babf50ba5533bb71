// render's --sheet FILE.png: the contact sheet of the frames render writes,
// fed frame by frame and written through the same staging as the frames.
#pragma once

#include <memory>
#include <string>

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/contactSheet.h"
#include "tools/gifframes/outputFolder.h"

struct sheetRequest {
    std::string path;                    // empty when no sheet was asked for
    std::unique_ptr<contactSheet> sheet; // made by begin

    virtual ~sheetRequest() = default;

    // Declares --sheet FILE.png on `line`.
    void addOption(commandLine& line);
    // Whether the sheet is named `name` (its file name, without the folder).
    bool isNamed(const std::string& name) const;
    // Why the sheet's name cannot be used beside the frames in `frames`
    // (a staged name; in the frames' folder, frames.json or a frame's
    // name), or "" when it can. Checked before anything is rendered.
    std::string nameProblem(const outputFolder& frames) const;
    // Once the frames are known: makes the sheet when one was asked for.
    void begin(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
               bool withAlpha);
    // Frame `index` as it was written (pixels null for a frame not built).
    void add(int32_t index, const sheetFrame& frame, int32_t delayMs);
    // Writes the sheet, if asked for and there are frames. When it lies in
    // the frames' folder it is staged there and goes in place with them;
    // elsewhere it is staged beside FILE.png and renamed into place once
    // whole. False, with frames.problem set, on a failure.
    bool write(outputFolder& frames);
};
