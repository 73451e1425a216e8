#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace qxtest {

// A CI run must not pass with tests that never ran: with CI set in the environment, a test that
// cannot have its private mount namespace fails instead of skipping.
inline bool NamespaceRequired() {
    return std::getenv("CI") != nullptr;
}

}  // namespace qxtest

// Ends a test that cannot create its private mount namespace, giving reason: a failure when CI
// is set in the environment, otherwise a skip. Use in the test body or in SetUp.
#define QX_NAMESPACE_UNAVAILABLE(reason)                                 \
    do {                                                                 \
        if (qxtest::NamespaceRequired()) {                               \
            FAIL() << "CI is set but the test cannot run: " << (reason); \
        } else {                                                         \
            GTEST_SKIP() << (reason);                                    \
        }                                                                \
    } while (0)
