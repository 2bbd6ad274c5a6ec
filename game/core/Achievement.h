#pragma once
// The sixteen achievements the game reports to the game service.
#include <array>
#include <string_view>

enum class Achievement : int {
    Malphas = 0,
    Banish = 1,
    Freed = 2,
    Eldwitch = 3,
    Catacombs = 4,
    Oakmarsh = 5,
    Labyrinth = 6,
    Family = 7,
    Vision = 8,
    Force = 9,
    Ferryman = 10,
    Explorator = 11,
    FallOfBlackwood = 12,
    Epilogue = 13,
    Reader = 14,
    Curiosity = 15,
};

constexpr int kAchievementCount = 16;

// Names in enum order, as the stored preferences key them.
constexpr std::array<std::string_view, kAchievementCount> kAchievementNames = {
    "Malphas",   "Banish", "Freed",      "Eldwitch",   "Catacombs",       "Oakmarsh", "Labyrinth", "Family",
    "Vision",    "Force",  "Ferryman",   "Explorator", "FallOfBlackwood", "Epilogue", "Reader",    "Curiosity"};

constexpr std::string_view achievementName(Achievement a) {
    int i = static_cast<int>(a);
    return i >= 0 && i < kAchievementCount ? kAchievementNames[size_t(i)] : std::string_view();
}
