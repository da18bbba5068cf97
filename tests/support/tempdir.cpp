// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Sets up a folder and a working directory for the length of a scope, with the destructors undoing
// the change. Nested ScopedChdir objects must end in reverse order, as each returns to the
// directory it found.
TempDir::TempDir()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/valdrun-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    dir = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::string full = path(name);
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full;
}

ScopedChdir::ScopedChdir(const std::string& dir)
{
    char buffer[4096];
    // Read before the chdir below, which would otherwise make it the new directory.
    previous = getcwd(buffer, sizeof buffer) ? buffer : ".";
    EXPECT_EQ(chdir(dir.c_str()), 0);
}

ScopedChdir::~ScopedChdir()
{
    EXPECT_EQ(chdir(previous.c_str()), 0);
}
