#include "console/window/tone.h"

#include <cmath>

namespace quilto::window {
namespace {
constexpr double kTicksPerSecond = 18.2;
constexpr std::int16_t kLevel = 6000;
constexpr Uint32 kDeviceSamples = 512;
}  // namespace

std::vector<std::int16_t> SquareWave(int frequency_hz, int rate, int count) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(std::max(count, 0)));
  if (frequency_hz <= 0 || rate <= 0) return out;  // no pitch: silence
  for (int i = 0; i < count; ++i) {
    // Which half of the period sample i falls in, counted in whole samples so it never drifts.
    const long long phase = static_cast<long long>(i) * frequency_hz * 2 / rate;
    out[i] = (phase % 2 == 0) ? kLevel : static_cast<std::int16_t>(-kLevel);
  }
  return out;
}

Tone::Tone() = default;

Tone::~Tone() { Close(); }

bool Tone::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  return true;
}

void Tone::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void Tone::Play(int frequency_hz, int ticks) {
  const double seconds = ticks / kTicksPerSecond;
  if (!(seconds > 0)) return;
  const Uint32 ms = static_cast<Uint32>(std::lround(seconds * 1000));
  // The device is open only while a tone sounds: an open device keeps a thread feeding it
  // silence, which would cost an idle program its quiet.
  if (!OpenDevice()) {
    SDL_Delay(ms);
    return;
  }
  const std::vector<std::int16_t> wave =
      SquareWave(frequency_hz, rate_, static_cast<int>(std::lround(seconds * rate_)));
  SDL_QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(std::int16_t)));
  SDL_PauseAudioDevice(device_, 0);
  SDL_Delay(ms);
  // Let what is still queued, and the device's own buffer, play out before closing it.
  const Uint32 left = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
  SDL_Delay(static_cast<Uint32>((left + kDeviceSamples) * 1000 / rate_ + 1));
  Close();
}

}  // namespace quilto::window
