// velmor-save: reads and makes the game's save and settings files.
//
//   velmor-save dump FILE
//       prints the saved game or the settings in FILE (whichever its root
//       record is) as JSON. Exit 0; 2 when FILE cannot be read or is not a
//       valid stream of its record; 3 when its root is neither record.
//   velmor-save build save|settings JSON OUT
//       writes OUT (atomically) from JSON in the form dump prints. Exit 0;
//       2 when JSON cannot be read or does not describe the record, or OUT
//       cannot be written.
// Wrong arguments exit 64 with this help.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/serial/NrbfBind.h"
#include "game/core/SaveFiles.h"
#include "game/core/SaveFormat.h"
#include "tools/velmor-save/SaveJson.h"

namespace {

constexpr int kUnreadable = 2;
constexpr int kOtherRoot = 3;
constexpr int kUsage = 64;

int usage() {
    std::cerr << "usage: velmor-save dump FILE\n"
                 "       velmor-save build save|settings JSON OUT\n";
    return kUsage;
}

int error(const std::string& what, int code) {
    // One line: a message from the file may not break it.
    std::string line = what;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "velmor-save: " << line << "\n";
    return code;
}

int dump(const std::string& path) {
    std::string why;
    auto bytes = savefs::readFile(path, &why);
    if (!bytes) return error(why, kUnreadable);
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    savejson::Json out;
    try {
        eng::nrbf::Tree tree = eng::nrbf::readTree(data);
        switch (Velmor::streamRoot(tree)) {
            case Velmor::StreamRoot::SaveGameData: out = savejson::toJson(Velmor::bindSaveGameData(tree)); break;
            case Velmor::StreamRoot::GameSettings: out = savejson::toJson(Velmor::bindGameSettings(tree)); break;
            case Velmor::StreamRoot::Other: {
                auto root = eng::nrbf::rootClass(tree);
                std::string what = root ? "an instance of " + root->className + " (" + root->assembly + ")"
                                        : std::string("not a class record");
                return error(path + ": the root object is " + what + ", neither a saved game nor settings",
                             kOtherRoot);
            }
        }
    } catch (const std::exception& e) {
        return error(path + ": " + e.what(), kUnreadable);
    }
    std::cout << out.dump(2) << "\n";
    return std::cout.good() ? 0 : error("cannot write the output", kUnreadable);
}

int build(const std::string& kind, const std::string& jsonPath, const std::string& outPath) {
    if (kind != "save" && kind != "settings") return usage();
    std::string why;
    auto text = savefs::readFile(jsonPath, &why);
    if (!text) return error(why, kUnreadable);
    std::vector<uint8_t> bytes;
    try {
        savejson::Json j = savejson::parse(*text);
        bytes = kind == "save" ? Velmor::writeSaveGameData(savejson::saveFromJson(j))
                               : Velmor::writeGameSettings(savejson::settingsFromJson(j));
    } catch (const std::exception& e) {
        return error(jsonPath + ": " + e.what(), kUnreadable);
    }
    if (!savefs::writeFileAtomic(outPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 &why))
        return error(why, kUnreadable);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::setQuiet(true);
    if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "build") return build(argv[2], argv[3], argv[4]);
    return usage();
}
