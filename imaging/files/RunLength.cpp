/*
 * Packs bytes greedily in one forward pass and unpacks them with a reader that can pause in the
 * middle of a packet. Unpacking a whole block is one Read followed by the end check, so both ways
 * of unpacking apply the same tests. The reader's position, owed count and run flag carry a
 * half-used packet from one Read to the next.
 */
#include "imaging/files/RunLength.h"

#include <climits>
#include <cstring>

#include "imaging/GvLibBase.h"

namespace {

constexpr std::size_t kMaxPacket = 127;
constexpr std::size_t kGrowth = 16384;
constexpr std::size_t kRoomNeeded = 1 + kMaxPacket + 1;  // a full literal and the end marker

inline bool TripleAt(const std::uint8_t* data, std::size_t p, std::size_t length)
{
    return p + 2 < length && data[p] == data[p + 1] && data[p] == data[p + 2];
}

}  // namespace

std::uint8_t* RunLengthPack(const std::uint8_t* data, std::size_t length, std::size_t* packedLength)
{
    std::size_t capacity = length < kRoomNeeded ? kRoomNeeded : length;
    if (capacity > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    auto* out = static_cast<std::uint8_t*>(CGvLibBase::AllocSize(capacity, 0));
    if (!out)
        return nullptr;
    std::size_t k = 0;
    std::size_t p = 0;
    while (p < length) {
        // One check per packet is enough: the longest packet writes 128 bytes, which leaves one
        // for the end marker.
        if (capacity - k < kRoomNeeded) {
            std::size_t grown = capacity + kGrowth;
            void* bigger = grown > static_cast<std::size_t>(INT_MAX)
                ? nullptr
                : CGvLibBase::ReAlloc(static_cast<int>(grown), out, 0);
            if (!bigger) {
                CGvLibBase::Free(out);
                return nullptr;
            }
            out = static_cast<std::uint8_t*>(bigger);
            capacity = grown;
        }
        if (TripleAt(data, p, length)) {
            // A run of 300 equal bytes becomes packets of 127, 127 and 46.
            std::size_t limit = length - p < kMaxPacket ? length - p : kMaxPacket;
            std::size_t m = 3;
            while (m < limit && data[p + m] == data[p])
                ++m;
            out[k++] = static_cast<std::uint8_t>(0x80 + m);
            out[k++] = data[p];
            p += m;
        } else {
            std::size_t m = 1;
            // The literal stops before the next triple, so 1 2 2 2 gives a literal of one byte and
            // then a run of three.
            while (m < kMaxPacket && p + m < length && !TripleAt(data, p + m, length))
                ++m;
            out[k++] = static_cast<std::uint8_t>(m);
            std::memcpy(out + k, data + p, m);
            k += m;
            p += m;
        }
    }
    out[k++] = 0x00;
    *packedLength = k;
    return out;
}

bool RunLengthUnpack(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* out, std::size_t rawLength)
{
    RunLengthReader reader(stream, streamLength);
    return reader.Read(out, rawLength) && reader.AtEnd();
}

bool RunLengthReader::Read(std::uint8_t* out, std::size_t count)
{
    while (count > 0 && !m_failed) {
        if (m_owed == 0) {
            // A run needs its value byte, and a literal all its c bytes, inside the stream; this
            // is tested before anything is consumed.
            const std::uint8_t c = m_at < m_length ? m_stream[m_at] : 0;
            // The end marker (or the stream's end) before the bytes asked for.
            if (m_at >= m_length || (c & 0x7F) == 0 || ((c & 0x80) ? m_at + 1 >= m_length : c > m_length - m_at - 1)) {
                m_failed = true;
                break;
            }
            ++m_at;
            m_run = (c & 0x80) != 0;
            m_owed = m_run ? c - 0x80u : c;
            if (m_run)
                m_value = m_stream[m_at++];
        }
        // A packet may outlast this call: with 100 bytes owed and 40 asked for, 60 stay for the
        // next Read.
        const std::size_t n = m_owed < count ? m_owed : count;
        if (m_run) {
            std::memset(out, m_value, n);
        } else {
            std::memcpy(out, m_stream + m_at, n);
            m_at += n;
        }
        out += n;
        count -= n;
        m_owed -= n;
    }
    return !m_failed;
}

// A partly used packet counts as not ended, and 0x80 ends the stream just as 0x00 does.
bool RunLengthReader::AtEnd() const { return !m_failed && m_owed == 0 && m_at < m_length && (m_stream[m_at] & 0x7F) == 0; }
