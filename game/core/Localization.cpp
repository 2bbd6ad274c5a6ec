/*
 * Turns keys into texts through one static table, and builds such tables from the translators'
 * sheet. setLanguage() stores the name and then has InitHash() load and parse the table; lookups
 * go through GetTextFromKey(), which loads it on demand. TextUtils adds the unescaping on top, so
 * direct callers of GetTextFromKey() get the stored form. On the authoring side line breaks are
 * written as "----", because a table entry must fit on one line.
 */
#include "game/core/Localization.h"

#include <regex>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/core/SaveDataHandler.h"

namespace {
// The table read before any language was chosen.
constexpr const char* kFallbackLanguage = "English";

// `from` must not be empty, or the search would match forever. Inserted text is skipped, not
// searched again.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}
}  // namespace

void Localization::setLanguage(const std::string& value) {
    // Must come before InitHash(), which reads the name from here.
    _language = value;
    InitHash();
    if (SaveDataHandler* h = SaveDataHandler::existing()) {
        h->gs.language = value;
        eng::logInfo("Saving language: ", value);
    }
}

void Localization::InitLocalization() {
    std::string lang;
    if (SaveDataHandler* h = SaveDataHandler::Instance()) lang = h->gs.language.value_or("");
    // Goes through setLanguage(), so the default is written to the settings as well.
    setLanguage(lang.empty() ? std::string("English") : lang);
}

std::unordered_map<std::string, Localization::Entry> Localization::parseTable(std::string_view text) {
    std::unordered_map<std::string, Entry> table;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The size + 1 ends the loop after a last line that has no line break.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        std::string_view rest = line.substr(eq + 1);
        // Only the first comma separates: "K=A,x, y" gives speaker 'A' and text "x, y".
        size_t comma = rest.find(',');
        if (comma == std::string_view::npos) continue;
        std::string_view speakerPart = rest.substr(0, comma);
        // A line that names no speaker is spoken by the narrator, as unknown keys are.
        char speaker = speakerPart.empty() ? 'A' : speakerPart.front();
        // For a repeated key the later line wins.
        table.insert_or_assign(std::string(key), Entry(speaker, std::string(rest.substr(comma + 1))));
    }
    return table;
}

void Localization::InitHash() {
    const std::string name = _language.empty() ? std::string(kFallbackLanguage) : _language;
    auto text = eng::Assets::instance().loadResource<eng::TextAsset>(name);
    // A failed load keeps the previous table, which is why tableLanguage is stored apart from
    // _language.
    if (!text) return;
    locData = parseTable(text->text);
    tableLanguage = name;
    if (locData->empty())
        eng::logWarning("Text table \"", name, "\" has no readable line (KEY=SPEAKER,text); every text shows its key");
}

Localization::Entry Localization::GetTextFromKey(const std::string& refKey) {
    if (!locData) InitHash();
    if (locData) {
        auto it = locData->find(refKey);
        if (it != locData->end()) return it->second;
        // An empty key is no text; a table with no line at all was warned about as a whole.
        if (!refKey.empty() && !locData->empty() && reportedMissing.insert(tableLanguage + "|" + refKey).second)
            eng::logWarning("Text table \"", tableLanguage, "\" has no key \"", refKey, "\"; the key is shown instead");
    }
    return Entry('A', refKey);
}

void Localization::reset() {
    _language.clear();
    locData.reset();
    tableLanguage.clear();
    reportedMissing.clear();
}

bool Localization::SplitCSVLine(const std::string& line, std::string& key, std::string& fr, std::string& en,
                                std::string& speaker) {
    // Without a comma the whole line becomes the key, which the error log below then names.
    size_t comma = line.find(',');
    key = line.substr(0, comma);
    // Single-line mode: "." also matches line breaks inside quoted texts.
    static const std::regex row(R"re(^[^,]+,("[\s\S]*"|[^,]*)?,,("[\s\S]+"|[^,]+)?,[\s\S]*,([AEHM])$)re");
    static const std::regex quoted(R"re(^"([\s\S]+)")re");
    std::smatch m;
    // "K1,Bonjour,,Hello,note,A" gives "Bonjour", "Hello" and "A". The third column must be empty,
    // and at least one column, even a blank one, must stand between the English text and the
    // speaker.
    if (!std::regex_match(line, m, row)) {
        eng::logError("Could not import line with key: ", key);
        fr.clear();
        en.clear();
        speaker.clear();
        return false;
    }
    auto unwrap = [&](std::string s) {
        // Greedy: from the first quote to the last one.
        std::smatch q;
        if (std::regex_search(s, q, quoted)) return q[1].str();
        return s;
    };
    fr = unwrap(m[1].str());
    en = unwrap(m[2].str());
    speaker = m[3].str();
    return true;
}

void Localization::CreateLocalizationFile(std::string_view sheet, std::string* french, std::string* english) {
    std::string fr, en;
    size_t start = 0;
    bool first = true;
    while (start < sheet.size()) {
        // Rows end at "\r\n" only, so a bare "\n" inside a quoted cell stays within its row.
        size_t end = sheet.find("\r\n", start);
        std::string row(sheet.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? sheet.size() : end + 2;
        // The first row holds the column titles, not a text.
        if (first) {
            first = false;
            continue;
        }
        std::string key, frText, enText, speaker;
        // A rejected row is left out of both tables, so they keep the same keys.
        if (!SplitCSVLine(row, key, frText, enText, speaker)) continue;
        replaceAll(frText, "\n", "----");
        replaceAll(enText, "\n", "----");
        fr += key + "=" + speaker + "," + frText + "\n";
        en += key + "=" + speaker + "," + enText + "\n";
    }
    if (french) *french = fr;
    if (english) *english = en;
}

namespace Velmor {

void TextUtils::GetLocalizationData(const std::string& id, std::string& text, char& speaker) {
    if (id.empty()) {
        text.clear();
        speaker = 'A';
        return;
    }
    Localization::Entry e = Localization::GetTextFromKey(id);
    text = e.Second;
    replaceAll(text, "----", "\n");
    // Doubled quotes come through from the sheet unchanged and are undone here: ""Hi"" is shown as
    // "Hi".
    replaceAll(text, "\"\"", "\"");
    speaker = e.First;
}

std::string TextUtils::GetLocalization(const std::string& id) {
    std::string text;
    char speaker = 'A';
    GetLocalizationData(id, text, speaker);
    return text;
}

}  // namespace Velmor
