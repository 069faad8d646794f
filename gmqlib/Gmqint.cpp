#include "gmqlib/Gmqint.h"

#include "vcl/Forms.h"

#include <zlib.h>

namespace {

std::uint32_t BitMask(int bit) {
    return std::uint32_t{1} << (static_cast<unsigned>(bit) & 31u);
}

}  // namespace

void gmqSetBit(std::int32_t& value, int bit) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | BitMask(bit));
}

void gmqClearBit(std::int32_t& value, int bit) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & ~BitMask(bit));
}

bool gmqBitIsSet(std::int32_t value, int bit) {
    return (static_cast<std::uint32_t>(value) & BitMask(bit)) != 0;
}

// ---- TZlib ---------------------------------------------------------------------------------------

TZlib::TZlib() : FStream(std::make_unique<z_stream>()) {
    // Value-initialised: null allocator fields (zlib's own allocation), no state.
}

TZlib::~TZlib() = default;

int TZlib::Compress(TStream* source, TStream* destination, int level) {
    return Run(source, destination, true, level);
}

int TZlib::Decompress(TStream* source, TStream* destination) { return Run(source, destination, false, 0); }

void TZlib::SetAbort(bool value) {
    if (value == FAbort) return;
    FAbort = value;
    if (value) FLastResult = gmqZlibUserAbort;
}

int TZlib::GetPercent() const {
    if (FSourceSize <= 0) return 100;
    const auto size = static_cast<std::uint64_t>(FSourceSize);
    const std::uint64_t done = FStream->total_in;
    // Above ten million bytes the divisor is the size's hundredth, which rounds differently.
    if (size <= 10000000) return static_cast<int>(done * 100 / size);
    return static_cast<int>(done / (size / 100));
}

void TZlib::DoProgress(int percent) {
    if (OnProgress) OnProgress(this, percent);
}

void TZlib::DoStatus(const String& text, int code) {
    if (OnStatus) OnStatus(this, text, code);
}

void TZlib::EndStream(bool deflating) {
    if (deflating)
        deflateEnd(FStream.get());
    else
        inflateEnd(FStream.get());
}

void TZlib::ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

int TZlib::FillInput() {
    ProcessMessages();
    if (FStream->avail_in == 0) {
        FStream->next_in = FInput;
        FStream->avail_in = static_cast<uInt>(FSource->Read(FInput, kBlockSize));
    }
    return static_cast<int>(FStream->avail_in);
}

int TZlib::FlushOutput() {
    ProcessMessages();
    const int n = kBlockSize - static_cast<int>(FStream->avail_out);
    if (n > 0) {
        FDestination->WriteBuffer(FOutput, n);
        FStream->next_out = FOutput;
        FStream->avail_out = kBlockSize;
    }
    return n;
}

int TZlib::Run(TStream* source, TStream* destination, bool deflating, int level) {
    // A message handler that starts a second run on this object would tear the stream record
    // from under the running one.
    if (FRunning) throw Exception("TZlib: a run is already in progress");
    if (!source || !destination) {
        FLastResult = Z_STREAM_ERROR;
        DoStatus("Zlib Error", FLastResult);
        return FLastResult;
    }

    z_stream* z = FStream.get();
    FLastResult = Z_OK;
    z->avail_in = 0;
    z->next_out = FOutput;
    z->avail_out = kBlockSize;
    SetAbort(false);
    FSource = source;
    FDestination = destination;
    FSourceSize = source->Size();
    FRunning = true;

    const int init = deflating ? deflateInit(z, level) : inflateInit(z);
    bool initialised = init == Z_OK;
    // Ends the zlib state and forgets the streams also when a stream raises.
    struct RunEnd {
        TZlib* self;
        bool deflating;
        bool& initialised;
        ~RunEnd() {
            if (initialised) self->EndStream(deflating);
            self->FSource = nullptr;
            self->FDestination = nullptr;
            self->FRunning = false;
        }
    } runEnd{this, deflating, initialised};

    auto step = [&](int flush) { return deflating ? deflate(z, flush) : inflate(z, flush); };
    if (!initialised) {
        FLastResult = init;
    } else {
        // A zlib error of the main pass stands; finishing would only report it again.
        bool failed = false;
        while (!FAbort && FillInput() != 0) {
            const int r = step(Z_NO_FLUSH);
            FLastResult = r;
            FlushOutput();
            if (r != Z_OK) {
                failed = r != Z_STREAM_END;
                break;
            }
            DoProgress(GetPercent());
        }
        while (!FAbort && !failed) {
            const int r = step(Z_FINISH);
            FLastResult = r;
            if (FlushOutput() == 0 || r != Z_OK) break;
        }
    }

    DoProgress(GetPercent());
    if (initialised) {
        EndStream(deflating);
        initialised = false;
    }

    int result;
    if (FAbort) {
        result = gmqZlibUserAbort;
        DoStatus("User Abort", result);
    } else if (FLastResult != Z_OK && FLastResult != Z_STREAM_END) {
        result = FLastResult;
        DoStatus("Zlib Error", result);
    } else {
        FLastResult = result = Z_OK;
        DoStatus("Success", result);
    }
    return result;
}
