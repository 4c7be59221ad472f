// Per-stroke coverage: for each pixel touched in the current stroke, the highest
// coverage applied so far and the pixel's colour before the stroke, so that
// overlapping stamps of one stroke never build up. Sparse: a table of tile
// pointers, each tile allocated on first write.
#pragma once

#include <cstdint>

#include "imaging/GvLibBase.h"

class CGvStrokeGrid : public virtual CGvLibBase {
public:
    CGvStrokeGrid(int tileSize = 128, int tilesPerSide = 128);
    CGvStrokeGrid(const CGvStrokeGrid&) = delete;
    CGvStrokeGrid& operator=(const CGvStrokeGrid&) = delete;
    ~CGvStrokeGrid() override;

    void Begin();  // ends an open stroke first
    void End();
    bool IsActive() const { return m_active != 0; }

    // Coverage at (x, y): 0 when untouched, inactive or outside the grid. The
    // recorded colour goes to `colour` when the pixel's tile exists (0 when the
    // tile is missing; nothing written when inactive or outside).
    int Get(int x, int y, std::uint32_t* colour = nullptr) const;
    // Both return the previous coverage; nothing is stored when inactive or
    // outside, or when the tile cannot be allocated.
    int Record(int x, int y, int coverage, std::uint32_t colour);
    int SetCoverage(int x, int y, int coverage);

private:
    BYTE* Cell(int x, int y, bool create);

    int m_tileSize;
    int m_tilesPerSide;
    BYTE m_active { 0 };
    BYTE** m_tiles { nullptr };  // tilesPerSide^2 tile pointers while a stroke is open
};
