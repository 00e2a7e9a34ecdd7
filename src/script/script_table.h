// The script table as the loader and the preparation steps need it.
#pragma once

#include "script/script.h"
