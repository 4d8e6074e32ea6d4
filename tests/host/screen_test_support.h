// Shared by the tests that look at the simulated screen: copies of it and cell lookups by the
// screen's own 1-based columns and rows.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/video.h"

struct ScreenCopy {
    int columns = 0, rows = 0;
    std::vector<uint8_t> characters, attributes;

    uint8_t Char(int column, int row) const { return characters[Index(column, row)]; }
    uint8_t Attr(int column, int row) const { return attributes[Index(column, row)]; }
    // Characters of one row from column first to column last.
    std::string Text(int row, int first, int last) const {
        std::string text;
        for (int column = first; column <= last; ++column) text += char(Char(column, row));
        return text;
    }
    bool operator==(const ScreenCopy& other) const {
        return characters == other.characters && attributes == other.attributes;
    }

private:
    size_t Index(int column, int row) const { return size_t((row - 1) * columns + (column - 1)); }
};

inline ScreenCopy CaptureScreen() {
    ScreenCopy copy;
    VideoState video = ReadVideoState();
    copy.columns = video.columns;
    copy.rows = video.rows;
    for (int row = 0; row < video.rows; ++row)
        for (int column = 0; column < video.columns; ++column) {
            copy.characters.push_back(uint8_t(HostScreenChar(column, row)));
            copy.attributes.push_back(HostScreenAttribute(column, row));
        }
    return copy;
}

// A screen where every cell differs from its neighbours, so a misplaced restore shows.
inline void FillScreenWithPattern() {
    VideoState video = ReadVideoState();
    for (int row = 0; row < video.rows; ++row)
        for (int column = 0; column < video.columns; ++column) {
            FarPtr cell = MakeFar(video.screenSegment, uint16_t((row * video.columns + column) * 2));
            FarWrite8(cell, uint8_t('A' + (row * 7 + column) % 26));
            FarWrite8(FarAdvance(cell, 1), uint8_t(0x10 + (row + column) % 0x60));
        }
}

// Runs action at the first poll of the keyboard, that is once the program waits for input.
inline void AtFirstWait(std::function<void()> action) {
    auto done = std::make_shared<bool>(false);
    HostSetKeyPollHook([done, action] {
        if (*done) return;
        *done = true;
        action();
    });
}
