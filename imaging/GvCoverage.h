// Where a picture with transparency has anything to show: for every row, the
// runs of pixels that are not transparent (the alpha of 32-bit pixels, the value
// of 8-bit masks), each marked opaque when every pixel in it covers fully. The
// canvas composes a layer by these runs, so the large transparent parts of
// drawings, frames and texts cost nothing; the runs are worked out once per
// change of the picture (see CGvSurface::PixelVersion), not once per redraw.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/wintypes.h"

class CGvDib;

struct GvCoverageRun {
    int begin;    // first pixel
    int end;      // one past the last
    bool opaque;  // every pixel fully covers (alpha or value 255)
};

class GvCoverage {
public:
    // Runs start and end on groups of this many pixels (or the row's end); a
    // transparent gap of at most one group between two runs is taken into a
    // mixed run, whose blending handles transparent pixels anyway.
    static constexpr int kGroup = 8;

    // Works the runs out for a 32- or 8-bit picture; anything else (or an
    // empty picture) gets no rows. Four groups at a time are passed over when
    // all transparent, or added to the opaque run they continue; `byGroups`
    // looks at every group on its own (the reference: the same runs).
    void Build(const CGvDib& image, bool byGroups = false);

    bool IsFor(const CGvDib& image, std::uint64_t version) const;
    int Rows() const { return static_cast<int>(m_rowStart.size()) - 1; }
    // The runs of image row y (0 at the top), left to right.
    const GvCoverageRun* RowBegin(int y) const { return m_runs.data() + m_rowStart[static_cast<std::size_t>(y)]; }
    const GvCoverageRun* RowEnd(int y) const { return m_runs.data() + m_rowStart[static_cast<std::size_t>(y) + 1]; }

private:
    std::vector<GvCoverageRun> m_runs;
    std::vector<std::uint32_t> m_rowStart { 0 };  // row y's runs are [m_rowStart[y], m_rowStart[y + 1])
    const BYTE* m_pixels { nullptr };  // the picture they were worked out for
    int m_width { 0 };
    int m_height { 0 };
    int m_bitsPerPixel { 0 };
    std::uint64_t m_version { ~std::uint64_t(0) };
};
