// A mesh loaded once by file name and drawn in the caller's modelview matrix.
// (Interface only for now: loading and drawing come with the assets.)
#pragma once

class HModel {
public:
    virtual ~HModel() = default;
    bool load(const char* fileName);
    void draw();

    bool loaded = false;
};
