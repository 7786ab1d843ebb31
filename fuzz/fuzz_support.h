// What the fuzz targets share: a scratch folder of their own for the files they hand to the
// programs' readers, made once per run and removed at its end, and a check that stops the run
// (as a crash the fuzzer reports) when a property of the code does not hold.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace qb::fuzz {

// The run's scratch folder. (Never destroyed: the exit handler that removes the folder runs
// after the destructors of statics made later.)
inline const std::string& ScratchFolder() {
    static const std::string& folder = *[] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillbook-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return new std::string(pattern);
    }();
    return folder;
}

// Puts `bytes` into the scratch folder's file `name`.
inline void WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(ScratchFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The scratch folder's file `name`, whole; empty when there is none.
inline std::string ReadScratchFile(const std::string& name) {
    std::ifstream in(ScratchFolder() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the scratch folder the current directory, once per run: for readers that open their
// files by name, as the programs do. False when the host refused.
inline bool EnterScratchFolder() {
    static const bool entered = [] {
        std::error_code failed;
        std::filesystem::current_path(ScratchFolder(), failed);
        return !failed;
    }();
    return entered;
}

// Stops the run with a message when a property does not hold.
inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace qb::fuzz
