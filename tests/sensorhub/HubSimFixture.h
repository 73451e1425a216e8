#pragma once

#include <gtest/gtest.h>

#include "SimHub.h"

// Installs a fresh pair of simulated hubs as the tools' device I/O for one test.
class HubSimTest : public ::testing::Test {
protected:
    HubSimTest() { HubDeviceIo::Install(&hub); }
    ~HubSimTest() override { HubDeviceIo::Install(nullptr); }

    SimHubNode& node(int i = 0) { return hub.Node(i); }

    SimHub hub;
};
