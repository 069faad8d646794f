// Bit helpers on 32-bit integers; bit numbers are taken modulo 32. TZlib, the stream compressor.
#pragma once

#include "vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

void gmqSetBit(std::int32_t& value, int bit);
void gmqClearBit(std::int32_t& value, int bit);
bool gmqBitIsSet(std::int32_t value, int bit);

struct z_stream_s;

using TZlibProgressEvent = std::function<void(TObject* sender, int percent)>;
using TZlibStatusEvent = std::function<void(TObject* sender, const String& text, int code)>;

// Result and status code of a run that was aborted through SetAbort.
constexpr int gmqZlibUserAbort = -7;

// Pumps the rest of a source stream (from its position to its end) through zlib into a destination
// stream in blocks of 4096 bytes: deflate into a plain zlib stream, or inflate one. Before every
// block the application's waiting messages are processed, so the user interface stays live and its
// handlers may abort the run. One object serves one run at a time.
//
// A run answers 0 on success, gmqZlibUserAbort when aborted, or the zlib code that ended it (for a
// truncated stream Z_BUF_ERROR, for damaged data Z_DATA_ERROR, for one that needs a preset
// dictionary Z_NEED_DICT). OnStatus is raised once at the end of every run with "Success" and 0,
// "User Abort" and -7, or "Zlib Error" and the zlib code. Exceptions of the streams pass on to the
// caller; the object stays usable. Output written before a failure stays in the destination.
class TZlib : public TObject {
public:
    TZlib();
    ~TZlib() override;

    // level 0..9, or -1 for zlib's default.
    int Compress(TStream* source, TStream* destination, int level);
    int Decompress(TStream* source, TStream* destination);

    bool Abort() const { return FAbort; }
    // Setting the flag also makes the last result gmqZlibUserAbort; it is cleared when a run starts.
    void SetAbort(bool value);

    // Progress of the current (or last) run in per cent of the source's whole size, counted from
    // the source's start: a run that starts at a later position ends below 100. 100 for an empty
    // source.
    int GetPercent() const;

    // After every block of the main pass and once at the end of a run.
    TZlibProgressEvent OnProgress;
    TZlibStatusEvent OnStatus;

protected:
    virtual void DoProgress(int percent);
    virtual void DoStatus(const String& text, int code);

    // Processes waiting messages, then refills the input buffer from the source once it is used up;
    // answers the bytes waiting in it (0: the source is exhausted).
    int FillInput();
    // Processes waiting messages, then writes the filled part of the output buffer to the
    // destination (WriteBuffer: raises when it cannot write it all); answers the bytes written.
    int FlushOutput();

private:
    static constexpr int kBlockSize = 4096;

    int Run(TStream* source, TStream* destination, bool deflating, int level);
    void EndStream(bool deflating);
    void ProcessMessages();

    std::unique_ptr<z_stream_s> FStream;
    TStream* FSource = nullptr;
    TStream* FDestination = nullptr;
    std::int64_t FSourceSize = 0;
    int FLastResult = 0;
    bool FAbort = false;
    bool FRunning = false;
    unsigned char FInput[kBlockSize];
    unsigned char FOutput[kBlockSize];
};
