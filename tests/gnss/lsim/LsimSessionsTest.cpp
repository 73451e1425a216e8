// GNM-session and notification slots.
#include <gtest/gtest.h>

#include "lsim11sessions.h"

namespace {

class LsimSessions : public ::testing::Test {
protected:
    void SetUp() override { lsim11_01InitSessionMgmt(); }
};

TEST_F(LsimSessions, EleventhSessionFailsAndAResetSlotIsReused) {
    uint8_t id = 0xFF;
    for (int32_t n = 0; n < 10; ++n) {
        ASSERT_EQ(1, lsim11_02GnmCreateSession(100 + n, LSIM_SESSION_CP, 1, 0, 1, &id));
        EXPECT_EQ(n, id);
    }
    EXPECT_EQ(0, lsim11_02GnmCreateSession(200, LSIM_SESSION_CP, 1, 0, 1, &id));
    ASSERT_EQ(1, lsim11_04GnmResetSession(6));
    ASSERT_EQ(1, lsim11_02GnmCreateSession(200, LSIM_SESSION_POSP, 2, 0, 1, &id));
    EXPECT_EQ(6, id);
}

TEST_F(LsimSessions, SameTypeAndNativeIdShareASlotTwoTypesGetTwo) {
    uint8_t first = 0xFF, second = 0xFF, other = 0xFF;
    ASSERT_EQ(1, lsim11_03GnmGetOrCreateSession(7, LSIM_SESSION_CP, 1, 1, 0x21, &first));
    ASSERT_EQ(1, lsim11_03GnmGetOrCreateSession(7, LSIM_SESSION_CP, 2, 0, 0x01, &second));
    EXPECT_EQ(first, second);
    int32_t method = -1;
    uint8_t emergency = 0, gnss = 0, cp = 0;
    ASSERT_EQ(1, lsim11_05GnmGetSessionInfo(second, nullptr, &method, &emergency, &gnss, &cp));
    EXPECT_EQ(1, method);  // the first request's
    EXPECT_EQ(1, emergency);
    EXPECT_EQ(0x21, gnss);
    EXPECT_EQ(1, cp);
    ASSERT_EQ(1, lsim11_03GnmGetOrCreateSession(7, LSIM_SESSION_POSP, 2, 0, 0x01, &other));
    EXPECT_NE(first, other);
}

TEST_F(LsimSessions, RefusedArguments) {
    uint8_t id = 0;
    int32_t handle = 0;
    uint8_t cp = 0;
    EXPECT_EQ(0, lsim11_02GnmCreateSession(1, LSIM_SESSION_FREE, 1, 0, 1, &id));
    EXPECT_EQ(0, lsim11_02GnmCreateSession(1, LSIM_SESSION_CP, 1, 0, 1, nullptr));
    EXPECT_EQ(0, lsim11_04GnmResetSession(10));
    EXPECT_EQ(0, lsim11_05GnmGetSessionInfo(10, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, lsim11_05GnmGetSessionInfo(3, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, lsim11_07GnmGetSessionFromNativeId(1, LSIM_SESSION_CP, nullptr));
    EXPECT_EQ(0, lsim11_08NotifCreateSession(1, 0, &id));
    EXPECT_EQ(0, lsim11_10NotifResetSession(10));
    EXPECT_EQ(0, lsim11_11NotifGetNativeHandle(10, &handle, &cp));
    EXPECT_EQ(0, lsim11_11NotifGetNativeHandle(0, &handle, &cp));  // free slot
}

TEST_F(LsimSessions, NotificationSlots) {
    uint8_t idx = 0xFF;
    for (int32_t n = 0; n < 10; ++n) ASSERT_EQ(1, lsim11_08NotifCreateSession(n, 1 + n % 2, &idx));
    EXPECT_EQ(0, lsim11_08NotifCreateSession(50, 1, &idx));
    ASSERT_EQ(1, lsim11_12NotifFindSession(5, 2, &idx));
    EXPECT_EQ(5, idx);
    EXPECT_EQ(0, lsim11_12NotifFindSession(5, 1, &idx));
    int32_t handle = 0;
    uint8_t cp = 0xFF;
    ASSERT_EQ(1, lsim11_11NotifGetNativeHandle(4, &handle, &cp));
    EXPECT_EQ(4, handle);
    EXPECT_EQ(0, cp);
    ASSERT_EQ(1, lsim11_10NotifResetSession(4));
    ASSERT_EQ(1, lsim11_08NotifCreateSession(60, 2, &idx));
    EXPECT_EQ(4, idx);
}

}  // namespace
