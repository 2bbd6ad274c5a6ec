// Our side of the save-file peer check (see NrbfPeer.cs for the other):
//   nrbf_peer write TREE FILE   writes the named tree with our writer
//   nrbf_peer check TREE FILE   reads FILE with our reader and compares it
//                               with the named tree (exit 1 on a difference)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/SaveFormat.h"
#include "tests/peers/nrbf/SampleTrees.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: nrbf_peer write|check TREE FILE\n";
        return 64;
    }
    eng::Log::setQuiet(true);
    const std::string command = argv[1], tree = argv[2], path = argv[3];
    try {
        if (command == "write") {
            std::vector<uint8_t> bytes = sample::isSettingsTree(tree) ? Velmor::writeGameSettings(sample::settings(tree))
                                                                      : Velmor::writeSaveGameData(sample::save(tree));
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return out.good() ? 0 : 1;
        }
        if (command == "check") {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string diff = sample::isSettingsTree(tree)
                                   ? sample::difference(sample::settings(tree), Velmor::readGameSettings(bytes))
                                   : sample::difference(sample::save(tree), Velmor::readSaveGameData(bytes));
            if (diff.empty()) return 0;
            std::cerr << "check " << tree << ": " << diff << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << command << " " << tree << ": " << e.what() << "\n";
        return 1;
    }
    std::cerr << "unknown command " << command << "\n";
    return 64;
}
