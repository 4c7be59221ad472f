// The LZ expansion calls the picture readers use: a file compressed with the
// Windows compression tool (SZDD) reads as its expanded contents, any other file
// reads as it is. A compressed file is expanded in full when it is opened (they
// are small pictures), so a damaged one fails at the open instead of delivering
// a short or padded picture later.
#pragma once

#include "platform/core/wintypes.h"

// OpenFile styles the readers pass.
constexpr WORD OF_READ = 0x0000;

// Error results of LZOpenFileA, LZRead and LZSeek (all negative).
constexpr int LZERROR_BADINHANDLE = -1;
constexpr int LZERROR_BADOUTHANDLE = -2;
constexpr int LZERROR_READ = -3;
constexpr int LZERROR_WRITE = -4;
constexpr int LZERROR_GLOBALLOC = -5;
constexpr int LZERROR_GLOBLOCK = -6;
constexpr int LZERROR_BADVALUE = -7;
constexpr int LZERROR_UNKNOWNALG = -8;

// Seek origins.
constexpr int LZ_SEEK_SET = 0;
constexpr int LZ_SEEK_CUR = 1;
constexpr int LZ_SEEK_END = 2;

// Largest expanded size accepted from a compressed file's header.
constexpr DWORD kLzMaxExpandedBytes = 0x40000000;

// Opens `path` for reading (only OF_READ is supported). Returns a handle (>= 0)
// or an LZERROR_ code: BADINHANDLE when the file cannot be opened, READ when a
// compressed file is damaged (its data does not expand to the size its header
// records), GLOBALLOC when it is larger than kLzMaxExpandedBytes or memory runs
// out, BADVALUE for another style.
int LZOpenFileA(const char* path, WORD style);

// Reads up to `count` bytes; returns the number read (0 at the end) or an LZERROR_ code.
int LZRead(int handle, char* buffer, int count);

// Moves the position; returns the new position or an LZERROR_ code. A position
// before the start is LZERROR_BADVALUE; past the end is allowed (reads give 0).
LONG LZSeek(int handle, LONG offset, int origin);

void LZClose(int handle);

// True when the file starts with the SZDD signature.
bool LzIsCompressed(const char* path);
