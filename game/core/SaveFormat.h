#pragma once
// The streams of the save file and the settings file: the binary object
// stream [MS-NRBF] as the platform's serializer writes it for these records,
// with the game's library and type names.
//
// Readers are strict (see engine/serial/Nrbf.h) and throw
// eng::nrbf::FormatError with a message that says what is wrong. Both
// versions of the system library that files name (2.0.0.0 as the game's own
// files do, 4.0.0.0 as newer runtimes write) are accepted; the writers write
// the game's.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/serial/Nrbf.h"
#include "game/core/GameSettings.h"
#include "game/core/SaveGameData.h"

namespace Velmor {

// The game's library identity, which the record classes belong to.
inline constexpr std::string_view kGameLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kGameAssembly = "Assembly-CSharp";
// The system library as the game's files name it inside list type names.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

std::vector<uint8_t> writeSaveGameData(const SaveGameData& save);
SaveGameData readSaveGameData(std::span<const uint8_t> bytes);
SaveGameData bindSaveGameData(const eng::nrbf::Tree& tree);

std::vector<uint8_t> writeGameSettings(const GameSettings& gs);
GameSettings readGameSettings(std::span<const uint8_t> bytes);
GameSettings bindGameSettings(const eng::nrbf::Tree& tree);

// Which of the two records a stream holds at its root.
enum class StreamRoot { SaveGameData, GameSettings, Other };
StreamRoot streamRoot(const eng::nrbf::Tree& tree);

}  // namespace Velmor
