#include "CaptureFixture.h"
