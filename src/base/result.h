// Result and Status sit in lib/text, beneath the pure libraries too; src/ reaches them from here.
#pragma once

#include "text/result.h"
