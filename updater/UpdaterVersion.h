#pragma once

namespace flashkit {

// A version text's four fields.
struct Version {
    int f[4] = {0, 0, 0, 0};
    bool operator==(const Version& o) const {
        return f[0] == o.f[0] && f[1] == o.f[1] && f[2] == o.f[2] && f[3] == o.f[3];
    }
    // (field 3, field 4) when field 3 is set, else (field 4, 0).
    void Pair(int* a, int* b) const {
        if (f[2] != 0) {
            *a = f[2];
            *b = f[3];
        } else {
            *a = f[3];
            *b = 0;
        }
    }
};

}  // namespace flashkit
