#pragma once
#include <string>
#include <vector>

namespace platform {

// Writes interleaved stereo floats as a 16-bit PCM WAV file, for listening to and measuring
// what a headless run played.
class WavFile {
public:
    static bool Write(const std::string& path, const std::vector<float>& stereo, int rate, std::string& error);
};

}  // namespace platform
