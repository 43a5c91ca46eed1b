#pragma once

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    // The folder's path, without a final separator.
    std::string path() const;
    // `name` inside the folder.
    std::string file(const std::string& name) const;

private:
    QTemporaryDir dir_;
};

// Sets (or, with no value, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

std::string ReadFile(const std::string& path);
// The names of the entries of `folder`, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// Makes a folder inside `base` whose whole path is exactly `length` bytes long, nesting folders
// as needed.
std::string MakeFolderOfLength(const std::string& base, std::size_t length);
void WriteFile(const std::string& path, const std::string& content);

} // namespace testsupport
