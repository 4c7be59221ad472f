// The byte-wise run-length packing of "RunL" files. A packet starts with a
// control byte c: 0x81..0xFF repeats the next byte c - 0x80 times, 0x01..0x7F
// copies the next c bytes, and c with its low seven bits 0 ends the stream.
// Three equal bytes start a run; two are left in a literal.
#pragma once

#include <cstddef>
#include <cstdint>

// Packs `length` bytes into a library block (CGvLibBase) that starts at
// `length` bytes and grows by 16384 when fewer than 129 bytes are free (the
// longest packet plus the end marker). Returns the block, with the stream
// length (end marker included) in *packedLength; null when memory runs out
// (the allocation failure has been reported).
std::uint8_t* RunLengthPack(const std::uint8_t* data, std::size_t length, std::size_t* packedLength);

// Unpacks a stream of `streamLength` bytes into exactly `rawLength` bytes.
// False when the stream ends (or runs out) before its end marker, would write
// past rawLength, or stops short of it: a damaged stream never leaves bytes
// unwritten or reads outside either buffer.
bool RunLengthUnpack(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* out, std::size_t rawLength);

// The same unpacking a piece at a time, for a caller that puts the bytes
// somewhere other than one block: Read gives the next `count` raw bytes, and a
// stream is whole when AtEnd follows the last of them. Never reads outside
// the stream; once Read has failed the reader gives nothing more.
class RunLengthReader {
public:
    RunLengthReader(const std::uint8_t* stream, std::size_t length)
        : m_stream(stream)
        , m_length(length)
    {
    }
    // False when the stream is damaged or ends before `count` more bytes.
    bool Read(std::uint8_t* out, std::size_t count);
    // True when every packet read is used up and the end marker comes next.
    bool AtEnd() const;

private:
    const std::uint8_t* m_stream;
    std::size_t m_length;
    std::size_t m_at { 0 };     // next stream byte
    std::size_t m_owed { 0 };   // bytes the current packet has still to give
    bool m_run { false };       // the current packet repeats m_value
    std::uint8_t m_value { 0 };
    bool m_failed { false };
};
