#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// INI files read and written as whole files; the text's rules are those of IniText.h.
//
// A read goes through the file once, piece by piece, and stops as soon as it has what it looks
// for. A write takes an advisory lock (flock) on a lock file of the caller's choosing, waiting
// for it no longer than a deadline, and then goes to a temporary file "." + name + ".tmp" beside
// the file, which is flushed and then renamed over the file, so the file is always either the
// old one or the new one.
namespace platform {

// How long a write of the settings waits for another writer, at most.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// What a write locks, and until when it waits for the lock.
struct WriteLock {
    std::string file; // created (mode 0600) when missing
    std::chrono::steady_clock::time_point deadline;
};

// A lock on `file` waited for kLockWait from now.
WriteLock LockFor(const std::string& file);

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing. At most `bufferSize` - 1 bytes are returned, as a buffer of that size would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& fileName);

// The values of several keys of one section, in one pass over the file; each as
// GetPrivateProfileString would give it.
std::vector<std::string> GetPrivateProfileStrings(std::string_view section,
                                                  const std::vector<std::string_view>& keys,
                                                  std::string_view defaultValue,
                                                  std::size_t bufferSize,
                                                  const std::string& fileName);

// Sets `key` in `section` to `value` (IniText.h's SetKey), and a missing file is created (never
// a folder). No value removes the key; no key removes every section of that name with all its
// lines; a removal from a missing file creates nothing. Returns false, with the file unchanged,
// when its user may not write the file, when another writer holds `lock` past its deadline,
// when the file could not be written, and for names or a value that the text cannot hold
// (IniText.h's Writable).
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& fileName,
                               const WriteLock& lock);

} // namespace platform
