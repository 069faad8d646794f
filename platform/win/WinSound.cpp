// Tones: a sine wave through ALSA's default device, or a wait of the same length without one.
#include "win/Windows.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdarg>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

std::mutex gRecorderMutex;
std::function<void(DWORD, DWORD)> gToneRecorder;

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool playSine(DWORD frequency, DWORD durationMs) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(quietAlsa); });
    constexpr unsigned rate = 44100;
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so that a busy device does not hang the caller.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    std::size_t frames = static_cast<std::size_t>(rate) * durationMs / 1000;
    std::size_t ramp = std::min<std::size_t>(rate / 200, frames / 2);  // 5 ms fades against clicks
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = 1.0;
        if (ramp && i < ramp) gain = static_cast<double>(i) / ramp;
        else if (ramp && frames - i <= ramp) gain = static_cast<double>(frames - i) / ramp;
        double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        samples[i] = static_cast<std::int16_t>(std::lround(0.3 * 32767.0 * gain * std::sin(phase)));
    }
    std::size_t written = 0;
    while (written < frames) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + written, frames - written);
        if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) break;
        written += static_cast<std::size_t>(n);
    }
    if (written == frames) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return written == frames;
}

void tone(DWORD frequency, DWORD durationMs) {
    std::function<void(DWORD, DWORD)> recorder;
    {
        std::lock_guard lock(gRecorderMutex);
        recorder = gToneRecorder;
    }
    if (recorder) {
        recorder(frequency, durationMs);
        return;
    }
    if (durationMs == 0) return;
    if (!playSine(frequency, durationMs)) Sleep(durationMs);
}

}  // namespace

void winSetToneRecorder(std::function<void(DWORD frequency, DWORD durationMs)> recorder) {
    std::lock_guard lock(gRecorderMutex);
    gToneRecorder = std::move(recorder);
}

BOOL Beep(DWORD frequency, DWORD durationMs) {
    if (frequency < 37 || frequency > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    tone(frequency, durationMs);
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    tone(750, 120);
    return TRUE;
}
