/*
 * Writes interleaved stereo floats as a 16-bit PCM WAV file. The 44-byte header and the samples
 * are first built in memory, low byte first whatever the machine's byte order, and then written in
 * one call.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WavFile::Write(const std::string& path, const std::vector<float>& stereo, int rate, std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(stereo.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The size leaves out the 8 bytes before the next tag: 100 stereo frames are 400 data bytes,
    // so 436 goes here.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 2);
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate) * 4);
    Put16(b, 4);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (float s : stereo)
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(std::clamp(s * 32768.f, -32768.f, 32767.f)))));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write the sound file " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose stands first so the file is closed even after a short write, and an error while
    // flushing still counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write the sound file " + path;
    return ok;
}

}  // namespace platform
