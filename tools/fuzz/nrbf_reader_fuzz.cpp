// The save and settings readers on arbitrary bytes: the stream reader, then
// both bindings, as the game and velmor-save use them. Any fault must be a
// FormatError; anything else (a crash, another exception, a leak, a huge
// allocation, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Log.h"
#include "game/core/SaveFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::setQuiet(true), true);
    (void)quiet;
    std::span<const uint8_t> bytes(data, size);
    eng::nrbf::Tree tree;
    try {
        tree = eng::nrbf::readTree(bytes);
    } catch (const eng::nrbf::FormatError&) {
        return 0;
    }
    Velmor::streamRoot(tree);
    try {
        Velmor::bindSaveGameData(tree);
    } catch (const eng::nrbf::FormatError&) {
    }
    try {
        Velmor::bindGameSettings(tree);
    } catch (const eng::nrbf::FormatError&) {
    }
    return 0;
}
