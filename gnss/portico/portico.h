#pragma once
// Every service of the OS-abstraction library in one include, as the modules of locatord use it.
#include "AgpsFsm.h"
#include "LbsOsaTrace.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "PorticoPlatform.h"
#include "PorticoString.h"
#include "PorticoSync.h"
#include "PorticoThread.h"
