#pragma once
// Sound files made in code for the audio tests.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace eng::test {

// A PCM WAV file: `frames` frames of a sine tone.
inline std::string makeWav(int channels, int rate, int bits, int frames) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out += char(v & 0xff);
        out += char(v >> 8);
    };
    const uint32_t bytesPer = uint32_t(bits / 8);
    const uint32_t data = uint32_t(frames) * uint32_t(channels) * bytesPer;
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate) * uint32_t(channels) * bytesPer);
    u16(uint16_t(channels * int(bytesPer)));
    u16(uint16_t(bits));
    out += "data";
    u32(data);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const double s = std::sin(2 * 3.14159265 * 440 * f / rate) * 0.5;
            if (bits == 8) out += char(uint8_t(128 + s * 127));
            else u16(uint16_t(int16_t(s * 32767)));
        }
    return out;
}

// A fresh temporary folder, removed at the end of the test.
using TempDir = eng::test::TempFolder;

// Encodes a WAV file to another format with the ffmpeg tool; empty when the
// tool or its encoder is missing.
inline std::string encodeWithFfmpeg(const TempDir& dir, const std::string& wav, const std::string& codec,
                                    const std::string& ext) {
    dir.write("in.wav", wav);
    const std::string out = dir / ("out." + ext);
    const std::string cmd = "ffmpeg -nostdin -v error -y -i '" + (dir / "in.wav") + "' -c:a " + codec + " '" + out +
                            "' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return dir.read("out." + ext);
}

}  // namespace eng::test
