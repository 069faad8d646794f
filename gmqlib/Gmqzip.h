// One-call compression of memory streams through TZlib.
#pragma once

#include "gmqlib/Gmqint.h"

#include <cstdint>

// Empties the destination and compresses the source from the given position to its end into it, as
// a plain zlib stream at the given level (0..9). The progress handler, when given, gets the per cent
// values of TZlib. Answers TZlib's result: 0 on success, else a zlib error code; Z_STREAM_ERROR (-2)
// when a stream is null.
int gmqCompressStream(TMemoryStream* source, TMemoryStream* destination, int level, std::int64_t position,
                      const TZlibProgressEvent& onProgress = nullptr);

// Empties the destination and inflates the zlib stream that starts at the given position of the
// source into it. Answers as gmqCompressStream; a truncated stream answers Z_BUF_ERROR (-5), damaged
// data Z_DATA_ERROR (-3). After a failure the destination holds what was inflated until then.
int gmqDecompressStream(TStream* source, TMemoryStream* destination, std::int64_t position,
                        const TZlibProgressEvent& onProgress = nullptr);
