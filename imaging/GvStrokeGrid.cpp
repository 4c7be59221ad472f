// Sparse per-stroke map of coverage and pre-stroke colour: cells of 5 bytes
// (coverage, then the colour little-endian) in tiles allocated on first write.
#include "imaging/GvStrokeGrid.h"

#include <cstring>

// Remembers, per pixel of one stroke, a coverage byte and a colour. Begin allocates the table of
// tile pointers and End frees it with its tiles, so nothing carries over between strokes. Record
// and SetCoverage go through Cell, which creates tiles on demand; Get uses the same lookup without
// creating any.
CGvStrokeGrid::CGvStrokeGrid(int tileSize, int tilesPerSide)
    : m_tileSize(tileSize)
    , m_tilesPerSide(tilesPerSide)
{
}

CGvStrokeGrid::~CGvStrokeGrid()
{
    if (m_tiles)
        End();
}

void CGvStrokeGrid::Begin()
{
    if (m_tiles)
        End();
    m_tiles = static_cast<BYTE**>(Alloc(m_tilesPerSide * m_tilesPerSide * static_cast<int>(sizeof(BYTE*)), 1));
    // Set even if the table allocation failed, which is why Cell and Get test m_tiles too.
    m_active = 1;
}

void CGvStrokeGrid::End()
{
    m_active = 0;
    if (!m_tiles)
        return;
    for (int i = 0; i < m_tilesPerSide * m_tilesPerSide; ++i)
        Free(m_tiles[i]);
    Free(m_tiles);
    m_tiles = nullptr;
}

BYTE* CGvStrokeGrid::Cell(int x, int y, bool create)
{
    const int side = m_tileSize * m_tilesPerSide;
    if (!m_active || !m_tiles || x < 0 || y < 0 || x >= side || y >= side)
        return nullptr;
    // With 128 by 128 tiles, (300, 130) falls in table entry 1 * 128 + 2 = 130, at byte (2 * 128 +
    // 44) * 5 = 1500 of that tile.
    BYTE*& tile = m_tiles[(y / m_tileSize) * m_tilesPerSide + x / m_tileSize];
    if (!tile) {
        if (!create)
            return nullptr;
        tile = static_cast<BYTE*>(Alloc(m_tileSize * m_tileSize * 5, 1));
        if (!tile)
            return nullptr;
    }
    return tile + ((y % m_tileSize) * m_tileSize + x % m_tileSize) * 5;
}

int CGvStrokeGrid::Get(int x, int y, std::uint32_t* colour) const
{
    const int side = m_tileSize * m_tilesPerSide;
    // Repeated from Cell, whose null result cannot tell a missing tile from a point outside.
    if (!m_active || !m_tiles || x < 0 || y < 0 || x >= side || y >= side)
        return 0;
    const BYTE* cell = const_cast<CGvStrokeGrid*>(this)->Cell(x, y, false);
    if (!cell) {
        if (colour)
            *colour = 0;
        return 0;
    }
    if (colour)
        *colour = cell[1] | (cell[2] << 8) | (cell[3] << 16) | (static_cast<std::uint32_t>(cell[4]) << 24);
    return cell[0];
}

int CGvStrokeGrid::Record(int x, int y, int coverage, std::uint32_t colour)
{
    BYTE* cell = Cell(x, y, true);
    if (!cell)
        return 0;
    const int old = cell[0];
    // Only the low 8 bits are kept, so 256 would read back as untouched.
    cell[0] = static_cast<BYTE>(coverage);
    cell[1] = static_cast<BYTE>(colour);
    cell[2] = static_cast<BYTE>(colour >> 8);
    cell[3] = static_cast<BYTE>(colour >> 16);
    cell[4] = static_cast<BYTE>(colour >> 24);
    return old;
}

// Leaves the recorded colour alone, so later dabs still blend from it.
int CGvStrokeGrid::SetCoverage(int x, int y, int coverage)
{
    BYTE* cell = Cell(x, y, true);
    if (!cell)
        return 0;
    const int old = cell[0];
    cell[0] = static_cast<BYTE>(coverage);
    return old;
}
