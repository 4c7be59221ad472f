// One row of a screen's button table: the id the button reports, its creation
// flags, where it sits and the strip of the screen picture its frames are cut
// from, with the label the sample picture writes on it. The screens create
// their buttons from these rows and the data generator draws the strips from
// the same rows, so the two cannot disagree.
#pragma once

#include <span>
#include <vector>

#include "app/layouts/ButtonStrip.h"
#include "app/layouts/PictureCut.h"

struct ButtonSpec {
    int id;
    int flags;
    POINT at;        // in the window
    RECT strip;      // in the picture
    const char* label;
};

// The face and every strip of a table, as cuts of one picture.
inline std::vector<PictureCut> CutsOf(DataFolder folder, const char* picture, const RECT& face,
                                      std::span<const ButtonSpec> buttons)
{
    std::vector<PictureCut> cuts { { folder, picture, face } };
    for (const ButtonSpec& b : buttons)
        cuts.push_back({ folder, picture, b.strip });
    return cuts;
}
