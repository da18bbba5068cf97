// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary folder, removed with everything in it when the test ends.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes bytes to name inside the folder; returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

// Runs the rest of a scope with the working directory changed, as the game runs in data/.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();

private:
    std::string previous;
};
