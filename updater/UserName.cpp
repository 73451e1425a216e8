#include "UserName.h"

#include <pwd.h>

#include <vector>

std::string UserName(uid_t uid) {
    if (uid == 0) return "root";
    std::vector<char> buffer(4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && found->pw_name[0] != '\0') {
        return found->pw_name;
    }
    return "the user with uid " + std::to_string(uid);
}
