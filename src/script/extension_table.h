// The extension packages as the loader and the preparation steps need them.
#pragma once

#include "script/extension.h"
