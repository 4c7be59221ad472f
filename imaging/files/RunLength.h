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
