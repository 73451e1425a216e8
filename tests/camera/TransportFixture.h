#pragma once

#include <gtest/gtest.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <string>

#include "SimCamera.h"

// A simulated bus installed as the device-I/O backend, with one K520 camera at /dev/video2 (Z),
// /dev/video5 (Left-Right) and /dev/video6 (Third), a webcam at /dev/video0, nothing at
// /dev/video3 and a node at /dev/video4 whose name only begins with a model prefix.
class TransportTest : public ::testing::Test {
protected:
    static constexpr int kZ = 2, kLR = 5, kThird = 6, kPrefixOnly = 4;

    TransportTest() : m_install(sim) {
        sim.AddForeignNode(0, "Integrated Webcam: HD");
        camera = sim.AddCamera(qx::kModelK520, kZ, kLR, kThird);
        sim.AddForeignNode(kPrefixOnly, "Arvex(R) Solvista(TM) 3D Camera (K520) Service");
    }

    size_t CountIoctls(unsigned long request) { return sim.Log().Ioctls(request).size(); }
    size_t CountSleeps(int ms) {
        return sim.Log().Count([ms](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Sleep && r.sleepMs == ms;
        });
    }
    size_t CountOpens(const std::string& path) {
        return sim.Log().Count([&path](const qxsim::SimRequest& r) {
            return r.kind == qxsim::SimRequest::Open && r.path == path;
        });
    }

    qxsim::SimCamera sim;
    std::shared_ptr<qxsim::SimCameraDevice> camera;

private:
    qxsim::ScopedDeviceIo m_install;
};
