// Test helpers for file work: the scratch directory of a test, removed with everything in it
// afterwards, small helpers to put bytes into files and read them back, and guards that put
// the current directory and environment variables back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace qb::testing {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. With `enter`, it is also the current directory until then (the programs
// keep their files in the current directory). `dir / "NAME"` is the path of a file in it.
class ScratchDirectory {
public:
    explicit ScratchDirectory(bool enter = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillbook-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a scratch directory";
        }
        path_ = pattern;
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchDirectory() {
        if (!previous_.empty()) {
            std::filesystem::current_path(previous_);
        }
        // A test may have closed the directory itself; open it again to empty it.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(*this / name, bytes);
    }
    std::string Read(const std::string& name) const { return ReadBytes(*this / name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
    // Names of everything in the directory, sorted, joined by blanks.
    std::string Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names) {
            joined += (joined.empty() ? "" : " ") + n;
        }
        return joined;
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

// Puts the current directory back when it goes.
class CurrentDirectoryGuard {
public:
    explicit CurrentDirectoryGuard(const std::string& enter)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(enter);
    }
    ~CurrentDirectoryGuard() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

private:
    std::filesystem::path saved_;
};

// Sets (or with nullopt, removes) an environment variable and puts the old value back.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentGuard() {
        if (saved_) {
            setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace qb::testing
