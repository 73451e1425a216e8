#pragma once

#include <sys/types.h>

#include <string>

// How a message names a user: "root" for uid 0, else the user's name, else "the user with uid
// <uid>" for an id without one.
std::string UserName(uid_t uid);
