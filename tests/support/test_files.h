// Files and names the suites share: whole files read and written as
// bytes, a scratch folder per test, and a text made into a test's name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The scratch folders a test process made, removed as it ends: each
// process has folders of its own, and a run of every test makes some
// hundred thousand.
class ScratchFolders {
public:
    void add(const std::filesystem::path& folder) { folders_.push_back(folder); }
    ~ScratchFolders()
    {
        for (const std::filesystem::path& folder : folders_) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    }

private:
    std::vector<std::filesystem::path> folders_;
};

// A fresh folder for the running test's files, `prefix` and the test's name.
// The sanitizer build runs the same test at the same time: the process id
// keeps their folders apart.
inline std::filesystem::path scratch_directory(const std::string& prefix)
{
    static ScratchFolders made;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a /, so the folder may lie below one of its own.
    const std::filesystem::path name =
        prefix + "_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name();
    const std::filesystem::path directory = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    made.add(std::filesystem::path(testing::TempDir()) / *name.begin());
    return directory;
}

// GoogleTest names hold letters, digits and underscores only.
inline std::string test_name(std::string_view text)
{
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
