/*
 * Builds a content pack in a temporary folder and keeps it open in the shared asset store for as
 * long as a SoundPack object lives. A test holds one as a member and can then name sounds that
 * exist in one file type, the other, or both.
 */
#pragma once
// A content pack with a "sounds" bundle, made for one test: one sound only
// as ".wav", one only as ".mp3", one as both.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Assets.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

namespace enigmatest {

struct SoundPack {
    eng::test::TempFolder dir;

    SoundPack() {
        const std::string wav = eng::test::makeWav(1, 22050, 16, 2205);
        const std::string mp3 = eng::test::encodeWithFfmpeg(dir, wav, "libmp3lame", "mp3");
        EXPECT_FALSE(mp3.empty()) << "the ffmpeg tool (scripts/install-deps.sh installs it) could not make an .mp3";
        dir.write("pack/bundles/Android", R"({"bundles": ["sounds"]})");
        dir.write("pack/bundles/sounds/Assets/sounds/wavonly.wav", wav);
        dir.write("pack/bundles/sounds/Assets/sounds/mp3only.mp3", mp3);
        dir.write("pack/bundles/sounds/Assets/sounds/both.wav", wav);
        dir.write("pack/bundles/sounds/Assets/sounds/both.mp3", mp3);
        dir.write("pack/bundles/sounds/Assets/sounds/wardrobe/open.wav", wav);
        dir.write("pack/bundles/sounds/Assets/sounds/wardrobe/close.wav", wav);
        std::string err;
        EXPECT_TRUE(eng::Assets::instance().openPack(dir / "pack", err)) << err;
    }
    // The asset store is a singleton, so an open pack would outlast the test. This body runs
    // before dir is destroyed, so the pack is closed first.
    ~SoundPack() { eng::Assets::instance().close(); }
    SoundPack(const SoundPack&) = delete;
    SoundPack& operator=(const SoundPack&) = delete;
};

}  // namespace enigmatest
