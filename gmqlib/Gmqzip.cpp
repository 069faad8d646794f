#include "gmqlib/Gmqzip.h"

#include <zlib.h>

namespace {

template <class RunFn>
int RunZlib(TStream* source, TMemoryStream* destination, std::int64_t position, const TZlibProgressEvent& onProgress,
            RunFn run) {
    // A missing stream is a caller's fault, never a success.
    if (!source || !destination) return Z_STREAM_ERROR;
    auto zlib = std::make_unique<TZlib>();
    if (onProgress) zlib->OnProgress = onProgress;
    source->SetPosition(position);
    destination->SetSize(0);
    return run(*zlib);
}

}  // namespace

int gmqCompressStream(TMemoryStream* source, TMemoryStream* destination, int level, std::int64_t position,
                      const TZlibProgressEvent& onProgress) {
    return RunZlib(source, destination, position, onProgress,
                   [&](TZlib& zlib) { return zlib.Compress(source, destination, level); });
}

int gmqDecompressStream(TStream* source, TMemoryStream* destination, std::int64_t position,
                        const TZlibProgressEvent& onProgress) {
    return RunZlib(source, destination, position, onProgress,
                   [&](TZlib& zlib) { return zlib.Decompress(source, destination); });
}
