// The fourth bytes of 32-bit pixel rows, taken out into a mask row or put in
// from one: the split and merge of a container's colours and mask. Vector
// loops on x86 with the plain loops for the rest of a row (and as the
// reference the tests compare them with).
#pragma once

#include <cstddef>
#include <cstdint>

// mask[x] = the fourth byte of pixel x.
void GvTakeAlphaRow(const std::uint8_t* pixels, std::uint8_t* mask, std::size_t width);
// The fourth byte of pixel x = mask[x]; the other three are left alone.
void GvPutAlphaRow(std::uint8_t* pixels, const std::uint8_t* mask, std::size_t width);

void GvTakeAlphaRowPlain(const std::uint8_t* pixels, std::uint8_t* mask, std::size_t width);
void GvPutAlphaRowPlain(std::uint8_t* pixels, const std::uint8_t* mask, std::size_t width);
