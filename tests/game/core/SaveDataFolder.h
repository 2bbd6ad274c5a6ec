/*
 * Points the save code at a new directory under /tmp for one test and puts the previous setting
 * back at the end. A derived fixture that overrides SetUp() or TearDown() has to call the base
 * versions, set-up first and tear-down last, as the folder is needed for all the work in between.
 * The file helpers take plain names and resolve them inside `dir`.
 */
#pragma once
// A fresh persistent data folder for one test, removed afterwards, with no
// cut-scene running and the log captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/SaveFiles.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "tests/support/TestWorld.h"

class SaveDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X characters, so this has to be a writable
        // array and is copied to `dir` only after the call.
        char tmpl[] = "/tmp/velmor-save-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        previous_ = savefs::dataFolder();
        savefs::setDataFolder(dir);
        CutSceneComponent::Reset();
    }
    void TearDown() override {
        CutSceneComponent::Reset();
        savefs::setDataFolder(previous_);
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::vector<uint8_t> bytesOf(const std::string& name) const {
        // A file that cannot be opened yields an empty vector, just like an empty file; exists()
        // tells the two apart.
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Names in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
    eng::test::LogCapture log;

private:
    std::string previous_;
};
