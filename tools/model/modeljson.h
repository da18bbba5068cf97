// SPDX-License-Identifier: GPL-3.0-or-later
// A model as JSON, for people who make models: every field the game reads from a file.
#pragma once

#include <cstdio>
#include <string>

class HModel;

// The shortest decimal that reads back as the same 32-bit float; null for infinities and NaN,
// which JSON cannot hold.
std::string jsonNumber(float value);
// A JSON string literal. Names are bytes from files: valid UTF-8 is kept, and any other byte
// is taken as a Latin-1 character.
std::string jsonString(const char* bytes);
// {"loaded", "lighting", "materials", "objects"} on out, ending with a line break.
void writeModelJson(std::FILE* out, const HModel& model);
