// Button tables of dialogs and pages: a row is a ScreenButton (id, creation
// flags, place, strip of the picture, label of the sample picture), and a
// table with its face gives the cuts of one picture.
#pragma once

#include <span>
#include <vector>

#include "app/layouts/ButtonStrip.h"
#include "app/layouts/PictureCut.h"
#include "app/layouts/ScreenButton.h"

// The same row as the stage screens' tables.
using ButtonSpec = ScreenButton;

// The face and every strip of a table, as cuts of one picture.
inline std::vector<PictureCut> CutsOf(DataFolder folder, const char* picture, const RECT& face,
                                      std::span<const ButtonSpec> buttons)
{
    std::vector<PictureCut> cuts { { folder, picture, face } };
    for (const ButtonSpec& b : buttons)
        cuts.push_back({ folder, picture, b.strip });
    return cuts;
}
