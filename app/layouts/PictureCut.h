// A rectangle that the code cuts from a data picture. Each dialog's or screen's
// layout header lists its cuts, so the data generator draws every picture large
// enough and a test can check the generated set against the same table.
#pragma once

#include "platform/core/wintypes.h"

// The data folders pictures are read from ("Screen\", "Message\", "Minimum\").
enum class DataFolder { Screen, Message, Minimum };

constexpr const char* DataFolderName(DataFolder folder)
{
    switch (folder) {
    case DataFolder::Screen: return "Screen";
    case DataFolder::Message: return "Message";
    case DataFolder::Minimum: return "Minimum";
    }
    return "";
}

struct PictureCut {
    DataFolder folder;
    const char* name;   // picture name without ".dat"
    RECT rect;          // in the picture, right and bottom exclusive
};

constexpr RECT MakeRect(int left, int top, int width, int height)
{
    return RECT { left, top, left + width, top + height };
}
