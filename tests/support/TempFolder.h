/*
 * The constructor makes a uniquely named directory and the destructor deletes it; in between,
 * write, read and entries take names relative to it. The path is the only state, and it is empty
 * when the directory could not be made.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its
// content at the end of the test.
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace eng::test {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X in place, so it needs this writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names of the entries of the folder (or a subfolder), sorted.
    std::vector<std::string> entries(const std::string& sub = {}) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(sub.empty() ? path_ : *this / sub))
            out.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

}  // namespace eng::test
