/*
 * Wraps a QTemporaryDir and an environment variable so that each is undone when its object goes.
 * Also adds whole-file and folder helpers that throw std::runtime_error on failure, or let
 * std::filesystem throw.
 */
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

std::string TempFolder::path() const {
    return dir_.path().toStdString();
}

std::string TempFolder::file(const std::string& name) const {
    return path() + "/" + name;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // An unset variable leaves previous_ empty, so the destructor unsets it rather than setting it
    // to an empty string.
    if (const char* old = std::getenv(name)) {
        previous_ = old;
    }
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Checked after the write, so a failure either to open or to write throws.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator yields entries in no fixed order; it never yields . or ..
    std::sort(names.begin(), names.end());
    return names;
}

std::string MakeFolderOfLength(const std::string& base, std::size_t length) {
    std::string path = base;
    while (path.size() < length) {
        const std::size_t room = length - path.size() - 1;
        std::size_t part = std::min<std::size_t>(room, 100);
        // Example: base of 10 bytes and length 112 gives room 101. A part of 100 would leave one
        // byte, too little for a separator and a name, so part becomes 99 and the path reaches
        // 110. Next, room 1 and part 1 bring it to exactly 112.
        if (room - part == 1) {
            --part; // leave room for a separator and one more byte
        }
        path += "/" + std::string(part, 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}

} // namespace testsupport
