// The fault tests' name for support/show_process.h, kept until their includes change.
#pragma once

#include "support/show_process.h"
