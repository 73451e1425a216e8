#pragma once

#include <functional>
#include <thread>

#include "CamControl.h"

// Reaches into a node where the reader thread of the streaming half would act, so the hand-over
// and the tear-down can be exercised without capture buffers.
struct CamControlTestPeer {
    static void SignalFirstFrame(CCamControl& node) { node.SignalFirstFrame(); }
    // What a stop asks of the reader first.
    static void RequestStop(CCamControl& node) { node.RequestStop(); }

    // Runs body(ring) on a thread installed as the node's reader until the node tells it to stop.
    static void StartFakeReader(CCamControl& node, std::function<void(CDataBuffer&)> body) {
        node.m_stop = false;
        node.m_readerThread = std::thread([&node, body] {
            while (!node.m_stop) body(*node.m_ring);
        });
    }
};
