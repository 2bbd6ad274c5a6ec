#pragma once
// Language tables: every text the player reads is looked up by key in the
// table of the current language ("English" or "French", built-in text
// resources). A table line is: key "=" speaker letter "," text.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

template <typename T, typename U>
class Pair {
public:
    Pair() = default;
    Pair(T first, U second) : First(std::move(first)), Second(std::move(second)) {}
    T First{};
    U Second{};
};

class Localization {
public:
    using Entry = Pair<char, std::string>;

    static constexpr std::array<std::string_view, 2> LANGUAGES = {"French", "English"};

    // The current language name; empty until first set.
    static const std::string& language() { return _language; }
    // Stores the name, reloads the table and copies the name into the
    // settings record when the settings handler exists.
    static void setLanguage(const std::string& value);
    // The language of the settings record ("English" when it names none).
    static void InitLocalization();
    // (Re)loads the table of the current language.
    static void InitHash();
    // The stored pair, or ("A", refKey) for a key not in the table; a key
    // missing from a loaded table is logged once per language.
    static Entry GetTextFromKey(const std::string& refKey);

    // Parses a whole table text by the line rules above (used by InitHash,
    // and by tools and tests).
    static std::unordered_map<std::string, Entry> parseTable(std::string_view text);

    // Authoring: splits one row of the translators' sheet (key, French,
    // empty, English, ..., speaker letter). False, with empty outputs and a
    // log line, for a row that does not have that shape.
    static bool SplitCSVLine(const std::string& line, std::string& key, std::string& fr, std::string& en,
                             std::string& speaker);
    // Builds the French and English table text from the sheet.
    static void CreateLocalizationFile(std::string_view sheet, std::string* french = nullptr,
                                       std::string* english = nullptr);

    // Forgets the table and the language (tests).
    static void reset();

private:
    static inline std::string _language;
    static inline std::optional<std::unordered_map<std::string, Entry>> locData;
    // The language of the table in locData.
    static inline std::string tableLanguage;
    // "language|key" of the missing keys already logged.
    static inline std::unordered_set<std::string> reportedMissing;
};

namespace Velmor {

class TextUtils {
public:
    // The text of `id` with the escapes applied ("----" is a line break, two
    // double quotes are one) and its speaker letter; empty and "A" for an empty id.
    static void GetLocalizationData(const std::string& id, std::string& text, char& speaker);
    static std::string GetLocalization(const std::string& id);
};

}  // namespace Velmor
