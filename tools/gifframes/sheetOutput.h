// render's --sheet FILE.png: the contact sheet of the frames render writes,
// fed frame by frame and written through the same staging as the frames.
#pragma once

#include <memory>
#include <string>

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/contactSheet.h"
#include "tools/gifframes/outputFolder.h"

struct sheetRequest {
    std::string path;       // empty when no sheet was asked for
    int32_t thumbWidth = 0; // --thumb WxH; 0: fit the sheet within largestSheetSide
    int32_t thumbHeight = 0;
    std::unique_ptr<contactSheet> sheet; // made by begin
    std::string problem;                 // why begin made no sheet

    // The sides of the largest sheet made unless --thumb says otherwise.
    static constexpr int32_t largestSheetSide = 8192;

    virtual ~sheetRequest() = default;

    // Declares --sheet FILE.png and --thumb WxH on `line`.
    void addOptions(commandLine& line);
    // Whether the sheet is named `name` (its file name, without the folder).
    bool isNamed(const std::string& name) const;
    // Why the sheet's name cannot be used beside the frames in `frames`
    // (a staged name; in the frames' folder, frames.json or a frame's
    // name), or "" when it can. Checked before anything is rendered.
    std::string nameProblem(const outputFolder& frames) const;
    // Once the frames are known, before any is rendered: makes the sheet
    // when one was asked for, each frame a thumbnail within --thumb (in
    // proportion, never larger than the frame) or, without it, the largest
    // thumbnail whose sheet fits within largestSheetSide on both sides.
    // False, with `problem` set, when no such sheet can be made.
    bool begin(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
               bool withAlpha);
    // Frame `index` as it was written (pixels null for a frame not built).
    void add(int32_t index, const sheetFrame& frame, int32_t delayMs);
    // Writes the sheet, if asked for and there are frames. When it lies in
    // the frames' folder it is staged there and goes in place with them;
    // elsewhere it is staged beside FILE.png and renamed into place once
    // whole. False, with frames.problem set, on a failure.
    bool write(outputFolder& frames);
};
