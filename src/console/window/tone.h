#pragma once
// The PC speaker through SDL audio: a square wave of a frequency for a number of timer ticks
// (18.2 a second). Without an audio device the tone is silence of the same length; it never
// fails. The audio device is opened for each tone and closed after it.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace quilto::window {

// The samples of a square wave: `count` signed 16-bit values at `rate` samples a second,
// starting high, at a moderate volume.
std::vector<std::int16_t> SquareWave(int frequency_hz, int rate, int count);

class Tone {
 public:
  Tone();
  ~Tone();
  Tone(const Tone&) = delete;
  Tone& operator=(const Tone&) = delete;

  // Sounds the tone and returns when it has ended.
  void Play(int frequency_hz, int ticks);

 private:
  bool OpenDevice();
  void Close();

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
};

}  // namespace quilto::window
