#pragma once

// USB interface names by which the camera's video nodes are recognised, one row per model and one
// column per stream (0 Depth, 1 Left-Right, 2 RGB).
namespace qx {

enum CameraModel { kModelK410 = 0, kModelK412 = 1, kModelK520 = 2, kModelCount = 3 };
constexpr int kStreamCount = 3;

constexpr const char* kInterfaceNames[kModelCount][kStreamCount] = {
    {"Arvex(R) Solvista(TM) 3D Camera (K410) Depth",
     "Arvex(R) Solvista(TM) 3D Camera (K410) Left-Right",
     "Arvex(R) Solvista(TM) 3D Camera (K410) RGB"},
    {"Arvex(R) Solvista(TM) 3D Camera (K412) Depth",
     "Arvex(R) Solvista(TM) 3D Camera (K412) Left-Right",
     "Arvex(R) Solvista(TM) 3D Camera (K412) RGB"},
    {"Arvex(R) Solvista(TM) 3D Camera (K520) Depth",
     "Arvex(R) Solvista(TM) 3D Camera (K520) Left-Right",
     "Arvex(R) Solvista(TM) 3D Camera (K520) RGB"},
};

constexpr const char* kModelPrefixes[kModelCount] = {
    "Arvex(R) Solvista(TM) 3D Camera (K410)",
    "Arvex(R) Solvista(TM) 3D Camera (K412)",
    "Arvex(R) Solvista(TM) 3D Camera (K520)",
};

// Messages about a stream always use the K412 names, whatever the model.
inline const char* streamDisplayName(int stream) {
    return (stream >= 0 && stream < kStreamCount) ? kInterfaceNames[kModelK412][stream] : "";
}

}  // namespace qx
